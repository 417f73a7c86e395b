/*
 * Keeps the notes list's column layout and view in an ini file, putting the file's values over
 * built-in defaults and writing them back as one batch of edits.
 */
#include "notes/NoteSettings.h"

using namespace Qt::StringLiterals;

namespace notes
{

namespace
{
const QString kNote = u"Note"_s;
}

fuellog::ColumnDefaults NoteColumnDefaults()
{
    // The lists run in parallel: the fifth entries, 750, 費用, True, Price and 1, describe one
    // column.
    return {8,
            u"1410<>1100<>1050<>960<>750<>900<>1000<>2000"_s,
            u"実施日<>種別<>内容<>実施場所<>費用<>総走行距離<>写真<>メモ"_s,
            u"True<>True<>True<>True<>True<>True<>True<>True"_s,
            u"Date<>Assort<>Content<>Place<>Price<>OD<>Photo<>Memo"_s,
            u"0<>0<>0<>0<>1<>1<>0<>0"_s};
}

QString NoteIniFileIn(const QString& programFolder)
{
    return programFolder + u"/Note.ini"_s;
}

NoteSettings::NoteSettings() : Columns(NoteColumnDefaults()) {}

void NoteSettings::Read(const QString& path)
{
    Columns.Reset();
    Columns.Read(kNote, path, 0);
}

bool NoteSettings::Write(const QString& path) const
{
    QList<mIniFile::IniEdit> edits = Columns.ListEdits(kNote);
    edits << Columns.LogTypeEdit(kNote);
    return mIniFile::Ini_SetKeys(edits, path);
}

} // namespace notes
