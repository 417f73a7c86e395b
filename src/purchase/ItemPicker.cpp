/*
 * Keeps a working copy of one sub-category's purchases while the user picks which of them a record
 * uses and how much. Load fills it and has to come first; for an edit, MarkStored then books the
 * record's own amounts. Tick, SetUse and Accept work on that copy, and the log is only read, in
 * Load. m_candidates and m_unreadable run in parallel, so an index means the same purchase in
 * both.
 */
#include "purchase/ItemPicker.h"

#include "common/failure/VbError.h"
#include "common/text/mFormat.h"
#include "purchase/PurchaseLog.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace purchase
{

// Edit text forces a fresh copy, because MarkStored skips candidates still booked from an earlier
// edit.
bool ItemPicker::NeedsLoad(const QString& editString) const
{
    return !editString.trimmed().isEmpty() || !m_readed;
}

void ItemPicker::Load(const PurchaseLog& log, const QString& subCategory)
{
    m_subCategory = subCategory;
    m_candidates.clear();
    m_unreadable.clear();
    m_checkCount = 0;
    for (int32_t i = 0; i < log.Count(); ++i) {
        const PurchaseRecord& p = log.Record(i);
        if (p.SubCategory != subCategory) {
            continue;
        }
        UsedItemRecord c;
        c.Maker = p.Maker;
        c.ItemName = p.Goods;
        c.Quantity = p.Quantity;
        c.Unit = p.Unit;
        c.Count = p.Number;
        c.Used = p.Used;
        // Key is the place in the log, not in this list: matches at log positions 2 and 5 become
        // candidates 0 and 1 with Keys 2 and 5.
        c.Key = i;
        c.Section = p.Section;
        m_candidates << c;
        m_unreadable << !p.Unreadable.isEmpty();
    }
    m_readed = true;
}

void ItemPicker::MarkStored(const QString& editString)
{
    // Every entry is read before any is marked: a damaged one marks nothing.
    QList<std::pair<QString, float>> uses;
    for (const QString& entry : editString.split(u"$$"_s)) {
        const QStringList fields = entry.split(u"<>"_s);
        if (fields.size() < 2) {
            continue;
        }
        const std::optional<double> use =
            fields.size() >= 6 ? mFormat::ParseNumber(fields.at(2)) : std::nullopt;
        const bool flag = fields.size() >= 6 && (fields.at(5).compare(u"True"_s, Qt::CaseInsensitive) == 0 ||
                                                 fields.at(5).compare(u"False"_s, Qt::CaseInsensitive) == 0);
        if (!use || !flag) {
            Raise(vberr::TypeMismatch);
        }
        uses.append({fields.at(4), static_cast<float>(*use)});
    }
    for (const auto& [section, use] : std::as_const(uses)) {
        for (UsedItemRecord& c : m_candidates) {
            if (c.Section == section && !c.Regist) {
                c.Use = use;
                // Taking this record's share out leaves what the others used. With a content of
                // 300, Used 250 and a stored amount of 100, Used becomes 150 and SetUse then
                // accepts up to 150.
                c.Used -= use;
                c.Regist = true;
                c.Checked = true;
                ++m_checkCount;
            }
        }
    }
}

QList<int32_t> ItemPicker::Rows() const
{
    QList<int32_t> rows;
    for (int32_t i = 0; i < ItemCount(); ++i) {
        const UsedItemRecord& c = m_candidates.at(i);
        const bool gone =
            m_unreadable.at(i) || UsedItems::IsUsedUp(c.Used, UsedItems::Content(c.Quantity, c.Count));
        // A purchase this record draws on stays offered even when its numbers are unreadable. The
        // values collected are candidate indexes, not row numbers.
        if (c.Use != 0 || !gone) {
            rows << i;
        }
    }
    return rows;
}

int32_t ItemPicker::limit() const
{
    return m_subCategory == kFuelAdditive ? 5 : 1;
}

std::optional<QString> ItemPicker::Tick(int32_t index, bool ticked)
{
    UsedItemRecord& c = item(index);
    // A repeated state must not move m_checkCount a second time.
    if (c.Checked == ticked) {
        return std::nullopt;
    }
    if (!ticked) {
        c.Checked = false;
        --m_checkCount;
        return std::nullopt;
    }
    // The count can already be above the limit, since MarkStored ticks without testing it; an
    // equality test would then let more ticks through.
    if (m_checkCount >= limit()) {
        return limit() == 5 ? u"入力可能なアイテムは５個までです。"_s : u"入力可能なアイテムは１個です。"_s;
    }
    c.Checked = true;
    ++m_checkCount;
    return std::nullopt;
}

std::optional<QString> ItemPicker::SetUse(int32_t index, const QString& text)
{
    UsedItemRecord& c = item(index);
    const std::optional<double> use = mFormat::ParseNumber(text);
    if (!use) {
        return std::nullopt;
    }
    const double content = UsedItems::Content(c.Quantity, c.Count);
    // The sum is tested in double before the amount is narrowed to float. Two pieces of 300 with
    // 450 used by others leave 150: 150 is taken, 151 is refused.
    if (*use >= 0 && !UsedItems::Exceeds(*use + static_cast<double>(c.Used), content)) {
        c.Use = static_cast<float>(*use);
        return std::nullopt;
    }
    if (c.Regist) {
        // A purchase this record already booked keeps its booked amount;
        // the user is not asked again.
        return std::nullopt;
    }
    c.Use = 0;
    return c.Maker + u' ' + c.ItemName + u"の使用済内容量と使用内容量が不正な値です。再入力してください。"_s;
}

std::optional<QString> ItemPicker::Accept()
{
    for (const int32_t i : Rows()) {
        const UsedItemRecord& c = m_candidates.at(i);
        // An unticked candidate keeps its Use and is passed over here. A refusal leaves Readed and
        // Cancel as they were.
        if (c.Checked && !(c.Use > 0)) {
            return c.Maker + u' ' + c.ItemName + u"の使用内容量は、1以上を入力してください。"_s;
        }
    }
    m_readed = true;
    m_cancel = false;
    return std::nullopt;
}

const UsedItemRecord& ItemPicker::Item(int32_t index) const
{
    if (index < 0 || index >= ItemCount()) {
        Raise(vberr::SubscriptOutOfRange);
    }
    return m_candidates.at(index);
}

UsedItemRecord& ItemPicker::item(int32_t index)
{
    if (index < 0 || index >= ItemCount()) {
        Raise(vberr::SubscriptOutOfRange);
    }
    return m_candidates[index];
}

} // namespace purchase
