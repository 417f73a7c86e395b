#pragma once

#include "fuellog/ColumnSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

/// The purchase tab without its widgets: "Purchase.ini", the list's cell
/// texts, the category filter, the total label and the thumbnail's photo.
namespace purchase
{

class PurchaseLog;
struct PurchaseRecord;

/// The eleven default columns: 購入日, カテゴリー, サブカテゴリー, メーカー,
/// 商品名, 内容量, 購入店, 金額, 個数, 使用内容量, メモ, all shown, the amounts
/// and the price right-aligned.
const fuellog::ColumnDefaults& PurchaseColumnDefaults();

/// The settings file "Purchase.ini" (section "Purchase"): the list's column
/// lists and the view LogType (0 "一覧表示", 1 "個別表示"). Read when the tab
/// is created, written when it is released; only the widths and the view
/// change in between.
class PurchaseSettings
{
public:
    PurchaseSettings();

    /// `programFolder` + "/Purchase.ini".
    static QString PathIn(const QString& programFolder);

    fuellog::ColumnSettings Columns;

    /// Reads the lists and LogType with their defaults.
    void Read(const QString& path);
    /// Check, Width, Text, Key, Align and LogType in one rewrite; false when
    /// the write failed (the INI layer has reported it). Refresh the widths
    /// first (Columns.RefreshWidths).
    bool Write(const QString& path) const;
};

/// The filter entry that lists every purchase.
inline const QString kAllCategories = QStringLiteral("すべて");
/// The views of the view combo, by LogType.
inline const QStringList kViews = {QStringLiteral("一覧表示"), QStringLiteral("個別表示")};

/// The text of one list cell, by the column's key: Date, Category,
/// SubCategory, Maker, Goods, Place as stored; Quantity "0.5 [L]"; Price and
/// Number as whole numbers; Used "使用済" when used up, else "0.25 [L]";
/// Memo its lines run together. An unknown key gives an empty cell.
QString CellText(const PurchaseRecord& record, const QString& key);

/// The cells of a row for the shown columns, in their order (the first is the
/// row's text); filled by each column's key, so a hand-edited Purchase.ini
/// that drops or reorders columns still puts every value under its caption.
QStringList RowTexts(const PurchaseRecord& record, const QList<fuellog::ListColumn>& columns);

/// The filter combo's entries: "すべて", then the categories of the loaded
/// purchases in order of first appearance.
QStringList FilterEntries(const PurchaseLog& log);

/// The date-order positions of the purchases the filter lists: every one for
/// "すべて", else those whose Category equals the filter exactly.
QList<int32_t> Listed(const PurchaseLog& log, const QString& filter);

/// The total label: TotalPrice as "Currency" ("¥4,680"); empty while the log
/// has no purchase.
QString TotalLabel(const PurchaseLog& log);

/// The current row (1-based, 0 for none) once the list holds `rows` rows:
/// never beyond the last row, so the single-record view, edit and the
/// up-down control act only on rows that exist.
int32_t CurrentRowWithin(int32_t row, int32_t rows);

/// The delete question for a purchase: Category, " ", SubCategory, " ",
/// Goods and "のログを削除しますか？" (asked with the title "購入リスト削除").
QString DeleteQuestion(const PurchaseRecord& record);
/// The message when the section could not be removed: Category, " ",
/// SubCategory, " ", Goods and "を削除できません。エラーコード：0".
QString DeleteFailedMessage(const PurchaseRecord& record);

/// What the thumbnail shows for a stored photo path.
struct PhotoView {
    /// Found: a file to load, which may yet turn out to hold no picture.
    enum class State { None, Found, Missing };
    State state = State::None;
    /// The native file to load (Found).
    QString file;
    /// The message for a photo that no longer exists (Missing): the stored
    /// path, a line break and "が存在しないのでサムネイル表示できません。".
    QString message;
};

/// Blank after trimming: nothing; an existing file: found; anything else (a
/// missing file, a folder, a Windows "C:\..." path): missing. The record is
/// never changed.
PhotoView ThumbnailFor(const QString& storedPhoto);

} // namespace purchase
