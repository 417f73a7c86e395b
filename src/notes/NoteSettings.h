#pragma once

#include "fuellog/ColumnSettings.h"

#include <QString>

/// "Note.ini" in the program folder, section [Note]: the notes list's
/// columns and the view, read when the notes book is created and written
/// when it is released.
namespace notes
{

/// The eight columns of the notes list (keys Date, Assort, Content, Place,
/// Price, OD, Photo, Memo).
fuellog::ColumnDefaults NoteColumnDefaults();

/// `programFolder` + "/Note.ini".
QString NoteIniFileIn(const QString& programFolder);

class NoteSettings
{
public:
    NoteSettings();
    fuellog::ColumnSettings Columns;

    /// Every key with its default (a missing file gives all defaults).
    void Read(const QString& path);
    /// The lists and LogType in one rewrite; false when the write failed
    /// (the INI layer has reported it).
    bool Write(const QString& path) const;
};

} // namespace notes
