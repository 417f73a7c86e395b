/*
 * Converts paths between their stored Windows spelling and the native one, and finds existing
 * files whose names differ from the given path only in letter case. Both conversions fall back to
 * the program folder when no base is given. The two resolvers try the path as given first, then
 * share one walk over its components, and differ only in what they return when that walk fails.
 */
#include "StoredPath.h"

#include "ProgramFolder.h"
#include "mFileOperation.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace
{

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

/// "C:...", "\\server", "\Data": forms that only mean something on Windows.
bool isWindowsAbsolute(const QString& stored)
{
    // A drive letter and colon are enough, so "C:Data" without a separator counts too.
    if (stored.size() >= 2 && isAsciiLetter(stored.at(0)) && stored.at(1) == u':') {
        return true;
    }
    if (stored.startsWith(u'\\')) {
        return true;
    }
    // "//server/share" is the same UNC form written with slashes.
    return stored.startsWith(u"//"_s);
}

QString baseOrProgramFolder(const QString& base)
{
    return base.isEmpty() ? ProgramFolder() : base;
}

/// The entries of `folder` whose name equals `name` ignoring case.
QStringList caseInsensitiveMatches(const QString& folder, const QString& name)
{
    QStringList matches;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            matches.append(entry);
        }
    }
    return matches;
}

/// Resolves the components of `path` one by one. Returns the resolved path
/// and whether every component was found.
std::pair<QString, bool> resolveComponents(const QString& path)
{
    const bool absolute = path.startsWith(u'/');
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString current = absolute ? u"/"_s : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        const QString folder = current.isEmpty() ? u"."_s : current;
        const QString sep = (current.isEmpty() || current.endsWith(u'/')) ? QString() : u"/"_s;
        const QString exact = current + sep + part;
        // An exact name wins over one differing in case; "." and ".." pass here because the folder
        // listing leaves them out.
        if (part == u"."_s || part == u".."_s || QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        const QStringList matches = caseInsensitiveMatches(folder, part);
        // Two entries such as "Data" and "DATA" are as much a failure as none: neither is picked.
        if (matches.size() != 1) {
            // Corrected folders are kept and the rest is appended as given: with only "/v/Data" on
            // disk, "/v/DATA/New/a.ini" gives "/v/Data/New/a.ini" and false.
            QString rest = exact;
            for (qsizetype j = i + 1; j < parts.size(); ++j) {
                rest += u'/' + parts.at(j);
            }
            return {rest, false};
        }
        current = current + sep + matches.first();
    }
    if (path.endsWith(u'/') && !current.endsWith(u'/')) {
        current += u'/';
    }
    return {current, true};
}

} // namespace

namespace StoredPath
{

QString toNative(const QString& stored, const QString& base)
{
    if (stored.isEmpty() || isWindowsAbsolute(stored)) {
        return {};
    }
    QString path = stored;
    // Must follow the check above, or a leading backslash would become a slash and pass for a
    // native absolute path.
    path.replace(u'\\', u'/');
    if (!path.startsWith(u'/')) {
        path = baseOrProgramFolder(base) + u'/' + path;
    }
    QString clean = mFileOperation::GetCanonicalPath(path);
    // ".\Data\" names the folder; in memory folders carry no trailing slash.
    while (clean.size() > 1 && clean.endsWith(u'/')) {
        clean.chop(1);
    }
    return clean;
}

QString toStored(const QString& native, const QString& base)
{
    return mFileOperation::GetRelativePath(baseOrProgramFolder(base),
                                           mFileOperation::FILE_ATTRIBUTE_DIRECTORY, native,
                                           mFileOperation::FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace StoredPath

QString ResolvePath(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path)) {
        return path;
    }
    const auto [resolved, complete] = resolveComponents(path);
    // A partly corrected path is dropped here, so the caller gets back its own spelling.
    return complete ? resolved : path;
}

QString ResolvePathForWrite(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path)) {
        return path;
    }
    // Keeps the partial correction, so a new file goes into the existing folder, not one spelled
    // in another case.
    return resolveComponents(path).first;
}
