/*
 * Builds records from the log's columns and turns their values into cell texts. Additives are
 * split in two stages: ListedRecord cuts the joined text at "$$" into entries, and FuelAddCellText
 * cuts an entry at "<>" into fields. ListRowsCanFail tests both stages beforehand without raising,
 * so a change to either split must be made there too.
 */
#include "fuellog/MileageList.h"

#include "common/failure/VbError.h"
#include "common/text/mFormat.h"
#include "fuellog/MileageLog.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace fuellog
{

QString FuelAddCellText(const QString& entry)
{
    const QStringList fields = entry.split(u"<>"_s);
    // Four fields are the least: "A<>B<>C<>D" becomes "A B CD", and further fields are ignored.
    if (fields.size() < 4) {
        Raise(vberr::SubscriptOutOfRange);
    }
    return fields.at(0) + u' ' + fields.at(1) + u' ' + fields.at(2) + fields.at(3);
}

MileageRecord ListedRecord(const MileageLog& log, int32_t i)
{
    const QString& section = log.SectionList().at(i);
    const QString additives = log.FuelAdd(i);
    MileageRecord r;
    // Splitting an empty text would give one empty entry, which would not match a count of 0.
    r.FuelAdd = additives.isEmpty() ? QStringList() : additives.split(u"$$"_s);
    if (r.FuelAdd.size() != log.FuelCount(i)) {
        // An entry holding "$$" itself.
        return log.GetItem(section);
    }
    r.Section = section;
    r.Index = i;
    r.Date = log.Dates(i);
    r.Od = log.Od(i);
    r.Trip = log.Trip(i);
    r.Amount = log.Amount(i);
    r.Mileage = log.Mileage(i);
    r.UnitPrice = log.UnitPrice(i);
    r.Price = log.Price(i);
    r.Gas = log.Gas(i);
    r.GS = log.GS(i);
    r.Memo = log.Memo(i);
    return r;
}

bool ListRowsCanFail(const MileageLog& log)
{
    for (int32_t i = 0; i < log.LogCount(); ++i) {
        if (log.FuelCount(i) == 0) {
            continue;
        }
        const QStringList additives = log.FuelAdd(i).split(u"$$"_s);
        // The same mismatch sends ListedRecord to GetItem, so the row is reported without looking
        // at its entries.
        if (additives.size() != log.FuelCount(i)) {
            return true;
        }
        for (const QString& entry : additives) {
            // Three separators make the four fields FuelAddCellText needs.
            if (entry.count(u"<>"_s) < 3) {
                return true;
            }
        }
    }
    return false;
}

// An unknown key gives nothing, while a known key without a value gives an empty text, so callers
// can tell them apart.
std::optional<QString> ListCellText(const MileageRecord& record, const QString& key)
{
    if (key == u"Date"_s) {
        return record.Date;
    }
    if (key == u"Od"_s) {
        return mFormat::SingleToText(record.Od);
    }
    if (key == u"Trip"_s) {
        return mFormat::SingleToText(record.Trip);
    }
    if (key == u"Amount"_s) {
        return mFormat::FormatNumber(record.Amount, u"Fixed"_s);
    }
    if (key == u"Mileage"_s) {
        return mFormat::FormatNumber(record.Mileage, u"Fixed"_s);
    }
    if (key == u"UnitPrice"_s) {
        return mFormat::FormatNumber(record.UnitPrice, u"Fixed"_s);
    }
    if (key == u"Price"_s) {
        return QString::number(record.Price);
    }
    if (key == u"GS"_s) {
        return record.GS;
    }
    if (key == u"Gas"_s) {
        return record.Gas;
    }
    if (key == u"Memo"_s) {
        // Edits a copy, as remove() works in place. The stored line separators go without a space:
        // "a<>b" shows as "ab".
        QString memo = record.Memo;
        return memo.remove(u"<>"_s);
    }
    for (int n = 1; n <= kMaxFuelAdd; ++n) {
        if (key == u"FuelAdd"_s + QString::number(n)) {
            // FuelAdd3 on a record with two additives is an empty cell; without this check at(2)
            // would read past the list.
            if (record.FuelCount() < n) {
                return QString();
            }
            return FuelAddCellText(record.FuelAdd.at(n - 1));
        }
    }
    return std::nullopt;
}

} // namespace fuellog
