/*
 * Places windows on the screens that exist now. BoundWindowPlace converts each screen from pixels
 * to twips, picks the one the stored window overlaps most, fits the size to it, and moves the
 * window only if too little of it shows. FrameWithinScreen works in pixels on one given screen and
 * pushes the frame inside. Both calculate in 64 bits and narrow the result only on return.
 */
#include "common/desktop/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

namespace
{

/// Computed in 64 bits: a stored left plus a stored width may overflow 32.
struct Box {
    int64_t left = 0;
    int64_t top = 0;
    int64_t width = 0;
    int64_t height = 0;
    int64_t right() const { return left + width; }
    int64_t bottom() const { return top + height; }
};

// How much of a window must show on its screen to be grabbed and moved.
constexpr int64_t kGripWidth = int64_t{100} * TwipsPerPixel;
constexpr int64_t kGripHeight = int64_t{50} * TwipsPerPixel;

Box inTwips(const QRect& pixels)
{
    return Box{int64_t{pixels.x()} * TwipsPerPixel, int64_t{pixels.y()} * TwipsPerPixel,
               int64_t{pixels.width()} * TwipsPerPixel, int64_t{pixels.height()} * TwipsPerPixel};
}

int64_t overlap(int64_t from, int64_t to, int64_t screenFrom, int64_t screenTo)
{
    // Zero for spans that do not meet. Without that floor, a window off the screen in both
    // directions would multiply two negative lengths into a positive area.
    return std::max<int64_t>(0, std::min(to, screenTo) - std::max(from, screenFrom));
}

} // namespace

TwipsRect BoundWindowPlace(const TwipsRect& stored, const QSize& minimumTwips, const QList<QRect>& screens)
{
    const int64_t minWidth = std::max(0, minimumTwips.width());
    const int64_t minHeight = std::max(0, minimumTwips.height());
    if (screens.isEmpty()) {
        return TwipsRect{0, 0, static_cast<int32_t>(minWidth), static_cast<int32_t>(minHeight)};
    }
    Box w{stored.Left, stored.Top, std::max<int64_t>(stored.Width, minWidth),
          std::max<int64_t>(stored.Height, minHeight)};

    // Index 0, the primary screen, stays the target when nothing overlaps. On equal areas the
    // earlier screen wins, because only a larger one replaces it.
    qsizetype target = 0;
    int64_t most = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const Box s = inTwips(screens.at(i));
        const int64_t area =
            overlap(w.left, w.right(), s.left, s.right()) * overlap(w.top, w.bottom(), s.top, s.bottom());
        if (area > most) {
            most = area;
            target = i;
        }
    }
    const Box s = inTwips(screens.at(target));

    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    w.width = std::clamp(w.width, minWidth, std::max(minWidth, s.width));
    w.height = std::clamp(w.height, minHeight, std::max(minHeight, s.height));
    // Capped at the window's own size, so a window smaller than the grip does not count as hidden
    // while it shows completely.
    const int64_t gripWidth = std::min(w.width, kGripWidth);
    const int64_t gripHeight = std::min(w.height, kGripHeight);
    if (overlap(w.left, w.right(), s.left, s.right()) < gripWidth ||
        overlap(w.top, w.bottom(), s.top, s.bottom()) < gripHeight) {
        w.left = s.left + (s.width - w.width) / 2;
        w.top = s.top + (s.height - w.height) / 2;
    }
    // A window whose top is above the screen can still pass the grip test, and centring one taller
    // than the screen also puts its top above; both are pulled down here.
    w.top = std::clamp(w.top, s.top, std::max(s.top, s.bottom() - gripHeight));
    return TwipsRect{static_cast<int32_t>(w.left), static_cast<int32_t>(w.top), static_cast<int32_t>(w.width),
                     static_cast<int32_t>(w.height)};
}

QPoint FrameWithinScreen(const QRect& frame, const QRect& screen)
{
    // 64 bits: the rectangles come from stored values of any size.
    const auto place = [](int64_t from, int64_t length, int64_t screenFrom, int64_t screenLength) {
        // On a screen from 0 to 1000, a frame at 900 of length 300 has 700 as its latest start and
        // moves there; one of length 1200 starts at 0.
        const int64_t latest = screenFrom + std::max<int64_t>(0, screenLength - length);
        return static_cast<int>(std::clamp(from, screenFrom, std::max(screenFrom, latest)));
    };
    return {place(frame.x(), frame.width(), screen.x(), screen.width()),
            place(frame.y(), frame.height(), screen.y(), screen.height())};
}
