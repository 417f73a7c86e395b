#pragma once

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

} // namespace exchange
