#pragma once

#include "common/text/Twips.h"

#include <span>
#include <variant>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace editorsupport
{

/// One control of a dialog's fixed layout: the member that takes it (whose
/// type is the control's kind), its object name, its place in twips and its
/// caption (none for a box or a list).
struct ControlRow {
    std::variant<QLabel**, QLineEdit**, QComboBox**, QCheckBox**, QPushButton**, QGroupBox**> member;
    const char16_t* name;
    TwipsRect rect;
    const char16_t* caption = nullptr;
};

/// Makes the rows' controls in order (which is their tab order) as children
/// of `parent`. A combo box takes typing but adds no entry of its own; a
/// label whose caption has an access key hands the focus to the control of
/// the next row, as a label of the Windows forms did.
void MakeControls(QWidget* parent, std::span<const ControlRow> rows);

} // namespace editorsupport
