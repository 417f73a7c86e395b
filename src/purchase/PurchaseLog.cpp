#include "PurchaseLog.h"

#include "common/Clock.h"
#include "common/VbError.h"
#include "common/mFormat.h"
#include "common/mIniFile.h"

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
    PurchaseRecord r;
    r.Section = section;
    r.Date = Ini_GetString(section, Key::Date, mFormat::ShortDate(today), file);
    r.Category = Ini_GetString(section, Key::Category, QString(), file);
    r.SubCategory = Ini_GetString(section, Key::SubCategory, QString(), file);
    r.Maker = Ini_GetString(section, Key::Maker, QString(), file);
    r.Goods = Ini_GetString(section, Key::Goods, QString(), file);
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

bool PurchaseLog::LogGetData(const QDate& today)
{
    load([&today](const QString& file, const QString& section) { return ReadRecord(file, section, today); });
    return std::all_of(Records().cbegin(), Records().cend(),
                       [](const PurchaseRecord& r) { return r.Unreadable.isEmpty(); });
}

void PurchaseLog::ExtractionUsed(const QString& section, float use)
{
    book(section, static_cast<double>(use));
}

void PurchaseLog::ExtractionUndo(const QString& section, float use)
{
    book(section, -static_cast<double>(use));
}

void PurchaseLog::book(const QString& section, double delta)
{
    const QString file = LogFile();
    QStringList sections;
    mIniFile::Ini_EnumSection(sections, file);
    if (!sections.contains(section)) {
        refuse(u"購入リストに「"_s + section +
               u"」の購入記録がありません。削除されたか書き換えられています。"_s);
    }
    // Read afresh: an edit since the last load is what is booked on.
    const QString goods = Ini_GetString(section, Key::Goods, QString(), file);
    const std::optional<float> used = readSingle(section, Key::Used, u"0"_s, file);
    const std::optional<float> quantity = readSingle(section, Key::Quantity, u"1"_s, file);
    const int32_t number = Ini_GetLng(section, Key::Number, 1, file);
    if (!used || !quantity) {
        refuse(u"購入リストの「"_s + goods +
               u"」は内容量か使用内容量が数値でないため、使用量を記録できません。"_s);
    }
    const double content = UsedItems::Content(*quantity, number);
    double result = static_cast<double>(*used) + delta;
    if (UsedItems::Exceeds(result, content)) {
        refuse(u"購入リストの「"_s + goods + u"」は使用内容量が購入した内容量（"_s +
               mFormat::DoubleToText(content) + Ini_GetString(section, Key::Unit, u"L"_s, file) +
               u"）を超えるため、使用量を記録できません。"_s);
    }
    if (UsedItems::BelowZero(result, content)) {
        refuse(u"購入リストの「"_s + goods + u"」は使用内容量が0未満になるため、使用量を取り消せません。"_s);
    }
    // Within the slack of the stored text: exactly full, or exactly empty.
    result = std::clamp(result, 0.0, std::max(content, 0.0));
    const QString text = mFormat::SingleToText(static_cast<float>(result));
    if (!mIniFile::Ini_SetKeys({{section, Key::Used, text}}, file)) {
        Raise(vberr::SaveError);
    }
    LogGetData(m_today.isValid() ? m_today : Clock::today());
}

} // namespace purchase
