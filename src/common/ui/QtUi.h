#pragma once

#include "common/failure/Platform.h"

#include <QStringList>

class QWidget;

/// The real window layer: message boxes, file, colour, font and folder
/// dialogs through Qt, and opening files and links through the desktop.
/// The program installs one with platform::setUi at start-up.
class QtUi final : public platform::Ui
{
public:
    platform::MsgResult messageBox(const platform::MessageRequest& request) override;
    std::optional<QString> fileDialog(const platform::FileDialogRequest& request) override;
    std::optional<uint32_t> colorDialog(uint32_t initial, QObject* owner) override;
    std::optional<platform::FontChoice> fontDialog(const platform::FontChoice& initial, int minSize,
                                                   int maxSize, QObject* owner) override;
    QString folderDialog(const QString& title, const QString& initialFolder, QObject* owner) override;
    bool openExternal(const QUrl& target) override;

    /// Qt's name filters for a filter of description and pattern pairs joined
    /// by "|" ("アイテムファイル(*.dat)|*.dat|"): one entry per pair, the
    /// patterns in parentheses, ";" turned into blanks and "*.*" into "*"
    /// (on Linux a name need not contain a dot). An empty filter offers all files.
    static QStringList nameFilters(const QString& filter);

    /// Whether openExternal may hand the address to the desktop: local files
    /// and folders that are not programs or launchers, and http/https links.
    static bool mayOpen(const QUrl& target);

    /// The window a box or dialog opens over: the modal dialog the user is
    /// in, else the caller's window when it is shown, else the program's
    /// active window, else a shown window of the program (one that stays on
    /// top first). Nullptr only while no window of the program is shown.
    static QWidget* ownerFor(QObject* owner);

    /// Gives the dialog the always-on-top hint when its owner, or a window
    /// above that owner, has it, so the box is not opened beneath its owner.
    static void keepAbove(QWidget& dialog, const QWidget* owner);
};
