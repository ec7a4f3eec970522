#pragma once

// The automatic backup at program start: when a backup folder is set and its
// newest backup is older than a day, one is taken in a thread of its own.
// The start never waits for it; progress and the outcome come as signals.

#include <QObject>
#include <QString>

#include <atomic>

class QThread;

namespace ulvex::backup {

class AutoBackup : public QObject {
    Q_OBJECT
public:
    explicit AutoBackup(QObject* parent = nullptr);
    ~AutoBackup() override;

    // Whether a backup is due in `destination` (none yet, or the newest
    // older than `maxAgeSecs`).
    static bool due(const QString& destination, qint64 maxAgeSecs = 24 * 3600);

    // Starts the backup in the background; false when one is running.
    bool start(const QString& main, const QString& users, const QString& destination);
    bool running() const { return m_thread != nullptr; }
    // Waits for a running backup (at exit).
    void wait();

signals:
    // Percent done.
    void progress(int percent);
    // The outcome: the backup's folder, or the reason it failed.
    void finished(bool ok, const QString& folderOrReason);

private:
    QThread* m_thread = nullptr;
};

} // namespace ulvex::backup
