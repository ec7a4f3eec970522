#include "core/FileLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ulvex {

namespace {
// Locks of the open file description also exclude other threads of the
// same process; plain record locks are the fallback.
#ifdef F_OFD_SETLKW
constexpr int kSetLockWait = F_OFD_SETLKW;
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLockWait = F_SETLKW;
constexpr int kSetLock = F_SETLK;
#endif
} // namespace

FileLock::FileLock(const QString& path, bool append)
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
    int rc;
    do {
        rc = ::fcntl(m_fd, kSetLockWait, &fl);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_locked = true;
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
