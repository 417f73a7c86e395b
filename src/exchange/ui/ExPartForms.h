#pragma once

#include <QString>

class QWidget;

namespace exchange
{
class ExPart;
}

namespace exchange::ui
{

/// The part operations behind the exchange tab's input, edit and remove
/// keys. Each refuses a part that did not load (with the part's reason),
/// traps and reports its own failures, and returns true when the part's log
/// changed: the caller then refreshes its rows and runs the part's due check
/// again. An entry and the bookings of its purchases are written together
/// or not at all (fExchange).
bool LogInputForm(QWidget* owner, ExPart& part);

/// `key` names the entry to change; an empty or unknown key does nothing.
/// What the user does not pick again keeps its stored text.
bool LogEditForm(QWidget* owner, ExPart& part, const QString& key);

/// Asks "[sub-category] date のログを削除しますか？" first; an empty or
/// unknown key does nothing.
bool LogRemove(QWidget* owner, ExPart& part, const QString& key);

} // namespace exchange::ui
