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
/// ROVANA_SMOKE_EXIT_MS=N (environment) closes the main window N ms after it
/// is shown, as the user would; with ROVANA_SMOKE_GRAB=<file.png> the window
/// is first saved as a picture. The smoke test and screenshots use them.
int Main(QApplication& app);

/// Substitutes the Japanese Windows fonts that settings and forms name
/// ("ＭＳ Ｐゴシック", "ＭＳ ゴシック", "MS UI Gothic", ...) with Noto Sans CJK
/// JP at display; the names stay as stored.
void InstallFontSubstitutes();

/// Loads Qt's Japanese catalogue into `app`, so the buttons and menus Qt draws
/// itself read as on a Japanese system ("はい(&Y)", "キャンセル", ...).
void InstallQtTranslations(QApplication& app);

} // namespace mRovana
