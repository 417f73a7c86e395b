#pragma once

#include <QObject>

#include <csignal>
#include <iterator>

class QSocketNotifier;

/// SIGTERM, SIGINT and SIGHUP (log-out and shutdown, Ctrl+C, a terminal
/// closed) as one Qt signal on the thread that made this object, so the
/// program can end through its normal close instead of dying.
///
/// The handler only writes the signal's number into a socket pair; a socket
/// notifier reads it in the event loop. Only the first signal is passed on:
/// one that comes while the program is closing does nothing more. A signal
/// that was ignored when the program started (nohup) stays ignored. One
/// object at a time; the previous handlers are put back when it goes.
class TerminationSignals final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TerminationSignals)

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    /// Whether the handlers are installed (false when the socket pair or a
    /// handler could not be set up, or another object holds them).
    bool isActive() const { return m_notifier != nullptr; }
    /// The first signal received, 0 until one came.
    int received() const { return m_received; }

Q_SIGNALS:
    /// Emitted once, for the first signal.
    void terminationRequested(int signalNumber);

private:
    void readSignals();
    void uninstall();

    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction m_previous[std::size(kSignals)] = {};
    bool m_installed[std::size(kSignals)] = {};
    int m_readFd = -1;
    int m_writeFd = -1;
    QSocketNotifier* m_notifier = nullptr;
    int m_received = 0;
};
