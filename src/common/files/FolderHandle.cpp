#include "common/files/FolderHandle.h"

#include "common/files/AtomicFile.h"
#include "common/files/CaseResolver.h"
#include "common/files/Descriptor.h"
#include "common/files/StoredFile.h"
#include "common/startup/ProcessTable.h"

#include <QFile>
#include <QFileInfo>

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

// Only where no timer can bound a blocking wait.
constexpr std::chrono::milliseconds kLockPoll{2};
// After the deadline a wait is woken again this often, should the first
// wake have come just before it went to sleep.
constexpr std::chrono::milliseconds kRewake{10};

QByteArray native(const QString& name)
{
    return QFile::encodeName(name);
}

AtomicFile::Fill fillWith(const QByteArray& data)
{
    return [&data](int fd) { return writeAll(fd, data); };
}

FolderHandle::Kind kindOf(mode_t mode)
{
    if (S_ISREG(mode)) {
        return FolderHandle::Kind::File;
    }
    return S_ISLNK(mode) ? FolderHandle::Kind::Link : FolderHandle::Kind::Other;
}

/// The signal that ends a blocking lock wait at its deadline: caught by a
/// handler that does nothing, without SA_RESTART, so that the wait returns
/// EINTR. Not taken when something else of the process already uses it.
int wakeSignal()
{
    return SIGRTMIN + 5;
}

void ignoreWake(int) {}

bool wakeSignalReady()
{
    static const bool ready = [] {
        struct sigaction old = {};
        if (::sigaction(wakeSignal(), nullptr, &old) != 0) {
            return false;
        }
        if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) {
            return (old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == ignoreWake;
        }
        struct sigaction wake = {};
        wake.sa_handler = ignoreWake;
        sigemptyset(&wake.sa_mask);
        wake.sa_flags = 0;
        return ::sigaction(wakeSignal(), &wake, nullptr) == 0;
    }();
    return ready;
}

timespec toTimespec(std::chrono::nanoseconds d)
{
    timespec t = {};
    t.tv_sec = static_cast<time_t>(d.count() / 1000000000);
    t.tv_nsec = static_cast<long>(d.count() % 1000000000);
    return t;
}

/// Interrupts the calling thread's blocking calls at `until`, and every few
/// milliseconds after it, for as long as it lives.
class Deadline
{
public:
    explicit Deadline(std::chrono::steady_clock::time_point until) : m_until(until)
    {
        if (!wakeSignalReady()) {
            return;
        }
        sigevent ev = {};
        ev.sigev_notify = SIGEV_THREAD_ID;
        ev.sigev_signo = wakeSignal();
        ev._sigev_un._tid = ::gettid(); // this glibc has no sigev_notify_thread_id
        // The steady clock is CLOCK_MONOTONIC.
        if (::timer_create(CLOCK_MONOTONIC, &ev, &m_timer) != 0) {
            return;
        }
        const auto left = std::max<std::chrono::nanoseconds>(until - std::chrono::steady_clock::now(),
                                                             std::chrono::nanoseconds(1));
        itimerspec spec = {};
        spec.it_value = toTimespec(left);
        spec.it_interval = toTimespec(kRewake);
        if (::timer_settime(m_timer, 0, &spec, nullptr) != 0) {
            ::timer_delete(m_timer);
            return;
        }
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, wakeSignal());
        ::pthread_sigmask(SIG_UNBLOCK, &wake, &m_mask);
        m_armed = true;
    }
    ~Deadline()
    {
        if (!m_armed) {
            return;
        }
        const ErrnoKeeper keep;
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, wakeSignal());
        ::pthread_sigmask(SIG_BLOCK, &wake, nullptr);
        ::timer_delete(m_timer);
        // A wake still pending would cut short some later call of this thread.
        const timespec none = {};
        while (::sigtimedwait(&wake, nullptr, &none) > 0) {
        }
        ::pthread_sigmask(SIG_SETMASK, &m_mask, nullptr);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    bool armed() const { return m_armed; }
    bool passed() const { return std::chrono::steady_clock::now() >= m_until; }

private:
    std::chrono::steady_clock::time_point m_until;
    timer_t m_timer = {};
    sigset_t m_mask = {};
    bool m_armed = false;
};

/// The queue in front of a lock: a byte of a file of this user's, locked
/// (an open-file-description lock, which the kernel drops with the process)
/// by the one writer that waits for the lock itself. A writer that has just
/// let go of the lock must pass it again, behind the writer already there,
/// so no writer that saves in a loop keeps another waiting. One file serves
/// every folder, each at a byte of its own.
class Gate
{
public:
    Gate(int fd, const Deadline& deadline)
    {
        struct stat st = {};
        if (::fstat(fd, &st) != 0) {
            return;
        }
        m_fd = openGateFile();
        if (m_fd < 0) {
            return;
        }
        struct flock range = {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        range.l_start = byteOf(st);
        range.l_len = 1;
        while (::fcntl(m_fd, F_OFD_SETLKW, &range) != 0) {
            if (errno != EINTR) {
                // No such locks here: the lock is waited for without a queue.
                close();
                return;
            }
            if (deadline.passed()) {
                m_timedOut = true;
                // The writer in front holds its place in the queue past the
                // wait: it is the one in the way.
                m_holder = ProcessTable::byteLockHolder(m_fd, range.l_start);
                close();
                return;
            }
        }
    }
    ~Gate() { close(); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    bool timedOut() const { return m_timedOut; }
    /// Who held the queue's byte when the wait timed out, when it can be told.
    const QString& holder() const { return m_holder; }

private:
    /// This user's queue file, in the runtime folder or else the temporary one.
    static int openGateFile()
    {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const QString name = u"/rovana-"_s + QString::number(::geteuid()) + u"-save-queue"_s;
        if (runtime != nullptr && *runtime != '\0') {
            if (const int fd = openOwn(native(QFile::decodeName(runtime) + name)); fd >= 0) {
                return fd;
            }
        }
        return openOwn(native(QDir::tempPath() + name));
    }
    static int openOwn(const QByteArray& path)
    {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        struct stat st = {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) {
            // Not this user's own file: nobody else decides who saves next.
            ::close(fd);
            return -1;
        }
        return fd;
    }
    static off_t byteOf(const struct stat& st)
    {
        uint64_t h =
            (static_cast<uint64_t>(st.st_dev) * 0x9E3779B97F4A7C15ULL) ^ static_cast<uint64_t>(st.st_ino);
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 29;
        return static_cast<off_t>(h & ((1ULL << 62) - 1));
    }
    void close()
    {
        if (m_fd >= 0) {
            const ErrnoKeeper keep;
            ::close(m_fd);
            m_fd = -1;
        }
    }

    int m_fd = -1;
    bool m_timedOut = false;
    QString m_holder;
};

/// The old way, where no timer can end a blocking wait.
bool pollLock(int fd, std::chrono::steady_clock::time_point until)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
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

} // namespace

// Found as every file is: a vehicle folder copied from Windows as "CAR1" is
// the one a save of ".../Car1/Mileage.log" writes into.
FolderHandle::FolderHandle(const QString& path) : m_path(ResolvePath(path))
{
    if (!m_path.isEmpty()) {
        m_fd = ::open(native(m_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
}

FolderHandle::~FolderHandle()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

QString FolderHandle::identity() const
{
    struct stat st = {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        return {};
    }
    return QString::number(static_cast<qulonglong>(st.st_dev)) + u':' +
           QString::number(static_cast<qulonglong>(st.st_ino));
}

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
    const QByteArray bytes = native(name);
    // A name that does not come back as it went (bytes the locale cannot
    // hold) would name another entry.
    return bytes.size() <= NAME_MAX && QFile::decodeName(bytes) == name;
}

int FolderHandle::openFile(const QString& name, Kind& kind) const
{
    kind = Kind::Missing;
    if (m_fd < 0 || !isPlainName(name)) {
        kind = Kind::Other;
        return -1;
    }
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
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    kind = Kind::File;
    return fd;
}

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
    struct stat st = {};
    if (::fstat(fd, &st) == 0) {
        entry.signature = FileSignature::of(st);
    }
    const StoredFile::Contents contents = StoredFile::readOpened(fd, maxBytes);
    entry.read = contents.ok();
    entry.bytes = contents.bytes;
    return entry;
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
    bool existed = false;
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
        existed = true;
    } else if (errno != ENOENT) {
        return false;
    }
    // Its permissions kept, all of them.
    const mode_t mode = existed ? (st.st_mode & 07777) : 0;
    if (!stillAsRead) {
        return AtomicFile::saveIn(*this, name, mode, fillWith(data));
    }
    QByteArray temp;
    const int fd = AtomicFile::writeTemp(*this, name, mode, fillWith(data), temp);
    if (fd < 0) {
        return false;
    }
    const int swapped = swapIn(name, temp, existed, stillAsRead);
    if (swapped < 0) {
        return AtomicFile::replaceWithTemp(*this, temp, name, fd);
    }
    const ErrnoKeeper keep;
    ::close(fd);
    return swapped == 1 && sync();
}

int FolderHandle::swapIn(const QString& name, const QByteArray& temp, bool existed,
                         const StillAsRead& stillAsRead) const
{
    const QByteArray to = native(name);
    const QString tempName = QFile::decodeName(temp);
    const auto refuse = [&] {
        ::unlinkat(m_fd, temp.constData(), 0);
        errno = ESTALE;
        return 0;
    };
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

int FolderHandle::createLocked(const QString& name, const QByteArray& data) const
{
    if (m_fd < 0 || !isPlainName(name)) {
        errno = EINVAL;
        return -1;
    }
    QByteArray temp;
    const int fd = AtomicFile::writeTemp(*this, name, 0, fillWith(data), temp);
    if (fd < 0) {
        return -1;
    }
    const bool ok = placeNew(temp, name);
    if (!ok || !sync()) {
        const ErrnoKeeper keep;
        if (ok) {
            ::unlinkat(m_fd, native(name).constData(), 0);
        }
        ::close(fd);
        return -1;
    }
    return fd;
}

bool FolderHandle::placeNew(const QByteArray& temp, const QString& name) const
{
    const QByteArray to = native(name);
    if (::renameat2(m_fd, temp.constData(), m_fd, to.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // A file system without RENAME_NOREPLACE: a hard link never replaces either.
    const bool linked = errno == EINVAL && ::linkat(m_fd, temp.constData(), m_fd, to.constData(), 0) == 0;
    const ErrnoKeeper keep;
    ::unlinkat(m_fd, temp.constData(), 0);
    return linked;
}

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
        ok = ::fstatat(m_fd, t.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
             ::renameat(m_fd, f.constData(), m_fd, t.constData()) == 0;
    }
    return ok && sync();
}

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
    m_holder.clear();
    // A missing folder: whatever is written there fails by itself.
    return m_fd < 0 || lockFile(m_fd, wait, &m_holder);
}

bool FolderHandle::lockFile(int fd, std::chrono::milliseconds wait, QString* holder)
{
    // Told at the time-out, while the one in the way still is.
    const auto timedOut = [fd, holder](const QString& inTheWay = {}) {
        if (holder != nullptr) {
            *holder = inTheWay.isEmpty() ? holderOf(fd) : inTheWay;
        }
        return false;
    };
    if (wait <= std::chrono::milliseconds(0)) {
        return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR) || timedOut();
    }
    const auto until = std::chrono::steady_clock::now() + wait;
    const Deadline deadline(until);
    if (!deadline.armed()) {
        return pollLock(fd, until) || timedOut();
    }
    // In the queue first, then asleep in the kernel until the holder lets go.
    const Gate gate(fd, deadline);
    if (gate.timedOut()) {
        return timedOut(gate.holder());
    }
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            // A file system without locks: the caller goes on unguarded.
            return true;
        }
        if (deadline.passed()) {
            return timedOut();
        }
    }
    return true;
}

QString FolderHandle::holderOf(int fd)
{
    return ProcessTable::lockHolder(fd);
}

QString FolderHandle::busyReason(const QString& path, int fd, const QString& known)
{
    const QString holder = known.isEmpty() ? holderOf(fd) : known;
    return u"保存のためのロック「"_s + path + u"」をほかのプログラム"_s +
           (holder.isEmpty() ? QString() : u"（"_s + holder + u"）"_s) +
           u"が使ったまま放さないため、保存できませんでした。そのプログラムを終えてから、もう一度保存してください。"_s;
}
