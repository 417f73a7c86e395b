#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace closetest
{

/// Runs `open`, a command that opens a modal form; once the form shows,
/// `inForm` runs in it and then `mainWindow` is closed from the form's own
/// loop, as the smoke exit, a log-out or SIGTERM closes it. True when a form
/// showed. A form that no close reaches fails the test and is closed.
inline bool CloseUnderForm(QWidget& mainWindow, const std::function<void()>& open,
                           const std::function<void(QDialog& form)>& inForm)
{
    bool formWasOpen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (form == nullptr || !form->isVisible()) {
            return;
        }
        poll.stop();
        formWasOpen = true;
        inForm(*form);
        mainWindow.close();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "the close left the form open";
            dialog->done(QDialog::Rejected);
        }
    });
    poll.start();
    watchdog.start(testsupport::kPatience);
    open();
    return formWasOpen;
}

} // namespace closetest
