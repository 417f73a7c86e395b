#pragma once

// Two (or more) programs at once on the same files: children forked from the
// test, each running its own part, for tests of writers that must lose
// nothing of each other's.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testsupport
{

/// How one child ended.
struct ChildEnd {
    /// Its exit code; -1 when it was ended by a signal (or by the bound).
    int exitCode = -1;
    bool timedOut = false;
    /// What the child put into its report (figures for the test's output).
    std::string report;
    bool ok() const { return exitCode == 0 && !timedOut; }
};

/// Forks `count` children that start together: each waits at a start line
/// until every one of them has been forked, then runs `body(index, report)`
/// and exits with its result (3 when it throws, with what() reported).
/// Returns as soon as all have ended; a child still running after `bound`
/// (a generous bound, never a pace) is killed and reported timed out.
std::vector<ChildEnd> RunTogether(int count, const std::function<int(int index, std::string& report)>& body,
                                  std::chrono::seconds bound = std::chrono::seconds(600));

/// A turn handed from one child to another: made before RunTogether forks
/// them, raised by one and waited for by another, so two programs take
/// their steps in a given order (the one opens its form, the other saves,
/// then the first saves) without a pace.
class ChildSignal
{
public:
    ChildSignal();
    ~ChildSignal();
    ChildSignal(const ChildSignal&) = delete;
    ChildSignal& operator=(const ChildSignal&) = delete;

    void raise();
    /// True once the signal is raised; false when it was not within the
    /// suite's patience (the other child failed).
    bool await();

private:
    int m_fds[2] = {-1, -1};
};

} // namespace testsupport
