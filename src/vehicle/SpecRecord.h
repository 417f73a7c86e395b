#pragma once

#include <QString>

#include <array>
#include <cstdint>

/// One tyre or wheel group of the vehicle data file.
struct TireSet {
    QString Maker;
    QString Type;
    QString FrontSize;
    QString RearSize;

    bool operator==(const TireSet&) const = default;
};

/// The four tyre and wheel groups, in the order of the vehicle form's list;
/// each is a section of its own in the vehicle data file.
enum class TireGroup : int { SummerTire = 0, SummerWheel = 1, WinterTire = 2, WinterWheel = 3 };
inline constexpr int kTireGroupCount = 4;
inline constexpr int kPhotoCount = 6;

/// Section name of a group: "SummerTire", "SummerWheel", "WinterTire", "WinterWheel".
QString TireSectionName(TireGroup group);

/// The spec sheet of one vehicle: every value of its vehicle data
/// file (".rvd"), as read with the readers' defaults or as the vehicle form
/// is about to write it.
struct SpecRecord {
    QString Brand;
    QString Model;
    QString Series;
    QString ProductionYear;
    QString EngineCapacity;
    QString Gear;
    QString Turbo;
    QString Gasoline;
    /// Odometer in km: at delivery (DeliveryIndex 0) or when record keeping
    /// started (DeliveryIndex 1).
    int32_t DeliveryMile = 0;
    /// The Delivery key's text as stored or typed ("007"), which a save
    /// writes while it reads as DeliveryMile; empty: DeliveryMile in decimal.
    QString Delivery;
    int32_t DeliveryIndex = 0;
    /// The purchase date as stored ("yyyy/MM/dd" as the form writes it); a
    /// text the date conversion cannot read is kept as it is.
    QString PurchaseDate;
    QString Prefecture;
    /// Memo lines joined with "<>".
    QString Memo;
    /// Photo paths as stored (index 0 to 5 for photo 1 to 6) and their titles.
    std::array<QString, kPhotoCount> PhotoFile;
    std::array<QString, kPhotoCount> PhotoTitle;
    std::array<TireSet, kTireGroupCount> Tires;

    TireSet& tires(TireGroup g) { return Tires[static_cast<size_t>(g)]; }
    const TireSet& tires(TireGroup g) const { return Tires[static_cast<size_t>(g)]; }

    bool operator==(const SpecRecord&) const = default;
};

/// The vehicle data file: reading it with its defaults and writing it whole.
namespace mSpecFile
{

/// Default texts of the keys that have one.
inline constexpr char16_t kDefaultGear[] = u"AT";
inline constexpr char16_t kDefaultTurbo[] = u"ターボなし";
inline constexpr char16_t kDefaultGasoline[] = u"レギュラー";

/// Reads every key of the file. A missing or empty value gives its default:
/// Gear "AT", Turbo "ターボなし", Gasoline "レギュラー", the integers 0 (a
/// value that is not a number reads as its leading digits, or 0), and
/// PurchaseDate today's date as a short date, taken at this call. A stored
/// PurchaseDate that is no date is kept as it is: every reader says so
/// rather than take today for it.
SpecRecord GetSpecData(const QString& file);

/// Why the vehicle data file cannot be read as it was written: the damage
/// TextDamage finds, an empty file, or a file cut at a line end, one that
/// holds the keys the vehicle form writes first (its SPEC section whole)
/// and then none of those it writes after a point. A short file made by
/// hand or by the converter holds no whole SPEC section and is no cut one.
/// Empty when the file reads as written (or is missing).
QString FileDamage(const QString& file);

/// The text the Delivery key is written with: the record's Delivery while
/// it reads as DeliveryMile (the digits as typed, "007"), else DeliveryMile
/// in decimal.
QString DeliveryText(const SpecRecord& record);

/// How a save ended.
struct WriteResult {
    enum class Failure {
        None,
        /// A new vehicle's file exists already; nothing was written.
        Exists,
        /// The working copy of the file could not be made; nothing was written.
        Prepare,
        /// The key `section`/`key` could not be written; the file is unchanged.
        Key,
        /// Every key was written, but the file could not be replaced; it is unchanged.
        Replace,
    };
    Failure failure = Failure::None;
    QString section;
    QString key;
    /// Why the save failed, for the driver (a lock and who holds it, a link
    /// out of the program folder, a full disk, a read-only file); empty for
    /// None and Exists. Nothing has been said of it yet.
    QString reason;

    bool ok() const { return failure == Failure::None; }
};

/// Writes every key of the record to `file`, in the order the vehicle form
/// has always written them. Delivery is written as DeliveryText gives it,
/// DeliveryIndex as a decimal integer, everything else as text. A key that
/// already reads back as its value keeps its line as it is, so a save that
/// changes nothing leaves the file as it was.
///
/// The keys go into a copy of the file beside it, which replaces the file
/// only when every key was written; the first write that fails stops the
/// save (its reason in the result, nothing said yet), the copy is removed
/// and the file stays as it was. With `mustBeNew` the file must not exist:
/// an existing one is never replaced (reported as a failure with an empty
/// key).
WriteResult WriteSpecData(const SpecRecord& record, const QString& file, bool mustBeNew);

} // namespace mSpecFile
