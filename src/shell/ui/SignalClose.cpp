#include "SignalClose.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

namespace shell
{

SignalClose::SignalClose(QWidget* mainWindow) : m_window(mainWindow)
{
    connect(&m_signals, &TerminationSignals::terminationRequested, this, &SignalClose::closeNext);
}

SignalClose::~SignalClose() = default;

void SignalClose::closeNext()
{
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        // Again once the dialog's own loop has returned to its caller, which
        // may open the next one.
        QTimer::singleShot(20, this, &SignalClose::closeNext);
        return;
    }
    if (m_window) {
        m_window->close();
    }
}

} // namespace shell
