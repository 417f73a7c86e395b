#include "common/startup/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace
{

// The write end of the object's socket pair, or -1; read by the handler.
std::atomic<int> g_writeFd{-1};

extern "C" void onTerminationSignal(int signalNumber)
{
    // Only async-signal-safe calls; errno belongs to the interrupted code.
    const int savedErrno = errno;
    const int fd = g_writeFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (g_writeFd.load() >= 0) {
        return;
    }
    int fds[2] = {-1, -1};
    // Non-blocking, so the handler never waits on a full socket; close-on-exec,
    // so the programs and tools started from here do not inherit it.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) {
        return;
    }
    m_readFd = fds[0];
    m_writeFd = fds[1];
    g_writeFd.store(m_writeFd);

    for (size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction previous = {};
        if (sigaction(kSignals[i], nullptr, &previous) != 0 ||
            (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN)) {
            continue;
        }
        struct sigaction sa = {};
        sa.sa_handler = onTerminationSignal;
        sigemptyset(&sa.sa_mask);
        // Restarted system calls: the interrupted thread (the INI cache reads
        // and writes files on the user-interface thread) sees no EINTR.
        sa.sa_flags = SA_RESTART;
        if (sigaction(kSignals[i], &sa, &m_previous[i]) == 0) {
            m_installed[i] = true;
        }
    }
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
}

TerminationSignals::~TerminationSignals()
{
    uninstall();
}

void TerminationSignals::uninstall()
{
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        if (m_installed[i]) {
            sigaction(kSignals[i], &m_previous[i], nullptr);
            m_installed[i] = false;
        }
    }
    if (m_writeFd >= 0) {
        g_writeFd.store(-1);
        delete m_notifier;
        m_notifier = nullptr;
        ::close(m_writeFd);
        ::close(m_readFd);
        m_writeFd = m_readFd = -1;
    }
}

void TerminationSignals::readSignals()
{
    unsigned char buffer[64];
    bool first = false;
    for (;;) {
        const ssize_t n = ::read(m_readFd, buffer, sizeof(buffer));
        if (n <= 0) {
            break;
        }
        if (m_received == 0) {
            m_received = buffer[0];
            first = true;
        }
    }
    if (first) {
        Q_EMIT terminationRequested(m_received);
    }
}
