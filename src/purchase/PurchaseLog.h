#pragma once

#include "fuellog/RecordLog.h"
#include "shell/UsedItem.h"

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

/// The keys of one purchase, as the input form writes them: Date,
/// Category, SubCategory, Maker, Goods, Quantity, Unit, Place, Price,
/// Number, Used, Photo and Memo (Date, Place, Price and Memo those of every
/// dated record).
namespace Key
{
using namespace RecordLog::Key;
inline const QString Category = QStringLiteral("Category");
inline const QString SubCategory = QStringLiteral("SubCategory");
inline const QString Maker = QStringLiteral("Maker");
inline const QString Goods = QStringLiteral("Goods");
inline const QString Quantity = QStringLiteral("Quantity");
inline const QString Unit = QStringLiteral("Unit");
inline const QString Number = QStringLiteral("Number");
inline const QString Used = QStringLiteral("Used");
inline const QString Photo = QStringLiteral("Photo");
} // namespace Key

/// "Purchase.log" in the folder of the vehicle data file.
QString LogFileOf(const QString& vehicleFolder);

/// One purchase as read from the file, with the readers' defaults: Date
/// today, Quantity 1, Unit "L", Price 0, Number 1, Used 0, texts empty.
/// Price and Number read as the integer at the start of their text.
/// Unreadable names Quantity and Used when their stored text is no number:
/// they read as 0, so such a purchase is never offered for booking.
struct PurchaseRecord : RecordLog::DatedRecord {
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

    /// Quantity × Number, unrounded.
    double Content() const { return UsedItems::Content(Quantity, Number); }
    /// Used equals its content ("使用済" in the list), compared within the
    /// slack of a stored single: a content of 0 with nothing used is used up.
    bool IsUsedUp() const { return Unreadable.isEmpty() && UsedItems::IsFull(Used, Content()); }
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
///
/// Bind takes LogFile as FilePath + "/Purchase.log"; LogGetData loads every
/// purchase in date order (a failed number the book reports as
/// "購入リスト　ログ取得エラー" once).
class PurchaseLog final : public RecordLog::DatedLog<PurchaseRecord, &LogFileOf, &ReadRecord>,
                          public UsedItemBooking
{
public:
    QString Category(int32_t i) const { return Record(i).Category; }
    QString SubCategory(int32_t i) const { return Record(i).SubCategory; }
    QString Maker(int32_t i) const { return Record(i).Maker; }
    QString Goods(int32_t i) const { return Record(i).Goods; }
    float Quantity(int32_t i) const { return Record(i).Quantity; }
    QString Unit(int32_t i) const { return Record(i).Unit; }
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
    void ExtractionUsed(const QString& section, float use);
    void ExtractionUndo(const QString& section, float use);

    /// The bookings of a save: LogFile.
    QString BookingFile() const override { return LogFile(); }
    /// The Used keys the calls leave, each refused as ExtractionUsed and
    /// ExtractionUndo refuse it; a later call on the same purchase starts
    /// from what the earlier ones left. Nothing is written.
    QList<mIniFile::IniEdit> PlanBookings(const QList<UsedItems::Booking>& calls) override;
    /// Reloads the log.
    void BookingsWritten() override;

    /// The day a reload after a booking takes for a missing Date (today by default).
    void setToday(const QDate& today) { m_today = today; }

private:
    void book(const QString& section, float use, UsedItems::Booking::Kind kind);

    QDate m_today;
};

} // namespace purchase
