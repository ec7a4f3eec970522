/*
 * Runs backup::take on a low-priority thread of its own, one run at a time, turning its fractional
 * progress into whole-percent signals and its Status into the finished signal. Once the thread
 * ends, the thread object is dropped, which lets start run again.
 */
#include "data/backup/AutoBackup.h"

#include "data/backup/Backup.h"

#include <QDateTime>
#include <QThread>

namespace ulvex::backup {

AutoBackup::AutoBackup(QObject* parent) : QObject(parent) {}

AutoBackup::~AutoBackup()
{
    // Waits first so the thread object is never deleted while it is still running.
    wait();
    delete m_thread;
}

bool AutoBackup::due(const QString& destination, qint64 maxAgeSecs)
{
    const QDateTime last = newest(destination);
    return !last.isValid() || last.secsTo(QDateTime::currentDateTime()) > maxAgeSecs;
}

bool AutoBackup::start(const QString& main, const QString& users, const QString& destination)
{
    if (m_thread)
        return false;
    m_thread = QThread::create([this, main, users, destination] {
        Options o;
        o.main = main;
        o.users = users;
        o.destination = destination;
        int last = -1;
        // Emits only when the whole percent changes: fractions 0.501 and 0.509 both give 50, so
        // only one signal is sent.
        o.progress = [this, &last](const QString&, double fraction) {
            const int percent = int(fraction * 100.0);
            if (percent != last) {
                last = percent;
                emit progress(percent);
            }
        };
        QString folder;
        const sql::Status s = take(o, &folder);
        emit finished(s.ok(), s ? folder : s.message());
    });
    // Runs in this object's thread once the worker ends; clearing m_thread makes running() false
    // and lets start be called again.
    connect(m_thread, &QThread::finished, this, [this] {
        if (m_thread) {
            m_thread->deleteLater();
            m_thread = nullptr;
        }
    });
    m_thread->start(QThread::LowPriority);
    return true;
}

void AutoBackup::wait()
{
    if (m_thread)
        m_thread->wait();
}

} // namespace ulvex::backup
