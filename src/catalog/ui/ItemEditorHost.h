#pragma once

#include <QString>

#include <cstdint>
#include <functional>

/// What the item editor and its dialogs take from the shell's settings
/// record, read when a window needs it, so a change made by the options
/// dialog is seen by the next window that opens.
struct ItemEditorEnvironment {
    /// Toolbar icon size (16, 24 or 32).
    int32_t skinSize = 32;
    /// The skin's images folder, ending in a slash.
    QString skinImagesFolder;
    bool opacityTransparency = false;
    int32_t opacityOpacity = 90;
    int32_t opacityTarget = 0;
    bool mainTopMost = true;
    /// Initial folder of the merge dialog.
    QString dataFolder;
};

/// What the shell lends the item editor beyond its settings record.
struct ItemEditorHost {
    /// Shows a web address in the main window's help tab; false when there
    /// is no help tab, in which case the system browser is used instead.
    /// Empty: the main window's own help tab and its browser brwHelp.
    std::function<bool(const QString& uri)> openInBuiltInBrowser;
};

/// Installs the shell's provider (replacing any earlier one).
void SetItemEditorHost(ItemEditorHost host);
/// The shell's settings as they are now.
ItemEditorEnvironment CurrentItemEditorEnvironment();
/// Forwards to the installed help-tab browser; false when there is none.
bool OpenInBuiltInBrowser(const QString& uri);
