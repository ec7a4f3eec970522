#pragma once

// Advisory whole-file lock (POSIX record lock), held while the object lives.
// Cooperating processes that lock the same file wait for each other.

#include <QString>

namespace ulvex {

class FileLock {
public:
    // Opens (creating when missing) `path` and waits for an exclusive lock.
    // `append` opens it for appending, so the holder can write through fd().
    explicit FileLock(const QString& path, bool append = false);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return m_locked; }
    int fd() const { return m_fd; }
    // Text of the last system error, when not locked.
    const QString& error() const { return m_error; }

private:
    int m_fd = -1;
    bool m_locked = false;
    QString m_error;
};

} // namespace ulvex
