#pragma once

#include <QHash>
#include <QObject>

class QSocketNotifier;
class QTimer;

/// Programs this one started detached (the tools), watched until they end.
///
/// Each process is watched through a pidfd, which tells its end at once and
/// never mistakes a later process that took the same number for it; where
/// the kernel offers none, the process table is looked at twice a second.
class ProcessWatch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProcessWatch)

public:
    explicit ProcessWatch(QObject* parent = nullptr);
    ~ProcessWatch() override;

    /// Watches `pid` until it ends; false when it has ended already.
    bool watch(qint64 pid);
    /// How many of the watched processes still run.
    int running() const { return static_cast<int>(m_watched.size()); }

    /// Whether process `pid` runs; a zombie waiting for its reaper has ended.
    static bool isRunning(qint64 pid);

Q_SIGNALS:
    /// A process came under watch or one ended; `count` is running().
    void runningChanged(int count);

private:
    void ended(qint64 pid);
    void poll();

    /// The pidfd and its notifier; -1 and none for a process that is polled.
    struct Watched {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
    };
    QHash<qint64, Watched> m_watched;
    QTimer* m_poll = nullptr;
};
