#pragma once

// Advisory whole-file lock (POSIX record lock), held while the object lives.
// Cooperating processes that lock the same file wait for each other, for a
// limited time: a holder that hangs (a frozen workstation on a shared
// folder) must not freeze every other one.

#include <QString>

namespace ulvex {

class FileLock {
public:
    static constexpr int kDefaultTimeoutMs = 5000;

    // Opens (creating when missing) `path` and waits up to `timeoutMs` for an
    // exclusive lock. `append` opens it for appending, so the holder can
    // write through fd() (also when the lock was not had).
    explicit FileLock(const QString& path, bool append = false, int timeoutMs = kDefaultTimeoutMs);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return m_locked; }
    // The wait ended because another holder kept the lock too long.
    bool timedOut() const { return m_timedOut; }
    int fd() const { return m_fd; }
    // Text of the last system error, when not locked.
    const QString& error() const { return m_error; }

private:
    int m_fd = -1;
    bool m_locked = false;
    bool m_timedOut = false;
    QString m_error;
};

} // namespace ulvex
