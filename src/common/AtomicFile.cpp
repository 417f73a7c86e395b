/*
 * Replaces a stored file through a temporary sibling with a fixed suffix, which is also the
 * pattern the start-up clean-up searches for. Writing, flushing, syncing and closing must all
 * succeed before the rename.
 */
#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace AtomicFile
{

namespace
{
const QString kSuffix = u".rovana-tmp"_s;
}

QString tempPathFor(const QString& path)
{
    return path + kSuffix;
}

bool save(const QString& path, const std::function<bool(QIODevice&)>& writer)
{
    const QString temp = tempPathFor(path);
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    bool ok = writer(out);
    ok = ok && out.flush();
    if (ok) {
        // The data must be on disk before the rename; otherwise a power loss could leave the new
        // name pointing at missing content.
        ok = ::fsync(out.handle()) == 0;
    }
    if (ok && QFileInfo::exists(path)) {
        // Keep the permissions the original had.
        out.setPermissions(QFileInfo(path).permissions());
    }
    out.close();
    // Closing can itself report a write error, so success is decided after it.
    ok = ok && out.error() == QFileDevice::NoError;
    if (!ok) {
        QFile::remove(temp);
        return false;
    }
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    // A short write counts as failure, so the target stays untouched.
    return save(path, [&data](QIODevice& dev) { return dev.write(data) == data.size(); });
}

void removeLeftovers(const QString& folder)
{
    QDir dir(folder);
    const QStringList names = dir.entryList({u"*"_s + kSuffix}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        dir.remove(name);
    }
}

} // namespace AtomicFile
