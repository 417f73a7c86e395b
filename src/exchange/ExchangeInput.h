#pragma once

#include "shell/UsedItem.h"

#include <QList>
#include <QString>

#include <optional>

/// What the exchange input form decides without its window: the checks of
/// OK and the texts its item fields show.
namespace exchange
{

/// The checked fields of the form, in screen order.
enum class InputField { Od, Item, PlaceCategory, Place, Price };

/// The form's input as the checks see it.
struct InputTexts {
    QString od;
    /// An item is chosen: the item field shows a picked or stored item.
    bool itemChosen = false;
    QString placeCategory;
    QString place;
    QString price;
};

struct MissingInput {
    InputField field;
    QString message;
};

/// The first field, in screen order, that the entry cannot do without.
std::optional<MissingInput> FirstMissing(const InputTexts& input);

/// What an item field shows for a stored item text: a used purchase of at
/// least `minFields` fields as "[maker] name [amount unit]", anything else
/// (plain text of converted logs) as it stands.
QString ItemCaption(const QString& stored, int minFields);

/// The stored form of the memo: its lines joined with "<>", without the
/// control characters an XML log cannot hold (tabs are kept).
QString StoredMemo(const QString& text);

/// The whole number of a digits-only box; 0 for an empty box.
int32_t WholeNumber(const QString& digits);

class PartLog;
struct ExLogData;

/// Raises the failed save of `log` for the form or command that made it:
/// SaveError (31036) with the log's file and reason, and `more` beneath
/// (the transaction's own reason), which its trap shows beneath its own
/// text; a failure without either (an unknown key) goes to Error.log with
/// the part's own message, and the box shows the trap's text alone.
[[noreturn]] void RaiseSaveFailure(const PartLog& log, const QString& more = {});

/// Saves `entry` in `log` (a new entry when `key` is empty, else the change
/// of the entry of `key`) together with the bookings of the item fields'
/// ledgers: the log and the purchase list's file in one transaction (its
/// journal beside the log), every field's bookings in one rewrite of the
/// purchase list. Returns the key of the saved entry. Raises before anything
/// is written as UsedItems::SaveBookings::Plan does, and as RaiseSaveFailure
/// when the files could not be written: nothing of the save is then in
/// either file nor in the log in memory. Afterwards the ledgers count their
/// bookings as made. `notice` gets what the driver is to be told of the
/// save (SaveJournal::Transaction::notice), also when it raises: the window
/// shows it.
QString SaveEntry(PartLog& log, ExLogData entry, const QString& key, const QList<UsedItems::Ledger*>& ledgers,
                  UsedItemBooking* purchase, QString& notice);

} // namespace exchange
