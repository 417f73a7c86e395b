#pragma once

#include <QColor>

#include <cstdint>

class QLineEdit;
class QWidget;

/// Small window helpers.
namespace mWndFunction
{

/// The window is maximised.
bool IsMaximized(const QWidget* window);
/// Shows the window maximised.
void MaximizeWindow(QWidget* window);
/// Makes the text box refuse typed characters other than the digits 0 to 9
/// (keys and input-method text alike); pasted text and text set from code
/// are not filtered, and text set from code raises textChanged as typing
/// does. Calling it again changes nothing.
void SetNumberOnly(QLineEdit* textBox);

/// A stored colour (0x00BBGGRR: red in the low byte) as a Qt colour; the
/// high byte is ignored.
QColor ColorFromBgr(uint32_t color);

} // namespace mWndFunction
