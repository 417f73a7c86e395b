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

namespace XmlTree
{
class Element;
}

namespace exchange
{

/// One exchange of a part.
struct ExLogData {
    /// The entry's identity in its log while the log is open: the stored
    /// Key, or for an entry without one or repeating an earlier one's, a
    /// stand-in of its own (the file keeps what it holds).
    QString key;
    QString date; ///< "yyyy/MM/dd"
    int32_t od = 0;
    QString item; ///< a UsedItemEntry, or plain text in converted logs
    int32_t price = 0;
    QString placeCategory;
    QString place;
    QString memo; ///< lines joined with "<>"
    std::array<QString, 3> extend;
};

/// An entry's key: the date and time, a blank and `random` (0 to 1) as
/// single-precision text.
QString EntryKey(const QDateTime& at, double random);

/// A part's exchange log: the document read from its file, changed in place
/// and written back whole, atomically, after every change, so an exchange
/// whose purchases were booked is never lost to a crash. What the program
/// does not read or did not change (attributes, comments, elements it does
/// not know, numbers it could not read) is written back as it was read. A
/// change whose save fails is undone in memory as well, so the list never
/// shows what the file lacks.
class PartLog
{
public:
    /// Loads `folder`/definition.logFile, or creates it with the definition's
    /// cycles. Written at once only when new or brought up to date (a
    /// `Version` older than 1.1, no complete `Cycle`); otherwise the file is
    /// left as it is. A newer version is read as far as it is understood and
    /// keeps its number. The cycle is the `Cycle` element's own `Month` and
    /// `KM`. A file that cannot be read gives a log that is not usable() and
    /// never writes that file.
    static PartLog open(const PartDefinition& definition, const QString& folder);
    /// The log file `open` reads: the definition's log in `folder`, in the
    /// letter case the disk has.
    static QString PathIn(const PartDefinition& definition, const QString& folder);

    PartLog();
    ~PartLog();
    PartLog(PartLog&&) noexcept;
    PartLog& operator=(PartLog&&) noexcept;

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
    /// Writes the log as it is.
    bool save();
    /// The release's write: only when the file lacks what the log holds (a
    /// save that failed, the file removed while the vehicle was open).
    bool release();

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
    /// Appends an entry in the logs' layout: the eight values, then the
    /// extend values of `extendTags` (tag, value) in order.
    static XmlTree::Element& appendEntry(XmlTree::Element& root, const ExLogData& entry,
                                         const std::vector<std::pair<QString, QString>>& extendTags);
    /// A log for a file not there yet: the definition's cycles, written at once.
    void startNewLog();
    /// The write of the opening (a new log, one brought up to date), which no
    /// driver asked for: never through a link. False with errno ELOOP for a
    /// log that is a link; error() is then left alone.
    bool saveAtOpening();
    QByteArray serialise() const;
    /// The entries and the cycle in force, from the document.
    void readEntries();
    void takeCycle();
    /// Runs a change and saves; on a failed save the document and entries
    /// go back to what they were.
    bool commit(const std::function<void()>& change);
    std::vector<std::pair<QString, QString>> extendValues(const ExLogData& entry) const;
    /// Writes into an entry's element the values that differ between `before` and `after`.
    void writeChanges(XmlTree::Element& log, const ExLogData& before, const ExLogData& after) const;

    PartDefinition m_def;
    QString m_path;
    bool m_usable = false;
    bool m_dirty = false;
    /// The log is a link to nothing: it was not created, nor is it at release.
    bool m_linkToNothing = false;
    QString m_error;
    QString m_warning;
    int32_t m_cycleMonth = 0;
    int32_t m_cycleKm = 0;
    QString m_prolog;
    QString m_epilog;
    std::unique_ptr<XmlTree::Element> m_root;
    std::vector<ExLogData> m_entries;
    Writer m_writer;
    /// The `Log` element of each entry, in the same order.
    std::vector<XmlTree::Element*> m_logs;
    /// Whether each entry was added since the log was read.
    std::vector<bool> m_fresh;
};

} // namespace exchange
