/*
 * Works on the files of one folder through a descriptor opened once, so that reads and writes stay
 * in that folder even if its path is renamed or replaced meanwhile. Names are checked to be single
 * entries and symbolic links are not followed. New content goes through writeTemp into a locked
 * temporary, then replace or createLocked moves it into place and syncs the folder. Where a caller
 * passes a check, swapIn exchanges the two files and undoes the exchange if another writer got in
 * between. Failures of the writing calls are told through errno.
 */
#include "FolderHandle.h"

#include "AtomicFile.h"
#include "StoredFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

constexpr std::chrono::milliseconds kLockPoll{2};

QByteArray native(const QString& name)
{
    return QFile::encodeName(name);
}

/// Keeps errno across the clean-up calls of a failure path.
class ErrnoKeeper
{
public:
    // Construct it right after the failing call and before any clean-up; the destructor puts the
    // saved value back when the scope ends.
    ErrnoKeeper() : m_saved(errno) {}
    ~ErrnoKeeper() { errno = m_saved; }
    ErrnoKeeper(const ErrnoKeeper&) = delete;
    ErrnoKeeper& operator=(const ErrnoKeeper&) = delete;

private:
    int m_saved;
};

// write may take fewer bytes than asked: of 10 bytes, a first call taking 4 leaves the loop at
// offset 4 with 6 to go. An interrupted call is repeated, and empty data succeeds without a write.
bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

FolderHandle::Kind kindOf(mode_t mode)
{
    if (S_ISREG(mode)) {
        return FolderHandle::Kind::File;
    }
    return S_ISLNK(mode) ? FolderHandle::Kind::Link : FolderHandle::Kind::Other;
}

} // namespace

// A folder that cannot be opened leaves the descriptor negative; the methods test for that instead
// of the constructor reporting it.
FolderHandle::FolderHandle(const QString& path) : m_path(path)
{
    if (!path.isEmpty()) {
        m_fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
}

FolderHandle::~FolderHandle()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// Device and inode as "device:inode", which stays the same when the folder is renamed and is equal
// for two paths to the same folder. Empty when the folder is not open.
QString FolderHandle::identity() const
{
    struct stat st = {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        return {};
    }
    return QString::number(static_cast<qulonglong>(st.st_dev)) + u':' +
           QString::number(static_cast<qulonglong>(st.st_ino));
}

// Unlike identity, this resolves the stored path anew at the time of the call.
QString FolderHandle::canonicalPath() const
{
    return m_fd < 0 ? QString() : QFileInfo(m_path).canonicalFilePath();
}

bool FolderHandle::isPlainName(const QString& name)
{
    if (name.isEmpty() || name == u"."_s || name == u".."_s || name.contains(u'/') || name.contains(u'\\') ||
        name.contains(QChar(0))) {
        return false;
    }
    // The limit counts encoded bytes, not characters: with UTF-8 and a NAME_MAX of 255, 85 kana of
    // 3 bytes each still fit, while 86 make 258 and are refused.
    const QByteArray bytes = native(name);
    // A name that does not come back as it went (bytes the locale cannot
    // hold) would name another entry.
    return bytes.size() <= NAME_MAX && QFile::decodeName(bytes) == name;
}

// Returns a descriptor only for a regular file; otherwise -1, with `kind` telling why. Missing is
// kept for an entry that does not exist, so an unusable name or an unopened folder gives Other.
int FolderHandle::openFile(const QString& name, Kind& kind) const
{
    kind = Kind::Missing;
    if (m_fd < 0 || !isPlainName(name)) {
        kind = Kind::Other;
        return -1;
    }
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer, and O_NOFOLLOW
    // makes it fail on a link, which is then classified below.
    const int fd =
        ::openat(m_fd, native(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return -1;
        }
        struct stat st = {};
        kind = ::fstatat(m_fd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? kindOf(st.st_mode)
                                                                                        : Kind::Other;
        // A regular file we may not open is still a file, unread.
        return -1;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        kind = Kind::Other;
        return -1;
    }
    // The flag was needed for the open alone; the caller gets an ordinary blocking descriptor.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    kind = Kind::File;
    return fd;
}

// Tells whether the entry still is the file behind `fd`, by device and inode. A link to that same
// file does not match, as the link itself is looked at.
bool FolderHandle::names(const QString& name, int fd) const
{
    struct stat opened = {};
    struct stat now = {};
    return m_fd >= 0 && fd >= 0 && ::fstat(fd, &opened) == 0 &&
           ::fstatat(m_fd, native(name).constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == now.st_dev && opened.st_ino == now.st_ino;
}

FolderHandle::Entry FolderHandle::read(const QString& name, qint64 maxBytes) const
{
    Entry entry;
    const int fd = openFile(name, entry.kind);
    if (fd < 0) {
        return entry;
    }
    // Taken before the bytes are read, so a change made during the read is not hidden behind a
    // newer signature.
    struct stat st = {};
    if (::fstat(fd, &st) == 0) {
        entry.signature = FileSignature::of(st);
    }
    const StoredFile::Contents contents = StoredFile::readOpened(fd, maxBytes);
    entry.read = contents.ok();
    entry.bytes = contents.bytes;
    return entry;
}

// Returns the open, locked descriptor and the name in `temp`; the caller closes the one and
// renames or removes the other. On failure the temporary is already gone and errno tells the
// cause.
int FolderHandle::writeTemp(const QByteArray& data, const QString& name, mode_t mode, QByteArray& temp) const
{
    temp = native(AtomicFile::newTempName(name));
    const int fd =
        ::openat(m_fd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        return -1;
    }
    // Held until the caller is done: a sweep leaves a locked temporary alone.
    ::flock(fd, LOCK_EX);
    bool ok = true;
    if (AtomicFile::takeInjectedFailure()) {
        errno = ENOSPC;
        ok = false;
    }
    ok = ok && writeAll(fd, data) && ::fsync(fd) == 0;
    // Only the permission bits are carried over: 0100644 & 07777 gives 0644. Mode 0 means there
    // was no file, and the process's umask then decides.
    ok = ok && (mode == 0 || ::fchmod(fd, mode & 07777) == 0);
    if (!ok) {
        const ErrnoKeeper keep;
        ::unlinkat(m_fd, temp.constData(), 0);
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<FileSignature> FolderHandle::signature(const QString& name) const
{
    struct stat st = {};
    if (m_fd < 0 || !isPlainName(name) ||
        ::fstatat(m_fd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return FileSignature::of(st);
}

bool FolderHandle::replace(const QString& name, const QByteArray& data, const StillAsRead& stillAsRead) const
{
    if (m_fd < 0 || !isPlainName(name)) {
        errno = EINVAL;
        return false;
    }
    const QByteArray to = native(name);
    struct stat st = {};
    // Stays 0 only when the target is missing: an existing file's mode holds the file type bits
    // even if all its permissions are off. The `mode != 0` below relies on this.
    mode_t mode = 0;
    if (::fstatat(m_fd, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode)) {
            errno = S_ISLNK(st.st_mode) ? ELOOP : (S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
            return false;
        }
        // Read-only as Windows honours it, even for root (see StoredFile::isReadOnly).
        if ((st.st_mode & S_IWUSR) == 0 || ::faccessat(m_fd, to.constData(), W_OK, AT_EACCESS) != 0) {
            errno = EACCES;
            return false;
        }
        mode = st.st_mode;
    } else if (errno != ENOENT) {
        return false;
    }
    QByteArray temp;
    const int fd = writeTemp(data, name, mode, temp);
    if (fd < 0) {
        return false;
    }
    if (stillAsRead) {
        // 1 means swapped in and 0 refused, both final; -1 means the swap could not be done, and
        // the plain rename below takes over with the temporary still in place.
        const int swapped = swapIn(name, temp, mode != 0, stillAsRead);
        if (swapped >= 0) {
            const ErrnoKeeper keep;
            ::close(fd);
            return swapped == 1 && sync();
        }
    }
    // The rename replaces the entry itself: a link put there meanwhile is
    // replaced, never written through.
    bool ok = ::renameat(m_fd, temp.constData(), m_fd, to.constData()) == 0;
    const ErrnoKeeper keep;
    if (!ok) {
        ::unlinkat(m_fd, temp.constData(), 0);
    }
    ::close(fd);
    return ok && sync();
}

int FolderHandle::swapIn(const QString& name, const QByteArray& temp, bool existed,
                         const StillAsRead& stillAsRead) const
{
    const QByteArray to = native(name);
    const QString tempName = QFile::decodeName(temp);
    // Drops the new content and reports ESTALE, the sign that the target is no longer what the
    // caller read.
    const auto refuse = [&] {
        ::unlinkat(m_fd, temp.constData(), 0);
        errno = ESTALE;
        return 0;
    };
    // The first look saves a needless swap; the second, after the exchange, catches a change made
    // since this one.
    if (!stillAsRead(name, false)) {
        return refuse();
    }
    if (!existed) {
        // Nothing to swap with: a file that appeared meanwhile is never replaced.
        if (::renameat2(m_fd, temp.constData(), m_fd, to.constData(), RENAME_NOREPLACE) == 0) {
            return 1;
        }
        if (errno == EEXIST) {
            return refuse();
        }
        return -1;
    }
    if (::renameat2(m_fd, temp.constData(), m_fd, to.constData(), RENAME_EXCHANGE) != 0) {
        // A file system without the swap: the look just made is the last one.
        return -1;
    }
    // The temporary name now holds what was replaced. Gone from there (a
    // sweep of another program took it for a leftover): the new content
    // stands, and what it replaced cannot be given back.
    struct stat was = {};
    // The flag true tells the check that the file now sits under the temporary name. Accepting it
    // makes that old file disposable.
    if (stillAsRead(tempName, true) ||
        (::fstatat(m_fd, temp.constData(), &was, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)) {
        ::unlinkat(m_fd, temp.constData(), 0);
        return 1;
    }
    // Another writer's file came in between the look and the swap: it goes back.
    const bool back = ::renameat(m_fd, temp.constData(), m_fd, to.constData()) == 0;
    if (!back) {
        ::unlinkat(m_fd, temp.constData(), 0);
    }
    errno = ESTALE;
    return 0;
}

// The name appears with its full content and already locked, because the lock belongs to the open
// file and follows it through the rename. The caller owns the returned descriptor, and closing it
// ends the lock. An existing entry is left alone and gives -1.
int FolderHandle::createLocked(const QString& name, const QByteArray& data) const
{
    if (m_fd < 0 || !isPlainName(name)) {
        errno = EINVAL;
        return -1;
    }
    QByteArray temp;
    const int fd = writeTemp(data, name, 0, temp);
    if (fd < 0) {
        return -1;
    }
    const QByteArray to = native(name);
    bool ok = ::renameat2(m_fd, temp.constData(), m_fd, to.constData(), RENAME_NOREPLACE) == 0;
    if (!ok && errno == EINVAL) {
        // A file system without RENAME_NOREPLACE: a hard link never replaces either.
        ok = ::linkat(m_fd, temp.constData(), m_fd, to.constData(), 0) == 0;
        const ErrnoKeeper keep;
        ::unlinkat(m_fd, temp.constData(), 0);
    } else if (!ok) {
        const ErrnoKeeper keep;
        ::unlinkat(m_fd, temp.constData(), 0);
    }
    // If the folder cannot be synced, the new entry is taken away again, so that -1 leaves no file
    // of ours behind.
    if (!ok || !sync()) {
        const ErrnoKeeper keep;
        if (ok) {
            ::unlinkat(m_fd, to.constData(), 0);
        }
        ::close(fd);
        return -1;
    }
    return fd;
}

// Also false when the entry was removed but the folder could not be synced.
bool FolderHandle::remove(const QString& name) const
{
    return m_fd >= 0 && isPlainName(name) && ::unlinkat(m_fd, native(name).constData(), 0) == 0 && sync();
}

bool FolderHandle::renameToNew(const QString& from, const QString& to) const
{
    if (m_fd < 0 || !isPlainName(from) || !isPlainName(to)) {
        errno = EINVAL;
        return false;
    }
    const QByteArray f = native(from);
    const QByteArray t = native(to);
    bool ok = ::renameat2(m_fd, f.constData(), m_fd, t.constData(), RENAME_NOREPLACE) == 0;
    if (!ok && errno == EINVAL) {
        struct stat st = {};
        // Only a lookup failing with ENOENT counts as a free name; an existing entry or another
        // lookup error stops the rename.
        ok = ::fstatat(m_fd, t.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
             ::renameat(m_fd, f.constData(), m_fd, t.constData()) == 0;
    }
    return ok && sync();
}

// Syncing a file does not secure its name; a rename or removal lasts through a power loss only
// once the folder itself is synced.
bool FolderHandle::sync() const
{
    if (m_fd < 0) {
        return false;
    }
    // A file system that cannot sync a folder (EINVAL) keeps no journal to lose.
    return ::fsync(m_fd) == 0 || errno == EINVAL;
}

bool FolderHandle::lock(std::chrono::milliseconds wait)
{
    // A missing folder: whatever is written there fails by itself.
    return m_fd < 0 || lockFile(m_fd, wait);
}

// Tries at least once, even with a wait of 0, and once more after the deadline: with 5 ms and a 2
// ms poll, at about 0, 2, 4 and 6 ms. False means someone else held the lock throughout.
bool FolderHandle::lockFile(int fd, std::chrono::milliseconds wait)
{
    const auto until = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Any other error, such as a file system without locks, will not pass by waiting, so the
        // caller goes on without the lock.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(kLockPoll);
    }
    return true;
}
