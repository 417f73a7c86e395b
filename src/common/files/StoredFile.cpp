/*
 * Finds, opens, reads, lists and deletes files by a path first put through ResolvePath, and
 * reports failure by a status, an empty result or false. A read by path goes through openRegular,
 * which checks the kind before the open and again on the descriptor, and then through readOpened,
 * which takes over that descriptor and enforces the size bound. readSteady runs the same two steps
 * between two fstat calls, to tell whether a signature may be kept with the content. An empty path
 * is answered before it is resolved.
 */
#include "common/files/StoredFile.h"

#include "common/files/CaseResolver.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StoredFile
{

namespace
{

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

Kind kindOf(const struct stat& st)
{
    if (S_ISREG(st.st_mode)) {
        return Kind::File;
    }
    return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Special;
}

// stat follows links, so a link to a file counts as File and a dangling one as Missing. Any other
// failure of stat gives Missing too, such as a parent folder that may not be searched.
Kind kindOfResolved(const QString& resolved)
{
    struct stat st = {};
    if (resolved.isEmpty() || ::stat(native(resolved).constData(), &st) != 0) {
        return Kind::Missing;
    }
    return kindOf(st);
}

/// A descriptor on the regular file, or -1 with errno set. O_NONBLOCK keeps
/// the open of a FIFO from waiting for a writer; the check after the open
/// catches one put in place of the file after the first look.
int openRegular(const QString& resolved, Contents::Status& status)
{
    const Kind before = kindOfResolved(resolved);
    if (before != Kind::File) {
        status = before == Kind::Missing ? Contents::Status::Missing : Contents::Status::NotAFile;
        return -1;
    }
    const int fd = ::open(native(resolved).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ENOENT here means the file went away between the look and the open; it is told apart
        // from a file that is there but refuses the open.
        status = errno == ENOENT ? Contents::Status::Missing : Contents::Status::Unreadable;
        return -1;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        status = Contents::Status::NotAFile;
        return -1;
    }
    // O_NONBLOCK was needed for the open alone; it is cleared so that later reads work on an
    // ordinary descriptor.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    status = Contents::Status::Ok;
    return fd;
}

} // namespace

Kind kind(const QString& path)
{
    return path.isEmpty() ? Kind::Missing : kindOfResolved(ResolvePath(path));
}

bool isFile(const QString& path)
{
    return kind(path) == Kind::File;
}

Contents read(const QString& path, qint64 maxBytes)
{
    Contents result;
    if (path.isEmpty()) {
        return result;
    }
    const QString resolved = ResolvePath(path);
    const int fd = openRegular(resolved, result.status);
    if (fd < 0) {
        result.path = resolved;
        return result;
    }
    result = readOpened(fd, maxBytes);
    // readOpened returns a fresh Contents with no path, so the path must be set after that
    // assignment.
    result.path = resolved;
    return result;
}

Steady readSteady(const QString& path, qint64 maxBytes)
{
    Steady result;
    if (path.isEmpty()) {
        return result;
    }
    const QString resolved = ResolvePath(path);
    const int fd = openRegular(resolved, result.contents.status);
    if (fd < 0) {
        result.contents.path = resolved;
        return result;
    }
    // The read closes its descriptor; a second one tells what the file was after it.
    const int after = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // The order matters: first signature, clock, read, second signature. A change during the read
    // shows as a difference between the signatures, and settledAt needs a time from before the
    // read. When a step fails, the content is still returned, only without a signature.
    struct stat before = {};
    const bool looked = ::fstat(fd, &before) == 0;
    const int64_t readAt = RealTimeNow();
    result.contents = readOpened(fd, maxBytes);
    result.contents.path = resolved;
    struct stat now = {};
    if (after >= 0 && looked && ::fstat(after, &now) == 0 && result.contents.ok()) {
        const FileSignature sig = FileSignature::of(before);
        if (FileSignature::of(now) == sig && sig.settledAt(readAt)) {
            result.signature = sig;
        }
    }
    if (after >= 0) {
        ::close(after);
    }
    return result;
}

std::optional<FileSignature> signature(const QString& path)
{
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return FileSignature::ofFile(native(ResolvePath(path)));
}

// The descriptor is used up whatever happens: the QFile closes it once opened on it, and the
// explicit close covers a failed open. The caller must not close it again.
Contents readOpened(int fd, qint64 maxBytes)
{
    Contents result;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.status = Contents::Status::Unreadable;
        return result;
    }
    const qint64 size = file.size();
    if (size > maxBytes) {
        result.status = Contents::Status::TooLarge;
        return result;
    }
    // QIODevice::read allocates all it is asked for, and a bound is far larger
    // than most files: the file's size and one byte more are asked first. A
    // file that grew meanwhile is read on to one byte past the bound, so a
    // larger one is refused unread.
    result.bytes = file.read(size + 1);
    // Getting the extra byte means the file grew. With a size of 100 and a bound of 1000, the
    // first read asks for 101 bytes; if all come, the second asks for 900, so at most 1001 are
    // held, just enough to show that the bound is passed.
    if (result.bytes.size() > size && file.error() == QFileDevice::NoError) {
        result.bytes += file.read(maxBytes + 1 - result.bytes.size());
    }
    if (file.error() != QFileDevice::NoError) {
        // Both failures drop the bytes, so a caller never gets part of a file.
        result.bytes.clear();
        result.status = Contents::Status::Unreadable;
    } else if (result.bytes.size() > maxBytes) {
        result.bytes.clear();
        result.status = Contents::Status::TooLarge;
    } else {
        result.status = Contents::Status::Ok;
    }
    return result;
}

bool openForReading(QFile& file, const QString& path)
{
    // QFile refuses to open while it is already open, so an earlier use is ended first.
    file.close();
    if (path.isEmpty()) {
        return false;
    }
    Contents::Status status = Contents::Status::Missing;
    const int fd = openRegular(ResolvePath(path), status);
    if (fd < 0) {
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

// False also covers a missing file and a folder, so it does not mean that the path can be written.
bool isReadOnly(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    const QByteArray name = native(ResolvePath(path));
    struct stat st = {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    return (st.st_mode & S_IWUSR) == 0 || ::access(name.constData(), W_OK) != 0;
}

bool remove(const QString& path)
{
    // unlink does not follow a link in the last component: the link goes and its target stays.
    return !path.isEmpty() && ::unlink(native(ResolvePath(path)).constData()) == 0;
}

QStringList entries(const QString& folder, QDir::Filters filters, QDir::SortFlags sort,
                    const QStringList& nameFilters)
{
    if (folder.isEmpty()) {
        return {};
    }
    return QDir(ResolvePath(folder)).entryList(nameFilters, filters, sort);
}

} // namespace StoredFile
