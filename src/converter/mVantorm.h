#pragma once

#include <QSet>
#include <QString>

#include <functional>

/// The conversions of one vehicle folder from the 0.7x layout to the 1.00
/// layout. Each reads its old file through the INI layer, builds the whole
/// new file in memory and writes it in one atomic replace at the end, so a
/// target is only replaced by a completed conversion. A record that cannot
/// be converted is reported and skipped; the rest of its log is converted.
namespace mVantorm
{

/// Receives one status line's text (without marker and time).
using StatusAdd = std::function<void(const QString&)>;

/// What one conversion did.
enum class Outcome {
    Converted, // the target was written, every record converted
    Partial,   // the target was written, some records skipped
    NoSource,  // nothing to convert: the target left as it was
    Failed,    // nothing written: the target left as it was
    /// The old file is damaged (the status names it, says what is wrong and
    /// how many records were read): what was read was converted and written.
    DamagedConverted,
    /// The old file is damaged and nothing of it could be converted: the
    /// target left as it was.
    DamagedUnread,
};

/// True for the outcomes a final line must mention as failures.
inline bool HasFailure(Outcome o)
{
    return o == Outcome::Partial || o == Outcome::Failed;
}

/// True for the outcomes of a damaged old file.
inline bool HasDamage(Outcome o)
{
    return o == Outcome::DamagedConverted || o == Outcome::DamagedUnread;
}

/// True when the target was written.
inline bool Written(Outcome o)
{
    return o == Outcome::Converted || o == Outcome::Partial || o == Outcome::DamagedConverted;
}

/// The status line of a damaged old file: `what` ("燃費ログ"), the file, what
/// is wrong (`damage`) and, for a log, how many records were read of it.
QString DamageLine(const QString& what, const QString& file, const QString& damage, int32_t recordsRead = -1);

/// The exchange keys already given to one vehicle's logs, so no two are equal.
class KeyRegistry
{
public:
    /// The date text, one blank and the first number `next` gives whose key
    /// is not yet taken; `next` is called again until one is free.
    QString take(const QString& date, const std::function<double(int attempt)>& next);

private:
    QSet<QString> m_taken;
};

/// The old vehicle data file into the new one (written even when the old
/// file is missing: every value then takes its default).
Outcome SpecChange(const QString& oldFile, const QString& newFile, const StatusAdd& status);
Outcome MileageChange(const QString& oldLog, const QString& newLog, const StatusAdd& status);
Outcome NoteChange(const QString& oldLog, const QString& newLog, const StatusAdd& status);

/// One exchangeable part of the run, in the order the run converts them.
struct PartFile {
    QString title;   // in messages; the engine oil has its own texts
    QString oldName; // in the old vehicle folder
    QString newName; // in the new vehicle folder
    QString rootTag;
    bool engineOil = false;
};
const QList<PartFile>& Parts();

/// Whether a vehicle data file is of the 0.7x layout, which the main program
/// must neither read as its own nor write into: its SPEC keys tell (the old
/// form writes "Dealer", "Form", "Year", "Displacement", "Gas"; the new one
/// "Brand", "Series", "ProductionYear", "EngineCapacity", "Gasoline"), and a
/// file that names neither is old when its folder holds an old part log and
/// none of the new ones. Reads only; letter case may differ.
bool IsOldLayoutVehicle(const QString& vehicleFile);

/// One old part log into its XML exchange log.
Outcome PartsConvert(const QString& oldLog, const QString& newLog, const PartFile& part, KeyRegistry& keys,
                     const StatusAdd& status);

/// Why the old vehicle data file, which is there, cannot be converted, or
/// empty when it can (or is missing): a link that leads nowhere or round,
/// what its text shows (TextDamage), no content, none of the keys the
/// conversion reads, or the keys the old program wrote on every save held
/// up to one and none after it (cut short). Converting it would empty the
/// vehicle, or some of its values.
QString VehicleFileDamage(const QString& file);

/// The shop kind of an old PlaceNum (0 to 3), empty for any other value.
QString ShopKind(int32_t placeNum);

} // namespace mVantorm
