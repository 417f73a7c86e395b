#pragma once

#include "catalog/mItemEditor.h"
#include "common/ini/mIniFile.h"
#include "fuellog/RecordLog.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

/// The purchase input form's rules without its widgets: the checks of a
/// save in screen order, the conversions, the keys of the record, the
/// section of a new record, and the catalogue registration.
namespace purchase
{

class PurchaseLog;

namespace Form
{

/// The boxes the checks point at, in screen order.
enum class Field { Category, SubCategory, Goods, Quantity, Place, Price, Number, Used };

/// Everything a save takes from the form, as the boxes hold it.
struct Input {
    /// Edit mode: the record's section (the form's tag).
    bool edit = false;
    QString editSection;

    QDate date;
    /// A stored Date the picker cannot show, kept as it stands while the
    /// user leaves the date alone; empty otherwise.
    QString keptDate;
    QString category;
    QString subCategory;
    QString maker;
    QString goods;
    QString quantity;
    QString unit;
    QString place;
    QString price;
    QString number;
    QString used;
    /// Full path of the photo; empty when there is none.
    QString photo;
    /// Box text, lines separated by "\n".
    QString memo;
};

/// The first check that failed: its message (shown in a plain box) and the
/// box that takes the focus. `selectOnly`: the box's text is selected and
/// the focus stays where it is (the number of pieces given as 0).
struct Refusal {
    Field field = Field::Category;
    QString message;
    bool selectOnly = false;
};

/// The checks in screen order, each on the trimmed text: category,
/// sub-category, goods, content amount ("内容量を入力してください。", then a
/// number of at least 0), shop, price (then a whole number 0 to
/// 2147483647), number of pieces (then 1 to 2147483647; 0 gives
/// "個数は1以上を入力してください。"), used amount ("使用内容量を入力してください。",
/// then a number from 0 to the content, quantity × pieces). The maker may be
/// blank. Nothing when every check passes.
std::optional<Refusal> Check(const Input& input);

/// The keys of the record `section` in the order the form writes them, for
/// one Ini_SetKeys. Texts as they stand in the boxes; Quantity and Used as
/// single-precision text, Price and Number as whole numbers, so every reader
/// can read them back; Date in the short date form (or the kept stored
/// text); Memo its lines joined
/// with "<>" (empty when blank). Raises a VbError (13) for input that Check
/// refuses.
QList<mIniFile::IniEdit> BuildSave(const Input& input, const QString& section);

/// The shop kind and name of a shop text "[kind] name".
using mItemEditor::SplitShop;

/// Counts one use of the shop (category "ショップ", its kind as the
/// sub-category; a text that is no shop text is not registered) and of the
/// goods (maker, name, content amount, unit) in the current item file.
void Register(const Input& input);

/// Progress of a save, so that a retry after a failure repeats nothing that
/// already happened.
using SaveState = RecordLog::SaveState;

/// The whole save of a checked input: the section (edit: the record's; new:
/// the one written by an earlier attempt, else the time of `now` moved on
/// past every section of the log), the record in one rewrite of the log,
/// the catalogue registration once, and a reload of `log`, so that the list,
/// the total and the picker see the new values (also after an edit).
/// Raises a VbError before anything is written for input Check refuses, and
/// 31036 when the write failed (the INI layer has reported it; the file is
/// unchanged). Returns the section written.
QString Save(const Input& input, PurchaseLog& log, SaveState& state, const QDateTime& now);

} // namespace Form
} // namespace purchase
