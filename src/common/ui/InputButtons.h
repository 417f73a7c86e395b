#pragma once

#include <QList>

#include <cstdint>

class QDialog;
class QPushButton;
class QWidget;

/// The foot that the input dialogs share.
namespace InputButtons
{

struct Buttons {
    QPushButton* input = nullptr;
    QPushButton* cancel = nullptr;
};

/// The etched separator across the dialog at `lineTop` (twips) and, below
/// it at `buttonTop`, the buttons "入力" (the default button, cmdInput) and
/// "キャンセル" (cmdCancel) at the bottom right of a dialog 8160 twips wide.
Buttons AddBelowLine(QWidget* dialog, int32_t lineTop, int32_t buttonTop);

/// Enter on a push button of `dialog` that has the focus presses that
/// button, as on Windows; Enter anywhere else still presses the default
/// button. Called once every button of the dialog exists.
void FocusedButtonTakesEnter(QDialog* dialog);

/// Tab moves through the widgets in the order given.
void SetTabOrder(const QList<QWidget*>& order);

} // namespace InputButtons
