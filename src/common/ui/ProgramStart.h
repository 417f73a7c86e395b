#pragma once

class QApplication;
class QString;
class QWidget;

/// What both programs of the delivery do when they start: the same look for
/// Japanese text, and the smoke-exit request the staged smoke tests and the
/// screenshots use.
namespace programstart
{

/// Substitutes the Japanese Windows fonts that settings and forms name
/// ("ＭＳ Ｐゴシック", "ＭＳ ゴシック", "MS UI Gothic", ...) with Noto Sans CJK
/// JP at display; the names stay as stored. The forms' own font becomes
/// "ＭＳ Ｐゴシック" 9 pt, as they were designed.
void InstallFontSubstitutes();

/// Lists, trees and multi-line boxes draw their frame in the highlight
/// colour while they have the focus, as one-line boxes do: without it the
/// focus on a list with no current row (an empty list, the item picker
/// before a click) cannot be seen. Wraps the application's style.
void InstallFocusFrames();

/// Loads Qt's Japanese catalogue into `app`, with the few texts it lacks
/// (the file dialog's folder kind, the web view's context menu), and makes
/// Japanese the default locale, so the buttons, menus and dialogs Qt draws
/// itself read as on a Japanese system ("はい(&Y)", "キャンセル", "フォルダ").
void InstallQtTranslations(QApplication& app);

/// ROVANA_SMOKE_EXIT_MS=N (environment) closes `window` N ms after this call,
/// as the user would; with ROVANA_SMOKE_GRAB=<file.png> the window is first
/// saved as a picture. A question the window asks while it closes gets the
/// answer of its Esc key, so nothing waits for a user who is not there.
/// Without the variable nothing happens.
void ArmSmokeExit(QWidget& window);

/// The environment entry through which the main program tells a tool it
/// starts whether its own windows stay on top ("1") or not ("0"), so that a
/// tool of ours takes the same: opened from an always-on-top window, a
/// window without it would open beneath it.
inline constexpr char kOnTopVariable[] = "ROVANA_TOPMOST";

/// Whether the program that started this one asked for its windows to stay on top.
bool StartedOnTop();

/// Why a program with web pages cannot start, or an empty text when it can.
/// Run as root (`asRoot`), the web engine's sandbox does not start and the
/// engine crashes with its first page, unless the user switched the sandbox
/// off: QTWEBENGINE_DISABLE_SANDBOX set, or "--no-sandbox" among
/// QTWEBENGINE_CHROMIUM_FLAGS (`disableSandbox`, `chromiumFlags`). The text
/// says why and what to set; the sandbox is never switched off here.
QString SandboxRefusal(bool asRoot, bool disableSandbox, const QString& chromiumFlags);

/// SandboxRefusal for this process and its environment.
QString SandboxRefusal();

} // namespace programstart
