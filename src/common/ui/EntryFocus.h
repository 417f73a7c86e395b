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
/// when the memo loses the focus. Tab and Shift+Tab leave it for the next and
/// the previous control, as in every other box of the form (a memo stores no
/// tab). Getting the focus selects the text from the cursor to the end.
void MemoTakesEnter(QPlainTextEdit* memo, QPushButton* defaultButton);

} // namespace EntryFocus
