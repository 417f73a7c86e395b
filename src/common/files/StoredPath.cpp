#include "common/files/StoredPath.h"

#include "common/files/ProgramFolder.h"
#include "common/files/mFileOperation.h"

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

} // namespace

namespace StoredPath
{

QString toNative(const QString& stored, const QString& base)
{
    if (stored.isEmpty() || isWindowsAbsolute(stored)) {
        return {};
    }
    QString path = stored;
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
