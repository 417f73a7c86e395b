#pragma once

#include "common/mIniFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// Saves that change two files at once (a record and the purchases it
/// books), so that a crash between the two rewrites never leaves them
/// disagreeing.
///
/// Before either file changes, a small journal beside them ("Booking.journal"
/// in the vehicle folder) records what every file becomes: the INI keys set
/// or removed (values, not amounts to add, so applying them twice changes
/// nothing) or the whole new content of a file. It is written through the
/// atomic save, so it is either whole or absent. Then the files are replaced
/// one by one and the journal removed. A journal found when the folder is
/// next opened is finished: every change is applied again, which is certain
/// whichever of the files the crash had already replaced.
namespace SaveJournal
{

/// The journal's name in its folder.
inline const QString kFileName = QStringLiteral("Booking.journal");

/// The changes of one save, applied in the order they were added.
class Transaction
{
public:
    /// `folder`: where the journal is written (the vehicle folder).
    explicit Transaction(QString folder);

    /// Sets or removes keys of an INI file (one Ini_SetKeys).
    void EditIni(const QString& file, const QList<mIniFile::IniEdit>& edits);
    /// Replaces a file's whole content.
    void Replace(const QString& file, const QByteArray& content);

    bool IsEmpty() const { return m_changes.isEmpty(); }

    /// Writes every change. A single change is written as it is, without a
    /// journal. On a failure nothing of the save is left changed (the files
    /// already replaced get their old content back) and false is returned;
    /// error() says what failed. Only when that putting back fails too does
    /// the journal stay, for the next opening to finish.
    bool Commit();
    const QString& error() const { return m_error; }

private:
    struct Change {
        QString file;
        QList<mIniFile::IniEdit> edits;
        std::optional<QByteArray> content;
    };
    friend struct Access;

    QString m_folder;
    QList<Change> m_changes;
    QString m_error;
};

/// What the opening of a folder found of an interrupted save.
struct Recovery {
    enum class State {
        None,     ///< no journal: nothing was interrupted
        Finished, ///< the save was completed; the journal is gone
        Failed,   ///< a file could not be written; the journal stays for the next opening
        Damaged,  ///< the journal cannot be read; it is left as it is
    };
    State state = State::None;
    /// The names of the files the journal covers, as they stand in the folder.
    QStringList files;

    /// The message for the driver (Japanese); empty for None.
    QString Message() const;
};

/// Finishes the save a crash interrupted in `folder`, if any. Called when a
/// vehicle opens, before any of its files is read.
Recovery Finish(const QString& folder);

} // namespace SaveJournal
