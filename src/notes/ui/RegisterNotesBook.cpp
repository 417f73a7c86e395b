#include "RegisterNotesBook.h"

#include "cNote.h"

#include <memory>

void RegisterNotesBook()
{
    shell::Books().note = [](shell::MainWindowHost& host) { return std::make_unique<cNote>(host); };
}
