#pragma once

#include "common/startup/TerminationSignals.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace shell
{

/// Cancels the window the driver is in, if one is open above the main
/// window: a menu is closed, a modal dialog or box answered as its Esc would
/// (a question with its cancel or last choice, never a Yes). True when there
/// was one; its own loop returns to its caller afterwards.
bool CancelOpenWindow();

/// Closes the main window through its normal unload when the session ends,
/// the system shuts down or the terminal goes (SIGTERM, SIGINT, SIGHUP), so
/// the settings, the books' and the item editor's files are written, the
/// generated pages removed and the instance lock given back, as at a close.
///
/// The main window's close cancels the open modal windows first, one after
/// the other (CancelOpenWindow), so no handler still runs below the unload.
/// A second signal while closing does nothing more.
class SignalClose final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignalClose)

public:
    /// Make it after the main window's load: the web engine's start-up puts
    /// these signals back to their defaults.
    explicit SignalClose(QWidget* mainWindow);
    ~SignalClose() override;

    bool isActive() const { return m_signals.isActive(); }
    /// True once a signal asked for the close.
    bool received() const { return m_signals.received() != 0; }

private:
    void closeNext();

    TerminationSignals m_signals;
    QPointer<QWidget> m_window;
};

} // namespace shell
