// The animation engine on a fake clock and a recording strip: caption order,
// counts and events, stops, queued lists, the fades, and that a stop request
// followed by a start never runs two phases at once.

#include "FakeClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using glidecap::Color;
using glidecap::Engine;
using glidecaptest::FakeTimer;
using glidecaptest::RecordingSurface;

namespace
{

constexpr Color kGrey100 = 0x646464;
constexpr Color kGrey200 = 0xC8C8C8;

Color grey(int v)
{
    // Multiplying by 0x010101 copies v into all three components: grey(90) is 0x5A5A5A. The value
    // must lie in 0 to 255, or it would carry into the next component.
    return static_cast<Color>(v) * 0x010101u;
}

/// An engine as a new instance placed in a container, on the fake clock,
/// recording its events.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<Engine>(surface, timer);
        timer.attach(engine.get());
        engine->InitProperties();
        engine->onNextLine = [this](const QList<int>& counts) {
            events.push_back(counts);
            if (onEvent) {
                onEvent();
            }
        };
        // Any frames drawn during the setup are dropped, so a test sees only what it caused
        // itself.
        surface.frames.clear();
    }

    /// Fires the timer until `done` holds (at most `limit` times).
    void fireUntil(const std::function<bool()>& done, int limit = 10000)
    {
        // The condition is checked before each fire, so one that already holds fires nothing.
        // Callers also use it to watch state between events. A failed assertion leaves only this
        // helper, and the calling test goes on.
        for (int i = 0; i < limit && !done(); ++i) {
            ASSERT_TRUE(timer.running()) << "the control stopped before it got there";
            timer.fire();
        }
        ASSERT_TRUE(done());
    }

    RecordingSurface surface;
    FakeTimer timer;
    std::unique_ptr<Engine> engine;
    std::vector<QList<int>> events;
    std::function<void()> onEvent;
};

TEST_F(EngineTest, ScrollModeShowsEveryCaptionInTurnAndCountsIt)
{
    engine->setScrollInterval(10);
    engine->setScrollDistance(50);
    ASSERT_TRUE(engine->SetCaptions({u"一"_s, u"二"_s, u"三"_s}, 0));
    engine->setRunState(0);

    QStringList shown;
    for (int i = 0; i < 60; ++i) {
        timer.fire();
        if (shown.isEmpty() || shown.last() != engine->CurrentCaption()) {
            shown.append(engine->CurrentCaption());
        }
    }
    EXPECT_EQ(shown.mid(0, 5), (QStringList{u"一"_s, u"二"_s, u"三"_s, u"一"_s, u"二"_s}));
    // One event per tick, each carrying the counts as they were then.
    EXPECT_EQ(events.size(), 60u);
    // A caption is counted when its showing begins, so the very first event already carries 1 for
    // it.
    EXPECT_EQ(events.front(), (QList<int>{1, 0, 0}));
    const QList<int> counts = engine->DisplayCounts();
    EXPECT_GE(counts.at(0), 2);
    EXPECT_GE(counts.at(1), 2);
}

TEST_F(EngineTest, ScrollCaptionPausesOnceAtTheHoldPositionAndGoesOnFromWhereItGot)
{
    engine->setScrollInterval(10);
    engine->setScrollDistance(7);
    engine->setHoldPosition(5);
    engine->setHoldTime(3000);
    engine->SetCaptions({u"AB"_s}, 0);
    engine->setRunState(0);

    fireUntil([&] { return engine->enabledTimer() == Engine::Timer::Pause; });
    // A step of 7 can pass the hold position, so the frame is drawn at exactly 5 while Position
    // keeps the value it reached.
    EXPECT_DOUBLE_EQ(surface.frames.back().x, 5.0);
    const float moved = engine->Position();
    EXPECT_LE(moved, 5.0f);
    EXPECT_EQ(timer.interval(), 3000);

    timer.fire(); // end of the pause
    EXPECT_EQ(engine->enabledTimer(), Engine::Timer::Tick);
    timer.fire();
    // The caption goes on from the value it reached, not from where it was drawn. From 4, say, the
    // next position is -3, where counting from the drawn 5 would give -2.
    EXPECT_FLOAT_EQ(engine->Position(), moved - 7);
    // No second pause on the way out.
    bool pausedAgain = false;
    // The single caption follows itself, so a count of 2 marks the end of its first pass, before
    // the second pass can reach its own pause.
    fireUntil([&] {
        pausedAgain = pausedAgain || engine->enabledTimer() == Engine::Timer::Pause;
        return engine->DisplayCounts().at(0) == 2;
    });
    EXPECT_FALSE(pausedAgain);
}

TEST_F(EngineTest, NegativeDistanceEntersFromTheLeftAndPausesFromBelow)
{
    engine->setScrollInterval(10);
    engine->setScrollDistance(-10);
    engine->setHoldPosition(50);
    engine->setHoldTime(100);
    engine->SetCaptions({u"ABCD"_s}, 0); // 40 pixels wide
    EXPECT_FLOAT_EQ(engine->Position(), -40.0f);
    EXPECT_FLOAT_EQ(engine->EndPosition(), 200.0f);
    engine->setRunState(0);
    fireUntil([&] { return engine->enabledTimer() == Engine::Timer::Pause; });
    EXPECT_DOUBLE_EQ(surface.frames.back().x, 50.0);
    // Moving right, the pause falls due once Position is at or above the hold position. Nine steps
    // of 10 lead from -40 to exactly 50.
    EXPECT_GE(engine->Position(), 50.0f);
}

TEST_F(EngineTest, StopInScrollModeCompletesWhenTheCaptionHasLeft)
{
    engine->setScrollInterval(10);
    engine->setScrollDistance(60);
    engine->SetCaptions({u"一"_s, u"二"_s}, 0);
    engine->setRunState(0);
    timer.fire();
    // A stop is a request. The timer keeps ticking until the caption has left the strip, and the
    // second caption is never counted.
    engine->setRunState(1);
    EXPECT_TRUE(timer.running()) << "the caption runs to its end";

    fireUntil([&] { return !timer.running(); });
    EXPECT_EQ(engine->CurrentIndex(), 0);
    EXPECT_EQ(engine->DisplayCounts(), (QList<int>{1, 0}));
    // The last tick raised the event twice: once at its start, once at the stop.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 1], events[events.size() - 2]);
    // The last frame shows the caption just out of sight.
    EXPECT_LE(surface.frames.back().x, -10.0);
}

TEST_F(EngineTest, StopInFixedHorizontalModeMovesTheIndexOnAndTheNextStartShowsIt)
{
    engine->setBehavior(1);
    engine->setScrollInterval(10);
    engine->setHoldTime(1000);
    engine->SetCaptions({u"一"_s, u"二"_s, u"三"_s}, 2);
    engine->setRunState(0);
    timer.fire(); // draws caption 2 and holds
    EXPECT_EQ(surface.frames.back().text, u"三"_s);
    EXPECT_DOUBLE_EQ(surface.frames.back().x, 5.0);
    engine->setRunState(1);
    timer.fire(); // end of hold: the stop completes
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(engine->CurrentIndex(), 0);
    // Completing the stop wraps the index from 2 to 0 and counts caption 0 in advance, although
    // caption 2 is still the one on the strip. The text and the index differ until the next start
    // draws caption 0.
    EXPECT_EQ(engine->DisplayCounts(), (QList<int>{1, 0, 1}));
    EXPECT_EQ(engine->CurrentCaption(), u"三"_s) << "the strip keeps the caption last drawn";

    engine->setRunState(0);
    timer.fire();
    EXPECT_EQ(surface.frames.back().text, u"一"_s);
}

TEST_F(EngineTest, FixedVerticalNamesTheNextCaptionWhileHolding)
{
    engine->setBehavior(1);
    engine->setDirection(1);
    engine->setHoldTime(500);
    engine->SetCaptions({u"一"_s, u"二"_s}, 0);
    engine->setRunState(0);
    timer.fire();
    EXPECT_TRUE(surface.frames.back().vertical);
    EXPECT_EQ(surface.frames.back().text, u"一"_s);
    EXPECT_DOUBLE_EQ(surface.frames.back().y, 5.0);
    // In this mode the index has already moved on once a caption is drawn, so during the hold it
    // names the following caption and cannot be used to find the one in view.
    EXPECT_EQ(engine->CurrentIndex(), 1);
    EXPECT_EQ(engine->enabledTimer(), Engine::Timer::Pause);
}

TEST_F(EngineTest, AnUnknownDirectionDrawsNothingWhileTheEventsGoOn)
{
    // Direction 2 is neither horizontal (0) nor vertical (1). Ticks still run and raise one event
    // each, but none of them produces a frame.
    engine->setDirection(2);
    engine->setRunState(0);
    for (int i = 0; i < 5; ++i) {
        timer.fire();
    }
    EXPECT_TRUE(surface.frames.empty());
    EXPECT_EQ(events.size(), 5u);
    EXPECT_EQ(engine->enabledTimer(), Engine::Timer::Tick);
}

TEST_F(EngineTest, AListGivenWhileRunningWaitsForTheNextCaptionChange)
{
    engine->setScrollDistance(100);
    engine->SetCaptions({u"一"_s, u"二"_s}, 0);
    engine->setRunState(0);
    timer.fire();
    // True here means queued, not shown: the running caption, its text and its index stay as they
    // are until the next caption change.
    EXPECT_TRUE(engine->SetCaptions({u"甲"_s, u"乙"_s, u"丙"_s}, 1));
    EXPECT_EQ(engine->CurrentCaption(), u"一"_s);
    EXPECT_EQ(engine->CurrentIndex(), 0);

    fireUntil([&] { return !engine->HasPending(); });
    EXPECT_EQ(engine->CurrentCaption(), u"乙"_s);
    // Counts start afresh with the new list and have its length. The requested start index 1 gets
    // the first count.
    EXPECT_EQ(engine->DisplayCounts(), (QList<int>{0, 1, 0}));
}

TEST_F(EngineTest, AQueuedStartIndexOutsideTheListIsTakenAsZero)
{
    engine->setScrollDistance(100);
    engine->setRunState(0);
    timer.fire();
    // A queued list answers true even with a bad start index and falls back to 0 when its turn
    // comes. The same kind of index given to a stopped engine answers false, as the next test
    // shows.
    EXPECT_TRUE(engine->SetCaptions({u"甲"_s, u"乙"_s}, 7));
    fireUntil([&] { return !engine->HasPending(); });
    EXPECT_EQ(engine->CurrentIndex(), 0);
    EXPECT_EQ(engine->CurrentCaption(), u"甲"_s);
    EXPECT_EQ(engine->DisplayCounts(), (QList<int>{1, 0}));
}

TEST_F(EngineTest, CaptionListsTakenWhileStopped)
{
    const QStringList before = engine->Captions();
    EXPECT_FALSE(engine->SetCaptions({}, 0)) << "an empty list is refused";
    EXPECT_EQ(engine->Captions(), before);

    // A start index outside a list taken at once: the list is taken with
    // zeroed counts, the shown caption stays, and the next start begins at 0.
    EXPECT_FALSE(engine->SetCaptions({u"一"_s, u"二"_s, u"三"_s}, 5));
    // False does not mean that nothing changed: the new list is in place here, whereas the empty
    // list above left the old one alone.
    EXPECT_EQ(engine->Captions().size(), 3);
    EXPECT_EQ(engine->DisplayCounts(), (QList<int>{0, 0, 0}));
    EXPECT_EQ(engine->CurrentCaption(), before.first());
    engine->setRunState(0);
    EXPECT_EQ(engine->CurrentIndex(), 0);
    EXPECT_EQ(engine->CurrentCaption(), u"一"_s);
}

TEST_F(EngineTest, ANewInstanceStartedWithoutAListShowsTheDefaultCaptions)
{
    // A step of 500 is longer than the whole way across, so each tick finishes one caption. Eight
    // ticks therefore draw eight frames, two rounds of the four default captions.
    engine->setScrollDistance(500);
    engine->setRunState(0);
    QStringList shown;
    for (int i = 0; i < 8; ++i) {
        timer.fire();
        shown.append(surface.frames.back().text);
    }
    QStringList once = Engine::defaultCaptions();
    EXPECT_EQ(shown, once + once);
    EXPECT_EQ(engine->DisplayCounts(), (QList<int>{2, 2, 2, 2}));
}

TEST_F(EngineTest, ZeroHoldOrIntervalNeverFreezesTheStrip)
{
    engine->setBehavior(1);
    engine->setScrollInterval(0);
    engine->setHoldTime(0);
    engine->SetCaptions({u"一"_s, u"二"_s}, 0);
    engine->setRunState(0);
    ASSERT_TRUE(timer.running());
    timer.advance(10);
    QStringList drawn;
    for (const auto& f : surface.frames) {
        drawn.append(f.text);
    }
    EXPECT_TRUE(drawn.contains(u"一"_s));
    EXPECT_TRUE(drawn.contains(u"二"_s));
}

TEST_F(EngineTest, IntervalAndHoldRangesKeepThePreviousValue)
{
    EXPECT_TRUE(engine->setScrollInterval(20));
    EXPECT_FALSE(engine->setScrollInterval(-1));
    EXPECT_EQ(engine->ScrollInterval(), 20);
    // The two setters treat excess differently. An interval above 60000 is accepted and cut to
    // 60000, while a hold time above 65535 is refused and the old value stays. Negative values are
    // refused by both.
    EXPECT_TRUE(engine->setScrollInterval(70000));
    EXPECT_EQ(engine->ScrollInterval(), 60000);

    EXPECT_TRUE(engine->setHoldTime(65535));
    EXPECT_FALSE(engine->setHoldTime(65536));
    EXPECT_FALSE(engine->setHoldTime(-1));
    EXPECT_EQ(engine->HoldTime(), 65535);
    // So a start after a refused value still runs.
    engine->setRunState(0);
    EXPECT_TRUE(timer.running());
}

// ---------------------------------------------------------------- fades

struct FadeRow {
    const char* name;
    Color caption;
    Color background;
    int steps;
    // Counts down during a fade-in: at steps the colour is the background, at 0 the caption. A
    // fade-out starts from -1, one step past the caption's colour.
    int step;
    Color expected;
};

// gtest prints a row through this function, so a failure shows its name instead of raw bytes.
void PrintTo(const FadeRow& r, std::ostream* os)
{
    *os << r.name;
}

class FadeColorTest : public ::testing::TestWithParam<FadeRow>
{
};

TEST_P(FadeColorTest, Frame)
{
    const FadeRow& r = GetParam();
    // The rows expect each component to be caption + (background - caption) * step / steps,
    // rounded half to even and held within 0 to 255. For the two greys at step -1 of 10 this is
    // 100 - 100 / 10 = 90.
    EXPECT_EQ(glidecap::FadeColor(glidecap::SetFadeColors(r.caption, r.background), r.steps, r.step),
              r.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Colors, FadeColorTest,
    ::testing::Values(FadeRow{"FirstFrameIsTheBackground", kGrey100, kGrey200, 10, 10, kGrey200},
                      FadeRow{"LastFadeInFrameIsTheCaption", kGrey100, kGrey200, 10, 0, kGrey100},
                      FadeRow{"FirstFadeOutFrameIsOneStepBeyond", kGrey100, kGrey200, 10, -1, grey(90)},
                      FadeRow{"BeyondBlackIsClamped", 0x000010, 0xFFFFFF, 10, -1, 0x000000},
                      FadeRow{"BeyondWhiteIsClamped", 0xF0F0F0, 0x000000, 10, -1, 0xFFFFFF},
                      // Components move separately: red 0 -> 255 while blue 255 -> 0.
                      FadeRow{"ComponentsApart", 0xFF0000, 0x0000FF, 10, 5, 0x800080},
                      // 127.5 rounds to the even 128, 12.5 to 12.
                      FadeRow{"HalvesToEven", 0x000000, 0x0000FF, 2, 1, 0x000080},
                      FadeRow{"HalfDownToEven", 0x000000, 0x000019, 2, 1, 0x00000C},
                      // A system colour is split as it stands, as a negative Long
                      // divided toward zero: 0x80000012 gives (18, 1, 1).
                      FadeRow{"SystemColourUntranslated", 0x80000012, 0x000000, 10, 0, 0x010112},
                      FadeRow{"SystemBackgroundUntranslated", 0x000000, 0x80000005, 10, 10, 0x010105}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, FadeOfOneCaptionRunsTheWorkedFrames)
{
    engine->setBehavior(1);
    engine->setFadeLength(1);
    engine->setHoldTime(1000);
    engine->setForeColor(kGrey100);
    engine->setBackColor(kGrey200);
    engine->SetCaptions({u"一"_s, u"二"_s}, 0);
    engine->setRunState(0);

    // The index reaches 1 only when the fade-out is over, so the frames collected are exactly
    // those of the first caption: 11 for the fade-in, one for the hold and 12 for the fade-out.
    fireUntil([&] { return engine->CurrentIndex() == 1; });
    std::vector<int> levels;
    for (const auto& f : surface.frames) {
        EXPECT_EQ(f.text, u"一"_s);
        EXPECT_DOUBLE_EQ(f.x, 5.0);
        levels.push_back(static_cast<int>(f.color & 0xFF));
    }
    const std::vector<int> expected{// fade-in: steps 10 down to 0
                                    200, 190, 180, 170, 160, 150, 140, 130, 120, 110, 100,
                                    // the caption in its own colour, then the hold
                                    100,
                                    // fade-out: steps -1 up to 10
                                    90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200};
    // Level 100 comes twice in a row, once as step 0 of the fade and once as the caption's own
    // colour. The drop to 90 is step -1, before the level climbs to the background.
    EXPECT_EQ(levels, expected);
    EXPECT_EQ(engine->enabledTimer(), Engine::Timer::Tick);
    EXPECT_EQ(engine->ForeColor(), kGrey100) << "the container reads its own colour back";
    // 30 ms steps and a hold of 0.9 x 1000 ms.
    EXPECT_NE(std::find(timer.starts.begin(), timer.starts.end(), 900), timer.starts.end());
}

TEST_F(EngineTest, ForeColorChangedDuringAFadeIsTheColourOfTheNextOne)
{
    engine->setBehavior(1);
    engine->setFadeLength(1);
    engine->setHoldTime(100);
    engine->setForeColor(kGrey100);
    engine->setBackColor(kGrey200);
    engine->setRunState(0);
    timer.fire(); // the fade starts
    timer.fire();
    engine->setForeColor(0x000000);
    fireUntil([&] { return engine->enabledTimer() == Engine::Timer::FadeHold; });
    EXPECT_EQ(surface.frames.back().color, 0x000000u) << "after the fade-in the caption takes the new colour";
    surface.frames.clear();
    // The fade-out adds 12 frames, for steps -1 to 10, so the thirteenth since the clear is the
    // first frame of the next fade-in.
    fireUntil([&] { return engine->enabledTimer() == Engine::Timer::FadeIn && surface.frames.size() > 12; });
    EXPECT_EQ(surface.frames.back().color, kGrey200) << "the next fade starts from the background";
    timer.fire();
    // Step 9 of 10 between black and 200 is 180, or 0xB4. The old grey of 100 would have given
    // 190.
    EXPECT_EQ(surface.frames.back().color, 0xB4B4B4u) << "towards black: 200 - 20";
}

// ---------------------------------------------------------------- one phase

struct PhaseRow {
    const char* name;
    // Behavior 0 scrolls and 1 shows captions in place; direction 0 is horizontal and 1 vertical;
    // a fade length of 0 means no fade.
    int behavior;
    int direction;
    int fadeLength;
    int holdTime;
};

void PrintTo(const PhaseRow& r, std::ostream* os)
{
    *os << r.name;
}

/// The options dialog sends a stop request and at once a start request on
/// every close. Sent between any two timer events, the pair must change
/// nothing of what the strip shows: no second phase, no extra pause, no
/// caption skipped or counted twice.
class StopStartTest : public EngineTest, public ::testing::WithParamInterface<PhaseRow>
{
protected:
    struct Run {
        std::vector<RecordingSurface::Frame> frames;
        QList<int> counts;
    };

    Run run(int disturbEvery)
    {
        const PhaseRow& r = GetParam();
        RecordingSurface s;
        FakeTimer t;
        Engine e(s, t);
        t.attach(&e);
        e.InitProperties();
        e.setBehavior(r.behavior);
        e.setDirection(r.direction);
        e.setFadeLength(r.fadeLength);
        e.setHoldTime(r.holdTime);
        e.setHoldPosition(40);
        e.setScrollDistance(9);
        e.setScrollInterval(10);
        e.SetCaptions({u"一二"_s, u"三"_s, u"四五六"_s}, 0);
        e.setRunState(0);
        s.frames.clear();
        // The run is measured in frames, since the strips are compared frame by frame. The limit
        // on i ends the loop if drawing ceases while the timer still runs.
        for (int i = 1; s.frames.size() < 200 && i < 100000; ++i) {
            if (!t.running()) {
                ADD_FAILURE() << "stopped";
                break;
            }
            t.fire();
            // The pair is sent right after a fired event, never inside one. A value of 0 gives the
            // undisturbed run to compare with.
            if (disturbEvery > 0 && i % disturbEvery == 0) {
                e.setRunState(1);
                e.setRunState(0);
            }
        }
        // Both runs are brought to the same length, as the comparison goes by index. A run that
        // broke off early is filled up with default frames, but a stopped timer has already been
        // reported as a failure.
        s.frames.resize(200);
        return {s.frames, e.DisplayCounts()};
    }
};

TEST_P(StopStartTest, ChangesNothingOnTheStrip)
{
    const Run quiet = run(0);
    for (int every : {1, 3, 7}) {
        const Run disturbed = run(every);
        ASSERT_EQ(disturbed.frames.size(), quiet.frames.size());
        for (std::size_t i = 0; i < quiet.frames.size(); ++i) {
            const auto& a = quiet.frames[i];
            const auto& b = disturbed.frames[i];
            ASSERT_TRUE(a.text == b.text && a.x == b.x && a.y == b.y && a.color == b.color)
                << "frame " << i << " differs when disturbed every " << every << " events";
        }
    }
}

TEST_P(StopStartTest, AStopAloneEndsTheCaptionAndStopsTheTimer)
{
    const PhaseRow& r = GetParam();
    engine->setBehavior(r.behavior);
    engine->setDirection(r.direction);
    engine->setFadeLength(r.fadeLength);
    engine->setHoldTime(r.holdTime);
    engine->setScrollDistance(9);
    engine->SetCaptions({u"一二"_s, u"三"_s}, 0);
    engine->setRunState(0);
    for (int i = 0; i < 5; ++i) {
        timer.fire();
    }
    engine->setRunState(1);
    fireUntil([&] { return !timer.running(); });
    EXPECT_EQ(engine->enabledTimer(), Engine::Timer::None);
    EXPECT_TRUE(engine->StopRequested());
}

INSTANTIATE_TEST_SUITE_P(Phases, StopStartTest,
                         ::testing::Values(PhaseRow{"ScrollWithPause", 0, 0, 0, 300},
                                           PhaseRow{"ScrollVertical", 0, 1, 0, 0},
                                           PhaseRow{"FixedHorizontal", 1, 0, 0, 300},
                                           PhaseRow{"FixedVertical", 1, 1, 0, 300},
                                           PhaseRow{"Fade", 1, 0, 1, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, AStartDuringAFadeLetsItFinishBeforeTheNextCaption)
{
    engine->setBehavior(1);
    engine->setFadeLength(1);
    engine->setHoldTime(100);
    engine->SetCaptions({u"一"_s, u"二"_s}, 0);
    engine->setRunState(0);
    timer.fire();
    timer.fire();
    const int step = engine->FadeStep();
    engine->setRunState(1);
    engine->setRunState(0);
    EXPECT_EQ(engine->enabledTimer(), Engine::Timer::FadeIn);
    timer.fire();
    // A fade-in counts its step down by one per event. A second phase started by the pair would
    // step it twice or push it the other way.
    EXPECT_EQ(engine->FadeStep(), step - 1) << "one fade, stepping one way";
    EXPECT_FALSE(engine->StopRequested());
}

} // namespace

namespace
{

/// Scrolling with a pause at x = 5, run until the first caption pauses.
class PauseTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine->setScrollInterval(10);
        engine->setScrollDistance(7);
        engine->setHoldPosition(5);
        engine->setHoldTime(300);
        engine->SetCaptions({u"AB"_s}, 0);
        engine->setRunState(0);
        fireUntil([&] { return engine->enabledTimer() == Engine::Timer::Pause; });
    }
};

TEST_F(PauseTest, AListTakenWhileAStopIsPendingPausesAgainAfterTheStart)
{
    // The ticker's recheck: stop, a new list taken at once, start. The first
    // caption of the new list pauses at the hold position like any other.
    timer.fire(); // the pause ends; the caption goes on out
    ASSERT_EQ(engine->enabledTimer(), Engine::Timer::Tick);
    // Paused stays true after the pause itself has ended, so it tells that the caption has had its
    // pause, not that it is pausing now.
    ASSERT_TRUE(engine->Paused());

    engine->setRunState(1);
    // While a stop is pending the list is taken at once instead of being queued, and the record of
    // the pause has to be cleared with it. Otherwise the new caption would run past the hold
    // position without stopping.
    ASSERT_TRUE(engine->SetCaptions({u"新しい通知"_s}, 0));
    engine->setRunState(0);
    EXPECT_FALSE(engine->Paused());
    fireUntil([&] { return engine->enabledTimer() == Engine::Timer::Pause; }, 200);
    EXPECT_EQ(engine->CurrentCaption(), u"新しい通知"_s);
    EXPECT_DOUBLE_EQ(surface.frames.back().x, 5.0);
}

TEST_F(PauseTest, AStartDuringThePauseDoesNotPauseTheSameCaptionTwice)
{
    // Here the list stays the same, so the stop and start must not clear the record of the pause.
    // Clearing it would make the caption pause a second time.
    engine->setRunState(1);
    engine->setRunState(0);
    timer.fire(); // the pause ends
    bool pausedAgain = false;
    fireUntil([&] {
        pausedAgain = pausedAgain || engine->enabledTimer() == Engine::Timer::Pause;
        return engine->DisplayCounts().at(0) == 2;
    });
    EXPECT_FALSE(pausedAgain);
}

} // namespace
