#pragma once

#include <QString>

namespace mItemEditor
{

/// What a name is used for; decides which characters it may hold.
enum class NameKind {
    Category,    ///< a key of sections Main/Category/Column: no "<>", "=", "[", "]", line break; not blank;
                 ///< no leading ";" and no blank at either end (the INI layer would change the name)
    SubCategory, ///< a section name and a key: as Category
    ItemName,    ///< field 1 of an item value: as Category
    Shop,        ///< a shop's name (an item name of "ショップ"): as Category
    Unit,        ///< inside "[...]" of the quantity field: as Category, and no blank inside
    Maker,       ///< field 0: no "<>" and no line break; may be empty
    URI,         ///< field 4: no "<>" and no line break; may be empty
};

/// The one name check of every writer of the catalogue (ItemAdd, the item
/// editor's commands and dialogs, the category dialog). Returns the message
/// that explains why the name is refused, or an empty text when it may be
/// written. `required` false lets an empty name pass (an unused item field,
/// a registration without unit); blanks-only is then still refused.
QString NameProblem(NameKind kind, const QString& name, bool required = true);

/// NameProblem, and when the name is refused shows its message (exclamation
/// icon, OK) and returns false. Callers write nothing after false.
bool CheckName(NameKind kind, const QString& name, bool required = true);

/// The checks of one item's fields in the order a form shows them (sub-category,
/// maker, name, unit, URI); the first problem found, or empty. The category is
/// checked too when not empty; the name may be empty when `nameRequired` is
/// false (a category that does not use the name field).
QString ItemProblem(const QString& category, const QString& subCategory, const QString& maker,
                    const QString& name, const QString& unit, const QString& uri, bool nameRequired = true);

/// Longest item value the INI reader gives back whole, in CP932 bytes.
inline constexpr qsizetype kMaxItemValueBytes = 1023;

/// The item value "maker<>name<>quantity<>price<>URI<>count" must come back
/// whole through the reader, also once its use count has grown to its
/// largest; a longer one would read as a damaged item. Returns the message
/// when it would not fit, or an empty text.
QString ItemLengthProblem(const QString& maker, const QString& name, const QString& quantity,
                          const QString& price, const QString& uri);

} // namespace mItemEditor
