#include "common/startup/TerminationSignals.h"
#include "support/RowName.h"

#include <QSignalSpy>
#include <QSocketNotifier>

#include <gtest/gtest.h>

#include <csignal>

namespace
{

struct SignalCase {
    const char* name;
    int signalNumber;
};
void PrintTo(const SignalCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class TerminationSignalsTest : public ::testing::TestWithParam<SignalCase>
{
};

TEST_P(TerminationSignalsTest, ArriveOnceInTheEventLoopAndTheProcessLives)
{
    const int sig = GetParam().signalNumber;
    TerminationSignals caught;
    ASSERT_TRUE(caught.isActive());
    QSignalSpy spy(&caught, &TerminationSignals::terminationRequested);
    std::raise(sig);
    // Nothing runs inside the handler: the news waits for the event loop.
    EXPECT_EQ(spy.count(), 0);
    ASSERT_TRUE(spy.wait(testsupport::kPatience));
    EXPECT_EQ(spy.takeFirst().at(0).toInt(), sig);
    EXPECT_EQ(caught.received(), sig);

    // Later signals, of any kind, while closing do nothing more: once the
    // loop has read their news, the first is still the only one told.
    QSignalSpy read(caught.findChild<QSocketNotifier*>(), &QSocketNotifier::activated);
    ASSERT_TRUE(read.isValid());
    std::raise(SIGTERM);
    std::raise(sig);
    ASSERT_TRUE(read.wait(testsupport::kPatience));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(caught.received(), sig);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TerminationSignalsTest,
                         ::testing::Values(SignalCase{"terminate", SIGTERM}, SignalCase{"interrupt", SIGINT},
                                           SignalCase{"hangUp", SIGHUP}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

int g_before = 0;
extern "C" void countBefore(int)
{
    ++g_before;
}

TEST(TerminationSignals, PutBackTheHandlersTheyReplacedAndLeaveIgnoredOnesIgnored)
{
    struct sigaction own = {};
    own.sa_handler = countBefore;
    sigemptyset(&own.sa_mask);
    struct sigaction savedTerm = {};
    ASSERT_EQ(sigaction(SIGTERM, &own, &savedTerm), 0);
    // Started under nohup: a closed terminal must not end the program.
    const auto savedHup = std::signal(SIGHUP, SIG_IGN);
    ASSERT_NE(savedHup, SIG_ERR);
    {
        TerminationSignals caught;
        QSignalSpy spy(&caught, &TerminationSignals::terminationRequested);
        std::raise(SIGHUP);
        // The ignored signal told nothing: the next one told is the first.
        std::raise(SIGTERM);
        ASSERT_TRUE(spy.wait(testsupport::kPatience));
        EXPECT_EQ(spy.takeFirst().at(0).toInt(), SIGTERM);
        // One object at a time: a second one stays inactive.
        TerminationSignals second;
        EXPECT_FALSE(second.isActive());
    }
    g_before = 0;
    std::raise(SIGTERM);
    EXPECT_EQ(g_before, 1);
    struct sigaction now = {};
    ASSERT_EQ(sigaction(SIGHUP, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN);

    sigaction(SIGTERM, &savedTerm, nullptr);
    std::signal(SIGHUP, savedHup);
}

} // namespace
