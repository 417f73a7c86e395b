#include "common/ini/IniCache.h"

#include "common/files/AtomicFile.h"
#include "common/files/FileSignature.h"
#include "common/files/StoredFile.h"
#include "common/files/StoredPath.h"

#include <QFile>
#include <QHash>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace IniCache
{

namespace
{

constexpr int64_t kNsPerSecond = 1000000000;
// A watched file is still compared with the disk this often, for what a
// directory watch cannot see (a renamed parent folder, a network share).
constexpr int64_t kRecheck = kNsPerSecond;
constexpr qsizetype kMaxEntries = 16;

// Set by SIGIO when a watch has news; read without a system call,
// so that a record log read key by key costs no file check per key.
std::atomic<bool> g_watchNews{false};

// The thread SIGIO is sent to: the main thread, which is the user-interface
// thread. Only there is the flag sure to be set before the caller can know of
// a change (the signal runs on its return from the system call that told it):
// another thread may read the flag before the main thread has run the
// handler, and a child forked without exec gets no signals at all. 0 after a
// fork, so that no thread of the child trusts the flag.
std::atomic<pid_t> g_announcedTo{0};

extern "C" void onWatchNews(int)
{
    g_watchNews.store(true, std::memory_order_release);
}

extern "C" void forgetWatchInChild()
{
    g_announcedTo.store(0, std::memory_order_relaxed);
}

/// Whether the calling thread may take a quiet watch as "unchanged".
bool announcedHere()
{
    thread_local const pid_t self = gettid();
    return self == g_announcedTo.load(std::memory_order_relaxed);
}

/// inotify on the cached files and their folders, announcing each event by
/// SIGIO. Any event for a cached file marks it stale before the writing
/// call returns to its caller, in this process or another. Without inotify
/// or with SIGIO taken by someone else every read compares with the disk.
class Watcher
{
public:
    Watcher()
    {
        struct sigaction old = {};
        if (sigaction(SIGIO, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) ||
            old.sa_handler != SIG_DFL) {
            return;
        }
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0) {
            return;
        }
        struct sigaction sa = {};
        sa.sa_handler = onWatchNews;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        const int flags = fcntl(m_fd, F_GETFL);
        // Only the main thread (the user-interface thread) is interrupted,
        // not the worker threads of Qt and the web view; it lives as long as
        // the process, whichever thread came here first.
        const f_owner_ex owner{F_OWNER_TID, getpid()};
        if (sigaction(SIGIO, &sa, nullptr) != 0 || fcntl(m_fd, F_SETOWN_EX, &owner) != 0 || flags < 0 ||
            fcntl(m_fd, F_SETFL, flags | O_ASYNC) != 0 ||
            pthread_atfork(nullptr, nullptr, forgetWatchInChild) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        g_announcedTo.store(getpid(), std::memory_order_relaxed);
    }
    ~Watcher()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    bool active() const { return m_fd >= 0 && g_announcedTo.load(std::memory_order_relaxed) != 0; }

    /// The watch of the file itself, which also sees writes through another
    /// hard link, or -1.
    int watchFile(const QByteArray& file)
    {
        if (!active()) {
            return -1;
        }
        return inotify_add_watch(m_fd, file.constData(),
                                 IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
    }

    /// The watch of the folder, or -1.
    int watch(const QByteArray& folder)
    {
        if (!active()) {
            return -1;
        }
        return inotify_add_watch(m_fd, folder.constData(),
                                 IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                     IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                     IN_ONLYDIR);
    }

    /// Reads every queued event; `stale(wd, name)` for a file, with an empty
    /// name for the whole folder, and wd -1 for everything.
    template <typename F> void drain(F&& stale)
    {
        // Cleared before reading: an event that comes meanwhile raises it again
        // or is read below, and the files are read only after this.
        if (!active() || !g_watchNews.load(std::memory_order_acquire) || !g_watchNews.exchange(false)) {
            return;
        }
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof(buffer));
            if (n <= 0) {
                break;
            }
            for (ssize_t at = 0; at < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
                if (ev->mask & IN_Q_OVERFLOW) {
                    stale(-1, QByteArray());
                } else if (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                    stale(ev->wd, QByteArray());
                    if (ev->mask & IN_MOVE_SELF) {
                        inotify_rm_watch(m_fd, ev->wd);
                    }
                } else if (ev->len > 0) {
                    stale(ev->wd, QByteArray(ev->name));
                }
            }
        }
    }

private:
    int m_fd = -1;
};

struct Entry {
    FileSignature sig;
    std::shared_ptr<const IniDocument> doc;
    uint64_t lastUse = 0;
    int watch = -1; // the folder's watch, -1 when the file is not watched
    int fileWatch = -1;
    QByteArray name; // file name inside that folder
    bool stale = false;
    int64_t checkedAt = 0; // monotonic
    int64_t readAt = 0;    // real time, when the content was read
};

struct Store {
    std::mutex mutex;
    QHash<QString, Entry> entries;
    uint64_t useCounter = 0;
    /// Raised, under the lock, by every call that may change an entry, so
    /// that a memo of an entry taken at one value is known to be current.
    std::atomic<uint64_t> generation{0};
    Watcher watcher;
};

Store& store()
{
    static Store s;
    return s;
}

const std::shared_ptr<const IniDocument>& emptyDocument()
{
    static const std::shared_ptr<const IniDocument> empty = std::make_shared<const IniDocument>();
    return empty;
}

void keep(Store& s, const QString& path, Entry entry)
{
    if (s.entries.size() >= kMaxEntries && !s.entries.contains(path)) {
        auto oldest = s.entries.begin();
        for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
            if (it->lastUse < oldest->lastUse) {
                oldest = it;
            }
        }
        s.entries.erase(oldest);
    }
    entry.lastUse = ++s.useCounter;
    s.entries.insert(path, std::move(entry));
}

void takeNews(Store& s)
{
    s.watcher.drain([&s](int wd, const QByteArray& name) {
        for (Entry& e : s.entries) {
            // Any letter case: a file made beside the one read may be the one
            // the next read resolves to.
            if (wd < 0 || e.fileWatch == wd ||
                (e.watch == wd && (name.isEmpty() || e.name.compare(name, Qt::CaseInsensitive) == 0))) {
                e.stale = true;
            }
        }
    });
}

/// The watches a file is read under: its folder's and its own, both -1
/// when the file is not watched.
struct Watches {
    int folder = -1;
    int file = -1;
    QByteArray name; // the file's name inside its folder
};

/// Watches the file and its folder. This comes before the look at the file,
/// so that no change after the look goes unannounced.
Watches watchFile(Store& s, const QByteArray& native)
{
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folder =
        slash > 0 ? native.left(slash) : (slash == 0 ? QByteArray("/") : QByteArray("."));
    Watches w{s.watcher.watch(folder), s.watcher.watchFile(native), native.mid(slash + 1)};
    struct stat st = {};
    if (w.folder < 0 || w.file < 0 || (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode))) {
        // Changes to a link's target happen in another folder.
        w.folder = -1;
        w.file = -1;
    }
    return w;
}

/// Why the file is not read, when it is none that can be: missing, or no
/// regular file of a size the layer reads.
std::optional<State> unreadableState(const QByteArray& native, struct stat& st)
{
    if (::stat(native.constData(), &st) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? State::Missing : State::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        return State::Unreadable;
    }
    if (st.st_size > StoredFile::kDefaultMaxBytes) {
        return State::TooLarge;
    }
    return std::nullopt;
}

/// Whether a kept entry still holds the file with this signature. An entry
/// kept on the strength of a watch it no longer has is read again; a thread
/// the watch does not announce to goes by the time stamps alone, as
/// without a watch.
bool stillCurrent(const Entry& e, const FileSignature& sig, const Watches& w, bool announced)
{
    const bool trusted = announced ? (w.folder >= 0 || e.watch < 0) : e.sig.settledAt(e.readAt);
    return !e.stale && e.sig == sig && trusted;
}

/// Reads and parses the file, and keeps it when nothing changed it while it
/// was read and a later change is either announced by the watch or cannot
/// hide behind equal time stamps.
Snapshot readAndKeep(Store& s, const QString& path, const QString& real, const FileSignature& sig, Watches w,
                     int64_t checkAt)
{
    const int64_t readAt = RealTimeNow();
    QFile file;
    if (!StoredFile::openForReading(file, real)) {
        return Snapshot{emptyDocument(), State::Unreadable};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return Snapshot{emptyDocument(), State::Unreadable};
    }
    auto doc = std::make_shared<const IniDocument>(IniDocument::parse(bytes));
    struct stat after = {};
    if (::fstat(file.handle(), &after) == 0 && FileSignature::of(after) == sig &&
        (w.folder >= 0 || sig.settledAt(readAt))) {
        keep(s, path, Entry{sig, doc, 0, w.folder, w.file, std::move(w.name), false, checkAt, readAt});
    }
    return Snapshot{std::move(doc), State::Present};
}

/// The file the calling thread looked up last, as it was then kept: a record
/// log read key by key finds its document here, without the lock and the
/// table. It answers exactly where the table's own quick answer would (the
/// entry watched, nothing announced since, compared with the disk within the
/// last second) and nothing in the store has changed since it was taken.
struct LastLookup {
    QString path;
    std::shared_ptr<const IniDocument> doc;
    uint64_t generation = 0;
    int64_t checkedAt = 0;
};

LastLookup& lastLookup()
{
    thread_local LastLookup last;
    return last;
}

std::shared_ptr<const IniDocument> fromLastLookup(const Store& s, const QString& path)
{
    const LastLookup& last = lastLookup();
    if (!last.doc || g_watchNews.load(std::memory_order_acquire) || !announcedHere() ||
        s.generation.load(std::memory_order_acquire) != last.generation || last.path != path ||
        MonotonicNow() - last.checkedAt >= kRecheck) {
        return nullptr;
    }
    return last.doc;
}

/// Takes the entry of `path` as the thread's last lookup when the quick
/// answer may come from it, else drops the memo.
void noteLastLookup(const Store& s, const QString& path, const Snapshot& snap)
{
    LastLookup& last = lastLookup();
    const auto it = s.entries.constFind(path);
    if (it != s.entries.cend() && announcedHere() && it->watch >= 0 && !it->stale && it->doc == snap.doc) {
        last = LastLookup{path, snap.doc, s.generation.load(std::memory_order_relaxed), it->checkedAt};
    } else {
        last = LastLookup{};
    }
}

Snapshot lookUp(Store& s, const QString& path);

} // namespace

namespace
{
thread_local const Pin* t_pinned = nullptr;
} // namespace

Pin::Pin(const QString& path) : m_path(path), m_snapshot(document(path)), m_outer(t_pinned)
{
    t_pinned = this;
}

Pin::Pin(const QString& path, Snapshot snapshot)
    : m_path(path), m_snapshot(std::move(snapshot)), m_outer(t_pinned)
{
    t_pinned = this;
}

Pin::~Pin()
{
    t_pinned = m_outer;
}

Snapshot document(const QString& path)
{
    for (const Pin* pin = t_pinned; pin != nullptr; pin = pin->m_outer) {
        if (pin->m_path == path) {
            return pin->m_snapshot;
        }
    }
    Store& s = store();
    if (std::shared_ptr<const IniDocument> doc = fromLastLookup(s, path)) {
        return Snapshot{std::move(doc), State::Present};
    }
    const std::lock_guard lock(s.mutex);
    s.generation.fetch_add(1, std::memory_order_acq_rel);
    Snapshot snap = lookUp(s, path);
    noteLastLookup(s, path, snap);
    return snap;
}

namespace
{

Snapshot lookUp(Store& s, const QString& path)
{
    takeNews(s);
    const auto it = s.entries.find(path);
    const int64_t checkAt = MonotonicNow();
    const bool announced = announcedHere();
    if (it != s.entries.end() && announced && it->watch >= 0 && !it->stale &&
        checkAt - it->checkedAt < kRecheck) {
        it->lastUse = ++s.useCounter;
        return Snapshot{it->doc, State::Present};
    }

    // The file as the disk names it: "MILEAGE.LOG" copied from Windows is
    // what the existence tests found for "Mileage.log", so it is what is read.
    const QString real = ResolvePath(path);
    // The first look into a folder clears what killed saves left there.
    AtomicFile::sweepFolderOf(real);
    const QByteArray native = QFile::encodeName(real);
    Watches w = watchFile(s, native);
    struct stat st = {};
    if (const std::optional<State> state = unreadableState(native, st)) {
        s.entries.remove(path);
        return Snapshot{emptyDocument(), *state};
    }
    const FileSignature sig = FileSignature::of(st);
    if (it != s.entries.end()) {
        if (stillCurrent(*it, sig, w, announced)) {
            it->lastUse = ++s.useCounter;
            it->checkedAt = checkAt;
            it->watch = w.folder;
            it->fileWatch = w.file;
            return Snapshot{it->doc, State::Present};
        }
        s.entries.erase(it);
    }
    return readAndKeep(s, path, real, sig, std::move(w), checkAt);
}

} // namespace

void remember(const QString& path, std::shared_ptr<const IniDocument> doc)
{
    Store& s = store();
    const std::lock_guard lock(s.mutex);
    s.generation.fetch_add(1, std::memory_order_acq_rel);
    // The save's own events (the rename over the old file) are read now, so
    // they mark only what was kept before it.
    takeNews(s);
    const int64_t readAt = RealTimeNow();
    const QByteArray native = QFile::encodeName(ResolvePath(path));
    const auto it = s.entries.constFind(path);
    // The folder keeps its watch (the save writes through a link, so a path
    // that was none is none now); the new file, a new inode, needs its own.
    Watches w;
    if (it != s.entries.cend() && it->watch >= 0) {
        w = Watches{it->watch, s.watcher.watchFile(native), it->name};
        if (w.file < 0) {
            w = Watches{};
        }
    } else {
        w = watchFile(s, native);
    }
    // A file of another size is not the one saved: someone outside the
    // layer's lock replaced it at once.
    struct stat st = {};
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != doc->bytes().size() ||
        (w.folder < 0 && !FileSignature::of(st).settledAt(readAt))) {
        s.entries.remove(path);
        return;
    }
    keep(s, path,
         Entry{FileSignature::of(st), std::move(doc), 0, w.folder, w.file, std::move(w.name), false,
               MonotonicNow(), readAt});
}

void forget(const QString& path)
{
    Store& s = store();
    const std::lock_guard lock(s.mutex);
    s.generation.fetch_add(1, std::memory_order_acq_rel);
    s.entries.remove(path);
}

void clear()
{
    Store& s = store();
    const std::lock_guard lock(s.mutex);
    s.generation.fetch_add(1, std::memory_order_acq_rel);
    s.entries.clear();
}

} // namespace IniCache
