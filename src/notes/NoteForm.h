#pragma once

#include "common/ini/mIniFile.h"
#include "notes/NoteLog.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

/// The note input form's rules without its widgets: the checks of a save in
/// screen order, the keys of the record, the section of a new note and the
/// catalogue registration.
namespace notes::Form
{

/// The boxes the checks point at, in screen order.
enum class Field { Assortment, Content, Place, Price, Od };

/// Everything a save takes from the form, as the boxes hold it.
struct Input {
    /// Edit mode: the note's section (the form's tag).
    bool edit = false;
    QString editSection;

    QDate date;
    /// A stored Date the picker cannot show, kept as it stands while the
    /// user leaves the date alone; empty otherwise (then `date` is written).
    QString keptDate;
    QString assortment;
    QString content;
    QString place;
    QString price;
    QString od;
    /// The photo rows in order: each row's path and comment ("<>"-joined).
    QList<NotePhoto> photos;
    /// Box text, lines separated by "\n".
    QString memo;
};

/// The first check that failed: its message (shown in a plain box) and the
/// box that takes the focus.
struct Refusal {
    Field field = Field::Assortment;
    QString message;
};

/// The checks in screen order, each on the trimmed text: kind, content,
/// place, cost and odometer filled in; cost and odometer then whole numbers
/// of at most six digits (a pasted text may be anything). Nothing when
/// every check passes.
std::optional<Refusal> Check(const Input& input);

/// The keys of the note `section` in the order the form writes them, for one
/// Ini_SetKeys: Date in the short date form (or the kept stored text), the texts as they stand,
/// Price and OD as whole numbers, PhotoNum and one "path$$comment" entry per
/// photo, Memo its lines joined with "<>" (written always, so an edit can
/// clear it). Raises a VbError (13) for input that Check refuses.
QList<mIniFile::IniEdit> BuildSave(const Input& input, const QString& section);

/// Counts one use of the shop (a place "[kind] name"; a place typed without
/// its kind is not registered) and of the work (kind and content under
/// "整備ノート") in the current item file.
void Register(const Input& input);

/// Progress of a save, so that a retry after a failure repeats nothing that
/// already happened.
using SaveState = RecordLog::SaveState;

/// The whole save of a checked input: the section (edit: the note's; new:
/// the one written by an earlier attempt, else the time of `now` moved on
/// past every section of the log), the note in one rewrite of `logFile` and
/// the catalogue registration once. Raises a VbError before anything is
/// written for input Check refuses, and 31036 when the write failed (the INI
/// layer has reported it; the file is unchanged). Returns the section written.
QString Save(const Input& input, const QString& logFile, SaveState& state, const QDateTime& now);

} // namespace notes::Form
