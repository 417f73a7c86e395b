#pragma once

#include "exchange/PartDefinition.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace exchange
{

/// One exchange of a part.
struct ExLogData {
    QString key;  ///< identity, fixed when the entry is added
    QString date; ///< "yyyy/MM/dd"
    int32_t od = 0;
    QString item; ///< a UsedItemEntry, or plain text in converted logs
    int32_t price = 0;
    QString placeCategory;
    QString place;
    QString memo; ///< lines joined with "<>"
    std::array<QString, 3> extend;
    /// Elements of the entry this system does not know, kept as they were.
    std::vector<std::pair<QString, QString>> other;
};

/// An entry's key: the date and time, a blank and `random` (0 to 1) as
/// single-precision text.
QString EntryKey(const QDateTime& at, double random);

/// A part's exchange log, held in memory and written back whole, atomically,
/// after every change: an exchange whose purchases were booked is never lost
/// to a crash. A change whose save fails is undone in memory as well, so
/// the list never shows what the file lacks.
class PartLog
{
public:
    /// Loads `folder`/definition.logFile, or creates it with the definition's
    /// cycles, and writes it at once. A file that cannot be read gives a log
    /// that is not usable() and never writes that file.
    static PartLog open(const PartDefinition& definition, const QString& folder);

    bool usable() const { return m_usable; }
    /// Why the log could not be opened, or the last save's failure.
    const QString& error() const { return m_error; }
    /// Set once by the load when number texts could not be read (they load
    /// as 0); empty otherwise.
    const QString& warning() const { return m_warning; }
    const QString& path() const { return m_path; }

    const std::vector<ExLogData>& entries() const { return m_entries; }
    int indexOf(const QString& key) const;
    int32_t cycleMonth() const { return m_cycleMonth; }
    int32_t cycleKm() const { return m_cycleKm; }
    int64_t totalPrice() const;

    /// Each returns false (and changes nothing) when the log is not usable,
    /// the key is unknown or the save fails; error() then says why.
    /// add() gives the entry a fresh key, returned through `entry`.
    bool add(ExLogData& entry);
    bool edit(const QString& key, const ExLogData& entry);
    bool remove(const QString& key);
    bool setCycle(int32_t month, int32_t km);
    /// Writes the log as it is (the opening and the release).
    bool save();

    /// Takes the place of the file's own atomic save while set, for a
    /// change that must be written together with another file (the
    /// purchases an entry books); false for a failed write. Empty: the
    /// file's own save.
    using Writer = std::function<bool(const QString& path, const QByteArray& content)>;
    void setWriter(Writer writer) { m_writer = std::move(writer); }

    /// A key of the current date and time and a random number, unique in
    /// this log.
    QString newKey() const;

private:
    QByteArray serialise() const;

    PartDefinition m_def;
    QString m_path;
    QString m_rootName;
    bool m_usable = false;
    QString m_error;
    QString m_warning;
    int32_t m_cycleMonth = 0;
    int32_t m_cycleKm = 0;
    std::vector<ExLogData> m_entries;
    Writer m_writer;
};

} // namespace exchange
