/*
 * Adjusts how text fields react as the focus comes and goes: a one-line box can select its text on
 * entry or return to its start on leaving, and a memo can hold a button's default status back
 * while it is edited. Each function hangs an event filter on the widget, which is also the
 * filter's parent and so deletes it. The filters pass the event on, so the widget still handles
 * it.
 */
#include "common/ui/EntryFocus.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

namespace EntryFocus
{

namespace
{

class SelectAllFilter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            if (auto* box = qobject_cast<QLineEdit*>(watched)) {
                // After the click that gave the focus has placed the cursor.
                QTimer::singleShot(0, box, &QLineEdit::selectAll);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

class StartFilter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Left for another control; a message box or the list's popup over
        // the window leaves the driver where they were.
        const auto* focus = event->type() == QEvent::FocusOut ? static_cast<QFocusEvent*>(event) : nullptr;
        if (focus && focus->reason() != Qt::ActiveWindowFocusReason &&
            focus->reason() != Qt::PopupFocusReason) {
            if (auto* box = qobject_cast<QLineEdit*>(watched)) {
                box->setCursorPosition(0);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

class MemoFilter final : public QObject
{
public:
    MemoFilter(QPlainTextEdit* memo, QPushButton* defaultButton) : QObject(memo), m_button(defaultButton) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* memo = qobject_cast<QPlainTextEdit*>(watched);
        if (memo && event->type() == QEvent::FocusIn) {
            if (m_button) {
                m_button->setDefault(false);
            }
            // Collapsing to the selection's start puts the anchor there, so the move to the end
            // selects from that point on: a cursor at 0 selects the whole text, one at the end
            // nothing.
            QTextCursor cursor = memo->textCursor();
            cursor.setPosition(cursor.selectionStart());
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            memo->setTextCursor(cursor);
        } else if (memo && event->type() == QEvent::FocusOut && m_button) {
            m_button->setDefault(true);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Reads null once the button is destroyed; the memo then only places its cursor.
    QPointer<QPushButton> m_button;
};

} // namespace

void SelectAllOnFocus(QLineEdit* box)
{
    box->installEventFilter(new SelectAllFilter(box));
}

// The filter covers leaving the box, the connection a text set while the focus is elsewhere.
void ShowStartUnfocused(QLineEdit* box)
{
    box->installEventFilter(new StartFilter(box));
    // Setting a text, even the one it holds, moves the cursor behind it.
    QObject::connect(box, &QLineEdit::cursorPositionChanged, box, [box](int, int now) {
        // Moving to 0 emits the signal again, and the test for 0 ends it there: a 12-character
        // text gives 12, then 0.
        if (now != 0 && !box->hasFocus()) {
            box->setCursorPosition(0);
        }
    });
}

// Leaving the memo makes the button the default even if it was not before.
void MemoTakesEnter(QPlainTextEdit* memo, QPushButton* defaultButton)
{
    // Otherwise Tab would type a tab character into the memo.
    memo->setTabChangesFocus(true);
    memo->installEventFilter(new MemoFilter(memo, defaultButton));
}

} // namespace EntryFocus
