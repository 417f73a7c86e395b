#include "common/failure/Platform.h"

#include "common/files/ProgramFolder.h"

#include <cstdio>

namespace
{

/// Used when no window layer is installed (the converter's model, tools run
/// headless): messages go to stderr, every choice is the safe one.
class ConsoleUi final : public platform::Ui
{
public:
    platform::MsgResult messageBox(const platform::MessageRequest& r) override
    {
        std::fprintf(stderr, "[%s] %s\n", r.title.toUtf8().constData(), r.text.toUtf8().constData());
        // Picks the answer that goes no further: Cancel where the box has that button, otherwise
        // Abort or No. A box with only OK can give nothing else.
        switch (r.buttons) {
        case platform::MsgButtons::OK:
            return platform::MsgResult::OK;
        case platform::MsgButtons::OKCancel:
        case platform::MsgButtons::RetryCancel:
        case platform::MsgButtons::YesNoCancel:
            return platform::MsgResult::Cancel;
        case platform::MsgButtons::AbortRetryIgnore:
            return platform::MsgResult::Abort;
        case platform::MsgButtons::YesNo:
            return platform::MsgResult::No;
        }
        // Reached only by a value outside the enumerators, since each of them returns above.
        return platform::MsgResult::Cancel;
    }
    // Answers as if the user had cancelled, so callers need no separate case for running without
    // windows.
    std::optional<QString> fileDialog(const platform::FileDialogRequest&) override { return std::nullopt; }
    std::optional<uint32_t> colorDialog(uint32_t, QObject*) override { return std::nullopt; }
    std::optional<platform::FontChoice> fontDialog(const platform::FontChoice&, int, int, QObject*) override
    {
        return std::nullopt;
    }
    QString folderDialog(const QString&, const QString&, QObject*) override { return {}; }
    bool openExternal(const QUrl&) override { return false; }
};

// Returns a reference to the pointer, so setUi can assign through it and ui() reads the same
// variable.
platform::Ui*& current()
{
    static platform::Ui* ui = nullptr;
    return ui;
}

} // namespace

namespace platform
{

// Only the pointer is stored. The object must outlive its use here, so call setUi(nullptr) or
// install another before destroying it.
void setUi(Ui* ui)
{
    current() = ui;
}

Ui& ui()
{
    // Built at the first call and kept until the process ends, so the returned reference stays
    // valid when no layer is installed.
    static ConsoleUi console;
    return current() != nullptr ? *current() : console;
}

} // namespace platform

namespace
{

platform::MessageRequest Request(const QString& text, platform::MsgIcon icon, platform::MsgButtons buttons,
                                 const QString& title)
{
    platform::MessageRequest r;
    r.text = text;
    r.icon = icon;
    r.buttons = buttons;
    // The default title is filled in here, so an implementation of Ui does not have to handle a
    // missing one.
    r.title = title.isEmpty() ? AppTitle() : title;
    return r;
}

} // namespace

platform::MsgResult MsgBox(const QString& text, platform::MsgIcon icon, platform::MsgButtons buttons,
                           const QString& title, int defaultButton, QObject* owner)
{
    platform::MessageRequest r = Request(text, icon, buttons, title);
    r.defaultButton = defaultButton;
    r.owner = owner;
    return platform::ui().messageBox(r);
}

platform::MsgResult MsgBoxOnTop(const QString& text, platform::MsgIcon icon, const QString& title)
{
    // Has no owner and only an OK button, because it may be shown before the program has a window.
    platform::MessageRequest r = Request(text, icon, platform::MsgButtons::OK, title);
    r.onTop = true;
    return platform::ui().messageBox(r);
}
