/*
 * Builds a dialog's child widgets from a table of rows. The pointer type held in each row's
 * variant selects the widget class, and the new widget is stored through that pointer, so the
 * dialog's own member is set as a side effect.
 */
#include "catalog/ui/DialogLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <type_traits>

namespace editorsupport
{

namespace
{

template <class Control> Control* make(QWidget* parent, const ControlRow& row)
{
    auto* control = new Control(parent);
    control->setObjectName(QString::fromUtf16(row.name));
    // Without NoInsert, pressing Enter in an editable combo box would add the typed text to its
    // list.
    if constexpr (std::is_same_v<Control, QComboBox>) {
        control->setEditable(true);
        control->setInsertPolicy(QComboBox::NoInsert);
    }
    control->setGeometry(TwipsRectToPixels(row.rect));
    if (row.caption != nullptr) {
        if constexpr (std::is_same_v<Control, QGroupBox>) {
            control->setTitle(QString::fromUtf16(row.caption));
        } else if constexpr (!std::is_same_v<Control, QComboBox>) {
            control->setText(QString::fromUtf16(row.caption));
        }
    }
    return control;
}

} // namespace

void MakeControls(QWidget* parent, std::span<const ControlRow> rows)
{
    // Holds a label with an access key for exactly one further row. With a label "&Name" followed
    // by a line edit, the edit becomes the buddy and Alt+N focuses it; a label in the last row
    // gets none.
    QLabel* waitingLabel = nullptr;
    for (const ControlRow& row : rows) {
        QWidget* made = std::visit(
            [&](auto** member) -> QWidget* {
                using Control = std::remove_pointer_t<std::remove_pointer_t<decltype(member)>>;
                *member = make<Control>(parent, row);
                return *member;
            },
            row.member);
        if (waitingLabel != nullptr) {
            waitingLabel->setBuddy(made);
        }
        auto* label = qobject_cast<QLabel*>(made);
        waitingLabel = label != nullptr && label->text().contains(u'&') ? label : nullptr;
    }
}

} // namespace editorsupport
