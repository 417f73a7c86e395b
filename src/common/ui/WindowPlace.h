#pragma once

#include "common/text/Twips.h"

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

/// The screens' available areas in pixels, the primary screen first.
QList<QRect> AvailableScreenAreas();

/// Moves and sizes `window` to a stored place, bounded by the screens there
/// are now (BoundWindowPlace), and returns the place it was given. A size or
/// place that no screen can show (a hand-edited or wrapped value, a monitor
/// that is gone) would otherwise open the window out of reach or too large
/// for the graphics stack to draw.
TwipsRect RestoreWindowPlace(QWidget* window, const TwipsRect& stored, const QSize& minimumTwips);

/// Moves a top-level `window` (not yet shown, or shown) up and left as far as
/// its outer rectangle, title bar and borders included, would overrun the
/// available area of its screen (FrameWithinScreen). The frame of a shown
/// window of the program tells how much the window manager adds.
void KeepWholeOnScreen(QWidget* window);
