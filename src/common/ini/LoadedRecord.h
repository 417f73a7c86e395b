#pragma once

#include "common/ini/IniCache.h"
#include "common/ini/mIniFile.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

/// The refusals of an edit or removal whose record another program changed
/// or removed since the form or the list read it; every record book says
/// them alike.
namespace StaleRecord
{
inline const QString kChanged =
    QStringLiteral("この記録はほかのプログラムで変更されたため、保存できませんでした。"
                   "車両を開き直してから、もう一度編集してください。");
inline const QString kRemoved =
    QStringLiteral("この記録はほかのプログラムで削除されたため、保存できませんでした。");
/// A removal's: the driver asked to delete, not to save.
inline const QString kChangedRemoval =
    QStringLiteral("この記録はほかのプログラムで変更されたため、削除できませんでした。"
                   "車両を開き直してから、もう一度削除してください。");
} // namespace StaleRecord

/// A record of a record log (one section of Mileage.log, Purchase.log or
/// Note.log) as a form or a list read it: every key its section held then,
/// the book's own and any other the file carries. Two programs may write one
/// vehicle: a save that edits or removes the record compares it, under the
/// save's lock, with the file as it is then, and a record changed or removed
/// since is refused with nothing written.
class LoadedRecord
{
public:
    /// What the file holds of the record, against what was read.
    enum class OnDisk { AsLoaded, Changed, Removed };

    /// No record: a new one, not written yet.
    LoadedRecord() = default;

    /// `section` as `file` holds it now; inside a locked edit, as the save
    /// edits it.
    static LoadedRecord Read(const QString& file, const QString& section);
    /// `section` as a load read it from `from`, the document it read `file` from.
    static LoadedRecord AsRead(const IniCache::ReadFrom& from, const QString& file, const QString& section);
    /// What `read()` gives and `section`, both from one reading of `file`:
    /// a form shows the one and its save compares with the other.
    template <class ReadRecord>
    static auto ReadWith(const QString& file, const QString& section, ReadRecord&& read)
    {
        const IniCache::Pin pin(file);
        auto record = std::forward<ReadRecord>(read)();
        return std::pair<decltype(record), LoadedRecord>(std::move(record), Read(file, section));
    }
    /// `section` once `edits` are made to `file` as it is now (nothing is
    /// written): what a save leaves, for the form's retry to compare with.
    static LoadedRecord Edited(const QString& file, const QString& section,
                               const QList<mIniFile::IniEdit>& edits);

    const QString& section() const { return m_section; }
    bool isNone() const { return m_section.isEmpty(); }

    /// The record in `file` as it is now (in a locked edit: as the save edits
    /// it) against this one: the same keys with the same values, other ones,
    /// or no such section. A record read while it was not there is Changed
    /// once it is, and never AsLoaded for an edit (RequireForEdit).
    OnDisk Compare(const QString& file) const;
    /// For an edit: raises SaveError (31036) with the refusal as its
    /// description unless `file` holds the record as read; a record that
    /// was not there when read is refused as removed.
    void RequireForEdit(const QString& file) const;
    /// For a removal: the same, except that a record already gone needs no
    /// removal and is no refusal (false: nothing to remove).
    bool RequireForRemoval(const QString& file) const;

    bool operator==(const LoadedRecord&) const = default;

private:
    LoadedRecord(QString section, std::optional<mIniFile::IniSectionKeys> keys)
        : m_section(std::move(section)), m_keys(std::move(keys))
    {
    }

    QString m_section;
    std::optional<mIniFile::IniSectionKeys> m_keys;
};

/// Removes the record's section from `file` under the file's lock when the
/// file still holds it as `loaded`; a record already gone stays so. Raises
/// SaveError with the refusal for a record changed since, nothing removed;
/// returns 0 for a failed write (the INI layer has said it), else 1.
int32_t DeleteLoaded(const LoadedRecord& loaded, const QString& file);
