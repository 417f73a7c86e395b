#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

/// The layout the fuel log, the purchase list and the maintenance notes share
/// for their record files (Mileage.log, Purchase.log, Note.log): an INI file
/// beside the vehicle data file, one section per record, the section name an
/// opaque unique key, the key "Date" (short date "yyyy/MM/dd") the only
/// ordering key.
///
/// Record positions everywhere in a book (its per-entry arrays and every
/// index argument) refer to the order given here: ascending plain-text order
/// of the Date texts, records with equal Date texts in file order, a record
/// without Date (empty text) first.
///
/// The section list has no size limit: the Windows program saw only the
/// names that fitted its 32767-byte buffer (about 1,600 records); here every
/// record is seen.
namespace RecordLog
{

/// The key every record has.
inline constexpr char16_t kDateKey[] = u"Date";

/// A record log's sections in date order.
struct Ordered {
    /// The enumeration result: the number of records, 0 for an empty or
    /// missing file, -1 when the enumeration failed (logged only, no message).
    int32_t count = 0;
    /// Section names in date order (index 0 the earliest Date); empty unless
    /// count is at least 1.
    QStringList sections;
    /// The Date text of each section, parallel to `sections`.
    QStringList dates;
};

/// Enumerates the sections of `file` (Ini_EnumSection). Returns the record
/// count as above; `sections` receives the names in file order.
int32_t EnumRecords(const QString& file, QStringList& sections);

/// Puts `sections` (file order) into date order by reading each record's
/// Date (default empty). `dates`, when given, receives the Date texts in the
/// returned order.
QStringList OrderByDate(const QStringList& sections, const QString& file, QStringList* dates = nullptr);

/// Both steps: enumerate, and when the count is at least 1 order by Date.
Ordered Load(const QString& file);

/// The 0-based position of `section` in `sections`, compared exactly (with
/// letter case); 0 when it is absent, as the record books have always taken it.
int32_t IndexOf(const QStringList& sections, const QString& section);

} // namespace RecordLog
