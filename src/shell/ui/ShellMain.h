#pragma once

class QApplication;

namespace mRovana
{

/// The program's start-up, in a plain procedure: refuses a second instance
/// ("すでに起動しています", information icon, title "Rovana"), runs StartUp
/// (settings, folders, skin check), shows the main window and runs the event
/// loop. Returns the process exit code: ExitAtOnce when start-up ended the
/// program at once, the event loop's code otherwise.
///
/// The smoke-exit request of programstart::ArmSmokeExit applies to the main
/// window.
int Main(QApplication& app);

} // namespace mRovana
