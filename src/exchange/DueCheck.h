#pragma once

#include "exchange/PartLog.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

namespace shell
{
class ITicker;
}

namespace exchange
{

/// The exchange a part's cycle is measured from.
struct LastExchange {
    int64_t od = 0;
    /// Invalid when it is the vehicle's purchase date and that is no date:
    /// the months cannot be counted then.
    QDate date;
};

/// What the due check needs of the vehicle besides the part.
struct VehicleReading {
    /// Odometer of the last fill-up; empty when the fuel log has none or is
    /// switched off, and the delivery odometer stands in.
    std::optional<float> lastFuelOd;
    int32_t deliveryMile = 0;
    QString purchaseDate; ///< as stored, read by parseLogDate
    QDate today;

    int64_t currentOdometer() const;
};

/// A stored date as the program reads dates (mFormat::ParseDate); invalid
/// when the text is no date.
QDate parseLogDate(const QString& text);

/// The entry with the greatest odometer (the first of equals), or the
/// delivery when the log is empty (its date invalid when the purchase date
/// is no date). Empty when that entry's date does not read.
std::optional<LastExchange> lastExchange(const std::vector<ExLogData>& entries,
                                         const VehicleReading& vehicle);

/// The ticker text when the part is due, the distance test first; the
/// distance must be exceeded, and a month count equal to the cycle is due
/// from the day of the month of the last exchange on. Without a date of
/// the last exchange only the distance is tested.
std::optional<QString> dueMessage(const QString& title, int32_t cycleKm, int32_t cycleMonth, int64_t current,
                                  const LastExchange& last, const QDate& today);

/// How a due check ended.
enum class CheckOutcome {
    Checked,
    /// The date of the log's last exchange is no date: the ticker is untouched.
    LogDateUnreadable,
    /// The part has a month cycle and no entry, and the vehicle's purchase
    /// date is no date: it was tested by distance alone.
    PurchaseDateUnreadable,
};

/// A part's place in the ticker: one slot while it is due, kept across
/// checks so only its text changes.
class DueSlot
{
public:
    int32_t tickerIndex() const { return m_index; }
    /// Places, rewrites or removes the message.
    CheckOutcome check(shell::ITicker& ticker, const QString& title, int32_t cycleKm, int32_t cycleMonth,
                       const std::vector<ExLogData>& entries, const VehicleReading& vehicle);
    void remove(shell::ITicker& ticker);

private:
    int32_t m_index = -1;
};

} // namespace exchange
