/*
 * Packs a used purchase into one string joined with "<>" and reads the section and amount back
 * from it by field position.
 */
#include "UsedItem.h"

#include "common/mFormat.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QString UsedItemEntry(const UsedItemRecord& r)
{
    return QStringList{r.Maker, r.ItemName, mFormat::SingleToText(r.Use),
                       r.Unit,  r.Section,  r.Regist ? u"True"_s : u"False"_s}
        .join(u"<>"_s);
}

std::optional<std::pair<QString, float>> BookedUse(const QString& entry)
{
    const QStringList fields = entry.split(u"<>"_s);
    // Fields beyond the sixth are let through, and BookedUse ignores them.
    if (fields.size() < 6) {
        return std::nullopt;
    }
    const std::optional<double> use = mFormat::ParseNumber(fields.at(2));
    if (!use) {
        return std::nullopt;
    }
    return std::make_pair(fields.at(4), static_cast<float>(*use));
}
