#pragma once

/// Registers the maintenance notes book (cNote, tab "整備ノート") with the
/// shell; the program's main calls it before start-up.
void RegisterNotesBook();
