#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "common/failure/VbError.h"
#include "common/ini/IniCache.h"
#include "common/ini/LoadedRecord.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace mIniFile
{
struct IniEdit;
}

namespace fuellog
{

/// Most additive entries a fill-up holds (FuelAdd1 to FuelAdd5).
inline constexpr int kMaxFuelAdd = 5;

/// The additive entries of the record `section` of `file`: FuelAdd1 upwards
/// to the first missing or empty key, at most kMaxFuelAdd (entries are
/// numbered without gaps).
QStringList ReadFuelAdd(const QString& file, const QString& section);

/// One fill-up of Mileage.log as GetItem reads it, with the readers'
/// defaults: Date empty, Od/Trip/Amount/Mileage/UnitPrice "0", Price 0 (the
/// integer part of the stored text), Distance "Od", InputPrice "Total",
/// Decimal "Intact", Gas and GS "不明", Memo empty (lines joined with "<>"),
/// the additive entries from FuelAdd1 up to the first missing or empty key,
/// at most five.
struct MileageRecord {
    /// The section name: the record's identity.
    QString Section;
    /// 0-based date-order position (GetLogIndex of Section).
    int32_t Index = 0;
    QString Date;
    float Od = 0;
    float Trip = 0;
    QString Distance;
    float UnitPrice = 0;
    int32_t Price = 0;
    QString InputPrice;
    QString Decimal;
    QString Gas;
    QString GS;
    float Amount = 0;
    float Mileage = 0;
    QString Memo;
    /// The additive entries (UsedItemEntry texts, fields joined with "<>").
    QStringList FuelAdd;
    /// Keys whose stored text was no number; they read as 0.
    QStringList Unreadable;

    int32_t FuelCount() const { return static_cast<int32_t>(FuelAdd.size()); }
};

/// The texts of the four labels beside the fuel list, all empty while the
/// log has no record.
struct LabelTexts {
    /// lblMileageTP: TotalPrice as "Currency" ("¥4,388").
    QString TotalPrice;
    /// lblAverageMile: AverageMileage as "Fixed" ("12.60").
    QString AverageMile;
    /// lblAverageAmount: AverageAmount as "Fixed".
    QString AverageAmount;
    /// lblAverageUnit: AverageUnit as "Currency".
    QString AverageUnit;

    bool operator==(const LabelTexts&) const = default;
};

/// The data side of the fuel log book (cMileage): the bound vehicle, the
/// fill-ups of its Mileage.log loaded into per-entry arrays in date order,
/// the derived values and the recalculation pass.
///
/// Index arguments are 0-based positions in date order (SectionList), valid
/// from 0 to LogCount() - 1; an index outside that range raises a VbError (9)
/// to the caller, with no message.
///
/// Loading takes a stored number that is no number as 0 for that record and
/// goes on with the others; the failure is logged and shown once per load.
class MileageLog
{
public:
    /// The vehicle's delivery odometer, the base of the first record's
    /// distance; 0 without a source (the book hands in its vehicle's).
    using DeliveryMileSource = std::function<int32_t()>;

    explicit MileageLog(DeliveryMileSource deliveryMile = {});

    void setDeliveryMileSource(DeliveryMileSource deliveryMile);

    // ---- Binding --------------------------------------------------------

    /// Binds to a vehicle data file: stores FileName, FilePath (its folder)
    /// and LogFile (FilePath + "/Mileage.log") and sets LogCount to 0. Does
    /// not test that the file exists (the book does, and stays unbound).
    void Bind(const QString& fileName);
    /// LogCount = 0, as the list set-up does; the arrays are kept.
    void ResetCount() { m_logCount = 0; }

    QString FileName() const { return m_fileName; }
    QString FilePath() const { return m_filePath; }
    QString LogFile() const { return m_logFile; }

    // ---- The loaded records ---------------------------------------------

    /// -1 before the first load, 0 after binding, then the enumeration
    /// result of the last load: the record count, 0 for none, -1 when the
    /// enumeration failed.
    int32_t LogCount() const { return m_logCount; }
    int32_t Count() const { return m_logCount; }

    /// The section names in date order, index 0 the earliest Date; empty
    /// after a load that found no record.
    const QStringList& SectionList() const { return m_sections; }

    QString Dates(int32_t i) const;
    float Od(int32_t i) const;
    float Trip(int32_t i) const;
    float Amount(int32_t i) const;
    float Mileage(int32_t i) const;
    float UnitPrice(int32_t i) const;
    int32_t Price(int32_t i) const;
    QString Gas(int32_t i) const;
    QString GS(int32_t i) const;
    QString Memo(int32_t i) const;
    /// The record's additive entries joined with "$$"; empty when none.
    QString FuelAdd(int32_t i) const;
    /// Number of additive entries, 0 to 5.
    int32_t FuelCount(int32_t i) const;

    // ---- Totals and averages (worked out on every call) -------------------

    /// Sum of Price over all records; 0 without records. Raises 6 when the
    /// sum leaves the 32-bit range.
    int32_t TotalPrice() const;
    /// Plain means over all records (summed in single precision, divided by
    /// LogCount; economy 0 counts like any other). Without records the
    /// division 0 / 0 raises (6).
    float AverageMileage() const;
    float AverageUnit() const;
    float AverageAmount() const;

    /// The four label texts as the last load (LogGetData) or completed
    /// recalculation worked them out; all empty while the log has no record.
    LabelTexts Labels() const { return m_labels; }

    // ---- Loading and recalculation ---------------------------------------

    /// Loads LogFile into SectionList and the arrays. Returns true when the
    /// book is to set its labels from Labels() (also when the log is empty,
    /// which gives empty texts), false when the load failed: then the
    /// failure has been logged as "cMileage.LogGetData" and shown as
    /// "燃費ログ取得エラー", the records read so far keep their values and the
    /// labels are not set. A record with a number that cannot be read gets
    /// 0 there and the load goes on (reported once, the same way); true is
    /// returned then.
    bool LogGetData();
    /// Reads the fuel log of `vehicleFile` now (the work of a read ahead,
    /// ReadAhead) for the next LogGetData of a log bound to that vehicle,
    /// which takes it while the INI cache still gives the document it was
    /// read from. Reads only.
    static void LoadAhead(const QString& vehicleFile);

    /// What keeps LogFile from being read as written (RecordLog::FileDamage),
    /// as the last load found it; empty when it read whole. A load says a
    /// damage once, when it is new, with the file and the reason.
    const QString& Damage() const { return m_damage; }

    /// The recalculation pass over the records in date order: derives the
    /// missing distance, the economy and the other price of each record and
    /// rewrites Distance, Od, Trip, Mileage, InputPrice, Decimal, Price and
    /// UnitPrice, in ONE rewrite of LogFile at the end.
    ///
    /// Returns true when the pass completed: the book then sets its labels
    /// (Labels()) and reads the log again (load, list, chart). Returns false
    /// when the log is empty (no message) or the pass failed: an enumeration
    /// failure, or a record that cannot be computed (an Amount of 0, a
    /// number that cannot be read) stops it at that record, the records
    /// before it and the keys already worked out for it are written, later
    /// records are untouched, and the failure is logged as
    /// "cMileage.LogCalculate" and shown as "燃費ログ再計算エラー"; the book
    /// then refreshes nothing. When only the final rewrite fails, the INI
    /// layer has reported it and true is still returned, so that the book's
    /// reload shows the file as it stands.
    bool LogCalculate();

    /// The derived distance of the record at index i over the arrays:
    /// mode "Od" (odometer known) gives Od(i) - Od(i - 1), "Trip" (trip
    /// known) Trip(i) + Od(i - 1), the delivery odometer standing in for
    /// Od(-1); any other mode 0. An index outside the arrays is logged as
    /// "cMileage.CalcDistance", shown as "燃費ログ 走行距離再計算エラー" and
    /// gives 0.
    float CalcDistance(const QString& mode, int32_t i);

    // ---- One record -------------------------------------------------------

    /// Reads the record of `section` from LogFile (see MileageRecord). A
    /// failure is logged as "cMileage.GetItem" and shown as
    /// "燃費ログ 選択ログの取得エラー"; the record keeps what was read. A
    /// number that cannot be read reads as 0 and is named in Unreadable,
    /// without a message (the load has reported it).
    MileageRecord GetItem(const QString& section) const;

    /// The 0-based position of `section` in SectionList, compared exactly;
    /// 0 when it is absent.
    int32_t GetLogIndex(const QString& section) const;

    /// The record `section` as the last load read it, for a removal from
    /// the list to compare with the file (LoadedRecord).
    LoadedRecord Loaded(const QString& section) const;

private:
    struct Entry {
        QString Dates;
        float Od = 0;
        float Trip = 0;
        float Amount = 0;
        float Mileage = 0;
        float UnitPrice = 0;
        int32_t Price = 0;
        QString Gas;
        QString GS;
        QString Memo;
        QString FuelAdd;
        int32_t FuelCount = 0;
    };

    /// The records of LogFile in date order (LogGetData without its report).
    void readRecords(std::optional<ErrObject>& numberFailure);
    /// Takes the records read ahead while the INI cache still gives the
    /// document they were read from; false when there are none to take.
    bool takeAhead(std::optional<ErrObject>& numberFailure);

    // The steps of LogCalculate.
    /// Counts and orders the records; their dates in that order, nothing
    /// when the log has none.
    std::optional<QStringList> orderRecords();
    /// Odometer, trip and economy of record i from what was typed.
    void recalculateDistance(int32_t i, QList<mIniFile::IniEdit>& edits);
    /// Price and unit price of record i by its input mode and rounding.
    void recalculatePrice(int32_t i, QList<mIniFile::IniEdit>& edits);
    void readTexts(int32_t i);
    /// Says what the load could not read; false when it failed.
    bool reportLoad(const std::optional<ErrObject>& err, const std::optional<ErrObject>& numberFailure);
    /// Saves the pass and works out the labels; reports a failure of the pass.
    bool finishCalculation(const QList<mIniFile::IniEdit>& edits, const std::optional<ErrObject>& err);

    const Entry& entry(int32_t i) const;
    float average(float Entry::*field) const;
    LabelTexts workOutLabels() const;
    int32_t deliveryMile() const;

    DeliveryMileSource m_deliveryMile;
    QString m_fileName;
    QString m_filePath;
    QString m_logFile;
    int32_t m_logCount = -1;
    QStringList m_sections;
    QList<Entry> m_entries;
    LabelTexts m_labels;
    QString m_damage;
    /// The document the last load read the records from.
    IniCache::ReadFrom m_readFrom;
};

} // namespace fuellog
