#pragma once

#include "common/failure/VbError.h"
#include "common/files/mFileOperation.h"
#include "common/ini/IniCache.h"
#include "common/ini/LoadedRecord.h"
#include "common/ini/mIniFile.h"
#include "common/startup/ReadAhead.h"
#include "common/text/mFormat.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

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

/// The keys every dated record log writes: Date (the one every record has
/// and the only ordering key), and the purchase list's and the maintenance
/// notes' Place, Price and Memo beside their own.
namespace Key
{
inline const QString Date = QStringLiteral("Date");
inline const QString Place = QStringLiteral("Place");
inline const QString Price = QStringLiteral("Price");
inline const QString Memo = QStringLiteral("Memo");
} // namespace Key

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

/// The section a form's save writes: `known` (the edited record's, or the
/// one an earlier attempt of the same save wrote) when there is one, else a
/// new one, the time of `now` moved on past every section of `file`. A new
/// name is only sure to be free while the save's write lock is held from
/// this look to the rename (Ini_EditLocked, SaveJournal::EditIniWith): two
/// programs saving in the same second would otherwise take the same name.
QString SectionToWrite(const QString& known, const QString& file, const QDateTime& now);

/// The edits of one record, built for any name, moved to `section`.
QList<mIniFile::IniEdit> InSection(QList<mIniFile::IniEdit> edits, const QString& section);

/// Progress of a form's save, so that a retry after a failure repeats
/// nothing that already happened.
struct SaveState {
    /// The section the last successful write went to; empty before.
    QString savedSection;
    bool registered = false;
    /// The record as the form loaded it (an edit: set when the form is
    /// prepared), then as the last successful write left it: what the file
    /// must still hold for the next write.
    LoadedRecord record;
};

/// The check of a save that writes the record `section` of the log (an
/// edit, or the retry of a new one), under the save's lock: `file` must
/// still hold it as `record` has it (LoadedRecord::RequireForEdit), `record`
/// being that of `section`; with no record (none was read: a new record
/// given its name), `file` must not hold the section.
void RequireAsLoaded(const LoadedRecord& record, const QString& section, const QString& file);

/// What a record's save writes, worked out inside its locked rewrite of the log.
struct LockedWrite {
    QString section;                ///< SectionToWrite of the known section
    QList<mIniFile::IniEdit> edits; ///< the record's edits, in that section
    LoadedRecord written;           ///< the record as they leave it
};
/// Inside the save's lock (Ini_EditLocked, SaveJournal::EditIniWith): the
/// section to write, the record the log holds checked against `record` when
/// `known` names one (RequireAsLoaded), and `edits` moved to the section.
LockedWrite WriteUnderLock(const QList<mIniFile::IniEdit>& edits, const QString& known,
                           const LoadedRecord& record, const QString& file, const QDateTime& now);

/// The save of a checked record form: the section (SectionToWrite of
/// `editSection` in edit mode, else of the one `state` holds, a new name
/// chosen under the write lock of the rewrite), the record as `build` gives
/// it for that section in one rewrite of `file`, then
/// `registerUses` once per save. `build` raises before anything is written
/// for input the form refuses; a record of the log that another writer
/// changed or removed since `state.record` was read raises 31036 with the
/// refusal, nothing written; a failed write raises 31036 with the file and
/// the reason (nothing said yet; the file is unchanged). Returns the section
/// written.
QString SaveRecord(const QString& file, bool edit, const QString& editSection, SaveState& state,
                   const QDateTime& now,
                   const std::function<QList<mIniFile::IniEdit>(const QString& section)>& build,
                   const std::function<void()>& registerUses);

/// Why the record log `file` cannot be read as it was written, in words for
/// the driver; empty when it can (a missing log is an empty one). What is
/// looked for (TextDamage, which the vehicle data file and the converter's
/// old logs share): a folder in its place, no permission to read it, bytes
/// no text file holds, text in another encoding than code page 932 (UTF-16,
/// UTF-8), and a last line or record cut short. Found in the bytes the INI
/// layer read the records from.
QString FileDamage(const QString& file);

/// A stored whole number the integer reader takes as written: empty (its
/// default) or starting with a number; other text reads as 0 unseen.
bool IsIntegerText(const QString& stored);

/// Says what a load could not read: Error.log with `place`, and a critical
/// message of `message`, the file and why.
void ReportLoadProblem(const QString& place, const QString& message, const QString& file,
                       const QString& problem, QObject* owner);

/// A record log loaded whole into records of its own type, bound to a
/// vehicle data file: what the purchase list and the maintenance notes
/// share. `RecordT` names its section in `Section`, its price (a whole
/// number) in `Price` and the keys whose stored text is no number in
/// `Unreadable`.
///
/// Index arguments are 0-based date-order positions from 0 to LogCount() - 1;
/// an index outside raises a VbError (9) to the caller.
template <class RecordT> class LoadedLog
{
public:
    QString FileName() const { return m_fileName; }
    QString FilePath() const { return m_filePath; }
    QString LogFile() const { return m_logFile; }

    /// -1 before the first load, then the number of records (0 for a
    /// missing or empty log, and when the enumeration failed).
    int32_t LogCount() const { return m_logCount; }
    int32_t Count() const { return m_logCount; }

    const QList<RecordT>& Records() const { return m_records; }
    const RecordT& Record(int32_t index) const
    {
        if (index < 0 || index >= m_records.size()) {
            Raise(vberr::SubscriptOutOfRange);
        }
        return m_records.at(index);
    }

    /// The date-order position of `section`, -1 when it is not loaded.
    int32_t IndexOf(const QString& section) const
    {
        for (qsizetype i = 0; i < m_records.size(); ++i) {
            if (m_records.at(i).Section == section) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }

    /// IndexOf of every loaded section, found in one pass: for a fill that
    /// looks up many of them.
    QHash<QString, int32_t> Positions() const
    {
        QHash<QString, int32_t> positions;
        positions.reserve(m_records.size());
        for (qsizetype i = 0; i < m_records.size(); ++i) {
            const QString& section = m_records.at(i).Section;
            if (!positions.contains(section)) {
                positions.insert(section, static_cast<int32_t>(i));
            }
        }
        return positions;
    }

    /// Sum of Price over the loaded records, 0 without any; summed wide, so
    /// no count of records overflows it.
    int64_t TotalPrice() const
    {
        int64_t total = 0;
        for (const RecordT& r : m_records) {
            total += r.Price;
        }
        return total;
    }

    /// The record `section` as the last load read it, for a removal from
    /// the list to compare with the file (LoadedRecord).
    LoadedRecord Loaded(const QString& section) const
    {
        return LoadedRecord::AsRead(m_readFrom, m_logFile, section);
    }

    /// What the last load could not read: the file's damage (FileDamage), or
    /// else the first record with a value that is no number; empty when all
    /// was read.
    const QString& Problem() const { return m_problem; }
    /// The problem was not there at the load before: a damaged log says so
    /// once, not at every reload.
    bool ProblemIsNew() const { return !m_problem.isEmpty() && m_problem != m_previousProblem; }
    /// ReportLoadProblem of the last load's problem when it is new.
    void ReportNewProblem(const QString& place, const QString& message, QObject* owner) const
    {
        if (ProblemIsNew()) {
            ReportLoadProblem(place, message, m_logFile, m_problem, owner);
        }
    }

protected:
    /// Binds to a vehicle data file: FileName, FilePath (its folder) and
    /// LogFile (`logFileOf` the folder). LogCount stays as it is until the
    /// next load.
    void bind(const QString& vehicleFile, QString (*logFileOf)(const QString& vehicleFolder))
    {
        m_fileName = vehicleFile;
        m_filePath = mFileOperation::GetParentFolder(vehicleFile);
        m_logFile = logFileOf(m_filePath);
        m_problem.clear();
        m_previousProblem.clear();
    }

    /// What a load reads of a log: its records in date order and its damage.
    struct Read {
        QList<RecordT> records;
        QString damage;
        /// The document the records were read from.
        IniCache::ReadFrom from;
    };

    /// Every record of `logFile` in date order, each one as
    /// `read(logFile, section)` gives it, all from one reading of the file.
    /// Reads only.
    template <class ReadRecord> static Read readAll(const QString& logFile, const ReadRecord& read)
    {
        const IniCache::Pin pin(logFile);
        const Ordered ordered = Load(logFile);
        Read out;
        out.from = {pin.snapshot().doc};
        out.records.reserve(ordered.sections.size());
        for (const QString& section : ordered.sections) {
            out.records << read(logFile, section);
        }
        out.damage = FileDamage(logFile);
        return out;
    }

    /// Loads every record of LogFile in date order, each one as
    /// `read(logFile, section)` gives it.
    template <class ReadRecord> void load(const ReadRecord& read) { take(readAll(m_logFile, read)); }

    /// Takes what a load read as the loaded records.
    void take(Read read)
    {
        m_records = std::move(read.records);
        m_logCount = static_cast<int32_t>(m_records.size());
        m_previousProblem = m_problem;
        m_problem = std::move(read.damage);
        m_readFrom = std::move(read.from);
        for (const RecordT& r : m_records) {
            if (m_problem.isEmpty() && !r.Unreadable.isEmpty()) {
                m_problem = QStringLiteral("[") + r.Section + QStringLiteral("] ") +
                            r.Unreadable.join(QStringLiteral(", ")) +
                            QStringLiteral(" の値が数値ではないため、0 として読みました。");
            }
        }
    }

    /// The values of a text field over the loaded records in order of first
    /// appearance (compared exactly), for a filter.
    QStringList distinct(QString RecordT::*field) const
    {
        QStringList values;
        for (const RecordT& r : m_records) {
            if (!values.contains(r.*field)) {
                values << r.*field;
            }
        }
        return values;
    }

private:
    QString m_fileName;
    QString m_filePath;
    QString m_logFile;
    int32_t m_logCount = -1;
    QList<RecordT> m_records;
    QString m_problem;
    QString m_previousProblem;
    IniCache::ReadFrom m_readFrom;
};

/// What a dated record holds beside its own fields: its section, its Date
/// text and the keys whose stored text is no number (they read as 0).
struct DatedRecord {
    QString Section;
    QString Date;
    QStringList Unreadable;
};

/// A LoadedLog of dated records (the purchase list's, the maintenance
/// notes'): bound to the log file `LogFileOf` names in the vehicle's folder,
/// each record read by `Read(logFile, section, today)`.
template <class RecordT, QString (*LogFileOf)(const QString& vehicleFolder),
          RecordT (*Read)(const QString& logFile, const QString& section, const QDate& today)>
class DatedLog : public LoadedLog<RecordT>
{
public:
    /// Binds to a vehicle data file: FileName, FilePath (its folder) and
    /// LogFile (`LogFileOf` the folder). LogCount stays as it is until the
    /// next load.
    void Bind(const QString& vehicleFile) { this->bind(vehicleFile, LogFileOf); }

    /// Loads every record of LogFile in date order (`today` for a missing
    /// Date). Returns false when a stored number could not be read;
    /// everything readable is loaded either way, and Problem() says what was
    /// not.
    bool LogGetData(const QDate& today)
    {
        if (std::optional<typename Base::Read> ahead = takeAhead(this->LogFile(), today)) {
            this->take(std::move(*ahead));
        } else {
            this->load(
                [&today](const QString& file, const QString& section) { return Read(file, section, today); });
        }
        for (const RecordT& r : this->Records()) {
            if (!r.Unreadable.isEmpty()) {
                return false;
            }
        }
        return true;
    }

    QString Section(int32_t i) const { return this->Record(i).Section; }
    QString Dates(int32_t i) const { return this->Record(i).Date; }
    int32_t Price(int32_t i) const { return this->Record(i).Price; }
    QString Place(int32_t i) const { return this->Record(i).Place; }

    /// Reads the log of `vehicleFile` now (the work of a read ahead,
    /// ReadAhead) for the next LogGetData of a log bound to that vehicle
    /// with the same `today`, which takes it while the INI cache still gives
    /// the document it was read from.
    static void LoadAhead(const QString& vehicleFile, const QDate& today)
    {
        const QString logFile = LogFileOf(mFileOperation::GetParentFolder(vehicleFile));
        aheads().make(logFile, [&]() -> std::optional<Ahead> {
            const IniCache::Pin pin(logFile);
            return Ahead{{pin.snapshot().doc},
                         today,
                         Base::readAll(logFile, [&today](const QString& file, const QString& section) {
                             return Read(file, section, today);
                         })};
        });
    }

private:
    using Base = LoadedLog<RecordT>;
    struct Ahead : IniCache::ReadFrom {
        QDate today;
        typename Base::Read read;
    };
    static ReadAhead::Results<Ahead>& aheads()
    {
        static ReadAhead::Results<Ahead> results;
        return results;
    }
    static std::optional<typename Base::Read> takeAhead(const QString& logFile, const QDate& today)
    {
        std::optional<Ahead> ahead = aheads().take(logFile);
        if (!ahead || ahead->today != today) {
            return std::nullopt;
        }
        return std::move(ahead->read);
    }
};

/// How a dated record's reading starts: its section, its Date (`today` as a
/// short date when missing) and then the plain-text keys that follow it,
/// each into its field (empty when missing), in the order given.
template <class RecordT>
RecordT ReadDated(const QString& file, const QString& section, const QDate& today,
                  std::initializer_list<std::pair<QString, QString RecordT::*>> texts)
{
    // The default of every record of a load: made once, not once a record.
    thread_local std::pair<QDate, QString> todayText;
    if (todayText.second.isEmpty() || todayText.first != today) {
        todayText = {today, mFormat::ShortDate(today)};
    }
    RecordT r;
    r.Section = section;
    r.Date = mIniFile::Ini_GetString(section, Key::Date, todayText.second, file);
    for (const auto& [key, field] : texts) {
        r.*field = mIniFile::Ini_GetString(section, key, QString(), file);
    }
    return r;
}

} // namespace RecordLog
