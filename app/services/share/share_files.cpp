/*
 * Creates a per-user folder and writes files in it through direct POSIX calls, turning failures
 * into ShareFileError with the system's reason where errno gives one. write() neither creates nor
 * checks the folder, so privateFolder() has to succeed first. No state is kept between calls.
 */
#include "services/share/share_files.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ShareFiles {

namespace {

// Call it right after the failing system call, as the reason is read from errno.
[[noreturn]] void fail(const QString &what)
{
    throw ShareFileError(what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

QString privateFolder(const QString &base)
{
    const QString folder = QDir(base).filePath(QStringLiteral("tamsel-") + QString::number(::getuid()));
    const QByteArray native = QFile::encodeName(folder);
    // An existing entry is accepted here and judged by the checks below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        fail(QStringLiteral("cannot create the share folder"));
    struct stat info {};
    // lstat looks at a link itself, not its target, so a link fails the S_ISDIR test.
    if (::lstat(native.constData(), &info) != 0)
        fail(QStringLiteral("cannot inspect the share folder"));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        throw ShareFileError(QStringLiteral("the share folder is not a private folder of this user"));
    // A folder left at 0755 gives 0055 here and is tightened to 0700.
    if ((info.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        fail(QStringLiteral("cannot make the share folder private"));
    return folder;
}

void write(const QString &path, const QByteArray &bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(QStringLiteral("cannot open the share file"));
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int saved = errno;
            ::close(fd);
            // close may overwrite errno, and fail() must report the write's error.
            errno = saved;
            fail(QStringLiteral("cannot write the share file"));
        }
        written += n;
    }
    if (::close(fd) != 0)
        fail(QStringLiteral("cannot finish the share file"));
}

} // namespace ShareFiles
