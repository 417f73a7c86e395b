#include "catalog/CatalogItem.h"

#include "common/failure/VbError.h"
#include "common/text/mFormat.h"

using namespace Qt::StringLiterals;

namespace mItemEditor
{

namespace
{

// An empty numeric field reads as 0; anything else must be a whole number
// as the runtime's conversion takes it.
int32_t numberField(const QString& field)
{
    if (field.isEmpty()) {
        return 0;
    }
    return mFormat::TextToLong(field);
}

} // namespace

QStringList SplitItemValue(const QString& value)
{
    QStringList fields = value.split(u"<>"_s);
    if (fields.size() < kItemFieldCount) {
        Raise(vberr::TypeMismatch);
    }
    fields.resize(kItemFieldCount);
    return fields;
}

CatalogItem ItemFromValue(const QString& section, const QString& key, const QString& value)
{
    const QStringList fields = SplitItemValue(value);
    CatalogItem item;
    item.Section = section;
    item.Key = key;
    item.Maker = fields[0];
    item.Name = fields[1];
    const QString& quantity = fields[2];
    if (!quantity.isEmpty()) {
        // "1.5 [L]": the quantity, a blank, the unit in brackets. A field
        // without the second piece is an old entry that always meant litres.
        const QStringList pieces = quantity.split(u' ');
        item.Quantity = mFormat::TextToSingle(pieces[0]);
        if (pieces.size() < 2) {
            item.Unit = u"L"_s;
        } else if (pieces[1].size() >= 2) {
            item.Unit = pieces[1].mid(1, pieces[1].size() - 2);
        }
    }
    item.Price = numberField(fields[3]);
    item.URI = fields[4];
    item.Count = numberField(fields[5]);
    return item;
}

QString QuantityText(float quantity)
{
    return mFormat::SingleToText(quantity);
}

QString QuantityField(float quantity, const QString& unit)
{
    return QuantityText(quantity) + u" ["_s + unit + u']';
}

QString ItemValue(const CatalogItem& item)
{
    return QStringList{item.Maker,
                       item.Name,
                       QuantityField(item.Quantity, item.Unit),
                       QString::number(item.Price),
                       item.URI,
                       QString::number(item.Count)}
        .join(u"<>"_s);
}

} // namespace mItemEditor
