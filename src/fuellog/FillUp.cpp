#include "fuellog/FillUp.h"

#include "common/failure/VbError.h"
#include "common/files/SaveJournal.h"
#include "common/text/Clock.h"
#include "common/text/mFormat.h"
#include "fuellog/MileageLog.h"
#include "fuellog/RecordLog.h"

#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace fuellog::FillUp
{

namespace
{

/// The nearest whole number as a double, an exact half to the even
/// neighbour; a double keeps totals beyond the 32-bit range.
double roundHalfEven(double value)
{
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff > 0.5) {
        return lower + 1;
    }
    if (diff < 0.5) {
        return lower;
    }
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

mIniFile::IniEdit set(const QString& section, const QString& key, const QString& value)
{
    return {section, key, value};
}

} // namespace

std::optional<QString> CalculatePrice(const QString& amountText, const QString& priceText, int32_t priceMode,
                                      int32_t calcMode)
{
    if (priceMode < 0 || priceMode > 1 || calcMode < 0 || calcMode > 2) {
        return std::nullopt;
    }
    const std::optional<double> a = mFormat::ParseNumber(amountText);
    const std::optional<double> p = mFormat::ParseNumber(priceText);
    // A box still being typed in (blank, "3.", ".") or a zero shows nothing.
    if (!a || !p || *a == 0 || *p == 0 || !std::isfinite(*a) || !std::isfinite(*p)) {
        return QString();
    }
    double value = static_cast<PriceMode>(priceMode) == PriceMode::Unit ? *p * *a : *p / *a;
    switch (static_cast<CalcMode>(calcMode)) {
    case CalcMode::Intact:
        break;
    case CalcMode::Round:
        value = roundHalfEven(value);
        break;
    case CalcMode::Fix:
        value = std::trunc(value);
        break;
    }
    return mFormat::DoubleToText(value);
}

QString MissingField(const QString& od, const QString& amount, const QString& price)
{
    if (od.trimmed().isEmpty()) {
        return u"走行距離を入力してください。"_s;
    }
    if (amount.trimmed().isEmpty()) {
        return u"給油量を入力してください。"_s;
    }
    if (price.trimmed().isEmpty()) {
        return u"金額を入力してください。"_s;
    }
    return {};
}

std::optional<QString> MemoToStored(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return StoredText::MemoToStored(text);
}

double PreviousOdometer(const Input& input, const LogState& log)
{
    const auto reading = [](float od) { return mFormat::TextToDouble(mFormat::SingleToText(od)); };
    if (input.edit) {
        if (input.editIndex > 0) {
            return reading(log.od(input.editIndex - 1));
        }
        return log.deliveryMile();
    }
    if (log.count > 0) {
        return reading(log.od(log.count - 1));
    }
    return log.deliveryMile();
}

namespace
{

/// The numbers the derived keys are worked out from.
struct Numbers {
    float typed = 0; ///< the odometer or trip as typed
    float amount = 0;
    double previous = 0; ///< the odometer before the record; 0 without a distance mode
};

/// Everything that can fail is converted first: nothing is written for a
/// box that does not hold a number. The derived values are worked out by
/// the recalculation's own arithmetic, from the numbers as every reader
/// takes them back, so a recalculation changes nothing of a saved record.
Numbers convertBoxes(const Input& in, const LogState& log)
{
    Numbers n;
    n.typed = mFormat::TextToSingle(in.od);
    n.amount = mFormat::TextToSingle(in.amount);
    const bool hasDistance = in.distanceMode == 0 || in.distanceMode == 1;
    if (hasDistance && n.amount == 0) {
        Raise(MileageCalc::kDivisionByZero, u"0 で除算しました。"_s);
    }
    n.previous = hasDistance ? PreviousOdometer(in, log) : 0.0;
    // The worked-out price is stored as the box shows it, fraction and all
    // (its readers take the whole yen), as the Windows program stored it; it
    // must be a number.
    if (in.priceMode >= 0) {
        mFormat::TextToDouble(in.price0);
        if (!in.price1.trimmed().isEmpty()) {
            mFormat::TextToDouble(in.price1);
        }
    }
    return n;
}

/// Od, Trip, Distance and Mileage: the typed one as typed, the other derived.
void addDistanceKeys(SavePlan& plan, const Input& in, const Numbers& n)
{
    QList<mIniFile::IniEdit>& e = plan.edits;
    const QString& section = plan.section;
    if (in.distanceMode == static_cast<int32_t>(DistanceMode::Od)) {
        plan.lastDistance = 0;
        const float trip = MileageCalc::TripFromOd(n.typed, n.previous);
        e << set(section, u"Od"_s, in.od);
        e << set(section, u"Trip"_s, mFormat::SingleToText(trip));
        e << set(section, u"Distance"_s, toString(DistanceMode::Od));
        e << set(section, u"Mileage"_s, MileageCalc::EconomyText(trip, n.amount));
    } else if (in.distanceMode == static_cast<int32_t>(DistanceMode::Trip)) {
        plan.lastDistance = 1;
        const float odometer = MileageCalc::OdFromTrip(n.typed, n.previous);
        e << set(section, u"Od"_s, mFormat::SingleToText(odometer));
        e << set(section, u"Trip"_s, in.od);
        e << set(section, u"Distance"_s, toString(DistanceMode::Trip));
        e << set(section, u"Mileage"_s, MileageCalc::EconomyText(n.typed, n.amount));
    }
}

/// UnitPrice, Price and InputPrice: the typed box and the worked-out one.
void addPriceKeys(SavePlan& plan, const Input& in)
{
    QList<mIniFile::IniEdit>& e = plan.edits;
    const QString& section = plan.section;
    if (in.priceMode == static_cast<int32_t>(PriceMode::Unit)) {
        plan.lastPrice = 0;
        e << set(section, u"UnitPrice"_s, in.price0);
        e << set(section, u"Price"_s, in.price1);
        e << set(section, u"InputPrice"_s, toString(PriceMode::Unit));
    } else if (in.priceMode == static_cast<int32_t>(PriceMode::Total)) {
        plan.lastPrice = 1;
        e << set(section, u"Price"_s, in.price0);
        e << set(section, u"UnitPrice"_s, in.price1);
        e << set(section, u"InputPrice"_s, toString(PriceMode::Total));
    }
}

/// FuelAdd1..5 removed, then the picked additives from FuelAdd1 on; nothing
/// when the picker gave no candidates.
void addAdditiveKeys(SavePlan& plan, const QList<UsedItemRecord>& additives)
{
    if (additives.isEmpty()) {
        return;
    }
    for (int n = 1; n <= kMaxFuelAdd; ++n) {
        plan.edits << mIniFile::IniEdit{plan.section, u"FuelAdd"_s + QString::number(n), std::nullopt};
    }
    // Written after the booking, which leaves every ticked one booked.
    int j = 0;
    for (const QString& entry : UsedItems::EntriesOf(additives)) {
        plan.edits << set(plan.section, u"FuelAdd"_s + QString::number(++j), entry);
    }
}

} // namespace

SavePlan BuildSave(const Input& in, const QString& section, const LogState& log)
{
    SavePlan plan;
    plan.section = section;
    const Numbers numbers = convertBoxes(in, log);

    plan.edits << set(section, u"Date"_s, mFormat::ShortDate(in.date));
    plan.edits << set(section, u"Amount"_s, in.amount);
    addDistanceKeys(plan, in, numbers);
    addPriceKeys(plan, in);
    if (in.calcMode >= 0 && in.calcMode <= 2) {
        plan.lastCalc = in.calcMode;
        plan.edits << set(section, u"Decimal"_s, toString(static_cast<CalcMode>(in.calcMode)));
    }
    plan.edits << set(section, u"Gas"_s, in.gas);
    plan.edits << set(section, u"GS"_s, in.gs);
    plan.edits << mIniFile::IniEdit{section, u"Memo"_s, MemoToStored(FitMemo(in.memo))};
    addAdditiveKeys(plan, in.additives);
    return plan;
}

QString Write(const SavePlan& plan, const QString& logFile, UsedItems::Ledger& additives,
              UsedItemBooking* purchase, LoadedRecord& record, QString& notice, const QDateTime& now)
{
    SaveJournal::Transaction save(QFileInfo(logFile).absolutePath());
    const SaveJournal::NoticeTo told(save, notice);
    // The record first, under the save's lock: a new one is named against the
    // log as it is then; one the log holds must be as the form read it, and
    // books from what it stores there, before the bookings are worked out.
    QString section = plan.section;
    LoadedRecord written;
    save.EditIniWith(logFile, [&] {
        RecordLog::LockedWrite w = RecordLog::WriteUnderLock(plan.edits, plan.section, record, logFile,
                                                             now.isValid() ? now : Clock::now());
        if (!plan.section.isEmpty()) {
            additives.BookedOnDisk(ReadFuelAdd(logFile, w.section));
        }
        section = w.section;
        written = std::move(w.written);
        return w.edits;
    });
    UsedItems::SaveBookings bookings = UsedItems::SaveBookings::Plan({&additives}, purchase, save);
    if (!save.Commit()) {
        Raise(vberr::SaveError, save.error());
    }
    record = written;
    bookings.Written();
    return section;
}

QString NewSectionName(const QDateTime& now, const QStringList& existing)
{
    QDateTime at = now;
    for (;;) {
        const QString name = mFormat::SectionName(at);
        if (!existing.contains(name, Qt::CaseInsensitive)) {
            return name;
        }
        at = at.addSecs(1);
    }
}

} // namespace fuellog::FillUp
