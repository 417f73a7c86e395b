#pragma once

#include "common/files/StoredFile.h"
#include "common/ini/mIniFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// Saves that change two files at once (a record and the purchases it
/// books), so that a crash between the two rewrites never leaves them
/// disagreeing.
///
/// Before either file changes, a small journal beside them ("Booking.journal"
/// in the vehicle folder) records which folder it belongs to and, for every
/// file, a digest of what the file was before the save (or that there was
/// none) and of what it becomes, with the keys the save sets (or, for a file
/// replaced whole, its new content). It is written whole or not at all, and
/// the save holds a lock on it until it is removed again, after the files
/// were replaced one by one. Every file is read under the folder's lock and,
/// just before its rename, checked to be still the one read: a writer that
/// took no lock and replaced it meanwhile makes the save read and work out
/// its changes again, never replace that writer's edit.
///
/// A journal found when the folder is next opened is finished only when
/// every file it names is still a plain file of the folder in its before or
/// its after state (by content digest), and it is this folder's own or the
/// folder is a copy of its own in which every file is so proven, and no file
/// it would write is larger than every reader takes: the files still in
/// their before state get their new content, the others are left alone.
/// Any other journal (another vehicle's, copied in with a restore; one whose
/// files were edited since; a damaged or hand-made one; one naming a link or
/// anything but a regular file; one that would write a file no reader
/// takes) is never applied: it is renamed aside, kept for the driver, and
/// said once; a folder keeps the newest kKeptAside of them. Nothing here
/// ever follows a link in the vehicle folder.
namespace SaveJournal
{

/// The journal's name in its folder.
inline const QString kFileName = QStringLiteral("Booking.journal");

/// The name a journal that is not applied is kept under: never taken for a
/// pending one, by an opening or by a backup.
QString AsideName(const QDateTime& at);
/// True for a name AsideName gives.
bool IsAsideName(const QString& name);

/// The bound of a journal, for the save that writes it and the opening that
/// reads it: a file replaced whole (at most what every reader takes,
/// StoredFile::kDefaultMaxBytes, in base64) with room for the keys of the
/// others. A save that would need a larger one is refused; a larger file is
/// no journal of ours.
inline constexpr qint64 kMaxBytes = StoredFile::kDefaultMaxBytes / 3 * 4 + 8 * 1024 * 1024;

/// How many journals set aside a folder keeps for the driver: setting one
/// more aside removes the oldest beyond these.
inline constexpr int kKeptAside = 3;

/// The changes of one save, applied in the order they were added.
class Transaction
{
public:
    /// `folder`: the vehicle folder, which holds every file of the save and
    /// the journal.
    explicit Transaction(QString folder);

    /// Sets or removes keys of an INI file (as one Ini_SetKeys).
    void EditIni(const QString& file, const QList<mIniFile::IniEdit>& edits);
    /// Keys worked out at the commit, under the folder's lock, from the file
    /// as it is then (with the earlier changes of this save): every read of
    /// `file` that `edits` makes sees that content. Worked out again when
    /// another writer replaces the file before the save's rename. What it
    /// raises reaches the caller of Commit, after nothing was written.
    void EditIniWith(const QString& file, std::function<QList<mIniFile::IniEdit>()> edits);
    /// Replaces a file's whole content (a Rewrite that gives `content`).
    void Replace(const QString& file, const QByteArray& content);
    /// What a file becomes, worked out from its content as it is under the
    /// save's lock (nothing: there is no such file), so that a change made
    /// by another writer since this program read the file is kept. Returns
    /// nothing, with the reason in `error`, to refuse the whole save.
    using Rewriter =
        std::function<std::optional<QByteArray>(const std::optional<QByteArray>& before, QString& error)>;
    void Rewrite(const QString& file, Rewriter rewrite);

    bool IsEmpty() const { return m_changes.isEmpty(); }

    /// Writes every change. A save that changes one file is written as it is,
    /// without a journal. A save that would make a file larger than every
    /// reader takes (StoredFile::kDefaultMaxBytes) is refused before anything
    /// is written: no reader could open it again. On a failure nothing of the
    /// save is left changed (the files already replaced get their old content
    /// back) and false is returned; error() says what failed. Only when that
    /// putting back fails too does the journal stay, for the next opening to
    /// finish.
    ///
    /// A journal left in the folder is dealt with first: this folder's own,
    /// in its before or after state, is finished and this save refused (it
    /// was worked out from the files before that; the driver saves again);
    /// any other is set aside, kept in notice(), and the save goes on.
    bool Commit();
    const QString& error() const { return m_error; }
    /// What the driver is to be told of the last Commit whatever came of it
    /// (a journal found in the folder and set aside); empty when nothing.
    /// Set also when a change worked out under the lock raised. The window
    /// that saved shows it once the save is over and the folder free again
    /// (a box waits for the driver): storage shows nothing.
    const QString& notice() const { return m_notice; }

private:
    struct Change {
        QString file;
        QList<mIniFile::IniEdit> edits;
        Transaction::Rewriter rewrite;
        std::function<QList<mIniFile::IniEdit>()> workOut;
    };
    friend struct Access;

    QString m_folder;
    QList<Change> m_changes;
    QString m_error;
    QString m_notice;
};

/// Hands a transaction's notice to `to` when it goes out of scope: after its
/// commit, whether that worked, failed or raised.
class NoticeTo
{
public:
    NoticeTo(const Transaction& save, QString& to) : m_save(save), m_to(to) {}
    ~NoticeTo() { m_to = m_save.notice(); }
    NoticeTo(const NoticeTo&) = delete;
    NoticeTo& operator=(const NoticeTo&) = delete;

private:
    const Transaction& m_save;
    QString& m_to;
};

/// What the opening of a folder found of an interrupted save.
struct Recovery {
    enum class State {
        None,     ///< no journal: nothing was interrupted
        Busy,     ///< a save (of this or another program) is writing it: left alone
        Finished, ///< the save was completed; the journal is gone
        Failed,   ///< a file could not be written; the journal stays for the next opening
        SetAside, ///< not applied: renamed aside and kept (see reason)
    };
    /// Why a journal was set aside.
    enum class Reason {
        None,
        NotAFile,    ///< the journal is a link, a folder or a FIFO
        Unreadable,  ///< damaged, too large or of an older format
        OtherFolder, ///< written in another vehicle folder, whose files here prove no state of it
        NotPlain,    ///< it names a link, a folder or anything but a plain file of the folder
        Changed,     ///< a file it names was changed or removed since
        NotFinished, ///< its own, but a file could not be written during a save
        NotChecked,  ///< a file it names could not be read, so its state is unknown
        TooLarge,    ///< a file it would write is larger than every reader takes
    };
    State state = State::None;
    Reason reason = Reason::None;
    /// The names of the files the journal covers, as they stand in the folder.
    QStringList files;
    /// Where a journal set aside is kept (native path); empty when it could
    /// not be renamed.
    QString kept;
    /// The journal's own path (native), for the message when it could not be
    /// renamed.
    QString journal;

    /// The message for the driver (Japanese); empty for None and Busy.
    QString Message() const;
};

/// Finishes the save a crash interrupted in `folder`, if it may be finished,
/// and sets aside a journal that may not. Called when a vehicle opens, before
/// any of its files is read.
Recovery Finish(const QString& folder);

} // namespace SaveJournal
