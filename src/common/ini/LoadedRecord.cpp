/*
 * Keeps the keys a section had when read and compares them with a new reading before the record is
 * edited or removed. Compare gives the verdict, and the two Require methods turn it into a raise
 * or a return. The verdict holds only while the file stays unchanged, so they belong inside the
 * locked edit.
 */
#include "common/ini/LoadedRecord.h"

#include "common/failure/VbError.h"

LoadedRecord LoadedRecord::Read(const QString& file, const QString& section)
{
    return {section, mIniFile::Ini_SectionKeys(section, file)};
}

LoadedRecord LoadedRecord::AsRead(const IniCache::ReadFrom& from, const QString& file, const QString& section)
{
    if (!from.doc) {
        // Nothing was read: the record is none the list knew of.
        return {section, std::nullopt};
    }
    // The pin must live until Read returns, so that the keys come from the loaded document and not
    // from a newer file.
    const IniCache::Pin pin(file, IniCache::Snapshot{from.doc, IniCache::State::Present});
    return Read(file, section);
}

LoadedRecord LoadedRecord::Edited(const QString& file, const QString& section,
                                  const QList<mIniFile::IniEdit>& edits)
{
    return {section, mIniFile::Ini_SectionKeysAfter(section, edits, file)};
}

LoadedRecord::OnDisk LoadedRecord::Compare(const QString& file) const
{
    const std::optional<mIniFile::IniSectionKeys> now = mIniFile::Ini_SectionKeys(m_section, file);
    if (!now) {
        return OnDisk::Removed;
    }
    return now == m_keys ? OnDisk::AsLoaded : OnDisk::Changed;
}

void LoadedRecord::RequireForEdit(const QString& file) const
{
    // Without keys Compare is skipped: it would answer Changed if the section has appeared since.
    switch (m_keys ? Compare(file) : OnDisk::Removed) {
    case OnDisk::AsLoaded:
        return;
    case OnDisk::Changed:
        Raise(vberr::SaveError, StaleRecord::kChanged);
    case OnDisk::Removed:
        Raise(vberr::SaveError, StaleRecord::kRemoved);
    }
}

bool LoadedRecord::RequireForRemoval(const QString& file) const
{
    switch (Compare(file)) {
    case OnDisk::AsLoaded:
        return true;
    case OnDisk::Changed:
        Raise(vberr::SaveError, StaleRecord::kChangedRemoval);
    case OnDisk::Removed:
        break;
    }
    return false;
}

int32_t DeleteLoaded(const LoadedRecord& loaded, const QString& file)
{
    // The bool is dropped: only a raise stops the deletion, and a section already gone passes.
    return mIniFile::Ini_DelSectionChecked(loaded.section(), file, [&] { loaded.RequireForRemoval(file); });
}
