#pragma once

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

/// How the input dialogs' boxes behave when they get the focus.
namespace EntryFocus
{

/// The box selects its whole text whenever it gets the focus.
void SelectAllOnFocus(QLineEdit* box);

/// While the driver is not in it, the box shows the start of its text: a
/// name set from code or chosen from a list leaves the cursor behind it, and
/// one longer than the box would show only its end ("ンジンオイル 0W-20").
/// In the box the cursor stays where the driver puts it.
void ShowStartUnfocused(QLineEdit* box);

/// A multi-line memo box takes the Enter key while it has the focus: the
/// dialog's `defaultButton` stops being the default then and becomes it again
/// when the memo loses the focus. Tab and Shift+Tab leave it for the next and
/// the previous control, as in every other box of the form (a memo stores no
/// tab). Getting the focus selects the text from the cursor to the end.
void MemoTakesEnter(QPlainTextEdit* memo, QPushButton* defaultButton);

} // namespace EntryFocus
