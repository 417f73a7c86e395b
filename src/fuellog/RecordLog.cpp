/*
 * Gives the dated record logs their common order and their common way of saving. Loading
 * enumerates the sections, reads the Date of each and sorts by that text. Saving builds the form's
 * edits first, then, inside the locked rewrite, settles the section name, checks the record
 * against the file and moves the edits into that section. SaveState carries the outcome from one
 * attempt to the next, and SaveRecord updates it only after a successful write.
 */
#include "fuellog/RecordLog.h"

#include "common/failure/Platform.h"
#include "common/failure/mDebug.h"
#include "common/ini/SectionOrder.h"
#include "common/ini/TextDamage.h"
#include "common/ini/mIniFile.h"
#include "fuellog/FillUp.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace RecordLog
{

QString FileDamage(const QString& file)
{
    return TextDamage::Of(file, TextDamage::Layout::Records);
}

bool IsIntegerText(const QString& stored)
{
    // The pattern is anchored only at the start, so "12abc" and "-3.5" pass while "abc" and ".5"
    // do not. Blank text never gets as far as the match.
    static const QRegularExpression leadingNumber(u"^\\s*[+-]?[0-9]"_s);
    return stored.trimmed().isEmpty() || leadingNumber.match(stored).hasMatch();
}

void ReportLoadProblem(const QString& place, const QString& message, const QString& file,
                       const QString& problem, QObject* owner)
{
    TextDamage::Report(place, message, file, problem, owner);
}

int32_t EnumRecords(const QString& file, QStringList& sections)
{
    return Ini_EnumSection(sections, file);
}

QStringList OrderByDate(const QStringList& sections, const QString& file, QStringList* dates)
{
    // One text is added per section, even for a missing Date, so that both lists stay parallel for
    // the sort. Plain text order is date order here because the parts are zero-padded, year first:
    // "2023/09/30" comes before "2023/10/01".
    QStringList texts;
    texts.reserve(sections.size());
    for (const QString& section : sections) {
        texts.append(Ini_GetString(section, Key::Date, QString(), file));
    }
    QStringList ordered = SortSectionsByText(sections, texts);
    // The sort returns only names, so the Date texts are looked up again by name to match the new
    // order.
    if (dates) {
        // Sections are unique keys of the sort, but a hand-made file may
        // repeat a name; the INI layer reads the first of them either way, so
        // the Date of any copy is the same text.
        QHash<QString, QString> byName;
        byName.reserve(sections.size());
        for (qsizetype i = 0; i < sections.size(); ++i) {
            byName.insert(sections.at(i), texts.at(i));
        }
        dates->clear();
        dates->reserve(ordered.size());
        for (const QString& section : std::as_const(ordered)) {
            dates->append(byName.value(section));
        }
    }
    return ordered;
}

Ordered Load(const QString& file)
{
    Ordered result;
    QStringList sections;
    result.count = EnumRecords(file, sections);
    // Covers both the empty log (0) and the failed enumeration (-1); count keeps the difference
    // while the lists stay empty.
    if (result.count < 1) {
        return result;
    }
    result.sections = OrderByDate(sections, file, &result.dates);
    return result;
}

int32_t IndexOf(const QStringList& sections, const QString& section)
{
    const qsizetype i = sections.indexOf(section);
    // 0 stands for the first section as well as for an absent one; LoadedLog::IndexOf tells them
    // apart by returning -1.
    return i < 0 ? 0 : static_cast<int32_t>(i);
}

QString SectionToWrite(const QString& known, const QString& file, const QDateTime& now)
{
    if (!known.isEmpty()) {
        return known;
    }
    QStringList existing;
    mIniFile::Ini_EnumSection(existing, file);
    return fuellog::FillUp::NewSectionName(now, existing);
}

QList<mIniFile::IniEdit> InSection(QList<mIniFile::IniEdit> edits, const QString& section)
{
    // Whatever section the edits were built with is replaced, since a new record's name is not yet
    // known when they are built. The list is a copy, so the caller's edits stay unchanged.
    for (mIniFile::IniEdit& e : edits) {
        e.section = section;
    }
    return edits;
}

void RequireAsLoaded(const LoadedRecord& record, const QString& section, const QString& file)
{
    if (record.isNone()) {
        // A new record given its name: the name must still be free.
        if (mIniFile::Ini_SectionKeys(section, file)) {
            Raise(vberr::SaveError, StaleRecord::kChanged);
        }
        return;
    }
    if (record.section() != section) {
        // A form that writes a record it did not read.
        Raise(vberr::InvalidCall);
    }
    record.RequireForEdit(file);
}

LockedWrite WriteUnderLock(const QList<mIniFile::IniEdit>& edits, const QString& known,
                           const LoadedRecord& record, const QString& file, const QDateTime& now)
{
    LockedWrite w;
    w.section = SectionToWrite(known, file, now);
    // A name chosen just now was picked against the file's own sections, so only a known one needs
    // the check.
    if (!known.isEmpty()) {
        RequireAsLoaded(record, known, file);
    }
    w.edits = InSection(edits, w.section);
    // Must follow the move, so that the remembered record is worked out from the very edits that
    // go to the file.
    w.written = LoadedRecord::Edited(file, w.section, w.edits);
    return w;
}

QString SaveRecord(const QString& file, bool edit, const QString& editSection, SaveState& state,
                   const QDateTime& now,
                   const std::function<QList<mIniFile::IniEdit>(const QString& section)>& build,
                   const std::function<void()>& registerUses)
{
    // For a new record this is empty until a write succeeds. If registerUses then raises, the
    // retry finds the saved name here and rewrites that section instead of adding a second record.
    const QString known = edit ? editSection : state.savedSection;
    // Built (and refused) before anything is written; named and checked
    // under the lock.
    const QList<mIniFile::IniEdit> edits = build(known);
    QString section;
    // A failed write reaches the form's trap, which says it with the file
    // and the reason.
    const mIniFile::SaveFailuresRaised raised(file);
    // The callback fills these locals rather than state, so a failed write leaves state as it was.
    LoadedRecord saved;
    const bool written = mIniFile::Ini_EditLocked(file, [&] {
        LockedWrite w = WriteUnderLock(edits, known, state.record, file, now);
        section = w.section;
        saved = std::move(w.written);
        return w.edits;
    });
    if (!written) {
        Raise(vberr::SaveError);
    }
    // Set before registerUses runs: if that raises, the write is already remembered, while
    // registered stays false and the next attempt registers again.
    state.savedSection = section;
    state.record = saved;
    if (!state.registered) {
        registerUses();
        state.registered = true;
    }
    return section;
}

} // namespace RecordLog
