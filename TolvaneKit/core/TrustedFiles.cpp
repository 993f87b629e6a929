/*
 * Reads a small file in full after checking the file and the folder that holds it. There are three
 * outcomes: the bytes, an empty optional with the system's error text when a system call fails, or
 * a thrown Refused when a check fails. Refusals go through refuse, which logs and then throws, so
 * control never returns to the check that called it. The set of refusals already logged is shared
 * by all threads behind a mutex.
 */
#include "TolvaneKit/core/TrustedFiles.h"

#include "TolvaneKit/core/Log.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::TrustedFiles {

namespace {

/// Logs a refusal once per path and reason (lookups repeat every few seconds).
void logRefusalOnce(const Refused& refused)
{
    static std::mutex lock;
    static QSet<QString> logged;
    // The null character keeps path and reason apart in the key, as a path handed to the system
    // cannot contain one.
    const QString key = refused.path() + QChar(0) + refused.reason();
    {
        // The lock covers only the set and is released before the message is logged.
        std::lock_guard guard(lock);
        if (logged.contains(key)) return;
        logged.insert(key);
    }
    Log::failure(refused.notice());
}

// Closes the descriptor on every way out of read, including the exceptions thrown by refuse.
struct TrustedFd {
    int fd = -1;
    ~TrustedFd()
    {
        if (fd >= 0) ::close(fd);
    }
};

[[noreturn]] void refuse(const QString& path, const QString& reason)
{
    Refused refused(path, reason);
    logRefusalOnce(refused);
    throw refused;
}

} // namespace

Refused::Refused(QString path, QString reason)
    : std::runtime_error("file refused")
    , m_path(std::move(path))
    , m_reason(std::move(reason))
{
}

QString Refused::notice() const
{
    return QStringLiteral("Refused %1: %2.").arg(m_path, m_reason);
}

std::optional<QByteArray> read(const QString& path, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    TrustedFd file;
    // No following a link in the last step; no blocking on a FIFO.
    file.fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file.fd < 0) {
        // Saved at once, because the lstat below can overwrite errno.
        const int openError = errno;
        struct stat link {};
        // O_NOFOLLOW makes open fail on a link, so the name itself is examined to tell a link,
        // which is refused, from an ordinary failure such as a missing file.
        if (::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            refuse(path, QStringLiteral("it is a symbolic link"));
        if (error) *error = qt_error_string(openError);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        if (error) *error = qt_error_string(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) refuse(path, QStringLiteral("it is not a regular file"));
    if (info.st_uid != ::geteuid()) refuse(path, QStringLiteral("it is not owned by you"));
    // Mode 0644 passes; 0664 has the group write bit set and is refused.
    if (info.st_mode & (S_IWGRP | S_IWOTH)) refuse(path, QStringLiteral("it is writable by group or others"));
    // Whoever can write the folder can put another file in its place.
    struct stat folder {};
    const QByteArray folderPath = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::stat(folderPath.constData(), &folder) != 0) {
        if (error) *error = qt_error_string(errno);
        return std::nullopt;
    }
    if (folder.st_uid != ::geteuid() && folder.st_uid != 0) refuse(path, QStringLiteral("its folder is not owned by you"));
    if (folder.st_mode & (S_IWGRP | S_IWOTH)) refuse(path, QStringLiteral("its folder is writable by group or others"));
    if (info.st_size > kMaxBytes) refuse(path, QStringLiteral("it is larger than 1 MiB"));

    QByteArray bytes;
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (error) *error = qt_error_string(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, qsizetype(n));
        // Counted again while reading, since the file can grow after fstat reported its size.
        if (bytes.size() > kMaxBytes) refuse(path, QStringLiteral("it is larger than 1 MiB"));
    }
    return bytes;
}

} // namespace tolvane::TrustedFiles
