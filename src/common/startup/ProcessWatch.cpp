/*
 * Keeps a table of process numbers and signals the new count when one is added or ends. A process
 * with a pidfd is reported by its notifier; the others share one timer that looks in /proc. Both
 * ways meet in ended(), which drops the entry before it signals. Notifier and timer need a running
 * event loop.
 */
#include "common/startup/ProcessWatch.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

int OpenPidFd(qint64 pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

constexpr int kPollMs = 500;

} // namespace

ProcessWatch::ProcessWatch(QObject* parent) : QObject(parent) {}

bool ProcessWatch::isRunning(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray text = stat.readAll();
    // The name in brackets may itself hold brackets or spaces, so the last one counts: "42 (a) b)
    // S 1" gives S.
    const qsizetype close = text.lastIndexOf(')');
    const QByteArray state = close >= 0 ? text.mid(close + 2, 1) : QByteArray();
    return !state.isEmpty() && state != "Z" && state != "X";
}

ProcessWatch::~ProcessWatch()
{
    // Each notifier goes before its descriptor is closed, so none is left watching a closed
    // number.
    for (const Watched& w : std::as_const(m_watched)) {
        delete w.notifier;
        if (w.fd >= 0) {
            ::close(w.fd);
        }
    }
}

bool ProcessWatch::watch(qint64 pid)
{
    if (pid <= 0 || m_watched.contains(pid) || !isRunning(pid)) {
        return false;
    }
    Watched w;
    w.fd = OpenPidFd(pid);
    if (w.fd >= 0) {
        // The descriptor turns readable when the process ends.
        w.notifier = new QSocketNotifier(w.fd, QSocketNotifier::Read, this);
        connect(w.notifier, &QSocketNotifier::activated, this, [this, pid] { ended(pid); });
    } else {
        if (!m_poll) {
            m_poll = new QTimer(this);
            m_poll->setInterval(kPollMs);
            connect(m_poll, &QTimer::timeout, this, &ProcessWatch::poll);
        }
        m_poll->start();
    }
    m_watched.insert(pid, w);
    Q_EMIT runningChanged(running());
    return true;
}

void ProcessWatch::ended(qint64 pid)
{
    const auto it = m_watched.find(pid);
    if (it == m_watched.end()) {
        return;
    }
    if (it->notifier) {
        // This may run inside the notifier's own signal, so the notifier is deleted only once
        // control is back in the event loop.
        it->notifier->setEnabled(false);
        it->notifier->deleteLater();
    }
    if (it->fd >= 0) {
        ::close(it->fd);
    }
    m_watched.erase(it);
    Q_EMIT runningChanged(running());
}

void ProcessWatch::poll()
{
    bool polled = false;
    // keys() is a copy, since ended() erases from the table during the loop.
    for (const qint64 pid : m_watched.keys()) {
        const Watched w = m_watched.value(pid);
        if (w.fd >= 0) {
            continue;
        }
        if (isRunning(pid)) {
            polled = true;
        } else {
            ended(pid);
        }
    }
    if (!polled && m_poll) {
        m_poll->stop();
    }
}
