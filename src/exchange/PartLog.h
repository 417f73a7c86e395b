#pragma once

#include "common/files/SaveJournal.h"
#include "exchange/PartDefinition.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
    /// stand-in of its own (the file keeps what it holds), numbered anew
    /// when a change brings in or takes out an entry of the same Key.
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

/// A part's exchange log: the document read from its file. Every change is
/// saved at once, atomically, so an exchange whose purchases were booked is
/// never lost to a crash, and is made to the file as it is then: under the
/// vehicle folder's write lock (the one every writer of the INI layer and
/// the booking journal holds) the file is read again, the one change (an
/// entry added, edited or removed, the cycle set) is applied to it and the
/// result renamed over it, so what another writer saved since this log was
/// read (a second program, a copy on a share, a hand edit) stays; the log
/// then holds what the file holds. What the program does not read or did
/// not change (attributes, comments, elements it does not know, numbers it
/// could not read) is written back as it was read. A change whose save
/// fails leaves the log in memory as it was, so the list never shows what
/// the file lacks.
///
/// An entry is found in the file again by its stored Key; entries without
/// one or sharing one, by that Key, their place among those sharing it and
/// their values.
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
    /// Why the log could not be opened, or the last save's failure: the
    /// part's own message ("交換パーツ　…ログ保存エラー"), and beneath it the
    /// file and the reason when there is one, for a box of the part's own.
    const QString& error() const { return m_error; }
    /// The file and the reason of the last failure without the part's
    /// message, for a form's box that gives its own text above them; empty
    /// for a failure without one (an unknown key).
    const QString& refusal() const { return m_refusal; }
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
    /// the key is unknown or the save fails; error() then says why. An edit
    /// is refused when another writer removed the entry, or changed a value
    /// this one changes, since this log was read; a removal is refused when
    /// another writer changed the entry in any way since (the driver removes
    /// what the list shows), and removing an entry another writer removed
    /// already succeeds. add() gives the entry a fresh key, returned through
    /// `entry`.
    bool add(ExLogData& entry);
    bool edit(const QString& key, const ExLogData& entry);
    bool remove(const QString& key);
    bool setCycle(int32_t month, int32_t km);
    /// Writes what the log holds and its file lacks (the file brought up to
    /// date; the whole log when the file is gone).
    bool save();
    /// The release's write: only when the file lacks what the log holds (a
    /// save that failed, the file removed while the vehicle was open).
    bool release();

    /// What the file becomes, worked out from its content as it is now
    /// (nothing: there is no file); nothing, with the reason in `error`, when
    /// the change cannot be made to it: the journal's rewrite, so that a
    /// save with bookings hands it on as it is.
    using Rewrite = SaveJournal::Transaction::Rewriter;
    /// Takes the place of the file's own locked save while set, for a change
    /// that must be written together with another file (the purchases an
    /// entry books): it runs `rewrite` on the file under its lock and writes
    /// the result; false for a failed or refused write. Empty: the file's own
    /// save.
    using Writer = std::function<bool(const QString& path, const Rewrite& rewrite)>;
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
    /// One entry's values from its element; its key is the caller's.
    ExLogData entryOf(XmlTree::Element& log) const;

    /// A change made to the log as its file holds it now (`onDisk`); false,
    /// with the reason in `refusal`, when it cannot be made there.
    using Change = std::function<bool(PartLog& onDisk, QString& refusal)>;
    /// Makes the change to the file under its lock and saves it; on success
    /// the log takes what the file now holds. `noFollow`: the opening's write.
    bool commit(const Change& change, bool noFollow = false);
    /// The log as `bytes` hold it, brought up to date as the opening brings
    /// it; for no file, this log as it is. Nothing, with the reason, for a
    /// file that does not read.
    std::optional<PartLog> reread(const std::optional<QByteArray>& bytes, QString& error) const;
    /// The file's own save: its folder's write lock, the file read, rewritten
    /// and renamed over it.
    bool saveLocked(const Rewrite& rewrite, bool noFollow);
    /// Takes the document and entries of `other`, the same file read again.
    void adopt(PartLog&& other);
    /// Where the entry this log holds at `index` stands in `other` (the same
    /// file read again); -1 when it is not there any more.
    int placeIn(const PartLog& other, size_t index) const;
    /// Takes out the entry at `index` and the line it stood on.
    void removeEntry(size_t index);

    /// One value of an entry as the log stores it.
    struct Value {
        QString name;
        QString text;
        bool number = false;
    };
    /// Sets error() to the part's `message` with `reason` beneath it, and
    /// refusal() to the reason.
    void fail(const QString& message, const QString& reason = {});
    /// The values an edit may change, in the order an entry holds them.
    std::vector<Value> values(const ExLogData& entry) const;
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
    QString m_refusal;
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
};

} // namespace exchange
