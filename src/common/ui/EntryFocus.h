#pragma once

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

/// How the input dialogs' boxes behave when they get the focus.
namespace EntryFocus
{

/// The box selects its whole text whenever it gets the focus.
void SelectAllOnFocus(QLineEdit* box);

/// A multi-line memo box takes the Enter key while it has the focus: the
/// dialog's `defaultButton` stops being the default then and becomes it again
/// when the memo loses the focus. Getting the focus selects the text from
/// the cursor to the end.
void MemoTakesEnter(QPlainTextEdit* memo, QPushButton* defaultButton);

} // namespace EntryFocus
