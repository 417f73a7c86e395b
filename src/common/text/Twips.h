#pragma once

#include <QRect>

#include <cstdint>

/// Window geometry is kept in twips, as the stored settings and layouts give
/// it, and turned into logical pixels at 15 twips per pixel.
///
/// Convert edges, not sizes: a control's right edge is TwipsToPixels(left +
/// width), so two controls that share an edge in twips share it in pixels,
/// and rounding never opens a one-pixel gap between them.
inline constexpr int32_t TwipsPerPixel = 15;

/// One coordinate (an edge), rounded to the nearest pixel. A twips value is
/// an integer, so it never lies exactly halfway between two pixels.
int TwipsToPixels(int32_t twips);
int32_t PixelsToTwips(int pixels);

/// A rectangle as the system stores it: left, top, width and height in twips.
struct TwipsRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const TwipsRect&) const = default;
};

/// The pixel rectangle whose four edges are the converted edges in twips.
QRect TwipsRectToPixels(const TwipsRect& twips);

/// The twips rectangle of a pixel rectangle. Every edge that still converts to
/// the same pixel as in `previous` keeps its twips value, so a window that was
/// not moved or resized writes back exactly what was read.
TwipsRect PixelsRectToTwips(const QRect& pixels, const TwipsRect& previous);
TwipsRect PixelsRectToTwips(const QRect& pixels);
