#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

class QObject;

/// The message-box, common-dialog, folder-picker and open-a-target layer.
///
/// Model code calls only these functions; the program installs the Qt
/// implementation at start-up and tests install a recorder that answers in
/// advance, so nothing modal ever blocks a test.
namespace platform
{

enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
/// The values are those of the original message-box results.
enum class MsgResult { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageRequest {
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::OK;
    /// The title shown; never empty (the program's title when the caller gave none).
    QString title;
    /// 0-based index of the default button.
    int defaultButton = 0;
    QObject* owner = nullptr;
    /// Above every window, other programs' always-on-top ones included: for a
    /// box of a program that has no window to stand on.
    bool onTop = false;
};

struct FileDialogRequest {
    bool save = false;
    QString title;
    /// Description and pattern pairs joined by "|", as the original filter property.
    QString filter;
    /// 1-based pair shown first; 0 is the first pair.
    int filterIndex = 0;
    QString initDir;
    QString fileName;
    QString defaultExt;
    int32_t flags = 0;
    QObject* owner = nullptr;
};

struct FontChoice {
    QString name;
    int size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethru = false;
    /// 0x00BBGGRR
    uint32_t color = 0;
};

/// What the program does when it needs the user or the desktop.
class Ui
{
public:
    virtual ~Ui() = default;
    virtual MsgResult messageBox(const MessageRequest& request) = 0;
    /// The chosen file's full path, or nothing on cancel.
    virtual std::optional<QString> fileDialog(const FileDialogRequest& request) = 0;
    /// The chosen colour (0x00BBGGRR), or nothing on cancel.
    virtual std::optional<uint32_t> colorDialog(uint32_t initial, QObject* owner) = 0;
    /// The chosen font, or nothing on cancel. minSize/maxSize 0 mean no limit.
    virtual std::optional<FontChoice> fontDialog(const FontChoice& initial, int minSize, int maxSize,
                                                 QObject* owner) = 0;
    /// The chosen folder, or an empty text on cancel.
    virtual QString folderDialog(const QString& title, const QString& initialFolder, QObject* owner) = 0;
    /// Opens a file or folder with the desktop's default application, or an
    /// http/https link in the browser. Never starts a program named by data.
    virtual bool openExternal(const QUrl& target) = 0;
};

/// Installs the layer (not owned); nullptr restores the console fallback,
/// which prints messages to stderr and cancels every dialog.
void setUi(Ui* ui);
Ui& ui();

} // namespace platform

/// One message box; the title is AppTitle() when none is given.
platform::MsgResult MsgBox(const QString& text, platform::MsgIcon icon = platform::MsgIcon::None,
                           platform::MsgButtons buttons = platform::MsgButtons::OK, const QString& title = {},
                           int defaultButton = 0, QObject* owner = nullptr);

/// A box shown before the program has a window, which must not open beneath
/// the always-on-top window of another program (the second start's
/// "すでに起動しています" beneath the first instance): it stays on top itself.
platform::MsgResult MsgBoxOnTop(const QString& text, platform::MsgIcon icon, const QString& title = {});
