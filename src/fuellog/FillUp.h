#pragma once

#include "common/ini/LoadedRecord.h"
#include "common/ini/StoredText.h"
#include "common/ini/mIniFile.h"
#include "fuellog/MileageCalc.h"
#include "shell/UsedItem.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

/// The fill-up form's rules without its widgets: the price pair worked out
/// while typing, the checks and conversions of a save, the keys of the
/// record, the section name of a new record and the memo's stored form. The
/// booking of fuel additives is the purchase list's (UsedItems::Ledger).
namespace fuellog::FillUp
{

/// Positions of the form's mode combos, the same values as the stored modes
/// of the record; -1 is "no selection".
using DistanceMode = fuellog::DistanceMode;
using PriceMode = fuellog::InputPrice;
using CalcMode = fuellog::Decimal;

/// The stored texts of the modes (Distance "Od"/"Trip", InputPrice
/// "Unit"/"Total", Decimal "Intact"/"Round"/"Fix") and back; an unknown text
/// gives nothing.
using fuellog::distanceFromString;
using fuellog::toString;
inline std::optional<PriceMode> priceFromString(const QString& text)
{
    return fuellog::inputPriceFromString(text);
}
inline std::optional<CalcMode> calcFromString(const QString& text)
{
    return fuellog::decimalFromString(text);
}

/// Longest texts the number boxes take.
inline constexpr int kOdMaxLength = 7;
inline constexpr int kAmountMaxLength = 5;
inline constexpr int kPriceMaxLength = 6;

/// The worked-out price box for the amount and the typed price (texts as in
/// the boxes): unit price typed gives the total p × a, total typed gives the
/// unit price p / a; Round takes the nearest whole number (an exact half to
/// the even neighbour), Fix drops the fraction; the text has up to 15
/// significant digits. While either text is blank, not yet a number (".",
/// "1.2.") or zero, the box is empty (an empty text): typing is never
/// interrupted. Nothing (keep the box's text) when a mode is -1.
std::optional<QString> CalculatePrice(const QString& amount, const QString& price, int32_t priceMode,
                                      int32_t calcMode);

/// The message of the first required box left blank (after trimming): the
/// distance "走行距離を入力してください。", the amount
/// "給油量を入力してください。", the typed price "金額を入力してください。";
/// empty when all three are filled.
QString MissingField(const QString& od, const QString& amount, const QString& price);

using StoredText::FitMemo;
using StoredText::StoredToMemo;
/// Box text → stored memo: lines joined with "<>"; nothing when the memo is
/// blank (the key is removed then).
std::optional<QString> MemoToStored(const QString& text);

/// Everything a save takes from the form, as the boxes hold it.
struct Input {
    /// Edit mode: the record's section and date-order position.
    bool edit = false;
    QString editSection;
    int32_t editIndex = 0;

    QDate date;
    int32_t distanceMode = 0; ///< DistanceMode, -1 none
    QString od;               ///< the typed odometer or trip
    QString amount;
    int32_t priceMode = 0; ///< PriceMode, -1 none
    QString price0;        ///< the typed price
    QString price1;        ///< the worked-out price as the box shows it (not stored)
    int32_t calcMode = 0;  ///< CalcMode, -1 none
    QString gas;
    QString gs;
    QString memo; ///< box text, lines separated by "\n"
    /// The picker's candidates after the last completed pick; empty when the
    /// picker was not used, only cancelled or found nothing: the stored
    /// additive keys are then left alone.
    QList<UsedItemRecord> additives;
};

/// What the save reads of the log: the records as last loaded, and the
/// delivery odometer (asked only when the first record's predecessor is needed).
struct LogState {
    int32_t count = 0;
    std::function<float(int32_t)> od;
    std::function<int32_t()> deliveryMile;
};

/// The odometer before the record: new mode the latest record's (Od(count - 1))
/// or the delivery odometer for an empty log; edit mode Od(index - 1), or the
/// delivery odometer for the first record. A reading is taken as the number
/// its text shows (12345.6, not the single's 12345.599609375), so a trip
/// from it is stored as the driver reckons it ("154.4", not "154.4004").
double PreviousOdometer(const Input& input, const LogState& log);

/// The whole write of one save, built before anything is written.
struct SavePlan {
    QString section;
    /// Every key of the record in the order the form writes them, for one
    /// Ini_SetKeys; FuelAdd1..5 are removed and rewritten only when the
    /// input carries candidates.
    QList<mIniFile::IniEdit> edits;
    /// The remembered modes the save sets (nothing where no mode is selected).
    std::optional<int32_t> lastDistance;
    std::optional<int32_t> lastPrice;
    std::optional<int32_t> lastCalc;
};

/// Checks and converts every field and builds the keys of `section`. Raises
/// a VbError, before anything is written, for a distance or amount or typed
/// price that is no number (13) and a zero amount (11, the economy's
/// division). Typed values are written as typed; the derived trip or
/// odometer as single-precision text; Mileage with "0.0"; the worked-out
/// price as its box shows it (input.price1), as the Windows form stored
/// it: with "そのまま" that is the unrounded text ("4189.625",
/// "138.888888888889"), which the next recalculation (MileageCalc) rewrites
/// as whole yen or two decimals; every other value of the record, and a
/// price already in that form, the recalculation leaves as saved.
SavePlan BuildSave(const Input& input, const QString& section, const LogState& log);

/// The write of a save: the record's keys and the bookings of its
/// additives in one transaction (its journal beside the log), so the record
/// and the purchase list agree even when the program is killed midway.
/// A plan without a section is a new record: its name is chosen under the
/// save's lock against the log as it is then (NewSectionName of `now`).
/// A plan with one (an edit, or the retry of a new record) writes a record
/// the log holds: under the lock the log must still hold it as `record`
/// has it (the form's reading, then what its last write left), and its
/// bookings are worked out from the additives it stores there; a record
/// another writer changed or removed since raises SaveError (31036) with
/// the refusal, nothing of the save written. Raises before anything is
/// written as UsedItems::SaveBookings::Plan does, and SaveError when the
/// files could not be written: nothing of the save is then in either file.
/// Afterwards the ledger counts its bookings as made and `record` is the
/// record as written. Returns the section written. `notice` gets what the
/// driver is to be told of the save (SaveJournal::Transaction::notice), also
/// when it raises: the window shows it.
QString Write(const SavePlan& plan, const QString& logFile, UsedItems::Ledger& additives,
              UsedItemBooking* purchase, LoadedRecord& record, QString& notice, const QDateTime& now = {});

/// The section of a new record: the date and time of `now`
/// (mFormat::SectionName), moved on by a second while it names a section of
/// `existing` (compared as the INI layer does, without regard to case), so an
/// earlier record is never overwritten.
QString NewSectionName(const QDateTime& now, const QStringList& existing);

} // namespace fuellog::FillUp
