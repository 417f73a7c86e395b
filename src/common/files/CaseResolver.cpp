#include "common/files/CaseResolver.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

// The case resolver alone, without the stored-path helpers around it, so that
// the control library can compile it in beside the atomic save.

using namespace Qt::StringLiterals;

namespace
{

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
        if (part == u"."_s || part == u".."_s || QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        const QStringList matches = caseInsensitiveMatches(folder, part);
        if (matches.size() != 1) {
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

QString ResolvePath(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path)) {
        return path;
    }
    const auto [resolved, complete] = resolveComponents(path);
    return complete ? resolved : path;
}

QString ResolvePathForWrite(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path)) {
        return path;
    }
    return resolveComponents(path).first;
}
