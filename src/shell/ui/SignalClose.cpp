/*
 * Turns a termination signal into an ordinary close of the main window, and dismisses a popup or
 * modal window on request.
 */
#include "shell/ui/SignalClose.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace shell
{

SignalClose::SignalClose(QWidget* mainWindow) : m_window(mainWindow)
{
    connect(&m_signals, &TerminationSignals::terminationRequested, this, &SignalClose::closeNext);
}

SignalClose::~SignalClose() = default;

bool CancelOpenWindow()
{
    // A popup can be open above a modal dialog, so it goes first; one call dismisses one window.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return true;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        return false;
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    } else {
        modal->close();
    }
    return true;
}

void SignalClose::closeNext()
{
    // The window's close cancels what is open above it first.
    if (m_window) {
        m_window->close();
    }
}

} // namespace shell
