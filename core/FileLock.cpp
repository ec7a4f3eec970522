#include "core/FileLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ulvex {

namespace {
// Locks of the open file description also exclude other threads of the
// same process; plain record locks are the fallback.
#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLock = F_SETLK;
#endif
} // namespace

FileLock::FileLock(const QString& path, bool append, int timeoutMs)
{
    const QByteArray native = QFile::encodeName(path);
    int flags = O_RDWR | O_CREAT | O_CLOEXEC;
    if (append)
        flags |= O_APPEND;
    m_fd = ::open(native.constData(), flags, 0666);
    if (m_fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    struct flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // the whole file
    // Polled, so that the wait has an end; short sleeps first, then longer.
    QElapsedTimer waited;
    waited.start();
    int pause = 1;
    while (true) {
        if (::fcntl(m_fd, kSetLock, &fl) == 0) {
            m_locked = true;
            return;
        }
        const int err = errno;
        if (err != EAGAIN && err != EACCES && err != EINTR) {
            m_error = QString::fromLocal8Bit(std::strerror(err));
            return;
        }
        if (waited.elapsed() >= timeoutMs)
            break;
        QThread::msleep(ulong(pause));
        pause = qMin(pause * 2, 50);
    }
    m_timedOut = true;
    m_error = QStringLiteral("o arquivo %1 está travado por outro programa há mais de %2 s")
                  .arg(path)
                  .arg(double(timeoutMs) / 1000.0);
}

FileLock::~FileLock()
{
    if (m_fd >= 0) {
        if (m_locked) {
            struct flock fl{};
            fl.l_type = F_UNLCK;
            fl.l_whence = SEEK_SET;
            ::fcntl(m_fd, kSetLock, &fl);
        }
        ::close(m_fd);
    }
}

} // namespace ulvex
