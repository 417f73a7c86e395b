/*
 * Small helpers for maximising windows, limiting a text box to digits and converting stored
 * colours. The digit limit is an event filter that sees key presses and input-method events before
 * the text box does.
 */
#include "common/ui/mWndFunction.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace
{

// Accepts ASCII digits only, so a full-width digit is refused. An empty text passes.
bool allDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

bool isTyping(const QString& text)
{
    // Control characters (Backspace, Ctrl+V, Tab ...) are editing, not typing.
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

/// Refuses typed non-digits, as the digits-only edit style did: keys that
/// would insert text, and input-method commits, but not shortcuts (paste).
class NumberOnlyFilter final : public QObject
{
public:
    explicit NumberOnlyFilter(QObject* parent) : QObject(parent) { setObjectName(u"NumberOnlyFilter"_s); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool shortcut =
                key->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            // Shift is not among the shortcut modifiers, so shifted symbols are still checked.
            if (!shortcut && isTyping(key->text()) && !allDigits(key->text())) {
                // Returning true swallows the key before the text box sees it.
                return true;
            }
        } else if (event->type() == QEvent::InputMethod) {
            // Drop a commit with non-digits; the composition still ends.
            auto* im = static_cast<QInputMethodEvent*>(event);
            if (!im->commitString().isEmpty() && !allDigits(im->commitString())) {
                // Changed in place: the same event goes on to the text box, now with nothing to
                // commit.
                im->setCommitString(QString());
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace mWndFunction
{

bool IsMaximized(const QWidget* window)
{
    return window != nullptr && window->isMaximized();
}

void MaximizeWindow(QWidget* window)
{
    if (window != nullptr) {
        window->showMaximized();
    }
}

void SetNumberOnly(QLineEdit* textBox)
{
    // The filter is found by its object name among the direct children, so a second call stops
    // here instead of stacking another.
    if (textBox == nullptr ||
        textBox->findChild<QObject*>(u"NumberOnlyFilter"_s, Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    textBox->setInputMethodHints(textBox->inputMethodHints() | Qt::ImhDigitsOnly);
    // The text box is the filter's parent and deletes it.
    textBox->installEventFilter(new NumberOnlyFilter(textBox));
}

// For example, 0x00FF8000 gives red 0, green 128 and blue 255.
QColor ColorFromBgr(uint32_t color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

} // namespace mWndFunction
