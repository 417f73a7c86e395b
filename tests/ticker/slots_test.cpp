// The ticker's message slots, run flag and settings against a fake control.

#include "FakeControl.h"

#include "support/RowName.h"
#include "support/TestEnv.h"

#include "ticker/cTicker.h"

#include <limits>

using namespace Qt::StringLiterals;
using ticker::ControlMember;
using ticker::cTicker;
using tickertest::FakeControl;

namespace
{

// The notice the check timer places in an empty ticker; tests compare whole slot lists with it.
const QString kNoNews = u"お知らせはありません"_s;
// Shown when the control's SetCaptions returns false.
const QString kRefused = u"ティッカーメッセージのセットに失敗しました。"_s;

// Drives a real cTicker through a fake control. The ticker owns the control, and the fixture keeps
// a plain pointer to it for looking at what was passed, so `control` must not be used once
// `ticker` is reset.
class TickerTest : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        auto owned = std::make_unique<FakeControl>();
        // Taken before the move, which leaves `owned` empty.
        control = owned.get();
        ticker = std::make_unique<cTicker>(std::move(owned));
    }
    void TearDown() override
    {
        // The ticker goes first, while the message recorder and program folder of the base fixture
        // still stand.
        ticker.reset();
        ProgramFolderTest::TearDown();
    }
    /// A running ticker holding `items`, with nothing passed yet.
    void running(const QStringList& items)
    {
        // Adding before activating hands the list over in one go; the records of that start are
        // then cleared, so a test counts from zero.
        for (const QString& item : items) {
            ticker->ItemAdd(item);
        }
        ticker->setActivate(true);
        control->passed.clear();
        control->puts.clear();
    }
    // Reads the slots through the ticker's own interface, blanks included, so positions in the
    // result are slot numbers.
    QStringList items() const
    {
        QStringList out;
        for (int32_t i = 0; i < ticker->ItemCount(); ++i) {
            out << ticker->ItemString(i);
        }
        return out;
    }

    FakeControl* control = nullptr;
    std::unique_ptr<cTicker> ticker;
};

// Follows the hand-over from stopped to running. Three calls while stopped pass nothing, the start
// passes the edited list once, and from then on each add or edit passes the whole list with its
// own slot as the start index.
TEST_F(TickerTest, MessagesCollectWhileStoppedAndPassAtOnceWhileRunning)
{
    EXPECT_EQ(ticker->ItemAdd(u"オイル交換の時期です"_s), 0);
    EXPECT_EQ(ticker->ItemAdd(u"タイヤ交換の時期です"_s), 1);
    ticker->ItemEdit(0, u"オイル交換を過ぎています"_s);
    EXPECT_TRUE(control->passed.empty()) << "a stopped ticker only collects";

    ticker->setActivate(true);
    ASSERT_EQ(control->passed.size(), 1u);
    EXPECT_EQ(control->passed[0].list,
              (QStringList{u"オイル交換を過ぎています"_s, u"タイヤ交換の時期です"_s}));
    EXPECT_EQ(control->passed[0].start, 0);
    // RunState 0 is what the ticker puts to start the control; stopping puts 1.
    EXPECT_EQ(control->values(ControlMember::RunState), std::vector<QVariant>{0});

    EXPECT_EQ(ticker->ItemAdd(u"車検の時期です"_s), 2);
    ASSERT_EQ(control->passed.size(), 2u);
    EXPECT_EQ(control->passed[1].start, 2) << "the new message comes next";
    ticker->ItemEdit(1, u"タイヤを交換しました"_s);
    ASSERT_EQ(control->passed.size(), 3u);
    EXPECT_EQ(control->passed[2].start, 1);
    EXPECT_EQ(control->values(ControlMember::RunState).size(), 1u) << "adding and editing do not restart";
}

// Slot 2 must still read its old text after slot 1 is removed, since callers hold on to the
// numbers they were given.
TEST_F(TickerTest, RemoveBlanksTheSlotAndKeepsEveryNumber)
{
    ticker->ItemAdd(u"一"_s);
    ticker->ItemAdd(u"二"_s);
    ticker->ItemAdd(u"三"_s);
    ticker->ItemRemove(1);
    EXPECT_EQ(ticker->ItemCount(), 3);
    EXPECT_EQ(items(), (QStringList{u"一"_s, QString(), u"三"_s}));
    EXPECT_TRUE(control->passed.empty());
}

TEST_F(TickerTest, RemoveWhileRunningPassesTheListOnFromTheNextMessageDue)
{
    running({u"一"_s, u"二"_s, u"三"_s});
    // With slot 0 on show the next would be 1, but that is the slot being removed, so the start
    // moves on to 2.
    control->shown = 0;
    ticker->ItemRemove(1);
    ASSERT_EQ(control->passed.size(), 1u);
    EXPECT_EQ(control->passed[0].list, (QStringList{u"一"_s, QString(), u"三"_s}));
    EXPECT_EQ(control->passed[0].start, 2) << "the blanked slot is skipped";
    EXPECT_TRUE(control->values(ControlMember::RunState).empty());

    // The slot after 2 is 3, and 3 % 3 gives 0, which holds text.
    control->shown = 2;
    ticker->ItemRemove(2);
    ASSERT_EQ(control->passed.size(), 2u);
    EXPECT_EQ(control->passed[1].start, 0) << "wraps round to the first message";
}

TEST_F(TickerTest, NextMessageAfterTheControlsHighestIndexWrapsWithoutOverflow)
{
    running({u"一"_s, u"二"_s, u"三"_s});
    // The control reports whatever index it holds; the next slot is counted
    // on from it without overflowing (2147483648 % 3 == 2).
    control->shown = std::numeric_limits<int32_t>::max();
    // Slot 0 is the one blanked, so the expected 2 comes from the remainder itself and not from
    // skipping a blank.
    ticker->ItemRemove(0);
    ASSERT_EQ(control->passed.size(), 1u);
    EXPECT_EQ(control->passed[0].start, 2);
}

// Six slots go in and four come out: the empty text and the two spaces are dropped. The ticker was
// never activated, so the arrangement itself must set it running.
TEST_F(TickerTest, ArrangementDropsBlankSlotsAndStartsAStoppedTicker)
{
    ticker->ItemAdd(u"一"_s);
    ticker->ItemAdd(QString());
    ticker->ItemAdd(u"  "_s);
    ticker->ItemAdd(u" 二 "_s);
    // Only the space is trimmed: a tab or an ideographic space is a message.
    ticker->ItemAdd(u"\t"_s);
    ticker->ItemAdd(u"\u3000"_s);
    ticker->ItemArrangement();
    EXPECT_EQ(items(), (QStringList{u"一"_s, u" 二 "_s, u"\t"_s, u"\u3000"_s}))
        << "kept texts keep their blanks";
    // Two hand-overs are expected: the compacted list without a start index, then the same
    // ticker's start from slot 0.
    ASSERT_EQ(control->passed.size(), 2u);
    EXPECT_EQ(control->passed[0].start, std::nullopt);
    EXPECT_EQ(control->passed[1].start, 0);
    EXPECT_TRUE(ticker->Activate());
    EXPECT_EQ(control->values(ControlMember::RunState), std::vector<QVariant>{0});
}

// The removal leaves one blank slot, so compacting ends with no slots at all. The run flag must
// outlive that, or later messages would merely collect.
TEST_F(TickerTest, ArrangementOfOnlyBlankSlotsHandsTheControlNothing)
{
    running({u"一"_s});
    ticker->ItemRemove(0);
    control->passed.clear();
    ticker->ItemArrangement();
    EXPECT_EQ(ticker->ItemCount(), 0);
    EXPECT_TRUE(control->passed.empty()) << "the control refuses an empty list";
    EXPECT_TRUE(ticker->Activate());
}

// A holder of a slot number compares generations to see whether the number still counts, so a
// value must change on renumbering and must not come back later.
TEST_F(TickerTest, SlotGenerationChangesOnlyWhenSlotsMayBeRenumbered)
{
    const uint64_t first = ticker->SlotGeneration();
    ticker->ItemAdd(u"一"_s);
    ticker->ItemEdit(0, u"二"_s);
    ticker->ItemRemove(0);
    EXPECT_EQ(ticker->SlotGeneration(), first) << "add, edit and remove keep every number";
    ticker->ItemArrangement();
    const uint64_t compacted = ticker->SlotGeneration();
    EXPECT_NE(compacted, first);
    ticker->ItemClear();
    EXPECT_NE(ticker->SlotGeneration(), compacted);
    // Compared with the first value as well, since a flag that flips between two values would pass
    // the check above.
    EXPECT_NE(ticker->SlotGeneration(), first);

    // A ticker made after this one never takes up one of its values.
    const uint64_t last = ticker->SlotGeneration();
    // `control` dangles from here on, so the new ticker gets a fake of its own.
    ticker.reset();
    cTicker next(std::make_unique<FakeControl>());
    EXPECT_GT(next.SlotGeneration(), last);
}

// The flag and the control's state part ways here: the ticker counts as active although no start
// was put. The first message added is then passed on at once, because passing depends on the flag.
TEST_F(TickerTest, ActivateOnAnEmptyListTouchesNothingButRemembersTheFlag)
{
    ticker->setActivate(true);
    EXPECT_TRUE(ticker->Activate());
    EXPECT_TRUE(control->passed.empty());
    EXPECT_TRUE(control->puts.empty());
    ticker->ItemAdd(u"一"_s);
    ASSERT_EQ(control->passed.size(), 1u);
    EXPECT_EQ(control->passed[0].start, 0);
    EXPECT_TRUE(control->values(ControlMember::RunState).empty()) << "adding does not start the control";

    ticker->setActivate(false);
    EXPECT_FALSE(ticker->Activate());
    // The stop is put even though no start preceded it, so the whole record is a single 1.
    EXPECT_EQ(control->values(ControlMember::RunState), std::vector<QVariant>{1});
}

// The refusal is reported without an icon, and no start follows because the control has no list to
// run. The flag still reads true: it tells what was asked for, not what the control did.
TEST_F(TickerTest, ARefusedListIsSaidPlainlyAndDoesNotStartTheControl)
{
    ticker->ItemAdd(u"一"_s);
    control->accept = false;
    ticker->setActivate(true);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, kRefused);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::None);
    EXPECT_TRUE(control->values(ControlMember::RunState).empty());
    EXPECT_TRUE(ticker->Activate());
}

// One row of the bad slot table: `items` messages are added, then `slot` is removed or edited as
// `remove` says, and `message` is the text the user must see.
struct BadSlotCase {
    const char* name;
    int32_t items;
    int32_t slot;
    bool remove;
    const char16_t* message;
};
// GoogleTest finds this by argument lookup and uses it to print a row in place of its raw bytes.
void PrintTo(const BadSlotCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

// Joins the ticker fixture with the table row, so each row runs against a fresh ticker.
class TickerBadSlot : public TickerTest, public ::testing::WithParamInterface<BadSlotCase>
{
};

TEST_P(TickerBadSlot, FailsWithItsMessageAndChangesNothing)
{
    const BadSlotCase& c = GetParam();
    for (int32_t i = 0; i < c.items; ++i) {
        ticker->ItemAdd(u"一"_s);
    }
    if (c.remove) {
        ticker->ItemRemove(c.slot);
    } else {
        ticker->ItemEdit(c.slot, u"二"_s);
    }
    // Comparing the whole list also proves that a bad slot gives one message and not several.
    EXPECT_EQ(ui->messageTexts(), QStringList{QString::fromUtf16(c.message)});
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    // The parentheses select the count constructor: 2 gives two equal texts, 0 gives an empty
    // list.
    EXPECT_EQ(items(), QStringList(c.items, u"一"_s));
}

// The rows sit on the borders of the valid range: -1 just below it, 2 just past a list of two, and
// 0 where an empty list has no valid slot. The row names become test names, so they must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Slots, TickerBadSlot,
    ::testing::Values(BadSlotCase{"EditBelowZero", 2, -1, false, u"ティッカー アイテム編集エラー"},
                      BadSlotCase{"EditOnAnEmptyList", 0, 0, false, u"ティッカー アイテム編集エラー"},
                      BadSlotCase{"EditPastTheEnd", 2, 2, false, u"ティッカー アイテム編集エラー"},
                      BadSlotCase{"RemoveBelowZero", 2, -1, true, u"ティッカー アイテム削除エラー"},
                      BadSlotCase{"RemoveOnAnEmptyList", 0, 0, true, u"ティッカー アイテム削除エラー"}),
    [](const ::testing::TestParamInfo<BadSlotCase>& info) { return std::string(info.param.name); });

TEST_F(TickerTest, CheckSaysThereIsNoNewsOnlyToAnEmptyList)
{
    ticker->mctltmrTicker(true);
    EXPECT_TRUE(control->timerOn);
    // The fake has no clock: arming merely sets `timerOn`, and the test runs the bound callback by
    // hand.
    control->fire();
    EXPECT_EQ(items(), QStringList{kNoNews});
    EXPECT_TRUE(ticker->Activate());
    EXPECT_FALSE(control->timerOn) << "one check per arming";
    ASSERT_EQ(control->passed.size(), 1u);
    EXPECT_EQ(control->passed[0].start, 0);
}

// A removed message still occupies its slot, so the count is 1 and the list is not empty. The
// check therefore starts it as it stands and adds no notice.
TEST_F(TickerTest, CheckStartsAListOfBlankSlotsWithoutAddingToIt)
{
    ticker->ItemAdd(u"一"_s);
    ticker->ItemRemove(0);
    control->fire();
    EXPECT_EQ(items(), QStringList{QString()});
    ASSERT_EQ(control->passed.size(), 1u);
    EXPECT_EQ(control->passed[0].list, QStringList{QString()});
    EXPECT_EQ(control->values(ControlMember::RunState), std::vector<QVariant>{0});
}

// The check can fire while the opening still shows a box (a log's warning)
// and before the due check has placed anything: its notice must not stay
// among the messages that come after it.
TEST_F(TickerTest, TheNoticeGivesWayToTheFirstMessagePlacedAfterIt)
{
    control->fire();
    ASSERT_EQ(items(), QStringList{kNoNews});
    control->passed.clear();

    // The blank goes to slot 1 behind the notice, which stays because nothing has replaced it yet.
    EXPECT_EQ(ticker->ItemAdd(QString()), 1) << "a blank slot is no message";
    EXPECT_EQ(items(), (QStringList{kNoNews, QString()}));

    // The real message gets 2 and slot 0 is blanked in place; reusing or closing that slot could
    // upset the number 1 already handed out.
    EXPECT_EQ(ticker->ItemAdd(u"オイル交換の時期です"_s), 2);
    EXPECT_EQ(ticker->ItemAdd(u"車検の時期です"_s), 3);
    EXPECT_EQ(items(), (QStringList{QString(), QString(), u"オイル交換の時期です"_s, u"車検の時期です"_s}))
        << "the notice's slot is blanked; every slot handed out keeps its number";
    ASSERT_FALSE(control->passed.empty());
    // The last hand-over is what the control goes on showing, so the notice must be gone from it,
    // not just from the slots.
    EXPECT_FALSE(control->passed.back().list.contains(kNoNews));

    ticker->ItemArrangement();
    EXPECT_EQ(items(), (QStringList{u"オイル交換の時期です"_s, u"車検の時期です"_s}));
}

// With the notice alone in the list no other number has been handed out, so the new message can
// take slot 0. The arrangement beforehand shows that the ticker still knows its notice after
// compacting.
TEST_F(TickerTest, AMessageAfterTheLoneNoticeTakesItsSlot)
{
    control->fire();
    ticker->ItemArrangement(); // compacting keeps the notice as the one message
    control->passed.clear();

    EXPECT_EQ(ticker->ItemAdd(u"オイル交換の時期です"_s), 0);
    EXPECT_EQ(items(), QStringList{u"オイル交換の時期です"_s}) << "no blank caption is left in the cycle";
    // One hand-over, not two: the control does not get an in-between list with a blank or with
    // both texts.
    ASSERT_EQ(control->passed.size(), 1u);
    EXPECT_EQ(control->passed[0].list, QStringList{u"オイル交換の時期です"_s});
    EXPECT_EQ(control->passed[0].start, 0);

    EXPECT_EQ(ticker->ItemAdd(u"車検の時期です"_s), 1) << "later messages are appended as ever";
}

// Here the text arrives by an edit and not by an add. The placeholder takes slot 1 and leaves the
// notice alone; writing into it must then blank slot 0 just as a new message would.
TEST_F(TickerTest, AToolMessageWrittenIntoItsPlaceholderEndsTheNotice)
{
    control->fire();
    // A start-up tool without a first message places a blank slot, then
    // writes its answer into it.
    const int32_t slot = ticker->ItemAdd(QString());
    ticker->ItemEdit(slot, u"ガソリン価格：168円"_s);
    EXPECT_EQ(items(), (QStringList{QString(), u"ガソリン価格：168円"_s}));

    // Clearing empties the slots and lets the next check place the notice afresh.
    ticker->ItemClear();
    control->fire();
    EXPECT_EQ(items(), QStringList{kNoNews}) << "each opening has its own notice";
}

TEST_F(TickerTest, DirectionAndBehaviorOutsideZeroToOneAreRefused)
{
    ticker->setBehavior(2);
    ticker->setDirection(-1);
    EXPECT_EQ(ui->messageTexts(), (QStringList{u"動作方法の指定に誤りがあります。 (2)"_s,
                                               u"表示方向の指定に誤りがあります。 (-1)"_s}));
    // The values before the refused calls, 1 and 0, are still in force, and nothing reached the
    // control.
    EXPECT_EQ(ticker->Behavior(), 1);
    EXPECT_EQ(ticker->Direction(), 0);
    EXPECT_TRUE(control->puts.empty());
    ticker->setBehavior(0);
    EXPECT_EQ(control->values(ControlMember::Behavior), std::vector<QVariant>{0});
}

TEST_F(TickerTest, ColoursGoAsDecimalTextAndATextThatIsNoNumberKeepsTheOld)
{
    // The setting is kept as text while the control receives the number, so the two expectations
    // differ in type.
    ticker->setBackColor(u"16777215"_s);
    EXPECT_EQ(ticker->BackColor(), u"16777215"_s);
    EXPECT_EQ(control->values(ControlMember::BackColor), std::vector<QVariant>{16777215});
    ticker->setFontColor(u"緑"_s);
    EXPECT_EQ(ui->messageTexts(), QStringList{u"ティッカー 文字色設定エラー"_s});
    // The text is not a number, so the earlier colour 65280 stays and no put is made.
    EXPECT_EQ(ticker->FontColor(), u"65280"_s);
    EXPECT_TRUE(control->values(ControlMember::ForeColor).empty());
}

TEST_F(TickerTest, ASettingTheControlFailsToTakeIsStoredAndReported)
{
    // The fake now raises before it logs a put. Each setter must catch that, report it under its
    // own name and keep the new value, so one failure does not stop the next setting.
    control->failPuts = true;
    ticker->setScrollDelay(70);
    ticker->setFontName(u"ＭＳ Ｐゴシック"_s);
    EXPECT_EQ(ui->messageTexts(),
              (QStringList{u"ティッカー 遅延時間設定エラー"_s, u"ティッカー フォント名設定エラー"_s}));
    EXPECT_EQ(ticker->ScrollDelay(), 70);
    EXPECT_EQ(ticker->FontName(), u"ＭＳ Ｐゴシック"_s);
}

TEST_F(TickerTest, EachSettingReachesItsMemberOfTheControl)
{
    ticker->setCapDelay(5000);
    ticker->setCapPosition(10);
    ticker->setScrollAmount(3);
    ticker->setFadeTime(4);
    ticker->setFontSize(12);
    ticker->setFontBold(true);
    ticker->setFontItalic(true);
    ticker->setDirection(1);
    using M = ControlMember;
    // Compared as one ordered list, so a put to the wrong member, a doubled one or an extra one
    // fails the test. The order is that of the calls above.
    const std::vector<std::pair<M, QVariant>> expected{
        {M::HoldTime, 5000}, {M::HoldPosition, 10}, {M::ScrollDistance, 3}, {M::FadeLength, 4},
        {M::FontSize, 12},   {M::FontBold, true},   {M::FontItalic, true},  {M::Direction, 1}};
    EXPECT_EQ(control->puts, expected);
}

TEST_F(TickerTest, ReleasingStopsTheControl)
{
    running({u"一"_s});
    // A shared copy of the log outlives the control, which is destroyed along with the ticker on
    // the next line. Reading `control->puts` afterwards would touch freed memory.
    const auto log = control->log;
    ticker.reset();
    ASSERT_FALSE(log->empty());
    // The stop has to be the last put, since any later one could reach a control that is about to
    // go.
    EXPECT_EQ(log->back(), std::make_pair(ControlMember::RunState, QVariant(1)));
}

} // namespace
