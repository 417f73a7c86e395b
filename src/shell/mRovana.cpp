#include "shell/mRovana.h"

#include "common/failure/Platform.h"
#include "common/failure/Trap.h"
#include "common/files/AtomicFile.h"
#include "common/files/ProgramFolder.h"
#include "common/files/SaveJournal.h"
#include "common/files/StoredFile.h"
#include "common/files/mFileOperation.h"
#include "common/ini/TextDamage.h"
#include "common/ini/mIniFile.h"
#include "common/startup/ReadAhead.h"
#include "shell/AppSettings.h"
#include "shell/BookRegistry.h"
#include "shell/ResetActions.h"
#include "shell/ShellServices.h"
#include "shell/TabController.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mRovana
{

namespace
{

/// Before anything is read: a settings file that cannot be read or cannot
/// be saved is said once, and its later failed writes show nothing more.
void CheckSettingsFile()
{
    const QString named = u"設定ファイル\n"_s + SettingsFile + u"\n"_s;
    const QString notSaved = u"設定は保存されません。"_s;
    switch (Ini_FileState(SettingsFile)) {
    case IniFileState::Missing:
    case IniFileState::Present:
        break;
    case IniFileState::Unreadable:
        // Never replaced: the INI layer keeps a file it could not read.
        MsgBox(named + u"を読み込めません。既定の設定で起動します。"_s + notSaved,
               platform::MsgIcon::Exclamation);
        Ini_QuietWriteFailures(SettingsFile);
        return;
    case IniFileState::TooLarge:
        MsgBox(named + u"は大きすぎるため（64 MB を超えています）読み込めません。既定の設定で起動します。"_s +
                   notSaved,
               platform::MsgIcon::Exclamation);
        Ini_QuietWriteFailures(SettingsFile);
        return;
    }
    if (Ini_IsReadOnly(SettingsFile) && !Ini_WriteFailuresQuiet(SettingsFile)) {
        MsgBox(named + u"は読み取り専用です。"_s + notSaved, platform::MsgIcon::Exclamation);
        Ini_QuietWriteFailures(SettingsFile);
    }
}

/// A settings file that reads but not as it was written (another encoding,
/// bytes no text holds, cut inside a character) is said once at start: its
/// readable lines serve, the others give their defaults and stay as they are,
/// and the file is rewritten only for a setting the driver changes.
/// One that cannot be read at all is said by the INI layer, Rovana.ini above.
void SayDamagedSettingsFiles()
{
    for (const QString& name : ResetActions::SettingsFileNames()) {
        const QString file = ProgramFolder() + u'/' + name;
        if (TextDamage::SayIfDamaged(u"設定ファイル"_s, file,
                                     u"読める設定だけを使い、読めない設定には既定の値を使います。"
                                     u"設定を変更しない限り、ファイルは書き換えません。"_s)) {
            Ini_KeepDamaged(file);
        }
    }
}

/// Start-up step 5: the data folder.
void ResolveDataFolder()
{
    const AppSetting row = AppSettingOf(&DataFolder);
    ReadAppSetting(row, SettingsFile);
    if (!DataFolder.isEmpty()) {
        return;
    }
    const QString stored = Ini_GetString(row.section, row.key, QString(), SettingsFile).trimmed();
    DataFolder = ProgramFolder() + u"/Data"_s;
    if (!stored.isEmpty()) {
        // A Windows path ("D:\Rovana\Data", copied data) names nothing here:
        // the default folder serves this run, and the line stays as it is
        // unless the driver chooses another folder.
        KeepStoredLine(row, SettingsFile);
        MsgBox(u"設定ファイルのデータフォルダ\n"_s + stored +
                   u"\nは Windows のフォルダのため、ここでは使えません。今回は既定のデータフォルダ\n"_s +
                   DataFolder + u"\nを使います。設定ファイルの値は書き換えません。"_s,
               platform::MsgIcon::Exclamation);
    }
    QString folder = DataFolder;
    if (!FolderExists(DataFolder) && !MakeFolder(folder)) {
        MsgBox(u"データフォルダが作成できませんでした。"_s);
    }
    if (stored.isEmpty() && Ini_IsKeptDamaged(SettingsFile)) {
        // Not into a damaged file, whose own line may be one that could not
        // be read: the default serves until the driver chooses a folder.
        KeepStoredLine(row, SettingsFile);
    } else if (stored.isEmpty()) {
        WriteAppSetting(row, SettingsFile);
    }
}

} // namespace

void CopyStyleSheet()
{
    // The copy is the program's, replaced at every start: a link in its
    // place is replaced too, never written through.
    const StoredFile::Contents css = StoredFile::read(SkinTemplateFolder + u"style.css"_s);
    if (css.ok()) {
        AtomicFile::writeOwnFile(DataFolder + u"/style.css"_s, css.bytes);
    }
}

std::optional<int> StartUp(const std::function<QStringList()>& installedFonts)
{
    std::optional<int> exitCode;
    const bool completed = Trap(u"mRovana.Main"_s, u"設定ファイル読込エラー"_s, [&] {
        SettingsFile = ProgramFolder() + u"/Rovana.ini"_s;
        // A save that a crash interrupted leaves its temporary file behind.
        AtomicFile::removeLeftovers(ProgramFolder());
        CheckSettingsFile();
        SayDamagedSettingsFiles();

        QString xmlFolder = ProgramFolder() + u"/xml/CarSensorAPI"_s;
        MakeFolder(xmlFolder);
        PrefectureFile = ProgramFolder() + u"/xml/CarSensorAPI/Prefecture.xml"_s;

        OsVersionInfo = OSVERSIONINFO{};
        OsVersionInfo.dwMajorVersion = 6;
        OsVersionInfo.dwMinorVersion = 1;
        OsVersionInfo.dwPlatformId = 2;

        ResolveDataFolder();

        if (const auto& hook = shell::Services().getItemEditorSetting) {
            hook();
        }
        if (!GetAppSetting()) {
            exitCode = ExitAtOnce;
            return;
        }
        InstalledFonts = installedFonts ? installedFonts() : QStringList();
        CopyStyleSheet();
    });
    if (!completed) {
        return ExitAtOnce;
    }
    return exitCode;
}

bool GetAppSetting()
{
    SkinFolder = ProgramFolder() + u"/Skin/"_s;
    HistoryFiles = QStringList(5);
    ReadAppSettings(SettingsFile);
    if (OsVersionInfo.dwMajorVersion <= 4) {
        OpacityWindowTransparency = false;
    }

    SkinImagesFolder = SkinFolder + SkinName + u"/images/"_s;
    SkinTemplateFolder = SkinFolder + SkinName + u"/Template/"_s;
    if (MainLightBox == 0 && ConvLightbox()) {
        MainLightBox = 1;
        if (Ini_IsKeptDamaged(SettingsFile)) {
            // The viewer is made again at the next start; the damaged file
            // changes only where the driver changes a setting.
            KeepStoredLine(AppSettingOf(&MainLightBox), SettingsFile);
        }
    }
    WindowHeight = std::max(WindowHeight, MinWindowHeight);
    WindowWidth = std::max(WindowWidth, MinWindowWidth);
    if (OpacityWindowOpacity > 100) {
        OpacityWindowOpacity = 90;
    }

    const SkinCheck check = CheckSkin(SkinImagesFolder);
    if (!check.ok()) {
        MsgBox(check.message(SkinImagesFolder), platform::MsgIcon::Critical);
        return false;
    }
    return true;
}

void SetAppSetting()
{
    Trap(u"mRovana.SetAppSetting"_s, u"Rovana　設定情報保存エラー"_s, [] {
        // Without a ticker the record's ticker values stand in.
        WriteAppSettings(SettingsFile, gobjTicker.get());

        if (const auto& hook = shell::Services().writeItemEditorSetting) {
            hook();
        }
    });
}

void WriteHistory()
{
    QList<AppSetting> rows = AppSettings();
    rows.removeIf([](const AppSetting& row) { return row.form != AppSetting::Form::ProgramFile; });
    WriteAppSettingRows(rows, SettingsFile);
}

QString VehicleFileOf(const QString& historyEntry)
{
    return historyEntry.startsWith(u'/') ? historyEntry : QString();
}

void ShiftHistory(QStringList& history, const QString& path, int32_t position)
{
    while (history.size() < 5) {
        history.append(QString());
    }
    const int32_t last = std::min<int32_t>(position, 4);
    for (int32_t i = last; i >= 1; --i) {
        history[i] = history[i - 1];
    }
    history[0] = path;
}

QString HistoryCaption(int32_t index, const QString& path)
{
    if (path.trimmed().isEmpty()) {
        return QString();
    }
    // A Windows entry kept from copied data is named by its last part too.
    const QString name = path.startsWith(u'/')
                             ? GetFileName(path)
                             : path.mid(std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')) + 1);
    return u"&"_s + QString::number(index + 1) + u" "_s + RemoveExtension(name);
}

void ReleaseBooks()
{
    gobjSpec.reset();
    gobjMileage.reset();
    gobjExchange.reset();
    gobjNote.reset();
    gobjPurchase.reset();
    gobjHelp.reset();
}

namespace
{

/// A save the program was killed in (a record and the purchases it books)
/// is finished before any book reads the vehicle's files; the driver is
/// told once what was done.
void FinishInterruptedSave(const QString& vehicleFile)
{
    if (vehicleFile.trimmed().isEmpty()) {
        return;
    }
    const QString folder = mFileOperation::GetParentFolder(vehicleFile);
    if (folder.isEmpty() || StoredFile::kind(folder) != StoredFile::Kind::Folder) {
        return;
    }
    const SaveJournal::Recovery recovery = SaveJournal::Finish(folder);
    // Nothing to say of no journal, nor of one a save is writing right now.
    if (recovery.Message().isEmpty()) {
        return;
    }
    MsgBox(recovery.Message(), recovery.state == SaveJournal::Recovery::State::Finished
                                   ? platform::MsgIcon::Information
                                   : platform::MsgIcon::Exclamation);
}

/// Starts the read aheads of the books that will be given `file` (all of
/// them with `everyBook`, before the tab switches are known), the part logs
/// first: they take longest.
void ReadAheadBooks(const QString& file, bool everyBook)
{
    if (file.trimmed().isEmpty() || !StoredFile::isFile(file)) {
        return;
    }
    const auto& ahead = shell::Books().readAhead;
    const auto run = [&](bool shown, const shell::BookReadAhead& work) {
        if ((shown || everyBook) && work) {
            ReadAhead::run([work, file] { work(file); });
        }
    };
    run(TabExchange, ahead.exchange);
    run(TabMileage, ahead.mileage);
    run(TabPurchase, ahead.purchase);
    run(TabMaintenance, ahead.note);
    run(true, ahead.spec);
}

/// Whether the vehicle named is one only the converter may open.
bool IsOldLayout(const QString& vehicleFile)
{
    const auto& test = shell::Services().oldLayoutVehicle;
    return test && !vehicleFile.trimmed().isEmpty() && test(vehicleFile);
}

/// Creates the registered books in their fixed order; each whose tab is on is given `file`.
void OpenBooks(shell::MainWindowHost& host, const QString& file)
{
    const shell::BookFactories& books = shell::Books();
    const auto open = [&](bool shown, const auto& factory, auto& book) {
        if (!shown || !factory) {
            return;
        }
        book = factory(host);
        if (book) {
            book->setFileName(file);
        }
    };
    open(true, books.spec, gobjSpec);
    open(TabMileage, books.mileage, gobjMileage);
    open(TabExchange, books.exchange, gobjExchange);
    open(TabMaintenance, books.note, gobjNote);
    open(TabPurchase, books.purchase, gobjPurchase);
    if (TabHelp && books.help) {
        gobjHelp = books.help(host);
    }
}

void SelectStartTab(shell::MainWindowHost& host)
{
    // A stored TabIndex outside the tabs that exist (switched-off tabs, a
    // hand-edited file) selects the first tab.
    const int32_t count = host.tabCount();
    if (count > 0) {
        int32_t start = MainStartTab ? TabIndex : 1;
        if (start < 1 || start > count) {
            start = 1;
        }
        host.selectTab(start);
    }
}

} // namespace

void ReadAheadAtStart()
{
    // A save the opening finishes first changes files read here; they are
    // then read again, as each read ahead is taken only for an unchanged file.
    ReadAheadBooks(VehicleFileOf(StoredHistoryEntry(0, ProgramFolder() + u"/Rovana.ini"_s)), true);
}

QString OldLayoutMessage(const QString& vehicleFile)
{
    return u"Rovana 0.7系のデータのため、このままでは開けません。"_s + u"\n"_s + vehicleFile + u"\n\n"_s +
           u"「ツール」メニューのVantormで1.0系のデータに変換してから、変換したデータを開いてください。"_s +
           u"このデータには何も書き込みません。"_s;
}

void SetDataFile(QString path, int32_t position)
{
    Trap(u"mRovana.SetDataFile"_s, u"データファイル　切り替えエラー"_s, [&] {
        if (!frmMain) {
            Raise(vberr::ObjectRequired);
        }
        shell::MainWindowHost& host = *frmMain;
        if (position >= 0 && IsOldLayout(VehicleFileOf(path))) {
            // Refused before anything changes: the open vehicle stays open
            // and the history as it was, so the old file does not come back
            // at the next start. The converter is on the tool menu.
            host.enableToolMenu();
            MsgBox(OldLayoutMessage(VehicleFileOf(path)), platform::MsgIcon::Exclamation);
            return;
        }
        if (gobjTicker) {
            gobjTicker->ItemClear();
            gobjTicker->mctltmrTicker(false);
            gobjTicker->setActivate(false);
        }
        if (gobjExtension) {
            gobjExtension->mctltmrStartUp(false);
        }
        host.clearTabs();
        ReleaseBooks();

        ShiftHistory(HistoryFiles, path, position);
        for (int32_t i = 0; i < 5; ++i) {
            const QString& entry = HistoryFiles.at(i);
            host.setHistoryEntry(i, !entry.trimmed().isEmpty(), HistoryCaption(i, entry));
        }
        WriteHistory();

        const QString file = VehicleFileOf(HistoryFiles.at(0));
        // The 0.7x layout keeps other files under the same names: the books
        // would read them wrongly and write their own beside them.
        const bool oldLayout = IsOldLayout(file);
        if (!oldLayout) {
            FinishInterruptedSave(file);
            ReadAheadBooks(file, false);
        }
        // What the books do not take is let go, whatever happens to them.
        const ReadAhead::Finish finish;
        OpenBooks(host, oldLayout ? QString() : file);
        SelectStartTab(host);
        if (oldLayout) {
            host.setCaption(AppTitle());
            host.enableToolMenu();
            MsgBox(OldLayoutMessage(file), platform::MsgIcon::Exclamation);
        }
    });
}

void SetTickerSetting()
{
    shell::ITicker* t = gobjTicker.get();
    if (!t) {
        return;
    }
    t->setBehavior(TickerBehavior);
    t->setDirection(TickerDirection);
    t->setFadeTime(TickerFadeTime);
    t->setCapDelay(TickerCaptionDelay);
    t->setCapPosition(TickerCaptionPosition);
    t->setScrollAmount(TickerScrollAmount);
    t->setScrollDelay(TickerScrollDelay);
    t->setBackColor(QString::number(TickerBackColor));
    t->setFontBold(TickerFontBold);
    t->setFontItalic(TickerFontItalic);
    t->setFontColor(QString::number(TickerFontColor));
    t->setFontName(TickerFontName);
    t->setFontSize(TickerFontSize);
    t->setActivate(false);
}

MainLayout ComputeLayout(int32_t skinSize, int32_t innerWidth, int32_t innerHeight, int32_t tabHeight,
                         int32_t tickerHeight)
{
    MainLayout l;
    switch (skinSize) {
    case 16:
        l.headerOffset = 330;
        l.bottomReserve = 1150;
        break;
    case 24:
        l.headerOffset = 450;
        l.bottomReserve = 1270;
        break;
    case 32:
        l.headerOffset = 570;
        l.bottomReserve = 1390;
        break;
    default:
        break;
    }
    const int32_t h = l.headerOffset;
    l.line1Y = h + 50;
    l.line2Y = h + 60;
    l.tabMain = TwipsRect{0, h + 100, innerWidth - 60, tabHeight};
    l.ticker = TwipsRect{0, l.tabMain.Top + tabHeight, innerWidth, TickerBandHeight};
    // A strip or band taller than its design height pushes the content down
    // and takes the same from its height, so the content still ends at the
    // bottom of the inner area.
    const int32_t taller = (tabHeight - TabStripHeight) + (tickerHeight - TickerBandHeight);
    l.content = TwipsRect{1960, h + 100 + tabHeight + tickerHeight, innerWidth - 2000,
                          innerHeight - l.bottomReserve - taller};
    l.sideBar = TwipsRect{30, l.content.Top, 1900, l.content.Height};
    return l;
}

void ResetRecord()
{
    ResetAppSettings();
    SettingsFile.clear();
    PrefectureFile.clear();
    SkinFolder.clear();
    SkinImagesFolder.clear();
    SkinTemplateFolder.clear();
    HistoryFiles = QStringList(5);
    InstalledFonts.clear();
    OsVersionInfo = OSVERSIONINFO{};
    OsVersionInfo.dwMajorVersion = 6;
    SettingsInitialized = false;
    ContentArea = TwipsRect{};
}

} // namespace mRovana
