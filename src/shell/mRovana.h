#pragma once

#include "common/ini/SectionOrder.h"
#include "common/text/Twips.h"
#include "shell/BookRegistry.h"
#include "shell/InstanceLock.h"
#include "shell/ShellServices.h"
#include "shell/TabController.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

/// The shell module: the settings record every subsystem reads, start-up,
/// the settings file "Rovana.ini" and the switch between vehicles.
///
/// The record is a set of program-wide variables. GetAppSetting fills it once
/// at start-up, SetAppSetting writes it back once at exit (only while a vehicle
/// is open and no settings reset happened); in between the options dialog
/// changes it in memory. Readers take each value as it is when they read it;
/// nothing notifies them of a change.
///
/// Paths in memory are native absolute paths; folders named "...Folder" end
/// in "/" where the Windows program's ended in "\" (SkinFolder,
/// SkinImagesFolder, SkinTemplateFolder), and DataFolder has no trailing "/".
///
/// A variable that is a key of "Rovana.ini" takes its default from that key's
/// row of the settings table (AppSettings.h), before main() runs and at every
/// ResetRecord: the default is written in one place.
namespace mRovana
{

// ---- Files and folders fixed by start-up -------------------------------

/// Program folder + "/Rovana.ini".
inline QString SettingsFile;
/// Program folder + "/xml/CarSensorAPI/Prefecture.xml".
inline QString PrefectureFile;
/// Absolute data folder, no trailing "/". Stored as Data/Path relative to the program folder.
inline QString DataFolder;

// ---- Skin ----------------------------------------------------------------

/// Program folder + "/Skin/".
inline QString SkinFolder;
/// Skin/Size: toolbar icon size, 16, 24 or 32 (anything else lays the window out with zero offsets).
inline int32_t SkinSize;
/// Skin/Name: the skin's folder name.
inline QString SkinName;
/// SkinFolder + SkinName + "/images/": toolbar icons of the main window and the item editor.
inline QString SkinImagesFolder;
/// SkinFolder + SkinName + "/Template/": page templates, "style.css", "welcome.html", "nothing.html".
inline QString SkinTemplateFolder;

// ---- Main ------------------------------------------------------------------

/// Main/TopMost: every window is always on top.
inline bool MainTopMost;
/// Main/TabIndex: 1-based index of the tab selected last. Every record book
/// stores the selected tab here on every tab selection (see TabController).
inline int32_t TabIndex;
/// Main/StartTab: reopen on the last selected tab.
inline bool MainStartTab;
/// Main/LightBox: 1 once the image viewer's files have been rewritten (ConvLightbox), else 0.
inline int32_t MainLightBox;

// ---- Tab: which record books SetDataFile creates ---------------------------

inline bool TabMileage;
inline bool TabExchange;
inline bool TabMaintenance;
inline bool TabPurchase;
inline bool TabHelp;

// ---- History ---------------------------------------------------------------

/// The five most recent vehicle data files as absolute paths (always five
/// elements); element 0 is the open one; an element not in use is empty.
/// Stored as History/File1..File5 relative to the program folder.
inline QStringList HistoryFiles = QStringList(5);

// ---- Window: the main window's state and normal geometry, twips -------------

inline int32_t WindowHeight;
inline int32_t WindowWidth;
inline int32_t WindowTop;
inline int32_t WindowLeft;
inline bool WindowMaximize;

/// Smallest outer size of the main window and the item editor, twips.
inline constexpr int32_t MinWindowWidth = 11370;
inline constexpr int32_t MinWindowHeight = 9540;

// ---- ListView: the look of every record book's list ------------------------

inline QString ListViewFontName;
inline int32_t ListViewFontSize;
inline bool ListViewFontBold;
inline bool ListViewFontItalic;
/// 0x00BBGGRR
inline int32_t ListViewFontColor;
/// 0x00BBGGRR
inline int32_t ListViewBackColor;
inline bool ListViewGrid;

// ---- Ticker: handed to gobjTicker by SetTickerSetting ----------------------

inline QString TickerFontName;
inline int32_t TickerFontSize;
inline bool TickerFontBold;
inline bool TickerFontItalic;
/// 0x00BBGGRR
inline int32_t TickerFontColor;
/// 0x00BBGGRR
inline int32_t TickerBackColor;
/// ms between two scroll steps.
inline int32_t TickerScrollDelay;
/// pixels per scroll step.
inline int32_t TickerScrollAmount;
/// 0 horizontal, 1 vertical.
inline int32_t TickerDirection;
/// 0 scroll, 1 hold with fade.
inline int32_t TickerBehavior;
/// ms a caption holds.
inline int32_t TickerCaptionDelay;
/// pixels: where a caption holds.
inline int32_t TickerCaptionPosition;
inline int32_t TickerFadeTime;

// ---- OpacityWindow: handed to every window's cTransparency -----------------

inline bool OpacityWindowTransparency;
/// 0 always, 1 while active, 2 while inactive.
inline int32_t OpacityWindowTarget;
/// percent; a value above 100 read from the file becomes 90.
inline int32_t OpacityWindowOpacity;

// ---- Filled by start-up ----------------------------------------------------

/// Names of the installed screen fonts, for the options dialog's font lists.
inline QStringList InstalledFonts;

/// The operating system's version record. On Linux the major version is a
/// stand-in 6, so translucency is always offered.
struct OSVERSIONINFO {
    int32_t dwOSVersionInfoSize = 148;
    int32_t dwMajorVersion = 0;
    int32_t dwMinorVersion = 0;
    int32_t dwBuildNumber = 0;
    int32_t dwPlatformId = 0;
    QString szCSDVersion;
};
inline OSVERSIONINFO OsVersionInfo{148, 6, 1, 0, 2, {}};

/// The logon user's name, which names the per-user item file (set by the
/// catalogue's settings at start-up).
inline QString LogonUserName;

/// Set by the settings reset dialog when it deleted settings files: the
/// program then ends without writing any settings.
inline bool SettingsInitialized = false;

/// Size of the primary screen in twips, set by start-up before
/// GetAppSetting (whose TOP/LEFT defaults centre the window on it).
inline QSize ScreenSizeTwips = QSize(1280 * TwipsPerPixel, 1024 * TwipsPerPixel);

// ---- Main window services (see TabController.h) ---------------------------

/// The content rectangle right of the side bar and below the ticker band, in
/// twips, computed by the main window's layout on every resize before the
/// record books receive the resize: Left 1960, Width inner width - 2000, Top
/// the ticker band's bottom edge, Height inner height - 1150/1270/1390 for the
/// icon size 16/24/32. A book without side frame (spec sheet, help) puts
/// its browser at left 60, width Width + 1900.
inline TwipsRect ContentArea;

/// The main window, while it is loaded (set by fMain; a fake in tests).
inline shell::MainWindowHost* frmMain = nullptr;

// ---- Record books and services of the main window's lifetime ---------------
// Created by SetDataFile (books) and by the main window's load (ticker, tool
// manager) through the factories registered in BookRegistry.h and
// ShellServices.h. A book whose factory is not registered, or whose Tab switch
// is off, stays empty (nullptr): readers test before use.

inline std::unique_ptr<shell::ISpec> gobjSpec;
inline std::unique_ptr<shell::IMileage> gobjMileage;
inline std::unique_ptr<shell::IExchange> gobjExchange;
inline std::unique_ptr<shell::INote> gobjNote;
inline std::unique_ptr<shell::IPurchase> gobjPurchase;
inline std::unique_ptr<shell::IHelp> gobjHelp;
inline std::unique_ptr<shell::ITicker> gobjTicker;
inline std::unique_ptr<shell::IExtension> gobjExtension;

// ---- Procedures ---------------------------------------------------------------

/// The exit code start-up returns when it ends the program at once.
inline constexpr int ExitAtOnce = 1;

/// The single-instance lock of the program folder, with its kernel lock on
/// "Rovana.lock", taken before anything is written and held by the live
/// process (shell::InstanceLock; defined beside ClaimInstance).
shell::InstanceLockResult AcquireInstanceLock();
void ReleaseInstanceLock();

/// Start-up steps 2 to 9 (everything before the main window is shown):
/// SettingsFile, the prefecture folder, OsVersionInfo, DataFolder (creating
/// the default "Data" folder and writing Data/Path at once when none is
/// stored), the catalogue's GetItemEditorSetting hook, GetAppSetting,
/// InstalledFonts from `installedFonts`, and the skin's "style.css" copied into
/// DataFolder. Returns nothing when the main window may be shown, or the exit
/// code when start-up ends at once (the skin check, or the trap's
/// "設定ファイル読込エラー" after logging "mRovana.Main"). Nothing is written
/// after a failure.
std::optional<int> StartUp(const std::function<QStringList()>& installedFonts = {});

/// The skin's "style.css" copied into DataFolder, beside the pages that use
/// it; whatever has that name there is replaced (a link too, never written
/// through). A missing template copies nothing.
void CopyStyleSheet();

/// Before start-up: the books' read aheads (BookFactories::readAhead) of the
/// vehicle the history's first entry names, on worker threads, so that the
/// opening finds its files read; they read only. Until the vehicle is opened
/// nothing waits for them; the program ends only after ReadAhead::finish.
void ReadAheadAtStart();

/// Reads Rovana.ini into the record, derives the skin folders, runs
/// ConvLightbox when LightBox is 0 and checks the skin. False when the skin is
/// incomplete: its message has been shown and the program must end at once.
/// Other failures are raised to start-up's trap.
bool GetAppSetting();

/// Writes the record back to Rovana.ini (and the item editor's two sections
/// through the catalogue's hook). Traps its failures: "mRovana.SetAppSetting",
/// "Rovana　設定情報保存エラー"; the keys already written stay.
void SetAppSetting();

/// Writes the whole History section at once, in one save: File1..File5 =
/// HistoryFiles relative to the program folder (empty when a path cannot be
/// made relative); an entry kept from Windows is written as it was read, and
/// a key that already holds its entry is left as it is.
void WriteHistory();

/// The vehicle data file a history entry opens: the entry itself, or none
/// for a Windows path kept from copied data, which names no file here.
QString VehicleFileOf(const QString& historyEntry);

/// Opens, switches or reopens a vehicle: stops the ticker and both start-up
/// timers, empties the tab strip, releases the books (gobjSpec, gobjMileage,
/// gobjExchange, gobjNote, gobjPurchase, gobjHelp), moves `path` to the front
/// of the history (position -1: a reopen, nothing moves; 4: every entry moves
/// down; k: entries 0..k-1 move down over entry k), rebuilds the history menu,
/// writes the History section, creates the registered books in the order
/// cSpec, cMileage, cExchange, cNote, cPurchase, cHelp (each given `path`
/// after it is stored in its variable; the help book gets none) and selects
/// the start tab: TabIndex when MainStartTab and that tab exists, otherwise the
/// first tab. A vehicle folder of the 0.7x layout (Services().oldLayoutVehicle)
/// is not opened, and nothing reads or writes its folder: the driver is told
/// to convert it first and the tool menu (the converter is started from
/// there) is enabled. Asked to switch to one, nothing else changes: the open
/// vehicle stays open and the history as it was. Reopened as element 0 (a
/// history from before this rule), no book is given it: the window stays
/// closed but for the tool menu. Traps its failures: "mRovana.SetDataFile",
/// "データファイル　切り替えエラー".
void SetDataFile(QString path, int32_t position);

/// What the driver is told about a vehicle data file of the 0.7x layout.
QString OldLayoutMessage(const QString& vehicleFile);

/// The history after SetDataFile's step 5 (no de-duplication, no existence test).
void ShiftHistory(QStringList& history, const QString& path, int32_t position);

/// Caption of history menu entry `index` (0..4): "&" + (index + 1) + " " + the
/// file name without folder and extension; empty when the entry is blank.
QString HistoryCaption(int32_t index, const QString& path);

/// Hands the ticker settings of the record to gobjTicker in the fixed order
/// and leaves it stopped (Activate False). Does nothing without a ticker.
void SetTickerSetting();

/// The main window's frame, computed from the icon size and the inner size
/// (all twips). The tab strip's design height is 345 and the ticker band is
/// 375 high; the main window passes the strip's real height, which the
/// Japanese font on Linux makes taller, and the band and ContentArea move down
/// with it, ContentArea still ending at the bottom of the inner area.
struct MainLayout {
    int32_t headerOffset = 0;  ///< h: 330, 450, 570 for 16, 24, 32; else 0
    int32_t bottomReserve = 0; ///< b: 1150, 1270, 1390; else 0
    int32_t line1Y = 0;
    int32_t line2Y = 0;
    TwipsRect tabMain;
    TwipsRect ticker;
    TwipsRect content;
    TwipsRect sideBar;
};
inline constexpr int32_t TabStripHeight = 345;
inline constexpr int32_t TickerBandHeight = 375;
MainLayout ComputeLayout(int32_t skinSize, int32_t innerWidth, int32_t innerHeight,
                         int32_t tabHeight = TabStripHeight, int32_t tickerHeight = TickerBandHeight);

/// The record logs' order by Date text.
using ::SortSectionsByText;

/// Releases every record book in SetDataFile's order (also used by the settings reset).
void ReleaseBooks();

/// Returns the record to its defaults (tests, and before a fresh GetAppSetting).
void ResetRecord();

} // namespace mRovana

#if __has_include("shell/mRovanaPages.h")
#include "shell/mRovanaPages.h"
#endif
