#include "ticker/ToolScan.h"

#include "common/failure/VbError.h"
#include "common/files/StoredFile.h"
#include "common/files/StoredPath.h"
#include "common/files/mFileOperation.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tools
{

bool isNativeProgram(const QString& path)
{
    if (!QFileInfo(ResolvePath(path)).isExecutable()) {
        return false;
    }
    QFile f;
    return StoredFile::openForReading(f, path) && f.read(4) == "\x7F"
                                                               "ELF";
}

QStringList findToolFiles(const QString& toolFolder)
{
    // "Tool\Foo\FOO.HTA" copied from Windows is found as "tool/Foo/Foo.hta" is.
    const QString folder = ResolvePath(toolFolder);
    if (!FolderExists(folder)) {
        Raise(vberr::PathNotFound);
    }
    static const QStringList kExtensions{u".exe"_s, u".hta"_s, u".wsf"_s, u".js"_s, u".vbs"_s};
    QStringList files;
    const QStringList folders = StoredFile::entries(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : folders) {
        const QString base = folder + u'/' + name + u'/' + name;
        if (isNativeProgram(base)) {
            files.append(ResolvePath(base));
            continue;
        }
        // Only a regular file is a tool: a folder or a FIFO of that name is
        // never opened and the next candidate is looked at.
        for (const QString& ext : kExtensions) {
            if (StoredFile::isFile(base + ext)) {
                files.append(ResolvePath(base + ext));
                break;
            }
        }
    }
    return files;
}

QString toolFileType(const QString& path)
{
    // A program is known by its contents: a folder "News.v2" holds the
    // program "News.v2", whose "v2" is no kind of tool file.
    if (isNativeProgram(path)) {
        return {};
    }
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

} // namespace tools
