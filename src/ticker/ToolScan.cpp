#include "ToolScan.h"

#include "common/VbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tools
{

bool isNativeProgram(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable()) {
        return false;
    }
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(4) == "\x7F"
                                                       "ELF";
}

QStringList findToolFiles(const QString& toolFolder)
{
    const QDir dir(toolFolder);
    if (!dir.exists()) {
        Raise(vberr::PathNotFound);
    }
    static const QStringList kExtensions{u".exe"_s, u".hta"_s, u".wsf"_s, u".js"_s, u".vbs"_s};
    QStringList files;
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : folders) {
        const QString base = dir.filePath(name) + u'/' + name;
        if (isNativeProgram(base)) {
            files.append(base);
            continue;
        }
        for (const QString& ext : kExtensions) {
            if (QFileInfo::exists(base + ext)) {
                files.append(base + ext);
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
