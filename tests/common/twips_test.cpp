/*
 * Pins the conversion between twips and pixels at 15 twips to a pixel: edges are rounded, and
 * widths and heights follow from the rounded edges.
 */
#include "common/text/Twips.h"

#include <gtest/gtest.h>

namespace
{

TEST(Twips, EdgesRoundToTheNearestPixelSymmetricallyAroundZero)
{
    EXPECT_EQ(TwipsToPixels(0), 0);
    EXPECT_EQ(TwipsToPixels(7), 0);
    EXPECT_EQ(TwipsToPixels(8), 1);
    EXPECT_EQ(TwipsToPixels(1960), 131);
    EXPECT_EQ(TwipsToPixels(-7), 0);
    EXPECT_EQ(TwipsToPixels(-8), -1);
    EXPECT_EQ(PixelsToTwips(758), 11370);
    EXPECT_EQ(PixelsToTwips(-2), -30);
}

TEST(Twips, ControlsSharingAnEdgeInTwipsShareItInPixels)
{
    // Widths of 1000 twips are 66.67 pixels: converting sizes would open gaps.
    const TwipsRect a{1960, 60, 1000, 300};
    // This one starts at 2960, where a ends. The edges 1960, 2960 and 3960 become 131, 197 and
    // 264, so the equal widths come out as 66 and 67.
    const TwipsRect b{2960, 60, 1000, 300};
    const QRect pa = TwipsRectToPixels(a);
    const QRect pb = TwipsRectToPixels(b);
    EXPECT_EQ(pa.x() + pa.width(), pb.x());
    EXPECT_EQ(pa.width() + pb.width(), TwipsToPixels(3960) - TwipsToPixels(1960));
}

TEST(Twips, UnchangedEdgesWriteBackTheTwipsThatWereRead)
{
    const TwipsRect stored{1234, 567, 11371, 9541};
    // The left edge 1234 becomes pixel 82, which by itself converts back to 1230. The stored
    // rectangle has to be passed along to get 1234 again.
    const QRect px = TwipsRectToPixels(stored);
    EXPECT_EQ(PixelsRectToTwips(px, stored), stored);

    // Moved right by one pixel, same size: left and right edges are new.
    const TwipsRect moved = PixelsRectToTwips(px.translated(1, 0), stored);
    EXPECT_EQ(moved.Left, PixelsToTwips(px.x() + 1));
    EXPECT_EQ(moved.Top, stored.Top);
    EXPECT_EQ(moved.Height, stored.Height);
    EXPECT_EQ(TwipsToPixels(moved.Left + moved.Width), px.x() + px.width() + 1);
}

} // namespace
