#pragma once

#include <cstdint>

class QMainWindow;
class QToolBar;
class QWidget;

namespace shell
{

/// The icon size the main window's toolbar draws at: the skin's size when it
/// is 16, 24 or 32, else the nearest of them (the larger one on a tie), as
/// the skin's icons hold those sizes and a hand-edited size must neither lose
/// the toolbar nor blow it up.
int ToolbarIconSize(int32_t skinSize);

/// Places the main window's toolbar before the layout reads the inner area.
/// For 16, 24 and 32 the layout keeps a header for it at the top of the inner
/// area. Any other size lays the inner area out with zero offsets; the
/// toolbar then stands in the window's own toolbar band above the inner area,
/// so it stays in reach without covering the tab strip.
void PlaceToolbar(QMainWindow* window, QToolBar* toolbar, QWidget* inner, int32_t skinSize);

} // namespace shell
