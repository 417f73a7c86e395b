#pragma once

#include "common/text/Twips.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

/// Where a window opens whose place and size were stored (twips, outer
/// left/top, size), on the screens there are now.
///
/// `screens` are the screens' available areas in pixels, the primary screen
/// first. The window goes to the screen it overlaps most, or to the primary
/// screen when it overlaps none enough to be grabbed:
/// - its size is at most that screen's available area and at least
///   `minimumTwips` (the minimum wins on a screen smaller than it);
/// - a window that would show less than a grip of itself on that screen is
///   centred on it;
/// - its top edge lies on the screen, so the title bar can be reached.
/// A stored place that already satisfies all of this comes back unchanged,
/// so an unmoved window writes back exactly what it read. Any 32-bit values
/// are taken, including sums that overflow. Without screens the window opens
/// at the origin at its minimum size.
TwipsRect BoundWindowPlace(const TwipsRect& stored, const QSize& minimumTwips, const QList<QRect>& screens);

/// Where a window whose outer rectangle (title bar and borders included) is
/// `frame` goes so that it lies wholly on `screen` (pixels): moved up and
/// left as far as it overruns the bottom and right edges, never past the
/// top and left edges; a frame larger than the screen keeps its top-left
/// corner on it. A frame already inside comes back where it was.
QPoint FrameWithinScreen(const QRect& frame, const QRect& screen);
