#pragma once

#include <QSize>

#include <cstdint>

class QWidget;

/// The minimum-size hook of the main window and the item editor: while it is
/// installed the window cannot be made smaller than 11370 by 9540 twips.
namespace mWndProc
{

inline constexpr int32_t MinTrackWidthTwips = 11370;
inline constexpr int32_t MinTrackHeightTwips = 9540;

/// The minimum size in pixels: each twips value divided by the twips per
/// pixel with the fraction dropped (758 by 636).
QSize MinTrackSize();

/// Installs the hook: keeps the window's present minimum size and sets
/// MinTrackSize(). Installing twice keeps the size from before the first.
void InstallWndProc(QWidget* window);
/// Removes the hook: puts the kept minimum size back. Does nothing when the
/// hook is not installed.
void RemoveWndProc(QWidget* window);
/// Whether the hook is installed on the window.
bool IsWndProcInstalled(const QWidget* window);

} // namespace mWndProc
