#pragma once

#include "common/text/Twips.h"

#include <QString>

#include <cstdint>
#include <tuple>

class QComboBox;
class QFrame;
class QLabel;
class QWidget;

namespace shell
{

class BrowserControl;
class UpDown;

/// The pieces a record book builds its panel from: a side frame in the main
/// window's side bar (MainWindowHost::sideBar) with its captions, totals,
/// drop-down lists and steppers, and a browser in the content host. Every
/// piece is a child of the given parent, placed in twips; the book deletes
/// what it made at its release.
namespace panel
{

/// Moves and sizes a widget to a rectangle in twips of its parent.
void Place(QWidget* w, const TwipsRect& twips);
void Place(QWidget* w, int32_t left, int32_t top, int32_t width, int32_t height);

/// A borderless side frame, hidden until its book's tab is selected.
QFrame* SideFrame(QWidget* sideBar, const QString& name);
/// A static caption of a side frame, running to the frame's edge.
QLabel* Caption(QWidget* frame, const QString& text, int32_t left, int32_t top);
/// A total: right-aligned, single border, 12 points, at left 120, 1635 x 345.
QLabel* TotalLabel(QWidget* frame, const QString& name, int32_t top);
/// A drop-down list without typing, at left 120, 1635 x 315.
QComboBox* DropDownList(QWidget* frame, const QString& name, int32_t top);
/// What every list book's side frame starts with, built hidden in the side
/// bar: the frame, its view combo at the top and its total under the caption
/// "合計金額：".
std::tuple<QFrame*, QComboBox*, QLabel*> ListFrame(QWidget* sideBar, const QString& frameName,
                                                   const QString& viewName, const QString& totalName);
/// A caption at `top` and the drop-down list below it.
QComboBox* CaptionedList(QWidget* frame, const QString& caption, const QString& name, int32_t top);
/// A caption at `top` and the total below it.
QLabel* CaptionedTotal(QWidget* frame, const QString& caption, const QString& name, int32_t top);
/// Empties a drop-down list for its first entry `first` and chooses
/// `current`, without a click.
void ResetChoices(QComboBox* combo, const QString& first, int current);
/// A record stepper, at left 120, 1665 x 315.
UpDown* Stepper(QWidget* frame, const QString& name, int32_t top);
/// A photo thumbnail of a side frame: a bordered picture scaled to its box.
QLabel* Thumbnail(QWidget* frame, const QString& name);
/// The thumbnail's box in a side frame of the given size (twips): a 4:3 box
/// at the frame's foot, 50 twips in from either side and 100 above the foot.
TwipsRect ThumbnailArea(int32_t frameWidth, int32_t frameHeight);
/// A browser from BrowserControl's factory, hidden.
BrowserControl* Browser(QWidget* contentHost, const QString& name);

/// Where a book without side frame (spec sheet, help) puts its browser: over
/// the side bar's place as well as the content area.
TwipsRect WideArea(const TwipsRect& contentArea);

} // namespace panel
} // namespace shell
