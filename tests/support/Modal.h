#pragma once

#include "support/Wait.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace testsupport
{

/// Runs `action` on the first modal dialog of type Dialog once it is shown
/// (exec() has started its loop), so tests drive modal forms without blocking.
template <class Dialog> void whenModal(std::function<void(Dialog&)> action)
{
    constexpr int kStep = 5;
    auto* poll = new QTimer;
    poll->setInterval(kStep);
    auto polls = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action, polls] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            // No dialog came within the suite's patience (the steps take at
            // least that long): never act on a later test's.
            if (++*polls > kPatience / kStep) {
                ADD_FAILURE() << "no modal dialog was shown";
                poll->stop();
                poll->deleteLater();
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        action(*dialog);
        if (dialog->isVisible()) {
            // A form that refused to close would hang the test in its modal loop.
            ADD_FAILURE() << "the modal dialog stayed open";
            QDialog* base = dialog; // some dialogs hide done()
            base->done(QDialog::Rejected);
        }
    });
    poll->start();
}

} // namespace testsupport
