#pragma once

#include "fuellog/RecordLog.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

/// The maintenance notes' store: "Note.log" beside the vehicle data file,
/// one section per note (the RecordLog layout), the photos referred to where
/// they lie.
namespace notes
{

/// The keys of one note, as the input form writes them: Date, Assortment,
/// Content, Place, Price, OD, PhotoNum, the photos' Photo1 .. PhotoN and
/// Memo (Date, Place, Price and Memo those of every dated record).
namespace Key
{
using namespace RecordLog::Key;
inline const QString Assortment = QStringLiteral("Assortment");
inline const QString Content = QStringLiteral("Content");
inline const QString OD = QStringLiteral("OD");
inline const QString PhotoNum = QStringLiteral("PhotoNum");
/// "Photo" and the photo's 1-based number.
QString Photo(int32_t number);
} // namespace Key

/// "Note.log" in the folder of the vehicle data file.
QString LogFileOf(const QString& vehicleFolder);

/// One photo of a note: the picture's path as stored and its comment lines
/// joined with "<>".
struct NotePhoto {
    QString path;
    QString comment;
    bool operator==(const NotePhoto&) const = default;
};

/// A photo entry "path$$comment". An entry without "$$" is a path without
/// comment; text after a second "$$" is ignored.
NotePhoto ParsePhoto(const QString& entry);
/// The stored entry of a photo; "$$" is written also after an empty comment.
QString PhotoEntry(const NotePhoto& photo);

/// One note as read, with the readers' defaults: Date today, numbers 0,
/// texts empty. Numbers read as the integer at the start of their text;
/// Unreadable names those of Price, OD and PhotoNum that do not start with
/// one.
struct NoteRecord : RecordLog::DatedRecord {
    QString Assortment;
    QString Content;
    QString Place;
    int32_t Price = 0;
    int32_t Od = 0;
    int32_t PhotoNum = 0;
    /// Lines joined with "<>", as stored.
    QString Memo;
    /// Photo1 .. PhotoNum; a missing key reads as an empty photo.
    QList<NotePhoto> Photos;
};

/// Reads the note `section` of `logFile` key by key; `today` stands in for a
/// missing Date. A negative PhotoNum reads as 0.
NoteRecord ReadRecord(const QString& logFile, const QString& section, const QDate& today);

/// The texts of a note's list row, by column key: "Date", "Assort",
/// "Content", "Place", "Price", "OD", "Photo" ("n枚" or "未登録") and "Memo"
/// (its lines run together). Empty for an unknown key.
QString ColumnText(const NoteRecord& record, const QString& columnKey);

/// The filter entry that lists every note.
inline const QString kAllKinds = QStringLiteral("すべて");

/// The loaded note log (cNote's records): the notes of one vehicle in date
/// order. Index arguments are 0-based positions from 0 to LogCount() - 1;
/// an index outside raises a VbError (9).
///
/// Bind takes LogFile as FilePath + "/Note.log"; LogGetData loads every note
/// in date order, `today` for a missing Date.
class NoteLog final : public RecordLog::DatedLog<NoteRecord, &LogFileOf, &ReadRecord>
{
public:
    QString Assortment(int32_t i) const { return Record(i).Assortment; }
    QString Content(int32_t i) const { return Record(i).Content; }
    int32_t Od(int32_t i) const { return Record(i).Od; }
    int32_t PhotoNum(int32_t i) const { return Record(i).PhotoNum; }

    /// The kinds of work of the loaded notes in order of first appearance
    /// (compared exactly), for the filter.
    QStringList Assortments() const { return distinct(&NoteRecord::Assortment); }

    /// The sections the filter lists, in date order: every note for
    /// kAllKinds, else the notes whose Assortment equals `filter` exactly.
    QStringList Listed(const QString& filter) const;
};

} // namespace notes
