#pragma once

#include <QString>

#include <cstdint>

class QWidget;

/// The folder picker.
namespace mBrowseForFolders
{

/// Folder-browser flags callers pass (only file-system folders exist here).
inline constexpr int32_t BIF_RETURNONLYFSDIRS = 0x1;
inline constexpr int32_t BIF_DONTGOBELOWDOMAIN = 0x2;

/// Shows the folder picker owned by `owner`, with `title` as its caption and
/// `initialFolder` preselected (a folder that does not exist opens at the
/// picker's own default). Returns the chosen folder's path, or an empty text
/// on cancel. The flags are accepted for the callers' sake; every choice the
/// picker offers is a file-system folder.
QString BrowseForFolder(QWidget* owner, const QString& title, const QString& initialFolder, int32_t flags);

} // namespace mBrowseForFolders
