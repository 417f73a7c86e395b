#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

namespace testsupport
{

/// Runs `action` once, from the event loop, the first time `condition`
/// holds, looking every few milliseconds while `owner` lives: a test acts at
/// the moment it means (a run under way, a file written, a box shown), never
/// after a time a loaded machine may not keep to. Whoever runs the event
/// loop meanwhile (a wait of the code under test, a modal loop, qWaitFor)
/// runs the looks; `owner` ending stops them, so none reaches a later test.
inline void whenTrue(QObject& owner, std::function<bool()> condition, std::function<void()> action)
{
    auto* poll = new QTimer(&owner);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, condition = std::move(condition), action = std::move(action)] {
                         if (!condition()) {
                             return;
                         }
                         poll->stop();
                         poll->deleteLater();
                         action();
                     });
    poll->start();
}

} // namespace testsupport
