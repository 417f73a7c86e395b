/*
 * Keeps the folder override and the title in function-local statics, built on first use, so even
 * calls during static initialization find them ready.
 */
#include "common/files/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

namespace
{
QString& overrideFolder()
{
    static QString folder;
    return folder;
}
QString& title()
{
    static QString t = u"Rovana"_s;
    return t;
}
} // namespace

QString ProgramFolder()
{
    if (!overrideFolder().isEmpty()) {
        return overrideFolder();
    }
    // applicationDirPath needs the application object; until one exists, the working directory
    // stands in.
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    return QDir::currentPath();
}

void SetProgramFolder(const QString& folder)
{
    overrideFolder() = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString AppTitle()
{
    return title();
}

void SetAppTitle(const QString& t)
{
    title() = t;
}
