#pragma once

#include "common/UsedItem.h"
#include "fuellog/RecordLog.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

/// The purchase list's store: "Purchase.log" beside the vehicle data file,
/// one section per purchase (the RecordLog layout), and the bookings of
/// used amounts that the fill-up and exchange forms make in it.
namespace purchase
{

/// The keys of one purchase, in the order the input form writes them.
namespace Key
{
inline const QString Date = QStringLiteral("Date");
inline const QString Category = QStringLiteral("Category");
inline const QString SubCategory = QStringLiteral("SubCategory");
inline const QString Maker = QStringLiteral("Maker");
inline const QString Goods = QStringLiteral("Goods");
inline const QString Quantity = QStringLiteral("Quantity");
inline const QString Unit = QStringLiteral("Unit");
inline const QString Place = QStringLiteral("Place");
inline const QString Price = QStringLiteral("Price");
inline const QString Number = QStringLiteral("Number");
inline const QString Used = QStringLiteral("Used");
inline const QString Photo = QStringLiteral("Photo");
inline const QString Memo = QStringLiteral("Memo");
} // namespace Key

/// "Purchase.log" in the folder of the vehicle data file.
QString LogFileOf(const QString& vehicleFolder);

/// One purchase as read from the file, with the readers' defaults: Date
/// today, Quantity 1, Unit "L", Price 0, Number 1, Used 0, texts empty.
/// Price and Number read as the integer at the start of their text.
struct PurchaseRecord {
    QString Section;
    QString Date;
    QString Category;
    QString SubCategory;
    QString Maker;
    QString Goods;
    float Quantity = 1;
    QString Unit;
    QString Place;
    int32_t Price = 0;
    int32_t Number = 1;
    float Used = 0;
    /// Full path as stored; empty when there is none.
    QString Photo;
    /// Lines joined with "<>", as stored.
    QString Memo;
    /// Keys (Quantity, Used) whose stored text is no number; they read as 0,
    /// so such a purchase is never offered for booking.
    QStringList Unreadable;

    /// Quantity × Number, unrounded.
    double Content() const { return UsedItems::Content(Quantity, Number); }
    /// Used to its content ("使用済" in the list; the picker hides it).
    bool IsUsedUp() const { return Unreadable.isEmpty() && UsedItems::IsUsedUp(Used, Content()); }
};

/// Reads the purchase `section` of `logFile` key by key (GetItem); `today`
/// stands in for a missing Date. Never raises: a number that is no number
/// is named in Unreadable.
PurchaseRecord ReadRecord(const QString& logFile, const QString& section, const QDate& today);

/// The loaded purchase log (cPurchase's records): the purchases of one
/// vehicle in date order, their total, and the bookings of used amounts.
///
/// Index arguments are 0-based date-order positions from 0 to LogCount() - 1;
/// an index outside raises a VbError (9) to the caller.
///
/// Opening a damaged log changes nothing in it: numbers that cannot be read
/// are taken as 0 for that purchase (see PurchaseRecord::Unreadable) and the
/// load goes on.
class PurchaseLog final : public RecordLog::LoadedLog<PurchaseRecord>, public UsedItemBooking
{
public:
    /// Binds to a vehicle data file: FileName, FilePath (its folder), LogFile
    /// (FilePath + "/Purchase.log"). LogCount stays as it is until the next load.
    void Bind(const QString& vehicleFile) { bind(vehicleFile, &LogFileOf); }

    /// Loads every purchase of LogFile in date order (`today` for a missing
    /// Date). Returns false when a stored number could not be read;
    /// everything readable is loaded either way, and Problem() says what was
    /// not (the book reports "購入リスト　ログ取得エラー" once).
    bool LogGetData(const QDate& today);

    QString Section(int32_t i) const { return Record(i).Section; }
    QString Dates(int32_t i) const { return Record(i).Date; }
    QString Category(int32_t i) const { return Record(i).Category; }
    QString SubCategory(int32_t i) const { return Record(i).SubCategory; }
    QString Maker(int32_t i) const { return Record(i).Maker; }
    QString Goods(int32_t i) const { return Record(i).Goods; }
    float Quantity(int32_t i) const { return Record(i).Quantity; }
    QString Unit(int32_t i) const { return Record(i).Unit; }
    int32_t Price(int32_t i) const { return Record(i).Price; }
    QString Place(int32_t i) const { return Record(i).Place; }
    int32_t Number(int32_t i) const { return Record(i).Number; }
    float Used(int32_t i) const { return Record(i).Used; }
    QString Memo(int32_t i) const { return Record(i).Memo; }
    QString Photo(int32_t i) const { return Record(i).Photo; }

    /// The categories of the loaded purchases in order of first appearance
    /// (compared exactly), for the tab's filter.
    QStringList Categories() const { return distinct(&PurchaseRecord::Category); }

    /// Adds `use` to Used of the purchase `section`, or takes it off (Undo):
    /// Used is read afresh from the file (an edit since the load counts),
    /// the result written as single-precision text and the log reloaded.
    /// Refused with a VbError (UsedItems::kBookingRefused, its description
    /// the message for the user) and nothing written when the section is no
    /// longer in the file, its Used, Quantity or Number cannot be read, or
    /// the result would lie above Quantity × Number or below 0. A result
    /// within the slack of a text round trip is stored as the content (or 0).
    /// A failed write raises (31036) after the INI layer's message.
    void ExtractionUsed(const QString& section, float use) override;
    void ExtractionUndo(const QString& section, float use) override;

    /// The day a reload after a booking takes for a missing Date (today by default).
    void setToday(const QDate& today) { m_today = today; }

private:
    void book(const QString& section, double delta);

    QDate m_today;
};

} // namespace purchase
