/*
 * Gives the shell two callbacks: one creates the notes book for a window, the other loads its
 * settings file and a vehicle's notes ahead of use.
 */
#include "notes/ui/RegisterNotesBook.h"

#include "common/files/ProgramFolder.h"
#include "common/ini/IniCache.h"
#include "notes/NoteLog.h"
#include "notes/NoteSettings.h"
#include "notes/ui/cNote.h"

#include <QDate>

#include <memory>

void RegisterNotesBook()
{
    shell::Books().note = [](shell::MainWindowHost& host) { return std::make_unique<cNote>(host); };
    shell::Books().readAhead.note = [](const QString& vehicleFile) {
        IniCache::document(notes::NoteIniFileIn(ProgramFolder()));
        notes::NoteLog::LoadAhead(vehicleFile, QDate::currentDate());
    };
}
