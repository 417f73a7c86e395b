/*
 * Forks children that run a test's body side by side, and collects each one's exit code and report
 * text. One shared pipe serves as the start line, and one pipe per child carries its report back.
 * The parent then alternates between draining reports and reaping children until none is left or
 * the bound has passed. ChildSignal is a separate pipe that both sides inherit through the fork,
 * so it has to exist before RunTogether is called.
 */
#include "ChildProcesses.h"

#include <cerrno>
#include <csignal>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{

namespace
{

// A write may take only part of the text, so the loop goes on from what was written; an
// interrupted call adds nothing and is tried again.
void writeAll(int fd, const std::string& text)
{
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0 && errno != EINTR) {
            return;
        }
        done += n > 0 ? static_cast<size_t>(n) : 0;
    }
}

/// Reads what is there now; false once the writer has closed its end.
bool drain(int fd, std::string& into)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<size_t>(n));
            continue;
        }
        // End of file (n is 0) and real errors give false, so the caller closes the descriptor. An
        // empty pipe gives EAGAIN and true, which relies on the descriptor being non-blocking.
        return n < 0 && (errno == EAGAIN || errno == EINTR);
    }
}

} // namespace

std::vector<ChildEnd> RunTogether(int count, const std::function<int(int index, std::string& report)>& body,
                                  std::chrono::seconds bound)
{
    int start[2];
    if (::pipe(start) != 0) {
        // Without a start line nothing is forked: each entry keeps exit code -1, so ok() is false
        // for all of them.
        return std::vector<ChildEnd>(static_cast<size_t>(count));
    }
    std::vector<ChildEnd> ends(static_cast<size_t>(count));
    std::vector<pid_t> pids(static_cast<size_t>(count), -1);
    std::vector<int> reports(static_cast<size_t>(count), -1);
    for (int i = 0; i < count; ++i) {
        int report[2];
        if (::pipe(report) != 0) {
            break;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(start[1]);
            ::close(report[0]);
            char go = 0;
            // Returns when the parent closes its end: every child is there.
            while (::read(start[0], &go, 1) < 0 && errno == EINTR) {
            }
            std::string text;
            // Stays 3 when the body throws, as the assignment below is then never reached.
            int code = 3;
            try {
                code = body(i, text);
            } catch (const std::exception& e) {
                text += std::string("threw: ") + e.what() + "\n";
            } catch (...) {
                text += "threw\n";
            }
            writeAll(report[1], text);
            ::_exit(code);
        }
        ::close(report[1]);
        // Children forked so far still run and are collected; this index and the later ones keep
        // pid -1 and are reported with exit code -1.
        if (pid < 0) {
            ::close(report[0]);
            break;
        }
        pids[static_cast<size_t>(i)] = pid;
        reports[static_cast<size_t>(i)] = report[0];
        ::fcntl(report[0], F_SETFL, O_NONBLOCK);
    }
    ::close(start[0]);
    ::close(start[1]);

    const auto until = std::chrono::steady_clock::now() + bound;
    std::vector<bool> done(static_cast<size_t>(count), false);
    for (int left = count; left > 0;) {
        std::vector<pollfd> fds;
        for (int i = 0; i < count; ++i) {
            if (reports[static_cast<size_t>(i)] >= 0) {
                fds.push_back({reports[static_cast<size_t>(i)], POLLIN, 0});
            }
        }
        // Reports are read while the children run, so none blocks on a full pipe.
        // wait-ok: the step of a poll bounded by `bound`; a report ends it at once.
        ::poll(fds.data(), fds.size(), 20);
        for (int i = 0; i < count; ++i) {
            int& fd = reports[static_cast<size_t>(i)];
            if (fd >= 0 && !drain(fd, ends[static_cast<size_t>(i)].report)) {
                ::close(fd);
                fd = -1;
            }
        }
        // Taken once per round, so every child not yet reaped in this round is treated alike.
        const bool late = std::chrono::steady_clock::now() >= until;
        left = 0;
        for (int i = 0; i < count; ++i) {
            const pid_t pid = pids[static_cast<size_t>(i)];
            if (done[static_cast<size_t>(i)] || pid < 0) {
                continue;
            }
            if (late) {
                ::kill(pid, SIGKILL);
                ends[static_cast<size_t>(i)].timedOut = true;
            }
            int status = 0;
            // After SIGKILL the wait may block, since the child is sure to end; before the bound
            // it must not, or one slow child would hold up reading the others' reports.
            const pid_t r = ::waitpid(pid, &status, late ? 0 : WNOHANG);
            if (r == pid) {
                done[static_cast<size_t>(i)] = true;
                // A child that exits with 2 gives 2; one ended by a signal has no exit code and
                // gives -1.
                ends[static_cast<size_t>(i)].exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            } else {
                ++left;
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        int& fd = reports[static_cast<size_t>(i)];
        if (fd >= 0) {
            // The children have ended: whatever is left in the pipe is there.
            drain(fd, ends[static_cast<size_t>(i)].report);
            ::close(fd);
        }
    }
    return ends;
}

ChildSignal::ChildSignal()
{
    if (::pipe(m_fds) != 0) {
        // poll skips a negative descriptor, so await on such a signal runs out its patience and
        // returns false.
        m_fds[0] = m_fds[1] = -1;
    }
}

ChildSignal::~ChildSignal()
{
    for (int fd : m_fds) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void ChildSignal::raise()
{
    // The byte stays in the pipe, so a raise before the other child awaits is not lost.
    writeAll(m_fds[1], "!");
}

bool ChildSignal::await()
{
    pollfd fd{m_fds[0], POLLIN, 0};
    int ready = -1;
    do {
        // wait-ok: the other child's byte is the condition; the patience only bounds it.
        ready = ::poll(&fd, 1, kPatience);
    } while (ready < 0 && errno == EINTR);
    char got = 0;
    // Reading takes the byte out again: each raise lets one await through.
    return ready == 1 && ::read(m_fds[0], &got, 1) == 1;
}

} // namespace testsupport
