/*
 * Checks how long a ReadAhead result lives between being made, taken and dropped at the end of an
 * opening. Each test makes results under a key in a local Results, takes them back and uses
 * finish() to end the opening. The results are Kept objects, which share two atomics with the
 * fixture: one decides whether a result still holds, the other records where it was freed.
 */
#include "common/startup/ReadAhead.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace
{

/// A result whose file is as it was read while `holds` says so, and that
/// notes the thread it is freed on.
struct Kept {
    // Shared and atomic because the test changes or reads them while a Kept may be in use, or be
    // freed, on another thread.
    std::shared_ptr<std::atomic<bool>> holds;
    std::shared_ptr<std::atomic<std::thread::id>> freedOn;
    int value = 0;

    Kept(std::shared_ptr<std::atomic<bool>> h, std::shared_ptr<std::atomic<std::thread::id>> f, int v)
        : holds(std::move(h)), freedOn(std::move(f)), value(v)
    {
    }
    Kept(Kept&& other) noexcept = default;
    Kept& operator=(Kept&& other) noexcept = default;
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    ~Kept()
    {
        // A move leaves this pointer null in the source, so only the object that really holds the
        // result records its thread, not the emptied temporaries.
        if (freedOn) {
            freedOn->store(std::this_thread::get_id());
        }
    }
    bool stillAsRead(const QString&) const { return holds->load(); }
};

class ReadOnce : public ::testing::Test
{
protected:
    // Runs even when an ASSERT has ended the test body early.
    void TearDown() override { ReadAhead::settle(); }

    Kept kept(int value) const { return Kept(holds, freedOn, value); }

    std::shared_ptr<std::atomic<bool>> holds = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<std::thread::id>> freedOn = std::make_shared<std::atomic<std::thread::id>>();
};

TEST_F(ReadOnce, AKeyTakenIsNotMadeAgainUntilTheOpeningEnds)
{
    ReadAhead::Results<Kept> results;
    // Counts the reads and also serves as the value, so a result tells which read made it.
    int made = 0;
    const auto make = [&] {
        results.make(u"log"_s, [&] {
            ++made;
            return std::optional<Kept>(kept(made));
        });
    };
    make();
    ASSERT_EQ(results.take(u"log"_s)->value, 1);
    // A second read queued for the same opening finds the first one's.
    make();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(results.take(u"log"_s), std::nullopt);
    ReadAhead::finish();
    make();
    EXPECT_EQ(made, 2) << "the next opening reads again";
}

TEST_F(ReadOnce, AResultWhoseFileChangedIsNotGivenAndGivesWayToANewRead)
{
    ReadAhead::Results<Kept> results;
    results.make(u"log"_s, [&] { return std::optional<Kept>(kept(1)); });
    holds->store(false);
    // Read again for the file as it is now.
    results.make(u"log"_s, [&] { return std::optional<Kept>(kept(2)); });
    std::optional<Kept> taken = results.take(u"log"_s);
    EXPECT_EQ(taken, std::nullopt) << "the new read was checked by the same rule";
    holds->store(true);
    results.make(u"log"_s, [&] { return std::optional<Kept>(kept(3)); });
    EXPECT_EQ(results.take(u"log"_s), std::nullopt) << "taken once, even when it was not given";
}

TEST_F(ReadOnce, AResultThatStillHoldsIsNotReadAgain)
{
    ReadAhead::Results<Kept> results;
    int made = 0;
    for (int i = 0; i < 3; ++i) {
        results.make(u"log"_s, [&] { return std::optional<Kept>(kept(++made)); });
    }
    // Only the first turn runs the callback; the other two find a result that still holds.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(results.take(u"log"_s)->value, 1);
}

TEST_F(ReadOnce, TheEndOfAnOpeningWaitsForNoWorkAndFreesNothingOnItsThread)
{
    ReadAhead::Results<Kept> results;
    // Left untaken on purpose, so that the end of the opening has something to free.
    results.make(u"left"_s, [&] { return std::optional<Kept>(kept(1)); });

    std::promise<void> started;
    std::promise<void> go;
    std::shared_future<void> goSignal = go.get_future().share();
    ReadAhead::run([&, goSignal] {
        results.make(u"slow"_s, [&] {
            started.set_value();
            goSignal.wait();
            return std::optional<Kept>(kept(2));
        });
    });
    // From here the worker is surely inside its callback, so finish() meets work under way.
    started.get_future().wait();

    // Work nobody needs is not waited for: if the end of the opening waited,
    // it would not return before `go`.
    std::future<void> finished = std::async(std::launch::async, [] { ReadAhead::finish(); });
    // The time limit turns a finish() that waits into a failed check instead of a test that hangs.
    const bool returned = finished.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
    // Must come before the assertion: returning early with the worker still blocked would leave a
    // waiting finish() stuck, and the destructor of the std::async future would wait for it
    // forever.
    go.set_value();
    ASSERT_TRUE(returned);
    ReadAhead::settle();

    EXPECT_EQ(results.take(u"slow"_s), std::nullopt) << "made after its opening ended: dropped";
    EXPECT_EQ(results.take(u"left"_s), std::nullopt);
    // A default id would mean that nothing was freed at all; the next check then rules out this
    // thread for the last one freed.
    EXPECT_NE(freedOn->load(), std::thread::id());
    EXPECT_NE(freedOn->load(), std::this_thread::get_id());
}

} // namespace
