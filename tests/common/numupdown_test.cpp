/*
 * Drives a NumUpDown from three sides, its setters, the keyboard, mouse and clipboard events on
 * its inner widgets, and a property map, and compares the value, the text shown and the Change
 * signal. The fixture shows one control and finds its box and arrows by object name, so those
 * names are part of what the tests rely on. Two parameterized fixtures build on it: one writes
 * texts into the box, the other clicks an arrow once per row. Tests that depend on focus or
 * selection first wait for the window to be active, since a window system grants both in its own
 * time.
 */
#include "common/ui/NumUpDown.h"
#include "support/RowName.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// GoogleTest makes a new fixture for each test, so num starts with its default range 0 to 100 and
// the value 0, whatever another test set.
class NumUpDownTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        num.resize(120, 24);
        num.show();
        // A fatal failure here skips the test body, so no test sends events to a window that never
        // appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&num, testsupport::kPatience));
    }
    // The finders search again on each call and keep no pointer, so they stay right if the control
    // rebuilds its children. They return null when the name is not found.
    QLineEdit* txt() const { return num.findChild<QLineEdit*>(u"txtUpDown"_s); }
    QWidget* arrows() const { return num.findChild<QWidget*>(u"udUpDown"_s); }
    QToolButton* up() const { return num.findChild<QToolButton*>(u"udUp"_s); }
    QToolButton* down() const { return num.findChild<QToolButton*>(u"udDown"_s); }

    NumUpDown num;
};

TEST_F(NumUpDownTest, StartsAsPlacedInAContainer)
{
    ASSERT_NE(txt(), nullptr);
    ASSERT_NE(up(), nullptr);
    ASSERT_NE(down(), nullptr);
    EXPECT_EQ(txt()->text(), u"0"_s);
    EXPECT_EQ(num.Value(), 0);
    EXPECT_EQ(num.Min(), 0);
    EXPECT_EQ(num.Max(), 100);
    EXPECT_EQ(num.Increment(), 1);
    EXPECT_EQ(num.Alignment(), 1);
    EXPECT_EQ(num.Orientation(), 0);
    EXPECT_FALSE(num.Wrap());
    EXPECT_TRUE(num.SaveProperties().isEmpty());
}

TEST_F(NumUpDownTest, ValueSetFromCodeShowsItAndRaisesChangeOnlyWhenTheTextChanges)
{
    QSignalSpy change(&num, &NumUpDown::Change);
    num.setValue(42);
    EXPECT_EQ(txt()->text(), u"42"_s);
    EXPECT_EQ(num.Value(), 42);
    // The number of signals for one set is left open here; only that there is at least one
    // matters. Clearing the spy then lets the second, equal set be counted alone.
    EXPECT_GE(change.count(), 1);
    change.clear();
    num.setValue(42);
    EXPECT_EQ(change.count(), 0);
}

TEST_F(NumUpDownTest, FuelLogOrderMinMaxValueShowsTheValue)
{
    QSignalSpy change(&num, &NumUpDown::Change);
    // Starts at -1, outside the range, so the final 10 can only come from the handler. It also
    // shows that Value() already gives the new number while Change is being raised.
    int32_t seen = -1;
    QObject::connect(&num, &NumUpDown::Change, &num, [&] { seen = num.Value(); });
    num.setMin(1);
    num.setMax(30);
    num.setValue(10);
    EXPECT_EQ(txt()->text(), u"10"_s);
    EXPECT_EQ(num.Value(), 10);
    EXPECT_EQ(seen, 10);
}

TEST_F(NumUpDownTest, BoundBelowOrAboveTheValueMovesTheValueAtOnce)
{
    num.setValue(50);
    num.setMax(30);
    EXPECT_EQ(num.Value(), 30);
    // Min goes to 40 while Max is still 30, so the bounds are crossed until the next line. Only
    // the end is checked: with 40 to 60 in force, the value has moved from 30 up to 40.
    num.setMin(40);
    num.setMax(60);
    EXPECT_EQ(num.Value(), 40);
}

TEST_F(NumUpDownTest, PastedNumberAboveMaxIsClampedAndSelected)
{
    QApplication::clipboard()->setText(u"250"_s);
    num.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&num, testsupport::kPatience));
    txt()->setFocus();
    // The paste must replace the "0" in the box; pasted beside it, the text would be another
    // number, such as 2500. 250 is then cut to the default Max of 100.
    txt()->selectAll();
    txt()->paste();
    EXPECT_EQ(txt()->text(), u"100"_s);
    EXPECT_EQ(num.Value(), 100);
    EXPECT_EQ(txt()->selectedText(), u"100"_s);
}

TEST_F(NumUpDownTest, TypedLetterBringsThePreviousValueBack)
{
    num.setValue(10);
    txt()->setFocus();
    // Puts the cursor behind both digits, so the key would make "10a", which does not read as a
    // number.
    txt()->setCursorPosition(2);
    QTest::keyClick(txt(), Qt::Key_A);
    EXPECT_EQ(txt()->text(), u"10"_s);
    EXPECT_EQ(num.Value(), 10);
}

TEST_F(NumUpDownTest, TypedDigitsBuildTheNumberAndAStepSelectsItWhole)
{
    num.setMin(1);
    num.setMax(30);
    num.setValue(1);
    num.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&num, testsupport::kPatience));
    txt()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return txt()->selectedText() == u"1"_s; }, testsupport::kPatience))
        << "the box takes the focus with its number selected";
    // Works only because the "1" is selected: the 2 replaces it and the 5 makes 25. Added behind
    // the 1, the digits would give 125, which is past Max and would end at 30.
    QTest::keyClicks(txt(), u"25"_s);
    EXPECT_EQ(txt()->text(), u"25"_s);
    EXPECT_EQ(num.Value(), 25);

    // The step leaves 26 selected, so the 1 typed next replaces it and the 0 makes 10, instead of
    // 261 and a clamp to 30.
    QTest::keyClick(txt(), Qt::Key_Up);
    EXPECT_EQ(txt()->selectedText(), u"26"_s);
    QTest::keyClicks(txt(), u"10"_s);
    EXPECT_EQ(num.Value(), 10) << "the first digit after a step starts a new number";

    // A third digit turns 10 into 100, which is clamped to 30. The clamped number is selected
    // again, so the 7 replaces it rather than making 307.
    QTest::keyClicks(txt(), u"0"_s);
    EXPECT_EQ(num.Value(), 30) << "100 is past Max";
    EXPECT_EQ(txt()->selectedText(), u"30"_s);
    QTest::keyClicks(txt(), u"7"_s);
    EXPECT_EQ(num.Value(), 7);
}

TEST_F(NumUpDownTest, ClickIntoTheBoxOrOnAnArrowSelectsTheNumberAndABoxWithoutFocusShowsNoSelection)
{
    // A second widget that can hold the focus, so that it can be taken away from the number box.
    // It has no object name, so txt() cannot find it by mistake.
    QLineEdit other(&num);
    other.setGeometry(0, 30, 60, 20); // clear of the number box
    other.show();
    num.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&num, testsupport::kPatience));
    other.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.hasFocus(); }, testsupport::kPatience));
    num.setValue(42);
    EXPECT_FALSE(txt()->hasSelectedText()) << "a box without the focus looks like the one typed in";
    // Clicks near the left edge, away from the arrows, which are on the right by default. The
    // selection is waited for because it may be set only after the click has been handled.
    QTest::mouseClick(txt(), Qt::LeftButton, {}, QPoint(4, txt()->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return txt()->selectedText() == u"42"_s; }, testsupport::kPatience));

    // Takes the focus away once more, so the arrow click has to bring it back to the box by
    // itself.
    other.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.hasFocus(); }, testsupport::kPatience));
    up()->click();
    EXPECT_TRUE(txt()->hasFocus()) << "the digit typed after a step goes to the number";
    EXPECT_TRUE(QTest::qWaitFor([&] { return txt()->selectedText() == u"43"_s; }, testsupport::kPatience));
}

// One row: the text put into the box, and the value expected from it with the range -10 to 5000
// and 7 as the value before.
struct TextCase {
    const char* name;
    const char16_t* text;
    int32_t value;
};

// GoogleTest finds this overload through the argument's type; without it a failing row would be
// printed as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class NumUpDownText : public NumUpDownTest, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(NumUpDownText, TextThatReadsAsANumberBecomesTheClampedWholeValue)
{
    num.setMin(-10);
    num.setMax(5000);
    num.setValue(7);
    QSignalSpy change(&num, &NumUpDown::Change);
    txt()->setText(QString::fromUtf16(GetParam().text));
    EXPECT_EQ(num.Value(), GetParam().value);
    EXPECT_EQ(txt()->text(), QString::number(GetParam().value));
    // Holds for the rows that end on 7 as well: the value is the same as before, yet at least one
    // Change is expected.
    EXPECT_GE(change.count(), 1);
}

// Halves go to the even neighbour, so 12.5 gives 12 and 13.5 gives 14. The fourteen-digit number
// must end at Max, not at whatever its low 32 bits hold. Texts that are no number put the 7 back.
INSTANTIATE_TEST_SUITE_P(Table, NumUpDownText,
                         ::testing::Values(TextCase{"ThousandsSeparator", u"1,234", 1234},
                                           TextCase{"HalfToEvenDown", u"12.5", 12},
                                           TextCase{"HalfToEvenUp", u"13.5", 14},
                                           TextCase{"Blanks", u" 42 ", 42},
                                           TextCase{"BelowMin", u"-300", -10},
                                           TextCase{"FarBeyond32Bits", u"99999999999999", 5000},
                                           TextCase{"FullWidthDigits", u"１２３", 123},
                                           TextCase{"NotANumber", u"abc", 7}, TextCase{"Empty", u"", 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// One row: the settings, the value before, which arrow is clicked once, and the value after it in
// the range 1 to 30.
struct StepCase {
    const char* name;
    bool wrap;
    int32_t increment;
    int32_t start;
    bool upArrow;
    int32_t expected;
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class NumUpDownStep : public NumUpDownTest, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P(NumUpDownStep, ArrowStepsByIncrementAndStopsOrWrapsAtTheBounds)
{
    num.setMin(1);
    num.setMax(30);
    num.setIncrement(GetParam().increment);
    num.setWrap(GetParam().wrap);
    num.setValue(GetParam().start);
    (GetParam().upArrow ? up() : down())->click();
    EXPECT_EQ(num.Value(), GetParam().expected);
    EXPECT_EQ(txt()->text(), QString::number(GetParam().expected));
}

// A step past the bound stops on it: 28 plus 5 would be 33 and gives 30. With wrap on, a step from
// 30 leads to 1, and one down from 1 leads to 30.
INSTANTIATE_TEST_SUITE_P(Table, NumUpDownStep,
                         ::testing::Values(StepCase{"Up", false, 1, 10, true, 11},
                                           StepCase{"Down", false, 1, 10, false, 9},
                                           StepCase{"UpAtMaxStays", false, 1, 30, true, 30},
                                           StepCase{"UpAtMaxWraps", true, 1, 30, true, 1},
                                           StepCase{"DownAtMinStays", false, 1, 1, false, 1},
                                           StepCase{"DownAtMinWraps", true, 1, 1, false, 30},
                                           StepCase{"IncrementPastMaxStopsAtMax", false, 5, 28, true, 30},
                                           StepCase{"IncrementFive", false, 5, 10, true, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NumUpDownTest, ArrowKeysStepLikeTheArrowsAndAStepAtTheBoundRaisesNoChange)
{
    num.setValue(99);
    QTest::keyClick(txt(), Qt::Key_Up);
    EXPECT_EQ(num.Value(), 100);
    // Made only after the step to 100, so it counts just the two keys that follow: none for Up at
    // Max, exactly one for Down to 99.
    QSignalSpy change(&num, &NumUpDown::Change);
    QTest::keyClick(txt(), Qt::Key_Up);
    EXPECT_EQ(num.Value(), 100);
    EXPECT_EQ(change.count(), 0);
    QTest::keyClick(txt(), Qt::Key_Down);
    EXPECT_EQ(num.Value(), 99);
    EXPECT_EQ(change.count(), 1);
}

TEST_F(NumUpDownTest, AlignmentPlacesTheArrowsAndAlignsTheNumber)
{
    // The control starts with alignment 1, so 0 comes first to make a real change, and going back
    // to 1 is then a change too.
    num.setAlignment(0);
    ASSERT_NE(arrows(), nullptr);
    EXPECT_LT(arrows()->geometry().center().x(), num.width() / 2);
    EXPECT_TRUE(txt()->alignment().testFlag(Qt::AlignRight));
    num.setAlignment(1);
    EXPECT_GT(arrows()->geometry().center().x(), num.width() / 2);
    EXPECT_TRUE(txt()->alignment().testFlag(Qt::AlignLeft));
    // The box fills the whole control even with the arrows shown, so they lie over it and not
    // beside it.
    EXPECT_EQ(txt()->geometry(), num.rect());
    // Switching sides twice must not leave a second set of arrows behind.
    EXPECT_EQ(num.findChildren<QWidget*>(u"udUpDown"_s).size(), 1);
}

TEST_F(NumUpDownTest, HorizontalArrowsSitSideBySideWithIncreaseOnTheRight)
{
    num.setOrientation(1);
    EXPECT_EQ(up()->arrowType(), Qt::RightArrow);
    EXPECT_EQ(down()->arrowType(), Qt::LeftArrow);
    EXPECT_GT(up()->geometry().x(), down()->geometry().x());
    up()->click();
    EXPECT_EQ(num.Value(), 1);
}

TEST_F(NumUpDownTest, DisabledControlDisablesTextAndArrows)
{
    num.setEnabled(false);
    EXPECT_FALSE(num.Enabled());
    EXPECT_FALSE(txt()->isEnabled());
    EXPECT_FALSE(up()->isEnabled());
    EXPECT_FALSE(down()->isEnabled());
    QTest::mouseClick(up(), Qt::LeftButton);
    EXPECT_EQ(num.Value(), 0);
    num.setEnabled(true);
    EXPECT_TRUE(up()->isEnabled());
}

TEST_F(NumUpDownTest, LockedTextRefusesTypingWhileTheArrowsStillStep)
{
    // The lock concerns typing only: the 7 is refused and the text stays "0", while the arrow
    // still takes the value to 1.
    num.setLocked(true);
    QTest::keyClicks(txt(), u"7"_s);
    EXPECT_EQ(txt()->text(), u"0"_s);
    up()->click();
    EXPECT_EQ(num.Value(), 1);
}

TEST_F(NumUpDownTest, PropertyBagWritesOnlyChangedValuesAndReadsThemBack)
{
    num.setMin(1);
    num.setMax(1000);
    num.setValue(250);
    num.setIncrement(10);
    num.setAlignment(0);
    num.setWrap(true);
    num.setLocked(true);
    num.setBorderStyle(0);
    num.setBackColor(0x00FFFFFF);
    const QVariantMap bag = num.SaveProperties();
    // QVariantMap keeps its keys sorted, so the list can be compared in order. ForeColor and
    // Orientation were not touched and must be absent.
    EXPECT_EQ(QStringList(bag.keys()),
              (QStringList{u"Alignment"_s, u"BackColor"_s, u"BorderStyle"_s, u"Increment"_s, u"Locked"_s,
                           u"Max"_s, u"Min"_s, u"Value"_s, u"Wrap"_s}));

    NumUpDown other;
    QSignalSpy change(&other, &NumUpDown::Change);
    // The bounds have to take effect before the value does: 250 set while Max is still the default
    // 100 would end as 100.
    other.LoadProperties(bag);
    EXPECT_EQ(other.Value(), 250);
    EXPECT_EQ(other.textBox()->text(), u"250"_s);
    EXPECT_EQ(other.Min(), 1);
    EXPECT_EQ(other.Max(), 1000);
    EXPECT_EQ(other.Increment(), 10);
    EXPECT_EQ(other.Alignment(), 0);
    EXPECT_TRUE(other.Wrap());
    EXPECT_TRUE(other.Locked());
    EXPECT_EQ(other.BorderStyle(), 0);
    EXPECT_FALSE(other.textBox()->hasFrame());
    EXPECT_EQ(other.BackColor(), 0x00FFFFFFu);
    // The bag has no ForeColor, so the loaded control must keep its default.
    EXPECT_EQ(other.ForeColor(), NumUpDown::DefaultForeColor);
    EXPECT_EQ(other.SaveProperties(), bag);

    NumUpDown fresh;
    fresh.LoadProperties({});
    EXPECT_TRUE(fresh.SaveProperties().isEmpty());
}

} // namespace
