/*
 * Checks the arithmetic behind the mileage chart: which chart types it offers, which stretch of
 * the fuel log it shows and what table it is given. A window is a start position counted from 0
 * and a size, and the number of records is passed in only where the upper end of the log matters.
 * The initial window, paging and resizing each hand back a new window, so the paging test feeds
 * every result into the next call. No log file or form is opened.
 */
#include "common/failure/VbError.h"
#include "fuellog/MileageChartModel.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;
using fuellog::chart::ChartWindow;

namespace fuellog::chart
{
// Failure output: "7-9" for positions 7 to 9.
void PrintTo(const ChartWindow& w, std::ostream* os)
{
    *os << w.start << '-' << (w.start + w.day - 1) << " (size " << w.day << ')';
}
} // namespace fuellog::chart

namespace
{

// Both ends are inclusive, so span(7, 9) gives start 7 and size 3.
ChartWindow span(int32_t first, int32_t last)
{
    return {first, last - first + 1};
}

TEST(ChartTypeList, HoldsTheTwelveTypesWithTheirCodes)
{
    const QList<fuellog::chart::ChartTypeEntry>& types = fuellog::chart::ChartTypes();
    const QStringList texts = {u"3D 棒"_s,   u"2D 棒"_s,   u"3D 折れ線"_s, u"2D 折れ線"_s,
                               u"3D 面"_s,   u"2D 面"_s,   u"3D 段階"_s,   u"2D 段階"_s,
                               u"3D 複合"_s, u"2D 複合"_s, u"円"_s,        u"XY(散布図)"_s};
    // Codes equal positions only up to 9; the last two jump to 14 and 16, so a list position has
    // to go through ChartTypeCode and cannot serve as the code itself.
    const QList<int32_t> codes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 16};
    // Stops the test on a wrong length, since a longer list would make the loop index past the
    // expected lists.
    ASSERT_EQ(types.size(), 12);
    for (qsizetype i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types.at(i).text, texts.at(i)) << i;
        EXPECT_EQ(types.at(i).code, codes.at(i)) << i;
        EXPECT_EQ(fuellog::chart::ChartTypeCode(static_cast<int32_t>(i)), codes.at(i));
    }
}

TEST(ChartTypeList, RefusesAPositionItDoesNotHave)
{
    // -1 and 12 lie just outside the positions 0 to 11. 14 is a valid code but not a position, so
    // it shows that the argument is not looked up as a code.
    for (const int32_t position : {-1, 12, 14}) {
        try {
            fuellog::chart::ChartTypeCode(position);
            ADD_FAILURE() << position << " was taken";
        } catch (const VbError& e) {
            EXPECT_EQ(e.err().Number, 380);
        }
    }
}

// ---- The window on the log ---------------------------------------------------

struct InitialCase {
    const char* name;
    int32_t chartDay;
    int32_t logCount;
    ChartWindow expected;
};

// GoogleTest finds this overload by the argument's type, so a failing row is reported through the
// shared row printer instead of as raw bytes.
void PrintTo(const InitialCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class InitialWindowTest : public ::testing::TestWithParam<InitialCase>
{
};

// The start is the record count less the size: 10 records and size 3 give 7. The size is first
// brought into the range 1 to the record count, so 25 becomes 10 and -4 becomes 1. A count of 0 or
// -1 gives {0, 0}.
TEST_P(InitialWindowTest, ShowsTheLatestFillUpsWithinTheLog)
{
    const InitialCase& c = GetParam();
    EXPECT_EQ(fuellog::chart::InitialWindow(c.chartDay, c.logCount), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, InitialWindowTest,
                         ::testing::Values(InitialCase{"TenRecordsSizeThree", 3, 10, span(7, 9)},
                                           InitialCase{"SizeLargerThanTheLogShowsAll", 25, 10, span(0, 9)},
                                           InitialCase{"SizeZeroAfterAnEmptyLogBecomesOne", 0, 1, span(0, 0)},
                                           InitialCase{"NegativeSizeBecomesOne", -4, 10, span(9, 9)},
                                           InitialCase{"EmptyLogHasSizeZero", 3, 0, ChartWindow{0, 0}},
                                           InitialCase{"FailedEnumerationIsAnEmptyLog", 3, -1,
                                                       ChartWindow{0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChartPaging, StepsBackAndForthByWholeWindowsAndStopsAtTheEnds)
{
    const int32_t count = 10;
    ChartWindow w = fuellog::chart::InitialWindow(3, count);
    EXPECT_EQ(w, span(7, 9));
    // Each step takes the size off the start: 7, 4, 1, then -2, which is held at 0. The size stays
    // 3, so that page overlaps the one before, and another step changes nothing.
    const ChartWindow back[] = {span(4, 6), span(1, 3), span(0, 2), span(0, 2)};
    for (const ChartWindow& expected : back) {
        w = fuellog::chart::PrevWindow(w);
        EXPECT_EQ(w, expected);
    }
    // Forward paging sets out from 0, so its pages differ from those on the way back. After 6-8
    // the next would be 9-11, which passes the last position 9 and is pulled back to 7-9.
    const ChartWindow forth[] = {span(3, 5), span(6, 8), span(7, 9), span(7, 9)};
    for (const ChartWindow& expected : forth) {
        w = fuellog::chart::NextWindow(w, count);
        EXPECT_EQ(w, expected);
    }
}

TEST(ChartPaging, NextOnAWindowOfTheWholeLogDoesNothing)
{
    EXPECT_EQ(fuellog::chart::NextWindow(span(0, 4), 5), span(0, 4));
    EXPECT_EQ(fuellog::chart::NextWindow(ChartWindow{0, 0}, 0), (ChartWindow{0, 0}));
}

struct ResizeCase {
    const char* name;
    ChartWindow before;
    int32_t value;
    ChartWindow expected;
};

void PrintTo(const ResizeCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class ResizeWindowTest : public ::testing::TestWithParam<ResizeCase>
{
};

// The last position stays put and the start moves: 7-9 at size 4 becomes 6-9. Where the start
// would fall below 0 it is held there and the end moves instead, so 0-2 at size 4 becomes 0-3. A
// size above the record count is kept as given: 12 on ten records yields {0, 12}.
TEST_P(ResizeWindowTest, KeepsTheLastFillUpAndStaysInTheLog)
{
    const ResizeCase& c = GetParam();
    EXPECT_EQ(fuellog::chart::ResizeWindow(c.before, c.value, 10), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    TenRecords, ResizeWindowTest,
    ::testing::Values(ResizeCase{"StepUpAtTheEndGrowsAtTheFront", span(7, 9), 4, span(6, 9)},
                      ResizeCase{"StepDownKeepsTheLastFillUp", span(6, 9), 3, span(7, 9)},
                      ResizeCase{"StepUpAtTheFirstGrowsAtTheEnd", span(0, 2), 4, span(0, 3)},
                      ResizeCase{"StepUpInTheMiddle", span(3, 5), 4, span(2, 5)},
                      ResizeCase{"TypedLargerIsPulledBackToTheEnd", span(7, 9), 8, span(2, 9)},
                      ResizeCase{"LargerThanTheLogStartsAtTheFirst", span(7, 9), 12, ChartWindow{0, 12}},
                      ResizeCase{"SameSizeChangesNothing", span(4, 6), 3, span(4, 6)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The table handed to the chart ------------------------------------------------

TEST(ChartTable, OneRowPerFillUpWithShortestSingleTexts)
{
    // The values go in as singles and come out as the shortest text for that single: 40.12f gives
    // 40.12 without the extra digits its double value would show, and 14.0f loses its fraction.
    const QList<QStringList> rows = fuellog::chart::ChartTable(
        {{u"2009/03/01"_s, 14.0f, 35.5f, 112.0f, 497.3f}, {u"2009/03/15"_s, 12.6f, 40.12f, 118.5f, 505.0f}});
    const QList<QStringList> expected = {
        {u"2009/03/01"_s, u"14"_s, u"35.5"_s, u"112"_s, u"497.3"_s},
        {u"2009/03/15"_s, u"12.6"_s, u"40.12"_s, u"118.5"_s, u"505"_s},
    };
    EXPECT_EQ(rows, expected);
}

TEST(ChartTable, EmptyLogIsOneRowSayingSo)
{
    // The message row still has five columns, the same width as a row of data.
    const QList<QStringList> expected = {{u"ログがありません"_s, QString(), QString(), QString(), QString()}};
    EXPECT_EQ(fuellog::chart::ChartTable({}), expected);
}

} // namespace
