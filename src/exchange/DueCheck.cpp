/*
 * Decides whether a part is due for exchange and keeps its ticker message in step. A check first
 * picks the exchange to count from, then tests distance and months against the cycle, and finally
 * places, rewrites or removes the text. The only state kept between checks is the slot's ticker
 * index, so a slot has to be given the same ticker each time.
 */
#include "exchange/DueCheck.h"

#include "common/text/mFormat.h"
#include "shell/ShellServices.h"

#include <cmath>

namespace exchange
{

int64_t VehicleReading::currentOdometer() const
{
    // Halves go to the even km, as the fuel log's own figures do.
    return lastFuelOd ? int64_t(std::nearbyint(double(*lastFuelOd))) : deliveryMile;
}

QDate parseLogDate(const QString& text)
{
    // The date conversion every reader of the program uses: a purchase date
    // written "2020-04-01" or "2020年4月1日" is a date here as everywhere.
    return mFormat::ParseDate(text).value_or(QDate());
}

std::optional<LastExchange> lastExchange(const std::vector<ExLogData>& entries, const VehicleReading& vehicle)
{
    if (entries.empty())
        return LastExchange{vehicle.deliveryMile, parseLogDate(vehicle.purchaseDate)};
    const ExLogData* best = &entries.front();
    for (const auto& e : entries)
        if (e.od > best->od)
            best = &e;
    const QDate d = parseLogDate(best->date);
    if (!d.isValid())
        return std::nullopt;
    return LastExchange{best->od, d};
}

std::optional<QString> dueMessage(const QString& title, int32_t cycleKm, int32_t cycleMonth, int64_t current,
                                  const LastExchange& last, const QDate& today)
{
    // With the last exchange at 10000 and a cycle of 5000, a reading of 15000 gives nothing and
    // 15001 reports 5001 km. A cycle of 0 turns the test off.
    if (cycleKm != 0 && current > last.od + cycleKm)
        return title + QStringLiteral("の交換時期です。(前回の交換から") +
               QString::number(current - last.od) + QStringLiteral("ｋｍ経過)");
    if (cycleMonth != 0 && last.date.isValid()) {
        // From 2024-11-20 to 2025-02-19 this gives 12 + 2 - 11 = 3; with a cycle of 3 the part is
        // not yet due, as 20 > 19, but is the next day. After an exchange on the 31st, a shorter
        // month passes without a match and the part falls due on the 1st of the following one.
        const int months = (today.year() - last.date.year()) * 12 + today.month() - last.date.month();
        if (months > cycleMonth || (months == cycleMonth && last.date.day() <= today.day()))
            return title + QStringLiteral("の交換時期です。(前回の交換日　") +
                   last.date.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(")");
    }
    return std::nullopt;
}

CheckOutcome DueSlot::check(shell::ITicker& ticker, const QString& title, int32_t cycleKm, int32_t cycleMonth,
                            const std::vector<ExLogData>& entries, const VehicleReading& vehicle)
{
    if (cycleKm == 0 && cycleMonth == 0)
        return CheckOutcome::Checked;
    const auto last = lastExchange(entries, vehicle);
    if (!last)
        return CheckOutcome::LogDateUnreadable;
    const auto message =
        dueMessage(title, cycleKm, cycleMonth, vehicle.currentOdometer(), *last, vehicle.today);
    if (!message)
        remove(ticker);
    else if (m_index < 0)
        m_index = ticker.ItemAdd(*message);
    else
        ticker.ItemEdit(m_index, *message);
    // Today never stands in for a purchase date that is no date.
    return cycleMonth != 0 && !last->date.isValid() ? CheckOutcome::PurchaseDateUnreadable
                                                    : CheckOutcome::Checked;
}

void DueSlot::remove(shell::ITicker& ticker)
{
    if (m_index >= 0) {
        ticker.ItemRemove(m_index);
        // Back to -1, so a second removal does nothing and the next due check adds a new item.
        m_index = -1;
    }
}

} // namespace exchange
