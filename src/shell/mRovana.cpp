#include "mRovana.h"

#include "BookRegistry.h"
#include "ShellServices.h"
#include "TabController.h"

#include "common/AtomicFile.h"
#include "common/Platform.h"
#include "common/ProgramFolder.h"
#include "common/StoredPath.h"
#include "common/Trap.h"
#include "common/mFileOperation.h"
#include "common/mIniFile.h"

#include <QLockFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mRovana
{

namespace
{

std::unique_ptr<QLockFile> g_instanceLock;

QString removeTrailingSlash(QString path)
{
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\'))) {
        path.chop(1);
    }
    return path;
}

/// A stored relative path of a file, or empty when it cannot be made relative.
QString storedFile(const QString& path)
{
    if (path.trimmed().isEmpty()) {
        return QString();
    }
    return GetRelativePath(ProgramFolder(), FILE_ATTRIBUTE_DIRECTORY, path, 0);
}

/// Start-up step 5: the data folder.
void ResolveDataFolder()
{
    const QString stored = Ini_GetString(u"Data"_s, u"Path"_s, QString(), SettingsFile);
    // A stored Windows absolute path ("D:\Data", copied data) names nothing
    // here; taking it like a blank value keeps pages and "style.css" out of
    // folders the user never chose.
    const QString native = stored.trimmed().isEmpty() ? QString() : StoredPath::toNative(stored);
    if (!native.isEmpty()) {
        DataFolder = removeTrailingSlash(native);
        return;
    }
    DataFolder = ProgramFolder() + u"/Data"_s;
    QString folder = DataFolder;
    if (!FolderExists(DataFolder) && !MakeFolder(folder)) {
        MsgBox(u"データフォルダが作成できませんでした。"_s);
    }
    QString relative =
        GetRelativePath(ProgramFolder(), FILE_ATTRIBUTE_DIRECTORY, DataFolder, FILE_ATTRIBUTE_DIRECTORY);
    while (relative.size() > 1 && relative.endsWith(u'\\')) {
        relative.chop(1);
    }
    Ini_SetString(u"Data"_s, u"Path"_s, relative, SettingsFile);
}

} // namespace

shell::InstanceLockResult AcquireInstanceLock()
{
    if (g_instanceLock) {
        return shell::InstanceLockResult::Taken;
    }
    auto lock = std::make_unique<QLockFile>(ProgramFolder() + u"/Rovana.lock"_s);
    const shell::InstanceLockResult result = shell::TakeInstanceLock(*lock);
    if (result == shell::InstanceLockResult::Taken) {
        g_instanceLock = std::move(lock);
    }
    return result;
}

void ReleaseInstanceLock()
{
    g_instanceLock.reset();
}

std::optional<int> StartUp(const std::function<QStringList()>& installedFonts)
{
    std::optional<int> exitCode;
    const bool completed = Trap(u"mRovana.Main"_s, u"設定ファイル読込エラー"_s, [&] {
        SettingsFile = ProgramFolder() + u"/Rovana.ini"_s;
        // A save that a crash interrupted leaves its temporary file behind.
        AtomicFile::removeLeftovers(ProgramFolder());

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
        FileCopy(SkinTemplateFolder + u"style.css"_s, DataFolder + u"/style.css"_s, false);
    });
    if (!completed) {
        return ExitAtOnce;
    }
    return exitCode;
}

bool GetAppSetting()
{
    const QString& ini = SettingsFile;

    SkinFolder = ProgramFolder() + u"/Skin/"_s;
    SkinSize = Ini_GetLng(u"Skin"_s, u"Size"_s, 32, ini);
    SkinName = Ini_GetString(u"Skin"_s, u"Name"_s, u"Default"_s, ini);
    SkinImagesFolder = SkinFolder + SkinName + u"/images/"_s;
    SkinTemplateFolder = SkinFolder + SkinName + u"/Template/"_s;

    MainTopMost = Ini_GetBool(u"Main"_s, u"TopMost"_s, true, ini);
    TabIndex = Ini_GetLng(u"Main"_s, u"TabIndex"_s, 1, ini);
    MainStartTab = Ini_GetBool(u"Main"_s, u"StartTab"_s, true, ini);
    MainLightBox = Ini_GetLng(u"Main"_s, u"LightBox"_s, 0, ini);
    if (MainLightBox == 0 && ConvLightbox()) {
        MainLightBox = 1;
    }

    TabMileage = Ini_GetBool(u"Tab"_s, u"Mileage"_s, true, ini);
    TabExchange = Ini_GetBool(u"Tab"_s, u"Exchange"_s, true, ini);
    TabMaintenance = Ini_GetBool(u"Tab"_s, u"Maintenance"_s, true, ini);
    TabPurchase = Ini_GetBool(u"Tab"_s, u"Purchase"_s, true, ini);
    TabHelp = Ini_GetBool(u"Tab"_s, u"Help"_s, true, ini);

    HistoryFiles = QStringList(5);
    for (int i = 0; i < 5; ++i) {
        QString value = Ini_GetString(u"History"_s, u"File"_s + QString::number(i + 1), QString(), ini);
        if (!value.trimmed().isEmpty()) {
            value = StoredPath::toNative(value);
        }
        HistoryFiles[i] = value;
    }

    WindowHeight = Ini_GetLng(u"Window"_s, u"HEIGHT"_s, MinWindowHeight, ini);
    WindowWidth = Ini_GetLng(u"Window"_s, u"WIDTH"_s, MinWindowWidth, ini);
    WindowTop = Ini_GetLng(u"Window"_s, u"TOP"_s, ScreenSizeTwips.height() / 2 - WindowHeight / 2, ini);
    WindowLeft = Ini_GetLng(u"Window"_s, u"LEFT"_s, ScreenSizeTwips.width() / 2 - WindowWidth / 2, ini);
    WindowHeight = std::max(WindowHeight, MinWindowHeight);
    WindowWidth = std::max(WindowWidth, MinWindowWidth);
    WindowMaximize = Ini_GetBool(u"Window"_s, u"MAXIMIZE"_s, false, ini);

    ListViewFontName = Ini_GetString(u"ListView"_s, u"FontName"_s, u"ＭＳ Ｐゴシック"_s, ini);
    ListViewFontSize = Ini_GetLng(u"ListView"_s, u"FontSize"_s, 10, ini);
    ListViewFontBold = Ini_GetBool(u"ListView"_s, u"FontBold"_s, false, ini);
    ListViewFontItalic = Ini_GetBool(u"ListView"_s, u"FontItalic"_s, false, ini);
    ListViewFontColor = Ini_GetLng(u"ListView"_s, u"FontColor"_s, 0, ini);
    ListViewBackColor = Ini_GetLng(u"ListView"_s, u"BackColor"_s, 16777215, ini);
    ListViewGrid = Ini_GetBool(u"ListView"_s, u"Grid"_s, true, ini);

    TickerFontName = Ini_GetString(u"Ticker"_s, u"FontName"_s, u"ＭＳ Ｐゴシック"_s, ini);
    TickerFontSize = Ini_GetLng(u"Ticker"_s, u"FontSize"_s, 10, ini);
    TickerFontBold = Ini_GetBool(u"Ticker"_s, u"FontBold"_s, true, ini);
    TickerFontItalic = Ini_GetBool(u"Ticker"_s, u"FontItalic"_s, false, ini);
    TickerFontColor = Ini_GetLng(u"Ticker"_s, u"FontColor"_s, 65280, ini);
    TickerBackColor = Ini_GetLng(u"Ticker"_s, u"BackColor"_s, 0, ini);
    TickerScrollDelay = Ini_GetLng(u"Ticker"_s, u"ScrollDelay"_s, 100, ini);
    TickerScrollAmount = Ini_GetLng(u"Ticker"_s, u"ScrollAmount"_s, 10, ini);
    TickerDirection = Ini_GetLng(u"Ticker"_s, u"Direction"_s, 0, ini);
    TickerBehavior = Ini_GetLng(u"Ticker"_s, u"Behavior"_s, 1, ini);
    TickerCaptionDelay = Ini_GetLng(u"Ticker"_s, u"CaptionDelay"_s, 5000, ini);
    TickerCaptionPosition = Ini_GetLng(u"Ticker"_s, u"CaptionPosition"_s, 10, ini);
    TickerFadeTime = Ini_GetLng(u"Ticker"_s, u"FadeTime"_s, 3, ini);

    if (OsVersionInfo.dwMajorVersion <= 4) {
        OpacityWindowTransparency = false;
    } else {
        OpacityWindowTransparency = Ini_GetBool(u"OpacityWindow"_s, u"Transparency"_s, false, ini);
    }
    OpacityWindowTarget = Ini_GetLng(u"OpacityWindow"_s, u"Target"_s, 0, ini);
    OpacityWindowOpacity = Ini_GetLng(u"OpacityWindow"_s, u"Opacity"_s, 90, ini);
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
        const QString& ini = SettingsFile;
        Ini_SetBool(u"Window"_s, u"MAXIMIZE"_s, WindowMaximize, ini);
        Ini_SetLng(u"Window"_s, u"TOP"_s, WindowTop, ini);
        Ini_SetLng(u"Window"_s, u"LEFT"_s, WindowLeft, ini);
        Ini_SetLng(u"Window"_s, u"HEIGHT"_s, WindowHeight, ini);
        Ini_SetLng(u"Window"_s, u"WIDTH"_s, WindowWidth, ini);

        Ini_SetBool(u"Main"_s, u"TopMost"_s, MainTopMost, ini);
        Ini_SetBool(u"Main"_s, u"StartTab"_s, MainStartTab, ini);
        Ini_SetLng(u"Main"_s, u"TabIndex"_s, TabIndex, ini);
        Ini_SetLng(u"Main"_s, u"LightBox"_s, MainLightBox, ini);

        Ini_SetBool(u"Tab"_s, u"Mileage"_s, TabMileage, ini);
        Ini_SetBool(u"Tab"_s, u"Exchange"_s, TabExchange, ini);
        Ini_SetBool(u"Tab"_s, u"Maintenance"_s, TabMaintenance, ini);
        Ini_SetBool(u"Tab"_s, u"Purchase"_s, TabPurchase, ini);
        Ini_SetBool(u"Tab"_s, u"Help"_s, TabHelp, ini);

        Ini_SetString(
            u"Data"_s, u"Path"_s,
            GetRelativePath(ProgramFolder(), FILE_ATTRIBUTE_DIRECTORY, DataFolder, FILE_ATTRIBUTE_DIRECTORY),
            ini);

        for (int i = 0; i < 5; ++i) {
            Ini_SetString(u"History"_s, u"File"_s + QString::number(i + 1), storedFile(HistoryFiles.value(i)),
                          ini);
        }

        Ini_SetString(u"Skin"_s, u"Name"_s, SkinName, ini);
        Ini_SetLng(u"Skin"_s, u"Size"_s, SkinSize, ini);

        Ini_SetString(u"ListView"_s, u"FontName"_s, ListViewFontName, ini);
        Ini_SetLng(u"ListView"_s, u"FontSize"_s, ListViewFontSize, ini);
        Ini_SetBool(u"ListView"_s, u"FontBold"_s, ListViewFontBold, ini);
        Ini_SetBool(u"ListView"_s, u"FontItalic"_s, ListViewFontItalic, ini);
        Ini_SetLng(u"ListView"_s, u"FontColor"_s, ListViewFontColor, ini);
        Ini_SetLng(u"ListView"_s, u"BackColor"_s, ListViewBackColor, ini);
        Ini_SetBool(u"ListView"_s, u"Grid"_s, ListViewGrid, ini);

        // The ticker's own values: what SetTickerSetting last handed over, or
        // what the ticker made of it. Without a ticker the record stands in.
        const shell::ITicker* t = gobjTicker.get();
        Ini_SetString(u"Ticker"_s, u"FontName"_s, t ? t->FontName() : TickerFontName, ini);
        Ini_SetLng(u"Ticker"_s, u"FontSize"_s, t ? t->FontSize() : TickerFontSize, ini);
        Ini_SetBool(u"Ticker"_s, u"FontBold"_s, t ? t->FontBold() : TickerFontBold, ini);
        Ini_SetBool(u"Ticker"_s, u"FontItalic"_s, t ? t->FontItalic() : TickerFontItalic, ini);
        Ini_SetLng(u"Ticker"_s, u"FontColor"_s, t ? t->FontColor().toInt() : TickerFontColor, ini);
        Ini_SetLng(u"Ticker"_s, u"BackColor"_s, t ? t->BackColor().toInt() : TickerBackColor, ini);
        Ini_SetLng(u"Ticker"_s, u"ScrollDelay"_s, t ? t->ScrollDelay() : TickerScrollDelay, ini);
        Ini_SetLng(u"Ticker"_s, u"ScrollAmount"_s, t ? t->ScrollAmount() : TickerScrollAmount, ini);
        Ini_SetLng(u"Ticker"_s, u"Direction"_s, t ? t->Direction() : TickerDirection, ini);
        Ini_SetLng(u"Ticker"_s, u"Behavior"_s, t ? t->Behavior() : TickerBehavior, ini);
        Ini_SetLng(u"Ticker"_s, u"FadeTime"_s, t ? t->FadeTime() : TickerFadeTime, ini);
        Ini_SetLng(u"Ticker"_s, u"CaptionDelay"_s, t ? t->CapDelay() : TickerCaptionDelay, ini);
        Ini_SetLng(u"Ticker"_s, u"CaptionPosition"_s, t ? t->CapPosition() : TickerCaptionPosition, ini);

        Ini_SetLng(u"OpacityWindow"_s, u"Opacity"_s, OpacityWindowOpacity, ini);
        Ini_SetBool(u"OpacityWindow"_s, u"Transparency"_s, OpacityWindowTransparency, ini);
        Ini_SetLng(u"OpacityWindow"_s, u"Target"_s, OpacityWindowTarget, ini);

        if (const auto& hook = shell::Services().writeItemEditorSetting) {
            hook();
        }
    });
}

void WriteHistory()
{
    for (int i = 0; i < 5; ++i) {
        Ini_SetString(u"History"_s, u"File"_s + QString::number(i + 1), storedFile(HistoryFiles.value(i)),
                      SettingsFile);
    }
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
    return u"&"_s + QString::number(index + 1) + u" "_s + RemoveExtension(GetFileName(path));
}

QStringList SortSectionsByText(const QStringList& sections, const QStringList& texts)
{
    QList<qsizetype> order(sections.size());
    for (qsizetype i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return texts.value(a) < texts.value(b); });
    QStringList sorted;
    sorted.reserve(sections.size());
    for (const qsizetype i : std::as_const(order)) {
        sorted.append(sections.at(i));
    }
    return sorted;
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

void SetDataFile(QString path, int32_t position)
{
    Trap(u"mRovana.SetDataFile"_s, u"データファイル　切り替えエラー"_s, [&] {
        if (!frmMain) {
            Raise(vberr::ObjectRequired);
        }
        shell::MainWindowHost& host = *frmMain;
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

        const shell::BookFactories& books = shell::Books();
        const QString file = HistoryFiles.at(0);
        if (books.spec) {
            gobjSpec = books.spec(host);
            if (gobjSpec) {
                gobjSpec->setFileName(file);
            }
        }
        if (TabMileage && books.mileage) {
            gobjMileage = books.mileage(host);
            if (gobjMileage) {
                gobjMileage->setFileName(file);
            }
        }
        if (TabExchange && books.exchange) {
            gobjExchange = books.exchange(host);
            if (gobjExchange) {
                gobjExchange->setFileName(file);
            }
        }
        if (TabMaintenance && books.note) {
            gobjNote = books.note(host);
            if (gobjNote) {
                gobjNote->setFileName(file);
            }
        }
        if (TabPurchase && books.purchase) {
            gobjPurchase = books.purchase(host);
            if (gobjPurchase) {
                gobjPurchase->setFileName(file);
            }
        }
        if (TabHelp && books.help) {
            gobjHelp = books.help(host);
        }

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
    l.content =
        TwipsRect{1960, h + 100 + tabHeight + tickerHeight, innerWidth - 2000, innerHeight - l.bottomReserve};
    l.sideBar = TwipsRect{30, l.content.Top, 1900, l.content.Height};
    return l;
}

void ResetRecord()
{
    SettingsFile.clear();
    PrefectureFile.clear();
    DataFolder.clear();
    SkinFolder.clear();
    SkinSize = 32;
    SkinName = u"Default"_s;
    SkinImagesFolder.clear();
    SkinTemplateFolder.clear();
    MainTopMost = true;
    TabIndex = 1;
    MainStartTab = true;
    MainLightBox = 0;
    TabMileage = TabExchange = TabMaintenance = TabPurchase = TabHelp = true;
    HistoryFiles = QStringList(5);
    WindowHeight = MinWindowHeight;
    WindowWidth = MinWindowWidth;
    WindowTop = 0;
    WindowLeft = 0;
    WindowMaximize = false;
    ListViewFontName = u"ＭＳ Ｐゴシック"_s;
    ListViewFontSize = 10;
    ListViewFontBold = false;
    ListViewFontItalic = false;
    ListViewFontColor = 0;
    ListViewBackColor = 16777215;
    ListViewGrid = true;
    TickerFontName = u"ＭＳ Ｐゴシック"_s;
    TickerFontSize = 10;
    TickerFontBold = true;
    TickerFontItalic = false;
    TickerFontColor = 65280;
    TickerBackColor = 0;
    TickerScrollDelay = 100;
    TickerScrollAmount = 10;
    TickerDirection = 0;
    TickerBehavior = 1;
    TickerCaptionDelay = 5000;
    TickerCaptionPosition = 10;
    TickerFadeTime = 3;
    OpacityWindowTransparency = false;
    OpacityWindowTarget = 0;
    OpacityWindowOpacity = 90;
    InstalledFonts.clear();
    OsVersionInfo = OSVERSIONINFO{};
    OsVersionInfo.dwMajorVersion = 6;
    SettingsInitialized = false;
    ContentArea = TwipsRect{};
}

} // namespace mRovana
