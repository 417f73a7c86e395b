/*
 * Checks two placement functions through tables of named rows. BoundWindowPlace takes a stored
 * place and a minimum size in twips and the screens in pixels, and answers in twips, so its rows
 * rest on 15 twips to a pixel. FrameWithinScreen works in pixels alone and returns just the new
 * top left corner. A row's name becomes part of the test name and is what a failure prints.
 */
#include "common/desktop/WindowPlacement.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace
{

// Adding a width to a left edge of this size overflows int32_t, which is undefined for signed
// numbers. The rows built from the two limits reach that case.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// The main window's minimum; a 1280 x 1000 primary screen (a task bar at the
// bottom) and a 1920 x 1080 screen to its right, in pixels.
const QSize kMinimum(11370, 9540);
const QRect kPrimary(0, 0, 1280, 1000);
const QRect kSecond(1280, 0, 1920, 1080);

struct PlaceCase {
    const char* name;
    // Left, top, width and height in twips, in the same order as the expected place.
    TwipsRect stored;
    // In pixels, with the primary screen first, as that is the one a lost window is centred on.
    // The list may be empty.
    QList<QRect> screens;
    TwipsRect expected;
};
// GoogleTest finds this through the argument's namespace, so it has to stay beside the struct.
// Without it a failure would show the row as raw bytes.
void PrintTo(const PlaceCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class BoundWindowPlaceTest : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(BoundWindowPlaceTest, GivesAPlaceTheScreensCanShow)
{
    const PlaceCase& c = GetParam();
    // The size is settled first: it is cut to the screen and then raised to the minimum, so the
    // minimum wins on a 640 x 480 screen. With 1500 twips of the window left on the screen the
    // place is kept, with 1000 it is not, and the window is centred: (19200 - 11370) / 2 = 3915
    // and (15000 - 9540) / 2 = 2730. A window that keeps its place may still run past the right
    // edge.
    EXPECT_EQ(BoundWindowPlace(c.stored, kMinimum, c.screens), c.expected);
}

// The primary screen is 19200 x 15000 twips; the second 28800 x 16200 from x 19200.
INSTANTIATE_TEST_SUITE_P(
    Places, BoundWindowPlaceTest,
    ::testing::Values(
        PlaceCase{"fittingPlaceComesBackUnchanged",
                  {1507, 1493, 12001, 10003},
                  {kPrimary},
                  {1507, 1493, 12001, 10003}},
        PlaceCase{"placeOnTheSecondScreenStaysThere",
                  {30000, 300, 20000, 15000},
                  {kPrimary, kSecond},
                  {30000, 300, 20000, 15000}},
        // WIDTH=250000000: as wide as the screen.
        PlaceCase{
            "hugeWidthIsTheScreenWidth", {300, 300, 250000000, 9540}, {kPrimary}, {300, 300, 19200, 9540}},
        PlaceCase{"hugeHeightIsTheScreenHeight",
                  {300, 300, 11370, 100000000},
                  {kPrimary},
                  {300, 300, 11370, 15000}},
        // 99,999,999,999 read as 32 bits is 1215752191.
        PlaceCase{
            "wrappedWidthIsTheScreenWidth", {0, 0, 1215752191, 1215752191}, {kPrimary}, {0, 0, 19200, 15000}},
        PlaceCase{"sizeLargerThanItsScreenTakesThatScreen",
                  {20000, 0, 40000, 20000},
                  {kPrimary, kSecond},
                  {20000, 0, 28800, 16200}},
        PlaceCase{"negativeSizeIsTheMinimum", {300, 300, -5, kMin}, {kPrimary}, {300, 300, 11370, 9540}},
        PlaceCase{"smallSizeIsRaisedToTheMinimum", {300, 300, 100, 100}, {kPrimary}, {300, 300, 11370, 9540}},
        PlaceCase{"minimumWinsOnAScreenSmallerThanIt",
                  {0, 0, 20000, 20000},
                  {QRect(0, 0, 640, 480)},
                  {0, 0, 11370, 9540}},
        // A monitor that is gone: centred on the primary screen.
        PlaceCase{"placeOffEveryScreenIsCentred",
                  {-300000, 900000, 11370, 9540},
                  {kPrimary, kSecond},
                  {3915, 2730, 11370, 9540}},
        PlaceCase{"lessThanAGripOnScreenIsCentred",
                  {19200 - 1000, 300, 11370, 9540},
                  {kPrimary},
                  {3915, 2730, 11370, 9540}},
        PlaceCase{
            "aGripOnScreenStays", {19200 - 1500, 300, 11370, 9540}, {kPrimary}, {17700, 300, 11370, 9540}},
        PlaceCase{
            "titleBarAboveTheScreenComesDown", {300, -3000, 11370, 9540}, {kPrimary}, {300, 0, 11370, 9540}},
        PlaceCase{"screenBelowTheOriginKeepsItsTopEdge",
                  {300, 300, 11370, 9540},
                  {QRect(0, 40, 1280, 960)},
                  {300, 600, 11370, 9540}},
        PlaceCase{"extremeValuesDoNotOverflow", {kMax, kMax, kMax, kMax}, {kPrimary}, {0, 0, 19200, 15000}},
        PlaceCase{
            "lowestValuesDoNotOverflow", {kMin, kMin, kMin, kMin}, {kPrimary}, {3915, 2730, 11370, 9540}},
        PlaceCase{
            "withoutScreensTheMinimumAtTheOrigin", {300, 300, 250000000, 9540}, {}, {0, 0, 11370, 9540}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

struct FrameCase {
    const char* name;
    QRect frame;
    QPoint expected;
};
void PrintTo(const FrameCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class FrameWithinScreenTest : public ::testing::TestWithParam<FrameCase>
{
};

// The usable area ends at 1280 across and at 30 + 870 = 900 down.
TEST_P(FrameWithinScreenTest, PutsTheWholeFrameOnTheScreen)
{
    // A 1280 x 900 screen under a 30 pixel panel.
    EXPECT_EQ(FrameWithinScreen(GetParam().frame, QRect(0, 30, 1280, 870)), GetParam().expected);
}

// Where both edges cannot be met, the top and left ones win. A frame 661 high moves up to 900 -
// 661 = 239. One 1000 high would have to start at -100, so it is held at 30 and runs past the
// bottom instead.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameWithinScreenTest,
    ::testing::Values(FrameCase{"InsideStays", QRect(100, 100, 760, 660), QPoint(100, 100)},
                      // The item editor at its minimum, centred for a 413 pixel window.
                      FrameCase{"OverTheBottomMovesUp", QRect(289, 243, 760, 661), QPoint(289, 239)},
                      FrameCase{"OverTheRightMovesLeft", QRect(900, 100, 760, 660), QPoint(520, 100)},
                      FrameCase{"AboveTheTopComesDown", QRect(100, 0, 760, 660), QPoint(100, 30)},
                      FrameCase{"TallerThanTheScreenKeepsItsTitleOnIt", QRect(100, 200, 760, 1000),
                                QPoint(100, 30)},
                      FrameCase{"FarOffTheTopLeftComesBack", QRect(-5000, -5000, 760, 660), QPoint(0, 30)}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

} // namespace
