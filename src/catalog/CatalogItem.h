#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace mItemEditor
{

/// One item of the item file as loaded: the six fields of an item value
/// ("maker<>name<>quantity [unit]<>price<>URI<>count") plus where it came from.
struct CatalogItem {
    /// The sub-category (section name) the item was read from.
    QString Section;
    QString Maker;
    QString Name;
    float Quantity = 0.0F;
    QString Unit;
    int32_t Price = 0;
    QString URI;
    /// Use count; 0 when the field is empty.
    int32_t Count = 0;
    /// The key the item is stored under ("Item3"). Writers address an item by
    /// this key, never by its position, so a numbering gap left by a removal
    /// cannot shift a write onto another item. Empty for an item not read
    /// from a file.
    QString Key;
};

/// Number of fields of an item value.
inline constexpr int kItemFieldCount = 6;

/// Splits an item value at every "<>" and returns its first six fields. Raises
/// type mismatch (13) when the value has fewer than six; pieces after the
/// sixth are not part of the item.
QStringList SplitItemValue(const QString& value);

/// Reads one item value into a record: an empty quantity field gives 0 and an
/// empty unit, "2" gives 2 with the unit "L", "2 [個]" 2 with 個, "0 []" 0 with
/// an empty unit; empty price and count give 0. Raises type mismatch (13) for
/// fewer than six fields or a non-empty quantity, price or count that is not a
/// number, overflow (6) for a price or count outside 32 bits.
CatalogItem ItemFromValue(const QString& section, const QString& key, const QString& value);

/// The quantity as stored: the shortest decimal form of the single-precision
/// value with at most 7 significant digits ("0", "1.5").
QString QuantityText(float quantity);

/// The quantity-and-unit field: quantity text, one blank, the unit in square
/// brackets ("1.5 [L]", "0 []").
QString QuantityField(float quantity, const QString& unit);

/// The full item value of a record, every field written ("M<>N<>1 [L]<>0<>U<>3").
QString ItemValue(const CatalogItem& item);

} // namespace mItemEditor
