/*
 * Works out what the purchase list shows, as texts and index lists, without touching a widget.
 * Listed chooses the records by category, and RowTexts builds a record's cells by asking CellText
 * for each column's key. Column settings start from fixed defaults and are kept in one section of
 * Purchase.ini. The indexes refer to the log as loaded, so they have to be fetched again after a
 * reload.
 */
#include "purchase/PurchaseList.h"

#include "common/files/StoredFile.h"
#include "common/files/StoredPath.h"
#include "common/ini/mIniFile.h"
#include "common/text/mFormat.h"
#include "purchase/PurchaseLog.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace purchase
{

namespace
{

const QString kSection = u"Purchase"_s;

QString amountWithUnit(float amount, const QString& unit)
{
    return mFormat::SingleToText(amount) + u" ["_s + unit + u']';
}

} // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// Entries belong together by their place in the lists: the sixth caption, 内容量, goes with the sixth
// key, Quantity.
const fuellog::ColumnDefaults& PurchaseColumnDefaults()
{
    static const fuellog::ColumnDefaults defaults{
        11,
        u"1410<>1600<>1600<>1400<>1800<>1000<>1400<>1000<>1000<>1000<>1600"_s,
        u"購入日<>カテゴリー<>サブカテゴリー<>メーカー<>商品名<>内容量<>購入店<>金額<>個数<>使用内容量<>メモ"_s,
        u"True<>True<>True<>True<>True<>True<>True<>True<>True<>True<>True"_s,
        u"Date<>Category<>SubCategory<>Maker<>Goods<>Quantity<>Place<>Price<>Number<>Used<>Memo"_s,
        u"0<>0<>0<>0<>0<>1<>0<>1<>1<>1<>0"_s,
    };
    return defaults;
}

PurchaseSettings::PurchaseSettings() : Columns(PurchaseColumnDefaults()) {}

QString PurchaseSettings::PathIn(const QString& programFolder)
{
    return programFolder + u"/Purchase.ini"_s;
}

void PurchaseSettings::Read(const QString& path)
{
    Columns.Reset();
    Columns.Read(kSection, path, 0);
}

bool PurchaseSettings::Write(const QString& path) const
{
    // The list edits and the log type go out in a single Ini_SetKeys call, whose result is handed
    // on to the caller.
    QList<mIniFile::IniEdit> edits = Columns.ListEdits(kSection);
    edits.append(Columns.LogTypeEdit(kSection));
    return Ini_SetKeys(edits, path);
}

QString CellText(const PurchaseRecord& r, const QString& key)
{
    if (key == Key::Date) {
        return r.Date;
    }
    if (key == Key::Category) {
        return r.Category;
    }
    if (key == Key::SubCategory) {
        return r.SubCategory;
    }
    if (key == Key::Maker) {
        return r.Maker;
    }
    if (key == Key::Goods) {
        return r.Goods;
    }
    if (key == Key::Quantity) {
        return amountWithUnit(r.Quantity, r.Unit);
    }
    if (key == Key::Place) {
        return r.Place;
    }
    if (key == Key::Price) {
        return QString::number(r.Price);
    }
    if (key == Key::Number) {
        return QString::number(r.Number);
    }
    if (key == Key::Used) {
        return r.IsUsedUp() ? u"使用済"_s : amountWithUnit(r.Used, r.Unit);
    }
    if (key == Key::Memo) {
        // Joined memo lines run together in the cell: "a<>b" shows as "ab".
        return QString(r.Memo).remove(u"<>"_s);
    }
    // A key with no match gives an empty cell rather than an error, so the cells after it in
    // RowTexts keep their places.
    return {};
}

QStringList RowTexts(const PurchaseRecord& record, const QList<fuellog::ListColumn>& columns)
{
    QStringList cells;
    cells.reserve(columns.size());
    for (const fuellog::ListColumn& c : columns) {
        cells << CellText(record, c.Key);
    }
    return cells;
}

QStringList FilterEntries(const PurchaseLog& log)
{
    QStringList entries{kAllCategories};
    for (const QString& category : log.Categories()) {
        // Keeps out a category that repeats or that reads the same as the entry for all.
        if (!entries.contains(category)) {
            entries << category;
        }
    }
    return entries;
}

// The position in the result is the list row, and the value is the record's index in the log.
// Categories A, B, A with filter A give 0 and 2.
QList<int32_t> Listed(const PurchaseLog& log, const QString& filter)
{
    QList<int32_t> rows;
    const bool all = filter == kAllCategories;
    for (int32_t i = 0; i < log.LogCount(); ++i) {
        if (all || log.Category(i) == filter) {
            rows << i;
        }
    }
    return rows;
}

QString TotalLabel(const PurchaseLog& log)
{
    if (log.LogCount() < 1) {
        return {};
    }
    return mFormat::FormatNumber(static_cast<double>(log.TotalPrice()), u"Currency"_s);
}

int32_t CurrentRowWithin(int32_t row, int32_t rows)
{
    // std::clamp needs an upper bound no lower than 0, which the inner max provides. The result
    // may equal rows: row 5 with 3 rows gives 3, and with no rows it is 0.
    return std::clamp(row, 0, std::max(rows, 0));
}

QString DeleteQuestion(const PurchaseRecord& r)
{
    return r.Category + u' ' + r.SubCategory + u' ' + r.Goods + u"のログを削除しますか？"_s;
}

QString DeleteFailedMessage(const PurchaseRecord& r)
{
    return r.Category + u' ' + r.SubCategory + u' ' + r.Goods + u"を削除できません。エラーコード：0"_s;
}

PhotoView ThumbnailFor(const QString& storedPhoto)
{
    PhotoView view;
    if (storedPhoto.trimmed().isEmpty()) {
        return view;
    }
    // The path is trimmed for the lookup, while the message below shows the stored text as it
    // stands. A blank path has already returned a view in its default state.
    const QString native = StoredPath::toNative(storedPhoto.trimmed());
    // Only a regular file is a photo: a FIFO or a folder counts as missing.
    if (StoredFile::isFile(native)) {
        view.state = PhotoView::State::Found;
        view.file = ResolvePath(native);
        return view;
    }
    view.state = PhotoView::State::Missing;
    view.message = storedPhoto + u'\n' + u"が存在しないのでサムネイル表示できません。"_s;
    return view;
}

} // namespace purchase
