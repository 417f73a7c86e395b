/*
 * Supplies the exchange list's column defaults, moves its column settings to and from an INI file,
 * and turns a log entry into cell texts. The settings are "<>"-separated lists matched by
 * position, so the n-th key, width and title belong to one column. Read starts again from the
 * defaults, TakeWidths merges widths in, and Write hands the lists and LogType over in one call.
 * CellText uses none of these settings: it chooses by column key, so the order of the columns does
 * not matter to it.
 */
#include "exchange/ExchangeList.h"

#include "exchange/ExchangeInput.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace exchange
{

namespace
{
const QString kSection = u"Exchange"_s;
}

QString column::Extend(int n)
{
    return u"ExtendItem"_s + QString::number(n + 1);
}

fuellog::ColumnDefaults ExchangeColumnDefaults()
{
    // The five lists run in parallel with ten entries each; a new column needs the count and every
    // list changed at the same position.
    return {10,
            u"1300<>1300<>1500<>2000<>2000<>2000<>2000<>1300<>700<>1300"_s,
            u"交換日<>総走行距離<>交換パーツ<>アイテム<>拡張アイテム１<>拡張アイテム２<>拡張アイテム３<>"
            u"交換場所<>工賃<>メモ"_s,
            u"True<>True<>True<>True<>True<>True<>True<>True<>True<>True"_s,
            u"Date<>Od<>Parts<>Item<>ExtendItem1<>ExtendItem2<>ExtendItem3<>Place<>Price<>Memo"_s,
            u"0<>1<>0<>0<>0<>0<>0<>0<>1<>0"_s};
}

QString ExchangeIniFileIn(const QString& programFolder)
{
    return programFolder + u"/Exchange.ini"_s;
}

ExchangeSettings::ExchangeSettings() : Columns(ExchangeColumnDefaults()) {}

void ExchangeSettings::Read(const QString& path)
{
    Columns.Reset();
    Columns.Read(kSection, path, 0);
}

bool ExchangeSettings::Write(const QString& path) const
{
    QList<mIniFile::IniEdit> edits = Columns.ListEdits(kSection);
    edits << Columns.LogTypeEdit(kSection);
    return mIniFile::Ini_SetKeys(edits, path);
}

int32_t ExchangeSettings::StoredWidth(const QString& key) const
{
    const QStringList keys = fuellog::ColumnSettings::SplitList(Columns.Key);
    const QStringList widths = fuellog::ColumnSettings::SplitList(Columns.Width);
    const qsizetype at = keys.indexOf(key);
    // The width list may be shorter than the key list, so finding the key does not yet prove that
    // there is a width.
    if (at < 0 || at >= widths.size()) {
        return 0;
    }
    bool ok = false;
    const int32_t width = widths.at(at).trimmed().toInt(&ok);
    return ok && width > 0 ? width : 0;
}

void ExchangeSettings::TakeWidths(const QList<QPair<QString, double>>& widths)
{
    QList<QPair<QString, double>> shown;
    for (const auto& w : widths) {
        // Anything that would round to 0 counts as hidden: 0.4 is dropped here, 0.5 is passed on.
        if (w.second >= 0.5) {
            shown << w;
        }
    }
    Columns.RefreshWidths(shown);
}

QString CellText(const ExLogData& entry, const PartDefinition& part, const QString& key)
{
    if (key == column::Date) {
        return entry.date;
    }
    if (key == column::Od) {
        return QString::number(entry.od);
    }
    if (key == column::Parts) {
        return part.subCategory;
    }
    if (key == column::Item) {
        // The list shows an item as the edit form does.
        return ItemCaption(entry.item, 5);
    }
    if (key == column::Place) {
        return entry.place;
    }
    if (key == column::Price) {
        return QString::number(entry.price);
    }
    if (key == column::Memo) {
        // The replacement works on a copy, as it changes the string in place; "a<>b" becomes "a b"
        // on the row's single line.
        return QString(entry.memo).replace(u"<>"_s, u" "_s);
    }
    // "ExtendItem1" to "ExtendItem3" (column::Extend), told apart without
    // making each name.
    static const QString stem = column::Extend(0).chopped(1);
    if (key.size() == stem.size() + 1 && key.startsWith(stem)) {
        // "ExtendItem2" gives '2' - '1' = 1, the second extend item; "ExtendItem0" gives -1 and
        // "ExtendItem4" gives 3, and both end as an empty cell.
        const int n = key.back().unicode() - u'1';
        if (n >= 0 && n < 3) {
            return part.isExtend ? ItemCaption(entry.extend.at(size_t(n)), 4) : QString();
        }
    }
    return {};
}

} // namespace exchange
