#include "MileageList.h"

#include "MileageLog.h"

#include "common/VbError.h"
#include "common/mFormat.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace fuellog
{

QString FuelAddCellText(const QString& entry)
{
    const QStringList fields = entry.split(u"<>"_s);
    if (fields.size() < 4) {
        Raise(vberr::SubscriptOutOfRange);
    }
    return fields.at(0) + u' ' + fields.at(1) + u' ' + fields.at(2) + fields.at(3);
}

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
        QString memo = record.Memo;
        return memo.remove(u"<>"_s);
    }
    for (int n = 1; n <= kMaxFuelAdd; ++n) {
        if (key == u"FuelAdd"_s + QString::number(n)) {
            if (record.FuelCount() < n) {
                return QString();
            }
            return FuelAddCellText(record.FuelAdd.at(n - 1));
        }
    }
    return std::nullopt;
}

} // namespace fuellog
