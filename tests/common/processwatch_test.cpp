// Watching the programs started detached until they end.

#include "common/startup/ProcessWatch.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// Returns the process id of a shell that runs on its own, with no QProcess object to report its
// end. A failed start is recorded with EXPECT, since ASSERT cannot be used in a function that
// returns a value.
qint64 StartDetached(const QStringList& arguments)
{
    qint64 pid = 0;
    EXPECT_TRUE(QProcess::startDetached(u"/bin/sh"_s, arguments, QString(), &pid));
    return pid;
}

TEST(ProcessWatch, TellsWhenEachWatchedProgramEnds)
{
    ProcessWatch watch;
    QSignalSpy changes(&watch, &ProcessWatch::runningChanged);
    // The two sleeps differ so that the count rests at 1 long enough for the polling below to see
    // it.
    const qint64 quick = StartDetached({u"-c"_s, u"sleep 0.2"_s});
    const qint64 slow = StartDetached({u"-c"_s, u"sleep 1"_s});
    ASSERT_TRUE(watch.watch(quick));
    ASSERT_TRUE(watch.watch(slow));
    EXPECT_FALSE(watch.watch(slow)) << "watched once";
    EXPECT_EQ(watch.running(), 2);

    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.running() == 1; }, testsupport::kPatience));
    EXPECT_TRUE(ProcessWatch::isRunning(slow));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.running() == 0; }, testsupport::kPatience));
    QList<int> counts;
    for (const QList<QVariant>& change : std::as_const(changes)) {
        counts << change.at(0).toInt();
    }
    // The refused second watch of slow adds no entry.
    EXPECT_EQ(counts, (QList<int>{1, 2, 1, 0}));
}

TEST(ProcessWatch, AProgramThatHasEndedIsNotWatched)
{
    ProcessWatch watch;
    const qint64 gone = StartDetached({u"-c"_s, u"exit 0"_s});
    // The shell may still be running when its start returns, so its end is awaited first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ProcessWatch::isRunning(gone); }, testsupport::kPatience));
    EXPECT_FALSE(watch.watch(gone));
    EXPECT_FALSE(watch.watch(0));
    EXPECT_FALSE(watch.watch(-1));
    EXPECT_EQ(watch.running(), 0);
}

} // namespace
