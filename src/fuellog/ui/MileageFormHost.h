#pragma once

#include <QString>

#include <cstdint>

namespace fuellog
{

/// What the fill-up form (fMileage) uses of the fuel log that opened it.
/// cMileage implements it; tests pass a fake.
///
/// The form reads the remembered modes when it loads and sets them when a
/// save reaches them; it reads Count and Od to work out the distance that
/// was not typed; it writes the record into LogFile and then has the book
/// append the list row (new records only) and load the log again. It sets
/// the cancel flag when the user cancels and clears it when a save succeeds.
class MileageFormHost
{
public:
    virtual ~MileageFormHost() = default;

    /// Remembered distance mode: 0 the odometer is typed, 1 the trip.
    virtual int32_t LastDistance() const = 0;
    virtual void setLastDistance(int32_t value) = 0;
    /// Remembered price mode: 0 the unit price is typed, 1 the total.
    virtual int32_t LastPrice() const = 0;
    virtual void setLastPrice(int32_t value) = 0;
    /// Remembered rounding of the worked-out price: 0 Intact, 1 Round, 2 Fix.
    virtual int32_t LastCalc() const = 0;
    virtual void setLastCalc(int32_t value) = 0;

    /// Number of fill-ups as last loaded (LogCount): 0 for none, -1 before
    /// the first load.
    virtual int32_t Count() const = 0;
    /// Odometer of the fill-up at the 0-based date-order index; an index
    /// outside 0..Count()-1 raises a VbError (9).
    virtual float Od(int32_t index) const = 0;
    /// Full path of the vehicle's Mileage.log.
    virtual QString LogFile() const = 0;

    /// Loads the log again (traps its own failures).
    virtual void LogGetData() = 0;
    /// Appends the list row of the record `section` (edit false; `row` is
    /// ignored) or rewrites the 1-based row `row` (edit true). Traps its own
    /// failures. The form calls it with edit false after saving a new record.
    virtual void LogAdd(const QString& section, bool edit, int32_t row) = 0;

    /// The form's result: true when the user cancelled, false after a save.
    virtual void setFormCancel(bool cancel) = 0;
};

} // namespace fuellog
