/*
 * Reads purchases out of the log's sections and books used amounts into them. ReadRecord tolerates
 * a damaged number, while PlanBookings refuses to book on one. ExtractionUsed and ExtractionUndo
 * share book, which lets PlanBookings compute the edits inside the locked write and then reloads
 * through BookingsWritten. Planning alone changes neither the file nor the loaded records, so the
 * order plan, write, reload matters.
 */
#include "purchase/PurchaseLog.h"

#include "common/failure/VbError.h"
#include "common/ini/mIniFile.h"
#include "common/text/Clock.h"
#include "common/text/mFormat.h"

#include <QHash>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace purchase
{

namespace
{

/// A single-precision key: its default when missing or empty, nothing when
/// the stored text is no number.
std::optional<float> readSingle(const QString& section, const QString& key, const QString& defaultText,
                                const QString& file)
{
    const std::optional<double> value = mFormat::ParseNumber(Ini_GetString(section, key, defaultText, file));
    if (!value) {
        return std::nullopt;
    }
    return static_cast<float>(*value);
}

// Leaves by raising and never returns, so PlanBookings can use the section and the parsed numbers
// after its checks without an else branch.
[[noreturn]] void refuse(const QString& message)
{
    Raise(UsedItems::kBookingRefused, message, u"cPurchase"_s);
}

} // namespace

QString LogFileOf(const QString& vehicleFolder)
{
    return vehicleFolder + u"/Purchase.log"_s;
}

PurchaseRecord ReadRecord(const QString& file, const QString& section, const QDate& today)
{
    PurchaseRecord r = RecordLog::ReadDated<PurchaseRecord>(file, section, today,
                                                            {{Key::Category, &PurchaseRecord::Category},
                                                             {Key::SubCategory, &PurchaseRecord::SubCategory},
                                                             {Key::Maker, &PurchaseRecord::Maker},
                                                             {Key::Goods, &PurchaseRecord::Goods}});
    // A missing Quantity reads as 1, but text that is no number reads as 0 and is named in
    // Unreadable. That entry keeps IsUsedUp false, which would otherwise take 0 used of a content
    // of 0 for used up.
    if (const auto quantity = readSingle(section, Key::Quantity, u"1"_s, file)) {
        r.Quantity = *quantity;
    } else {
        r.Quantity = 0;
        r.Unreadable << Key::Quantity;
    }
    r.Unit = Ini_GetString(section, Key::Unit, u"L"_s, file);
    r.Place = Ini_GetString(section, Key::Place, QString(), file);
    r.Price = Ini_GetLng(section, Key::Price, 0, file);
    r.Number = Ini_GetLng(section, Key::Number, 1, file);
    if (const auto used = readSingle(section, Key::Used, u"0"_s, file)) {
        r.Used = *used;
    } else {
        r.Used = 0;
        r.Unreadable << Key::Used;
    }
    r.Photo = Ini_GetString(section, Key::Photo, QString(), file);
    r.Memo = Ini_GetString(section, Key::Memo, QString(), file);
    return r;
}

void PurchaseLog::ExtractionUsed(const QString& section, float use)
{
    book(section, use, UsedItems::Booking::Kind::Used);
}

void PurchaseLog::ExtractionUndo(const QString& section, float use)
{
    book(section, use, UsedItems::Booking::Kind::Undo);
}

void PurchaseLog::book(const QString& section, float use, UsedItems::Booking::Kind kind)
{
    // Worked out under the write lock: another program's booking since is
    // counted. A failed write reaches the caller with the file and the reason.
    const mIniFile::SaveFailuresRaised raised(LogFile());
    if (!mIniFile::Ini_EditLocked(LogFile(), [&] { return PlanBookings({{kind, section, use}}); })) {
        Raise(vberr::SaveError);
    }
    BookingsWritten();
}

// Calls on one purchase build on each other and end in one edit. With Quantity 0.5, Number 2 and
// Used 0.25 the content is 1: booking 0.5 leaves 0.75, undoing 0.25 then leaves 0.5, and only that
// 0.5 is put in the edits.
QList<mIniFile::IniEdit> PurchaseLog::PlanBookings(const QList<UsedItems::Booking>& calls)
{
    const QString file = LogFile();
    QStringList sections;
    mIniFile::Ini_EnumSection(sections, file);
    // What the earlier calls of this save left, by section.
    QHash<QString, double> left;
    QStringList order;
    for (const UsedItems::Booking& call : calls) {
        const QString& section = call.section;
        // The reads below fall back to defaults, so a deleted section would pass for a purchase of
        // 1 with nothing used and be booked on.
        if (!sections.contains(section)) {
            refuse(u"購入リストに「"_s + section +
                   u"」の購入記録がありません。削除されたか書き換えられています。"_s);
        }
        // Read afresh: an edit since the last load is what is booked on.
        const QString goods = Ini_GetString(section, Key::Goods, QString(), file);
        const std::optional<float> used = readSingle(section, Key::Used, u"0"_s, file);
        const std::optional<float> quantity = readSingle(section, Key::Quantity, u"1"_s, file);
        const int32_t number = Ini_GetLng(section, Key::Number, 1, file);
        // Both numbers must be real here: counting from 0 would overwrite the damaged text with an
        // amount nobody entered.
        if (!used || !quantity) {
            refuse(u"購入リストの「"_s + goods +
                   u"」は内容量か使用内容量が数値でないため、使用量を記録できません。"_s);
        }
        const double content = UsedItems::Content(*quantity, number);
        const double delta = call.kind == UsedItems::Booking::Kind::Used ? static_cast<double>(call.use)
                                                                         : -static_cast<double>(call.use);
        double result = left.value(section, static_cast<double>(*used)) + delta;
        if (UsedItems::Exceeds(result, content)) {
            refuse(u"購入リストの「"_s + goods + u"」は使用内容量が購入した内容量（"_s +
                   mFormat::DoubleToText(content) + Ini_GetString(section, Key::Unit, u"L"_s, file) +
                   u"）を超えるため、使用量を記録できません。"_s);
        }
        // Past both refusals only rounding slack is left to clamp. The upper bound is held at 0 or
        // more because std::clamp needs its bounds in order, even for a negative content.
        if (UsedItems::BelowZero(result, content)) {
            refuse(u"購入リストの「"_s + goods +
                   u"」は使用内容量が0未満になるため、使用量を取り消せません。"_s);
        }
        // Within the slack of the stored text: exactly full, or exactly empty.
        result = std::clamp(result, 0.0, std::max(content, 0.0));
        // Each booking is stored as its text, so the next one starts from that.
        result =
            static_cast<double>(mFormat::TextToSingle(mFormat::SingleToText(static_cast<float>(result))));
        // Keeps the sections in the order of their first booking, each once, since a QHash
        // iterates in no dependable order.
        if (!left.contains(section)) {
            order << section;
        }
        left.insert(section, result);
    }
    QList<mIniFile::IniEdit> edits;
    for (const QString& section : std::as_const(order)) {
        edits.append({section, Key::Used, mFormat::SingleToText(static_cast<float>(left.value(section)))});
    }
    return edits;
}

void PurchaseLog::BookingsWritten()
{
    // m_today is invalid until setToday is called, and the clock's current day is then used for
    // each reload.
    LogGetData(m_today.isValid() ? m_today : Clock::today());
}

} // namespace purchase
