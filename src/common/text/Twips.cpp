#include "common/text/Twips.h"

namespace
{

int32_t keepEdge(int pixelEdge, int32_t previousTwipsEdge)
{
    return TwipsToPixels(previousTwipsEdge) == pixelEdge ? previousTwipsEdge : PixelsToTwips(pixelEdge);
}

} // namespace

int TwipsToPixels(int32_t twips)
{
    // Round half away from zero; with integer twips a half never occurs, and
    // negative coordinates (a window left of the primary screen) mirror the
    // positive ones.
    const int64_t t = twips;
    const int64_t px =
        t >= 0 ? (t + TwipsPerPixel / 2) / TwipsPerPixel : -((-t + TwipsPerPixel / 2) / TwipsPerPixel);
    return static_cast<int>(px);
}

int32_t PixelsToTwips(int pixels)
{
    return static_cast<int32_t>(static_cast<int64_t>(pixels) * TwipsPerPixel);
}

QRect TwipsRectToPixels(const TwipsRect& twips)
{
    const int left = TwipsToPixels(twips.Left);
    const int top = TwipsToPixels(twips.Top);
    const int right = TwipsToPixels(static_cast<int32_t>(int64_t{twips.Left} + twips.Width));
    const int bottom = TwipsToPixels(static_cast<int32_t>(int64_t{twips.Top} + twips.Height));
    return QRect(left, top, right - left, bottom - top);
}

TwipsRect PixelsRectToTwips(const QRect& pixels, const TwipsRect& previous)
{
    // QRect's right() is one short of the exclusive edge; use x + width.
    const int32_t left = keepEdge(pixels.x(), previous.Left);
    const int32_t top = keepEdge(pixels.y(), previous.Top);
    const int32_t right =
        keepEdge(pixels.x() + pixels.width(), static_cast<int32_t>(int64_t{previous.Left} + previous.Width));
    const int32_t bottom =
        keepEdge(pixels.y() + pixels.height(), static_cast<int32_t>(int64_t{previous.Top} + previous.Height));
    return TwipsRect{left, top, right - left, bottom - top};
}

TwipsRect PixelsRectToTwips(const QRect& pixels)
{
    return TwipsRect{PixelsToTwips(pixels.x()), PixelsToTwips(pixels.y()), PixelsToTwips(pixels.width()),
                     PixelsToTwips(pixels.height())};
}
