#include "common/files/AtomicFile.h"

#include "common/files/CaseResolver.h"
#include "common/files/FolderHandle.h"
#include "common/files/ProgramFolder.h"
#include "common/files/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace AtomicFile
{

namespace
{

// ".<name>.rovana-<pid>-<16 hex digits>.tmp"
const QString kMarker = u".rovana-"_s;
const QString kEnd = u".tmp"_s;
constexpr int kMaxLinks = 40;
constexpr qsizetype kMaxNameBytes = NAME_MAX;
// A leftover whose writer's process id is in use again (by another program)
// is taken for abandoned once it is this old: a live save holds its lock
// from the moment it creates the file, so none is unlocked for this long.
constexpr time_t kAbandonedAfterSeconds = 60;

std::atomic<int> g_failures{0};
std::atomic<int> g_passing{0};

const QRegularExpression& tempPattern()
{
    static const QRegularExpression pattern(u"^\\..+\\.rovana-([0-9]{1,10})-[0-9a-f]{16}\\.tmp$"_s,
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

QString folderOf(const QString& file)
{
    const qsizetype slash = file.lastIndexOf(u'/');
    if (slash < 0) {
        return u"."_s;
    }
    return slash == 0 ? u"/"_s : file.left(slash);
}

/// The path with every link resolved, or empty when it names nothing.
QString realPath(const QString& path)
{
    char buffer[PATH_MAX];
    if (::realpath(QFile::encodeName(path).constData(), buffer) == nullptr) {
        return {};
    }
    return QFile::decodeName(buffer);
}

bool within(const QString& real, const QString& realFolder)
{
    return !real.isEmpty() && !realFolder.isEmpty() &&
           (realFolder == u"/"_s || real.startsWith(realFolder + u'/'));
}

/// True when the end of a link's chain may be saved through the link: it
/// lies in the program folder, or below the folder the link itself is in (a
/// vehicle's log linked to a file of its own folder), both with their links
/// resolved.
bool followable(const QString& link, const QString& end)
{
    const QString real = realPath(end);
    return within(real, realPath(folderOf(link))) || within(real, realPath(ProgramFolder()));
}

bool processGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

/// True, once per count left, for a save that is to fail (failNextSaves).
bool takeInjectedFailure()
{
    if (g_failures.load() > 0) {
        for (int pass = g_passing.load(); pass > 0;) {
            if (g_passing.compare_exchange_weak(pass, pass - 1)) {
                return false;
            }
        }
    }
    int n = g_failures.load();
    while (n > 0) {
        if (g_failures.compare_exchange_weak(n, n - 1)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool syncFolder(const QString& folder)
{
    const FolderHandle handle(folder);
    return handle.isOpen() && handle.sync();
}

// A read-only file is refused as Windows refuses it, even to root, whom
// Linux lets rename over it.
int refusal(const QString& target)
{
    switch (StoredFile::kind(target)) {
    case StoredFile::Kind::Missing:
        return 0;
    case StoredFile::Kind::File:
        return StoredFile::isReadOnly(target) ? EACCES : 0;
    case StoredFile::Kind::Folder:
        return EISDIR;
    case StoredFile::Kind::Special:
        return EINVAL;
    }
    return EINVAL;
}

QString saveTarget(const QString& path)
{
    QString current = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        const QByteArray native = QFile::encodeName(current);
        struct stat st = {};
        if (::lstat(native.constData(), &st) != 0) {
            // A missing path is created as it is; a link to nothing never is.
            if (hop == 0) {
                return current;
            }
            errno = ELOOP;
            return {};
        }
        if (!S_ISLNK(st.st_mode)) {
            if (hop > 0 && !followable(path, current)) {
                errno = EXDEV;
                return {};
            }
            return current;
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(native.constData(), buffer, sizeof buffer);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) {
            errno = ELOOP;
            return {};
        }
        const QString link = QFile::decodeName(QByteArray(buffer, static_cast<qsizetype>(n)));
        // Joined, not cleaned: ".." after a linked folder is the kernel's to resolve.
        current = link.startsWith(u'/') ? link : folderOf(current) + u'/' + link;
    }
    errno = ELOOP;
    return {};
}

QString newTempPath(const QString& target)
{
    return folderOf(target) + u'/' + newTempName(target.mid(target.lastIndexOf(u'/') + 1));
}

QString newTempName(const QString& fileName)
{
    const QString suffix =
        kMarker + QString::number(::getpid()) + u'-' +
        QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, u'0') + kEnd;
    QString name = fileName;
    // The file system takes names of at most 255 bytes.
    while (!name.isEmpty() && QFile::encodeName(u'.' + name + suffix).size() > kMaxNameBytes) {
        name.chop(name.size() > 1 && name.back().isLowSurrogate() ? 2 : 1);
    }
    if (name.isEmpty()) {
        name = u"_"_s;
    }
    return u'.' + name + suffix;
}

bool isTempName(const QString& fileName)
{
    return tempPattern().match(fileName).hasMatch();
}

bool save(const QString& path, const std::function<bool(QIODevice&)>& writer)
{
    // The file as the disk names it: a log copied from Windows as
    // "MILEAGE.LOG" is saved under that name, never beside it as a second file.
    const QString target = saveTarget(ResolvePathForWrite(path));
    if (target.isEmpty()) {
        return false;
    }
    if (const int refused = refusal(target); refused != 0) {
        errno = refused;
        return false;
    }
    sweepFolderOf(target);
    const FolderHandle folder(folderOf(target));
    if (!folder.isOpen()) {
        return false;
    }
    // Keep the permissions the original had.
    struct stat st = {};
    const mode_t mode = ::stat(QFile::encodeName(target).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
    return saveIn(folder, target.mid(target.lastIndexOf(u'/') + 1), mode, [&writer](int fd) {
        QFile out;
        bool ok = out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
        ok = ok && writer(out) && out.flush() && out.error() == QFileDevice::NoError;
        const int savedErrno = errno;
        out.close();
        errno = savedErrno;
        return ok;
    });
}

int writeTemp(const FolderHandle& folder, const QString& name, mode_t mode, const Fill& fill,
              QByteArray& temp)
{
    const int dir = folder.descriptor();
    temp = QFile::encodeName(newTempName(name));
    const int fd =
        ::openat(dir, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        return -1;
    }
    // Held until the rename: a sweep leaves a locked temporary alone.
    ::flock(fd, LOCK_EX);
    bool ok = true;
    if (takeInjectedFailure()) {
        errno = ENOSPC;
        ok = false;
    }
    ok = ok && fill(fd) && ::fsync(fd) == 0;
    ok = ok && (mode == 0 || ::fchmod(fd, mode) == 0);
    if (!ok) {
        const int savedErrno = errno;
        ::unlinkat(dir, temp.constData(), 0);
        ::close(fd);
        errno = savedErrno;
        return -1;
    }
    return fd;
}

namespace
{

enum class Existing { Replace, Keep };

/// Renames the temporary `temp` over `name` in `folder` (the entry itself,
/// never what a link there names) and syncs the folder so that the rename
/// survives a power cut. With Existing::Keep a file that appeared at `name`
/// meanwhile is never replaced. On failure the temporary is removed, with
/// errno kept.
bool renameInFolder(const FolderHandle& folder, const QByteArray& temp, const QString& name,
                    Existing existing)
{
    if (existing == Existing::Keep) {
        if (!folder.placeNew(temp, name)) {
            return false;
        }
    } else if (::renameat(folder.descriptor(), temp.constData(), folder.descriptor(),
                          QFile::encodeName(name).constData()) != 0) {
        const int savedErrno = errno;
        ::unlinkat(folder.descriptor(), temp.constData(), 0);
        errno = savedErrno;
        return false;
    }
    // Until the folder is on disk a power cut can undo the rename, and with
    // it the save the driver was told had succeeded.
    return folder.sync();
}

} // namespace

bool replaceWithTemp(const FolderHandle& folder, const QByteArray& temp, const QString& name, int fd)
{
    const bool replaced = renameInFolder(folder, temp, name, Existing::Replace);
    const int savedErrno = errno;
    // The lock goes with the descriptor once the file is in place.
    ::close(fd);
    errno = savedErrno;
    return replaced;
}

bool saveIn(const FolderHandle& folder, const QString& name, mode_t mode, const Fill& fill)
{
    QByteArray temp;
    const int fd = writeTemp(folder, name, mode, fill, temp);
    return fd >= 0 && replaceWithTemp(folder, temp, name, fd);
}

bool commit(const QString& temp, const QString& target, bool mustBeNew)
{
    const FolderHandle folder(folderOf(target));
    const QString tempName = temp.mid(temp.lastIndexOf(u'/') + 1);
    const QString name = target.mid(target.lastIndexOf(u'/') + 1);
    if (!folder.isOpen() || folderOf(temp) != folderOf(target) || !FolderHandle::isPlainName(name)) {
        const int savedErrno = folder.isOpen() ? EXDEV : errno;
        ::unlink(QFile::encodeName(temp).constData());
        errno = savedErrno;
        return false;
    }
    return renameInFolder(folder, QFile::encodeName(tempName), name,
                          mustBeNew ? Existing::Keep : Existing::Replace);
}

bool writeFile(const QString& path, const QByteArray& data)
{
    return save(path, [&data](QIODevice& dev) { return dev.write(data) == data.size(); });
}

namespace
{

enum class LinkThere { Refuse, Replace };

bool writeInOwnFolder(const QString& path, const QByteArray& data, LinkThere link)
{
    const QString resolved = ResolvePathForWrite(path);
    const QString name = resolved.mid(resolved.lastIndexOf(u'/') + 1);
    const FolderHandle folder(folderOf(resolved));
    if (!folder.isOpen() || !FolderHandle::isPlainName(name)) {
        return false;
    }
    sweepFolderOf(resolved);
    if (folder.replace(name, data)) {
        return true;
    }
    // The link goes, its target stays as it was.
    return link == LinkThere::Replace && errno == ELOOP && folder.remove(name) && folder.replace(name, data);
}

} // namespace

bool writeFileNoFollow(const QString& path, const QByteArray& data)
{
    return writeInOwnFolder(path, data, LinkThere::Refuse);
}

bool writeOwnFile(const QString& path, const QByteArray& data)
{
    return writeInOwnFolder(path, data, LinkThere::Replace);
}

void removeLeftovers(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    const pid_t self = ::getpid();
    for (const QString& name : names) {
        const QRegularExpressionMatch m = tempPattern().match(name);
        if (!m.hasMatch()) {
            continue;
        }
        bool parsed = false;
        const qlonglong pid = m.captured(1).toLongLong(&parsed);
        // This process cleans up after its own saves as they fail.
        if (!parsed || pid <= 0 || pid > INT_MAX || pid == self) {
            continue;
        }
        const QByteArray native = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        struct stat st = {};
        struct stat now = {};
        // A save in progress holds the lock; a killed one released it.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            (processGone(static_cast<pid_t>(pid)) ||
             ::time(nullptr) - st.st_mtime > kAbandonedAfterSeconds) &&
            ::lstat(native.constData(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
            ::unlink(native.constData());
        }
        ::close(fd);
    }
}

void sweepFolderOf(const QString& file)
{
    static std::mutex mutex;
    static QSet<QString> swept;
    QString folder = folderOf(file);
    if (!folder.startsWith(u'/')) {
        folder = QDir::currentPath() + u'/' + folder;
    }
    {
        const std::lock_guard lock(mutex);
        if (swept.contains(folder)) {
            return;
        }
        swept.insert(folder);
    }
    removeLeftovers(folder);
}

void failNextSaves(int count, int after)
{
    g_passing.store(count > 0 ? after : 0);
    g_failures.store(count);
}

} // namespace AtomicFile
