/*
 * Forwards the folder picker request to platform::ui(), with the owner moved last and the flags
 * left out.
 */
#include "common/ui/mBrowseForFolders.h"

#include "common/failure/Platform.h"

#include <QWidget>

namespace mBrowseForFolders
{

QString BrowseForFolder(QWidget* owner, const QString& title, const QString& initialFolder, int32_t flags)
{
    Q_UNUSED(flags);
    return platform::ui().folderDialog(title, initialFolder, owner);
}

} // namespace mBrowseForFolders
