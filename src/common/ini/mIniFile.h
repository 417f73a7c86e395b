#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

/// The storage layer of every settings file, vehicle data file, record log
/// and item file: INI files in code page 932 with CR LF, read and rewritten
/// in place as the Windows private-profile functions do.
///
/// No procedure raises an error to its caller (but see SaveFailuresRaised):
/// a failure is written to Error.log with the call and its arguments, the
/// readers, writers and deleters show one critical message naming the file
/// and the reason, and the failure result is returned. A settings file of
/// the program folder (read at every vehicle switch, written at every close)
/// says each kind of failure once per run; a record file says every failure.
///
/// Every write re-reads the file and saves it under a lock that all writers
/// of this layer take (in this process and in others), so two writers of one
/// file (two windows, the program and a tool) lose no key. A writer kept
/// waiting for seconds by another fails as a failed write.
namespace mIniFile
{

QString Ini_GetString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& file);
int32_t Ini_GetLng(const QString& section, const QString& key, int32_t defaultValue, const QString& file);
bool Ini_GetBool(const QString& section, const QString& key, bool defaultValue, const QString& file);

void Ini_SetString(const QString& section, const QString& key, const QString& value, const QString& file);
void Ini_SetLng(const QString& section, const QString& key, int32_t value, const QString& file);
void Ini_SetBool(const QString& section, const QString& key, bool value, const QString& file);

/// 1 deleted (or not there), 0 failed.
int32_t Ini_DelSection(const QString& section, const QString& file);
/// Ini_DelSection under the file's lock, after `check` has looked at the
/// file through the readers above, which see it as the deletion finds it
/// (as Ini_EditLocked's `decide` does). What `check` raises reaches the
/// caller, nothing deleted; `check` must not write.
int32_t Ini_DelSectionChecked(const QString& section, const QString& file,
                              const std::function<void()>& check);
int32_t Ini_DelKey(const QString& section, const QString& key, const QString& file);

/// Number of keys, 0 for a missing or empty section (strSecKey untouched), -1 on failure.
int32_t Ini_EnumKey(const QString& section, QStringList& strSecKey, const QString& file);
/// Number of sections, 0 when there are none (strSecName emptied), -1 on failure.
int32_t Ini_EnumSection(QStringList& strSecName, const QString& file);

/// One change of a batch: sets `key` of `section` to `value`, or removes
/// the key when `value` is empty (std::nullopt).
struct IniEdit {
    QString section;
    QString key;
    std::optional<QString> value;
};

/// A section's keys as its readers see them, to tell later whether a writer
/// changed it: every key with a value (of lines of the same name the first;
/// names without regard to letter case, as the readers compare them) and the
/// value's stored text, whatever key the caller knows of. The order of the
/// lines and the letter case of the names carry no meaning, and are not kept.
struct IniSectionKeys {
    /// The name with its ASCII letters made lower case, and the stored value
    /// (blanks around it trimmed, quotes kept), in name order.
    QList<std::pair<QByteArray, QByteArray>> keys;
    bool operator==(const IniSectionKeys&) const = default;
};
/// The keys of `section` as the file holds them now (inside Ini_EditLocked
/// or a journal's worked-out change: as the save edits it); nothing when the
/// file has no such section.
std::optional<IniSectionKeys> Ini_SectionKeys(const QString& section, const QString& file);
/// The keys of `section` once `edits` are made to the file as it is now,
/// as Ini_SetKeys makes them; nothing is written.
std::optional<IniSectionKeys> Ini_SectionKeysAfter(const QString& section, const QList<IniEdit>& edits,
                                                   const QString& file);

/// Applies every edit, in order, in one atomic rewrite of the file: either
/// all of them are in the file afterwards or none (a later edit of the same
/// key wins). Values are joined as Ini_SetString joins them. On failure the
/// call is logged and the writers' message shown, and false is returned.
bool Ini_SetKeys(const QList<IniEdit>& edits, const QString& file);

/// Edits the file under its lock, for a change worked out from several of
/// its values (a count read and raised, keys added after those there): the
/// lock every writer of this layer takes is held from the read to the
/// rename, so no other writer's save comes between. `decide` reads the file
/// through the readers above, which see it as it is while the lock is held
/// (the very content the save edits), and returns the edits; they are saved
/// as Ini_SetKeys saves them (none: nothing is written). `decide` must not
/// write: the lock is not taken twice. A failure raised by `decide` reaches
/// the caller, nothing written; a failed save is logged and said as the
/// writers say it, and false is returned.
bool Ini_EditLocked(const QString& file, const std::function<QList<IniEdit>()>& decide);

/// The content a file holding `content` has after the edits, applied as
/// Ini_SetKeys applies them; nothing when they change nothing. Nothing is
/// read or written: for a writer that saves the file itself (the booking
/// journal, which must know every file's new content before it writes one).
std::optional<QByteArray> Ini_Edited(const QByteArray& content, const QList<IniEdit>& edits);

/// Writes a new file made of these edits alone (values set, in order),
/// replacing any file at the path in one atomic rename once the whole file
/// is written; a read-only file is not replaced. On failure the call is
/// logged, the writers' message shown, the old file kept and false returned.
bool Ini_WriteNew(const QList<IniEdit>& edits, const QString& file);

/// For a save the driver asked for, whose form says what became of it:
/// while one lives on this thread, a writer or deleter above that fails on
/// `file` writes Error.log as always but shows no message of its own; it
/// raises the failure to its caller instead, so that the save stops at that
/// write and the form's trap says it beneath the form's text. A failed save
/// is raised as SaveError (31036), its description the file and the reason
/// (NamedFailure::SaveFailure): the lock and who holds it, a link out of the
/// program folder, a full disk, a read-only file. Other files are written as
/// always, so a window that writes its settings while a message box waits
/// is never handed a failure it does not expect; keep it around the writes
/// of the save alone.
class SaveFailuresRaised
{
public:
    explicit SaveFailuresRaised(const QString& file);
    ~SaveFailuresRaised();
    SaveFailuresRaised(const SaveFailuresRaised&) = delete;
    SaveFailuresRaised& operator=(const SaveFailuresRaised&) = delete;

private:
    QString m_file;
};

/// From now on a failed write of the INI file `file` is logged without a
/// message: the user has been told once that its settings are not saved.
void Ini_QuietWriteFailures(const QString& file);
/// The same for every "*.ini" file directly in `folder`.
void Ini_QuietWriteFailuresIn(const QString& folder);
/// True when a failed write of `file` shows no message.
bool Ini_WriteFailuresQuiet(const QString& file);
/// Every failed write shows its message again.
void Ini_ClearQuietWriteFailures();

/// `file`, a settings file said to be damaged at start (another encoding,
/// bytes no text holds, cut inside a character), is rewritten only for a
/// value that differs from the one its readers were given since: a close
/// that writes every setting back changes nothing in it. A changed value
/// goes in with every other line kept; a file in UTF-8 or UTF-16 is first
/// made code page 932 with all it holds (so the value goes into its own
/// section, not into a second copy), and the change is refused with the
/// reason when a character of the file has no CP932 form.
void Ini_KeepDamaged(const QString& file);
/// True for a file given to Ini_KeepDamaged: a value the program works out
/// in place of one it could not read is no change of the driver's, and is
/// not written there.
bool Ini_IsKeptDamaged(const QString& file);
/// Forgets every file given to Ini_KeepDamaged (a new run, in tests).
void Ini_ClearKeptDamaged();

/// What is found of a settings file before it is read. A last line without
/// a line break is a line like any other (Windows Notepad saves files so).
enum class IniFileState {
    Missing,
    Present,
    /// It exists but cannot be read (a folder, no permission, a read error).
    Unreadable,
    /// Larger than any stored file of the program (64 MB): refused unread.
    TooLarge,
};
IniFileState Ini_FileState(const QString& file);

/// True when the file exists and cannot be replaced (read-only).
bool Ini_IsReadOnly(const QString& file);

/// A value is one line: every line break (CR LF, CR or LF) becomes the
/// system's joiner "<>", as Ini_SetString writes it. Multi-line texts (memos)
/// are stored in this form.
QString JoinLines(const QString& text);

} // namespace mIniFile

using namespace mIniFile;
