#pragma once

class QGroupBox;
class QWidget;

/// The one rule for framed groups: their controls start below the title as
/// the font and style draw it. The layouts were measured for a Windows font
/// whose title took less room than the Japanese fonts Linux has.
namespace FrameTitle
{

/// Where the frame's contents may start, in the frame's own pixels: below
/// its title and the style's margin under it.
int ContentsTop(const QGroupBox& frame);

/// Moves the frame's controls down together by what the first of them lacks
/// to start below the title, and lengthens the frame by what the last of
/// them would then pass its inner bottom edge. Returns the pixels moved.
int KeepBelowTitle(QGroupBox& frame);

/// KeepBelowTitle for every titled frame inside `window`, innermost first.
void KeepBelowTitles(QWidget& window);

} // namespace FrameTitle
