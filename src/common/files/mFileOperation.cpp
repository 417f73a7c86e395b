/*
 * Carries out file and folder operations on native paths while keeping Windows rules for
 * wildcards, read-only files and relative paths. Calls that touch the disk resolve the name once
 * and then work on that result. FileDelete and FileCopy return 0 or an error code, with errno
 * translated by codeFromErrno; FolderDelete raises instead. The functions that take paths apart or
 * join them work on the text alone and never ask the disk, and GetRelativePath builds on
 * GetCanonicalPath and GetParentFolder.
 */
#include "common/files/mFileOperation.h"

#include "common/desktop/mFunction.h"
#include "common/failure/Platform.h"
#include "common/failure/VbError.h"
#include "common/files/AtomicFile.h"
#include "common/files/StoredPath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace mFileOperation
{

namespace
{

constexpr qsizetype kMaxStoredPath = 260;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Tests the name as it stands, without ResolvePath: the callers here pass paths that are already
// resolved.
bool folderExistsExactly(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

/// The Windows-like code of a failed call on `path`.
int32_t codeFromErrno(int error, const QString& path)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        // Linux gives ENOENT for a missing file and for a missing folder alike, so the parent
        // decides: "/data/a.txt" is FileNotFound when "/data" exists and PathNotFound when it does
        // not.
        return folderExistsExactly(GetParentFolder(path)) ? ErrorCode::FileNotFound : ErrorCode::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ErrorCode::AccessDenied;
    case EEXIST:
        return ErrorCode::AlreadyExists;
    default:
        // A failure that left errno at 0 must not come back as 0, which means success to the
        // caller.
        return error == 0 ? EIO : error;
    }
}

/// Windows refuses to delete or overwrite a read-only file; the nearest
/// Linux notion is a file its owner may not write (root ignores the bit).
bool isReadOnly(const struct stat& st)
{
    return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

/// Windows wildcard to an anchored, case-insensitive expression. Brackets
/// and other characters are literal, as in Windows patterns.
QRegularExpression wildcardExpression(const QString& pattern)
{
    // On Windows "*.*" matches names without a dot too. Translated character by character it would
    // demand one and miss "README".
    if (pattern == u"*.*"_s) {
        return QRegularExpression(u"^.*$"_s);
    }
    QString expr = u"^"_s;
    for (const QChar c : pattern) {
        if (c == u'*') {
            expr += u".*"_s;
        } else if (c == u'?') {
            expr += u'.';
        } else {
            expr += QRegularExpression::escape(QString(c));
        }
    }
    expr += u'$';
    return QRegularExpression(expr, QRegularExpression::CaseInsensitiveOption);
}

/// Extensions whose default "open" starts a program rather than showing a
/// document.
bool isLauncherExtension(const QString& suffix)
{
    static const QStringList kLaunchers = {u"desktop"_s, u"exe"_s,      u"com"_s, u"bat"_s, u"cmd"_s,
                                           u"msi"_s,     u"scr"_s,      u"pif"_s, u"lnk"_s, u"sh"_s,
                                           u"run"_s,     u"appimage"_s, u"jar"_s, u"vbs"_s, u"hta"_s};
    return kLaunchers.contains(suffix, Qt::CaseInsensitive);
}

bool anyReadOnlyFileIn(const QString& folder)
{
    // Hidden files count as well, and linked folders are not entered, since the iterator is not
    // told to follow links.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        struct stat st {
        };
        // lstat looks at the entry itself, so a link never counts as read-only, whatever it points
        // at.
        if (::lstat(native(file).constData(), &st) == 0 && isReadOnly(st)) {
            return true;
        }
    }
    return false;
}

} // namespace

// True for a folder as well, since only existence is asked; a link whose target is missing counts
// as absent.
bool FileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(ResolvePath(path));
}

bool FolderExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(ResolvePath(path)).isDir();
}

int32_t FileDelete(const QString& path)
{
    if (path.isEmpty()) {
        return ErrorCode::PathNotFound;
    }
    const QString resolved = ResolvePath(path);
    struct stat st {
    };
    if (::lstat(native(resolved).constData(), &st) != 0) {
        return codeFromErrno(errno, resolved);
    }
    // The read-only test has to be made here: on Linux, unlink needs write permission on the
    // folder, not on the file, and would delete a read-only file. A link passes the test, and then
    // the link itself is removed, not its target.
    if (S_ISDIR(st.st_mode) || isReadOnly(st)) {
        return ErrorCode::AccessDenied;
    }
    if (::unlink(native(resolved).constData()) != 0) {
        return codeFromErrno(errno, resolved);
    }
    return 0;
}

int32_t FileCopy(const QString& source, const QString& destination, bool failIfExists)
{
    if (source.isEmpty() || destination.isEmpty()) {
        return ErrorCode::PathNotFound;
    }
    const QString from = ResolvePath(source);
    struct stat src {
    };
    // stat follows links, so copying a link copies the content of the file it points at.
    if (::stat(native(from).constData(), &src) != 0) {
        return codeFromErrno(errno, from);
    }
    if (!S_ISREG(src.st_mode)) {
        return ErrorCode::AccessDenied;
    }

    const QString to = ResolvePathForWrite(destination);
    struct stat dst {
    };
    if (::stat(native(to).constData(), &dst) == 0) {
        if (failIfExists) {
            return ErrorCode::AlreadyExists;
        }
        // Permission to overwrite does not reach a read-only file, a folder or a device: these are
        // refused before anything is written.
        if (!S_ISREG(dst.st_mode) || isReadOnly(dst)) {
            return ErrorCode::AccessDenied;
        }
    }
    if (!folderExistsExactly(GetParentFolder(to))) {
        return ErrorCode::PathNotFound;
    }

    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        return codeFromErrno(errno, from);
    }
    // A read error is kept in its own variable because errno may change between the failed read
    // and the return of the save. A failed write leaves readError at 0, and the code is then taken
    // from errno, cleared here so that no older value is reported.
    int readError = 0;
    errno = 0;
    const bool saved = AtomicFile::save(to, [&in, &readError](QIODevice& out) {
        char buffer[65536];
        for (;;) {
            const qint64 n = in.read(buffer, sizeof buffer);
            if (n < 0) {
                readError = errno == 0 ? EIO : errno;
                return false;
            }
            if (n == 0) {
                return true;
            }
            // A short write counts as a failure, so a truncated copy is never reported as
            // complete.
            if (out.write(buffer, n) != n) {
                return false;
            }
        }
    });
    if (!saved) {
        return codeFromErrno(readError != 0 ? readError : errno, to);
    }
    // Windows copies the attributes with the file.
    QFile::setPermissions(to, QFileInfo(from).permissions());
    return 0;
}

void FolderDelete(const QString& path, bool force)
{
    const QString resolved = ResolvePath(path);
    const QFileInfo info(resolved);
    if (path.isEmpty() || !info.exists()) {
        Raise(vberr::PathNotFound);
    }
    // isDir follows links and is true for a link to a folder, so the link test must come before
    // it.
    if (info.isSymLink()) {
        // A link to a folder: remove the link, never what it points at.
        if (!QFile::remove(resolved)) {
            Raise(vberr::PermissionDenied);
        }
        return;
    }
    if (!info.isDir()) {
        Raise(vberr::PathNotFound);
    }
    // The scan runs before anything is removed, so this refusal leaves the folder whole. A failure
    // of removeRecursively further down can come after part of the content is already gone.
    if (!force && anyReadOnlyFileIn(resolved)) {
        Raise(vberr::PermissionDenied);
    }
    if (!QDir(resolved).removeRecursively()) {
        Raise(vberr::PermissionDenied);
    }
}

// "/data/a" gives "/data", "/a" gives "/" and a bare name gives an empty text. A trailing slash
// counts as the last separator, so "/data/" gives "/data".
QString GetParentFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) {
        return {};
    }
    if (slash == 0) {
        return u"/"_s;
    }
    return path.left(slash);
}

QString GetFileName(const QString& path)
{
    qsizetype start = 0;
    // The loop stops before the last character, so a trailing slash stays with the name:
    // "/data/cars/" gives "cars/".
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        if (path.at(i) == u'/') {
            start = i + 1;
        }
    }
    return path.mid(start);
}

QString RemoveExtension(const QString& path)
{
    qsizetype dot = -1;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        // A slash or a space after a dot means that the dot began no extension. "my car.rvd"
        // becomes "my car", while "/a.b/car" and "car.v1 old" stay whole.
        if (c == u'/' || c == u' ') {
            dot = -1;
        } else if (c == u'.') {
            dot = i;
        }
    }
    return dot < 0 ? path : path.left(dot);
}

QString GetExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? QString() : path.mid(dot + 1);
}

QString UnquotePath(const QString& text)
{
    // The size test keeps a single quote mark from serving as both ends. An empty result stands
    // for unquoted text and for a pair of quotes with nothing between them.
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"')) {
        return text.mid(1, text.size() - 2);
    }
    return {};
}

QString CompactPath(const QString& path, int32_t maxLength)
{
    if (maxLength < 1 || path.size() <= maxLength) {
        return path;
    }
    const QString dots = u"..."_s;
    // The last component with its leading "/" (a trailing "/" stays with it).
    const qsizetype searchFrom = path.endsWith(u'/') ? path.size() - 2 : path.size() - 1;
    const qsizetype slash = searchFrom >= 0 ? path.lastIndexOf(u'/', searchFrom) : -1;
    const QString tail = slash < 0 ? path : path.mid(slash);
    // The last component is kept whole and the start is cut. For "/home/user/cars/data/Car.rvd"
    // and a limit of 20, the tail takes 8 and the dots 3, leaving 9: "/home/use.../Car.rvd".
    if (slash >= 0 && dots.size() + tail.size() <= maxLength) {
        return path.left(maxLength - dots.size() - tail.size()) + dots + tail;
    }
    // Without this case the length passed to left below could be negative, for which QString
    // returns the whole text.
    if (maxLength <= dots.size()) {
        return dots.left(maxLength);
    }
    const QString name = slash < 0 ? path : tail.mid(1);
    // When even the tail does not fit, the name is cut at its end: with a limit of 8, "Car.rvd"
    // becomes "Car.r...".
    return name.left(maxLength - dots.size()) + dots;
}

QString GetRelativePath(const QString& fromPath, int32_t fromAttributes, const QString& toPath,
                        int32_t toAttributes)
{
    // The to path is kept whole whether it names a file or a folder.
    Q_UNUSED(toAttributes);
    if (!fromPath.startsWith(u'/') || !toPath.startsWith(u'/')) {
        return {};
    }
    QString from = GetCanonicalPath(fromPath);
    if ((fromAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        from = GetParentFolder(from);
    }
    const QStringList fromParts = from.split(u'/', Qt::SkipEmptyParts);
    const QStringList toParts = GetCanonicalPath(toPath).split(u'/', Qt::SkipEmptyParts);

    // Counts the leading components both paths share; letter case matters. From the folder
    // "/opt/app" to "/opt/cars/Car.rvd" one is shared, so one step up and the rest give
    // "..\cars\Car.rvd".
    qsizetype common = 0;
    while (common < fromParts.size() && common < toParts.size() &&
           fromParts.at(common) == toParts.at(common)) {
        ++common;
    }
    QStringList up;
    for (qsizetype i = common; i < fromParts.size(); ++i) {
        up.append(u".."_s);
    }
    // With no step up the result starts with ".", so a folder relative to itself is "." and its
    // subfolder ".\Data".
    QString result = up.isEmpty() ? u"."_s : up.join(u'\\');
    for (qsizetype i = common; i < toParts.size(); ++i) {
        result += u'\\' + toParts.at(i);
    }
    // A result of exactly 260 characters is still returned; a longer one is given up whole, never
    // shortened.
    return result.size() > kMaxStoredPath ? QString() : result;
}

// Works on the text alone, so ".." after a link to a folder drops the link's name and does not
// lead to the parent of its target.
QString GetCanonicalPath(const QString& path)
{
    if (path.isEmpty()) {
        return {};
    }
    const bool absolute = path.startsWith(u'/');
    QStringList kept;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"."_s) {
            continue;
        }
        if (part == u".."_s) {
            // A ".." takes away the component before it. With none left, an absolute path stays at
            // the root and a relative one keeps the step: "/a/../../b" gives "/b", "a/../../b"
            // gives "../b".
            if (!kept.isEmpty() && kept.last() != u".."_s) {
                kept.removeLast();
            } else if (!absolute) {
                kept.append(part);
            }
            continue;
        }
        kept.append(part);
    }
    QString result = (absolute ? u"/"_s : QString()) + kept.join(u'/');
    if (result.isEmpty()) {
        return u"."_s;
    }
    if (path.endsWith(u'/') && !result.endsWith(u'/')) {
        result += u'/';
    }
    return result;
}

// The caller's path gains its trailing slash even when the folder then cannot be made. A folder
// that already exists counts as success.
bool MakeFolder(QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    if (!path.endsWith(u'/')) {
        path += u'/';
    }
    const QString target = ResolvePathForWrite(path);
    return QDir().mkpath(target) && QFileInfo(target).isDir();
}

int32_t ShellOpen(const QString& target)
{
    constexpr int32_t kOpened = 42;
    if (target.isEmpty()) {
        return 0;
    }
    if (mFunction::IsURL(target)) {
        const QUrl url(target, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        // Web addresses are limited to http and https with a host; a URL of another scheme is not
        // handed to the desktop.
        if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s) || url.host().isEmpty()) {
            return 0;
        }
        return platform::ui().openExternal(url) ? kOpened : 0;
    }
    const QFileInfo info(ResolvePath(target));
    if (!info.exists()) {
        return 0;
    }
    // Folders skip this test because their execute bit only means that they may be entered. For
    // files both checks are needed: a launcher or script without the bit may still be started by
    // its handler.
    if (!info.isDir()) {
        const auto exec = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        if ((info.permissions() & exec) != 0 || isLauncherExtension(info.suffix())) {
            return 0;
        }
    }
    return platform::ui().openExternal(QUrl::fromLocalFile(info.absoluteFilePath())) ? kOpened : 0;
}

QStringList GetFileList(const QString& folder, const QString& pattern)
{
    // The two texts are joined as they are, so the folder must end in "/". "/data/" and "*.rvd"
    // search "/data", but "/data" and "*.rvd" would search "/" for "data*.rvd".
    const QString joined = folder + pattern;
    const qsizetype slash = joined.lastIndexOf(u'/');
    const QString dir = slash < 0 ? u"."_s : (slash == 0 ? u"/"_s : joined.left(slash));
    const QString wildcard = joined.mid(slash + 1);

    QStringList names;
    if (!wildcard.isEmpty()) {
        const QRegularExpression match = wildcardExpression(wildcard);
        // Without QDir::Hidden and QDir::System, dot files, sockets, devices
        // and broken links stay out, as hidden and system files do on Windows.
        const QStringList entries = QDir(ResolvePath(dir)).entryList(QDir::Files, QDir::Unsorted);
        for (const QString& name : entries) {
            if (match.match(name).hasMatch()) {
                names.append(name);
            }
        }
    }
    // The list is never empty: no match gives a single empty name, so callers must test the first
    // name and not the count.
    if (names.isEmpty()) {
        names.append(QString());
    }
    return names;
}

} // namespace mFileOperation
