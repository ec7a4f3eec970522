#pragma once

// Small file helpers of the tests: whole files read and written, the folder
// the window and report pictures go to, and a limit on file sizes under
// which writes fail (also for root), to make a save fail half-way.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <csignal>
#include <sys/resource.h>

namespace ulvex::test {

// ULVEX_SHOTS, or ulvex-shots in the temporary folder.
inline QString shotsFolder()
{
    QString folder = qEnvironmentVariable("ULVEX_SHOTS");
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/ulvex-shots");
    QDir().mkpath(folder);
    return folder;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes beyond `bytes` fail while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = m_old;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace ulvex::test
