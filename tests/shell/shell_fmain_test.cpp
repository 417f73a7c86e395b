/*
 * Drives the main window through loading, tab and toolbar use, vehicle switches and closing,
 * checking it against fake books and a fake dialog layer. A test sets the shared mRovana record
 * and the hooks in shell::Services and shell::Books first, then calls load(), because Form_Load
 * builds the window from them. Results are read back from the widgets, from the messages and file
 * requests kept in ui, from the lines the fakes add to Log(), and from the settings file. The
 * Log() lines carry the order of events, so tests clear it after loading to see just the step
 * under test.
 */
#include "ShellTestEnv.h"
#include "support/RowName.h"

#include "common/failure/VbError.h"
#include "shell/ui/BrowserControl.h"
#include "shell/ui/ShellMain.h"
#include "shell/ui/SignalClose.h"
#include "shell/ui/TickerBand.h"
#include "shell/ui/fMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace shelltest;
namespace mr = mRovana;

namespace
{

// Fixture that owns the window and the paths of two small vehicle files. The window is not made in
// SetUp, so a test can still change the record, the hooks or the settings file before it loads.
class MainWindow : public ShellFolderTest
{
protected:
    void SetUp() override
    {
        // The base prepares the folder that path() points into, so it has to run before the other
        // steps. DataFolder is set after the settings are read, so that the read cannot replace
        // it.
        ShellFolderTest::SetUp();
        ASSERT_TRUE(mr::GetAppSetting());
        mr::DataFolder = path(u"Data"_s);
        car = path(u"Data/MyCar/MyCar.rvd"_s);
        testsupport::writeCp932(car, u"[SPEC]\n"_s);
        other = path(u"Data/Second/Second.rvd"_s);
        testsupport::writeCp932(other, u"[SPEC]\n"_s);
    }
    void TearDown() override
    {
        // The window goes before the base cleans up, since it still works with the folder and the
        // shared state the base looks after.
        window.reset();
        ShellFolderTest::TearDown();
    }

    /// Loads the main window as start-up does.
    void load()
    {
        window = std::make_unique<fMain>();
        // A fatal failure here leaves load() only; the calling test carries on, with the window
        // made but not shown.
        ASSERT_TRUE(window->Form_Load());
        window->show();
    }
    // Call this before load(): history entry 0 names the vehicle that loading opens, and the fake
    // books must be registered by the time that vehicle asks for them.
    void withVehicle()
    {
        RegisterFakeBooks();
        mr::HistoryFiles[0] = car;
    }
    QMenu* menu(const QString& name) const { return window->menuBar()->findChild<QMenu*>(name); }
    // Buttons are counted from 1, while the toolbar's action list counts from 0: key(1) belongs to
    // actions()[0].
    QString key(int index) const { return window->toolButton(index).Key; }

    std::unique_ptr<fMain> window;
    QString car;
    QString other;
};

TEST_F(MainWindow, MenusCarryTheirCaptionsAndShortcuts)
{
    load();
    EXPECT_EQ(window->mnuFile->title(), u"ファイル(&F)"_s);
    EXPECT_EQ(window->mnuItem->title(), u"アイテム(&I)"_s);
    EXPECT_EQ(window->mnuExtensionTool->title(), u"ツール(&T)"_s);
    EXPECT_EQ(window->mnuHelp->title(), u"ヘルプ(&H)"_s);
    QStringList file;
    // actions() also lists hidden entries, so the expected list holds entries that are not on show
    // without a vehicle, such as those with an empty caption.
    for (QAction* a : window->mnuFile->actions()) {
        file << (a->isSeparator() ? u"-"_s : a->text());
    }
    EXPECT_EQ(file, (QStringList{u"新規作成(&N)"_s,
                                 u"開く(&O)"_s,
                                 u"-"_s,
                                 {},
                                 {},
                                 {},
                                 {},
                                 {},
                                 u"-"_s,
                                 u"オプション(&O)"_s,
                                 u"-"_s,
                                 u"設定初期化(&I)"_s,
                                 u"-"_s,
                                 u"終了(&X)"_s}));
    EXPECT_EQ(window->mnuOpen->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(window->mnuItemEdit->text(), u"アイテムエディター起動(&E)"_s);
    EXPECT_EQ(window->mnuItemEdit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_EQ(window->mnuItemChange->text(), u"アイテムファイルの切替(&C)"_s);
    EXPECT_EQ(window->mnuArrangement->text(), u"整理(&A)"_s);
    EXPECT_EQ(window->mnuVersion->text(), u"バージョン情報(&A)"_s);
    for (QAction* a : window->mnuTools) {
        EXPECT_FALSE(a->isVisible());
    }
    for (QAction* a : window->mnuHistory) {
        EXPECT_FALSE(a->isVisible());
    }
    EXPECT_EQ(window->windowTitle(), u"Rovana"_s);
}

TEST_F(MainWindow, ToolbarHasTheNineStandardButtons)
{
    load();
    const QList<QAction*> actions = window->tlbMain->actions();
    ASSERT_EQ(actions.size(), 9);
    // An empty key marks a separator, here at positions 5 and 9; the loop below relies on that
    // when it compares isSeparator() with keys[i].isEmpty().
    const QStringList keys{u"Input"_s,  u"Edit"_s,       u"Remove"_s,  u"Calc"_s, QString(),
                           u"Option"_s, u"ItemEditor"_s, u"TopMost"_s, QString()};
    const QStringList tips{u"入力"_s,
                           u"編集"_s,
                           u"削除"_s,
                           u"再計算"_s,
                           QString(),
                           u"オプション"_s,
                           u"アイテムエディター"_s,
                           u"最前面に表示"_s,
                           QString()};
    // i counts from 0 for the actions and the lists, i + 1 for toolButton(): the TopMost button is
    // actions[7] but toolButton(8).
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(key(i + 1), keys[i]) << i + 1;
        EXPECT_EQ(window->toolButton(i + 1).ToolTipText, tips[i]) << i + 1;
        EXPECT_EQ(actions[i]->isSeparator(), keys[i].isEmpty()) << i + 1;
        EXPECT_TRUE(actions[i]->text().isEmpty()) << "no captions";
    }
    EXPECT_EQ(window->tlbMain->iconSize(), QSize(32, 32));
    EXPECT_TRUE(actions[7]->isCheckable());
    EXPECT_TRUE(actions[7]->isChecked()) << "MainTopMost is on by default";

    mr::MainTopMost = false;
    mr::SkinSize = 16;
    // SetToolBar reads MainTopMost and SkinSize afresh, so both have to be changed before the
    // call.
    window->SetToolBar();
    EXPECT_EQ(window->tlbMain->actions().size(), 9);
    EXPECT_FALSE(window->toolAction(8)->isChecked());
    // Rebuilding lets go of the old buttons instead of piling them up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The old actions go by deferred deletion, which no event loop is running to carry out; the
    // events sent above do it. With nine new actions and the toggle action the count is 10, and
    // old ones left behind would add to it.
    EXPECT_EQ(window->tlbMain->findChildren<QAction*>(Qt::FindDirectChildrenOnly).size(),
              window->tlbMain->actions().size() + 1) // + the toolbar's own toggle action
        << "old toolbar actions are deleted";
    EXPECT_EQ(window->tlbMain->iconSize(), QSize(16, 16));
}

// One row pairs a stored skin size with the side, in pixels, of the square icons it must give.
struct IconSizeCase {
    const char* name;
    int32_t skinSize;
    int iconSize;
};
// GoogleTest finds this overload by the type's namespace, so it has to stay in the same namespace
// as IconSizeCase.
void PrintTo(const IconSizeCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class MainWindowIconSize : public MainWindow, public ::testing::WithParamInterface<IconSizeCase>
{
};

TEST_P(MainWindowIconSize, KeepsTheToolbarAboveTheLayoutWithZeroOffsets)
{
    // Set before loading, so the toolbar is first built at this size rather than rebuilt to it.
    mr::SkinSize = GetParam().skinSize;
    load();
    QToolBar* toolbar = window->tlbMain;
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_EQ(toolbar->actions().size(), 9);
    EXPECT_EQ(toolbar->iconSize(), QSize(GetParam().iconSize, GetParam().iconSize));
    EXPECT_FALSE(window->toolButton(6).Key.isEmpty());
    // The inner area starts below the toolbar and is laid out from its top.
    EXPECT_EQ(window->tabMain->y(), TwipsToPixels(100));
    // Both edges are mapped to window coordinates before they are compared, because the toolbar
    // and the tab strip need not share a parent.
    const int toolbarBottom = toolbar->mapTo(window.get(), QPoint(0, toolbar->height())).y();
    EXPECT_LE(toolbarBottom, window->tabMain->mapTo(window.get(), QPoint(0, 0)).y());
}

// The icon side is 16, 24 or 32. A size in between goes up to the next one (20 gives 24, 28 gives
// 32), anything under 16 gives 16, zero and -5 included, and anything over 32 gives 32. The row
// name becomes part of the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Sizes, MainWindowIconSize,
                         ::testing::Values(IconSizeCase{"between16And24", 20, 24},
                                           IconSizeCase{"between24And32", 28, 32},
                                           IconSizeCase{"below16", 12, 16}, IconSizeCase{"zero", 0, 16},
                                           IconSizeCase{"negative", -5, 16}, IconSizeCase{"above32", 48, 32},
                                           IconSizeCase{"huge", 250000000, 32}),
                         [](const ::testing::TestParamInfo<IconSizeCase>& info) { return info.param.name; });

TEST_F(MainWindow, AToolbarMovedAboveTheLayoutReturnsToItsHeaderAtAUsualSize)
{
    // 20 is not one of the usual sizes, so the window starts with its toolbar above the inner
    // area.
    mr::SkinSize = 20;
    load();
    // The options dialog stores a usual size, then the window is laid out again.
    mr::SkinSize = 24;
    window->SetToolBar();
    window->Form_Resize();
    EXPECT_EQ(window->tlbMain->parentWidget(), window->centralWidget());
    // Back in its header the toolbar covers the full width and 450 twips of height. The tab strip
    // therefore starts at 100 + 450 = 550 twips, against 100 while the toolbar lies outside the
    // inner area.
    EXPECT_EQ(window->tlbMain->geometry(), TwipsRectToPixels(TwipsRect{0, 0, window->ScaleWidth(), 450}));
    EXPECT_EQ(window->tabMain->y(), TwipsToPixels(550));
    EXPECT_EQ(window->tlbMain->iconSize(), QSize(24, 24));
}

TEST_F(MainWindow, WithoutVehicleTheWindowIsClosed)
{
    load();
    EXPECT_FALSE(window->tabStripEnabled());
    EXPECT_FALSE(window->tlbMain->isEnabled());
    // A menu is switched off through its menuAction(), the entry in the menu bar; that also
    // silences the shortcuts of the commands in it, as the next test shows.
    EXPECT_FALSE(window->mnuItem->menuAction()->isEnabled());
    EXPECT_FALSE(window->mnuExtensionTool->menuAction()->isEnabled());
    EXPECT_FALSE(window->mnuHelp->menuAction()->isEnabled());
    EXPECT_FALSE(window->mnuInitialize->isVisible());
    EXPECT_FALSE(window->mnuItemChange->isVisible());
    EXPECT_FALSE(window->mnuBar1->isVisible());
    EXPECT_FALSE(window->mnuBar2->isVisible());
    EXPECT_TRUE(window->mnuNew->isEnabled()) << "a new vehicle can be made with none open";
    EXPECT_TRUE(window->mnuOpen->isEnabled());
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

TEST_F(MainWindow, ItemEditorShortcutWorksOnlyWhileAVehicleIsOpen)
{
    int shown = 0;
    shell::Services().showItemEditor = [&](QWidget*) { ++shown; };
    load();
    window->activateWindow();
    // A window shortcut fires only in the active window. Without this wait the first key press
    // could be ignored for the wrong reason and the zero below would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), testsupport::kPatience));
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(shown, 0) << "Ctrl+E of a disabled menu";

    // The books can be registered after loading because they are made when a vehicle is opened,
    // here by SetDataFile.
    RegisterFakeBooks();
    mr::SetDataFile(car, 4);
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(shown, 1);
}

TEST_F(MainWindow, BrowsersOpenPagesOfASkinCopiedInAnotherLetterCase)
{
    const QString copied = path(u"Skin/Default/Template/Welcome.HTML"_s);
    ASSERT_TRUE(QFile::rename(path(u"Skin/Default/Template/welcome.html"_s), copied));
    // The page is asked for in lower case, and the URL must carry the name as it stands on disk,
    // since a case-sensitive file system would not find the other one.
    EXPECT_EQ(shell::BrowserControl::UrlOf(mr::SkinTemplateFolder + u"welcome.html"_s),
              QUrl::fromLocalFile(copied));
    // A web address is passed through with its query intact; the search for a file name applies to
    // local pages.
    EXPECT_EQ(shell::BrowserControl::UrlOf(u"https://example.com/a?b=1"_s),
              QUrl(u"https://example.com/a?b=1"_s));
}

// A page for a browser out of sight (a tab not selected, the window not shown
// yet) starts no web engine until the browser shows; the address is its at once.
TEST_F(MainWindow, AHiddenBrowsersPageLoadsWhenItShows)
{
    QWidget tab;
    auto* browser = new shell::WebEngineBrowser(&tab);
    const QString page = mr::SkinTemplateFolder + u"welcome.html"_s;
    browser->Navigate(page);
    // The address is answered from what was asked for, before a view exists to report one.
    EXPECT_EQ(browser->LocationURL(), page);
    QCoreApplication::processEvents();
    // The events were run first, so a view that was merely queued would have appeared by now; null
    // means that it waits for the browser to show.
    EXPECT_EQ(browser->view(), nullptr);

    tab.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->view() != nullptr; }, testsupport::kEnginePatience));
    // Waited for separately, since a view can exist before it has taken on the address.
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser->view()->url() == QUrl::fromLocalFile(page); },
                                testsupport::kEnginePatience));

    // The page follows its place at once, as a maximise moves it.
    browser->setGeometry(0, 0, 900, 700);
    // Checked without running events in between, so the view has to move within setGeometry itself
    // and not on a later layout pass.
    EXPECT_EQ(browser->view()->geometry(), QRect(0, 0, 900, 700));
}

TEST_F(MainWindow, WithVehicleTheWindowIsOpenWithEveryBook)
{
    withVehicle();
    // TabIndex counts from 1, so 3 selects the third tab, and it is read while the window loads.
    mr::TabIndex = 3;
    load();
    EXPECT_TRUE(window->tabStripEnabled());
    EXPECT_TRUE(window->tlbMain->isEnabled());
    EXPECT_TRUE(window->mnuItem->menuAction()->isEnabled());
    EXPECT_TRUE(window->mnuInitialize->isVisible());
    EXPECT_TRUE(window->mnuBar2->isVisible());
    EXPECT_EQ(window->tabCount(), 7);
    EXPECT_EQ(window->selectedTabCaption(), u"燃費グラフ"_s);
    // The entry shows its number as the access key and the file name without folder or extension:
    // Data/MyCar/MyCar.rvd becomes "&1 MyCar".
    EXPECT_EQ(window->mnuHistory[0]->text(), u"&1 MyCar"_s);
    EXPECT_TRUE(window->mnuHistory[0]->isVisible());
    // Both start-up timers were disarmed before the books were made.
    EXPECT_FALSE(window->tmrStartUpTool->isActive());
    EXPECT_FALSE(window->tmrTickerCheck->isActive());
}

TEST_F(MainWindow, StoredTabIndexBeyondTheTabsSelectsTheFirstWithoutMessage)
{
    withVehicle();
    // Switching the mileage tabs off takes two of the seven away. Index 7 is then beyond the five
    // that are left, and the selection falls back to tab 1.
    mr::TabMileage = false;
    mr::TabIndex = 7;
    load();
    EXPECT_EQ(window->tabCount(), 5);
    EXPECT_EQ(window->selectedTabIndex(), 1);
    EXPECT_EQ(window->selectedTabCaption(), u"スペック"_s);
    EXPECT_EQ(key(1), u"spec1"_s);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

TEST_F(MainWindow, TabClickRekeysTheToolbarAndButtonClicksReachTheBooks)
{
    withVehicle();
    load();
    // The tab widget counts from 0 and the record from 1, so widget index 3 is stored as TabIndex
    // 4.
    window->tabMain->setCurrentIndex(3); // as the user's click
    EXPECT_EQ(mr::TabIndex, 4);
    EXPECT_EQ(key(1), u"exchange1"_s);
    EXPECT_EQ(window->toolButton(2).ToolTipText, u"exchange 編集"_s);
    EXPECT_FALSE(window->toolButton(4).Enabled);
    EXPECT_EQ(key(4), u"Calc"_s) << "a disabled button keeps its key";

    // Drops the lines written while loading and changing tabs, so that the exact comparison below
    // sees the click alone.
    Log().clear();
    window->toolAction(1)->trigger();
    EXPECT_EQ(Log(), QStringList{u"exchange.button exchange1"_s});
}

TEST_F(MainWindow, TopMostButtonTogglesTheSetting)
{
    withVehicle();
    load();
    window->toolAction(8)->trigger();
    // The setting and the button's checked state are both tested after each press, as they are
    // kept in two places and must change together.
    EXPECT_FALSE(mr::MainTopMost);
    EXPECT_FALSE(window->toolAction(8)->isChecked());
    window->toolAction(8)->trigger();
    EXPECT_TRUE(mr::MainTopMost);
    EXPECT_TRUE(window->toolAction(8)->isChecked());
}

// A tool is a program of its own: its window would open beneath an
// always-on-top main window, and the driver would see nothing happen.
TEST_F(MainWindow, WhileAStartedToolRunsTheWindowGivesWayAndTakesItsPlaceAgainAfter)
{
    withVehicle();
    load();
    // Reads the flags at each call, because qWaitFor below polls it until the hint comes back.
    const auto onTop = [this] { return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
    ASSERT_TRUE(onTop());
    qint64 pid = 0;
    // A detached shell that sleeps for 0.6 seconds plays the tool. The window learns nothing but
    // its process id and has to find out from that when it ends.
    ASSERT_TRUE(QProcess::startDetached(u"/bin/sh"_s, {u"-c"_s, u"sleep 0.6"_s}, QString(), &pid));
    window->ToolStarted(pid);
    EXPECT_FALSE(onTop());
    // Qt hides a widget when its window flags change, so the window must be shown again after the
    // hint is taken off.
    EXPECT_TRUE(window->isVisible());

    // The driver's choice stays the driver's: pressed twice, it is as it was.
    window->toolAction(8)->trigger();
    // The second press brings the setting back to on, yet the hint stays off while the process
    // lives: the setting holds the choice, the flag what applies now. These steps have to finish
    // within the tool's 0.6 seconds.
    window->toolAction(8)->trigger();
    EXPECT_TRUE(mr::MainTopMost);
    EXPECT_FALSE(onTop()) << "the tool still runs";

    EXPECT_TRUE(QTest::qWaitFor(onTop, testsupport::kPatience)) << "back on top once the tool has ended";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

TEST_F(MainWindow, ResizeComputesTheContentAreaBeforeTheBooksLayOut)
{
    withVehicle();
    load();
    // The cast holds because withVehicle() registered the fakes, so the spec book is a FakeSpec,
    // which counts its layout calls.
    auto* spec = static_cast<FakeSpec*>(mr::gobjSpec.get());
    const int before = spec->resizes;
    window->resize(900, 700);
    EXPECT_GT(spec->resizes, before);
    const int32_t w = window->ScaleWidth();
    const int32_t h = window->ScaleHeight();
    // The strip is as tall as its captions need; band and content move down with it.
    const int32_t strip = window->TabStripHeight();
    // 345 twips is the least height of the strip; larger captions make it taller, and the excess
    // is carried in more.
    ASSERT_GE(strip, 345);
    ASSERT_GT(window->tabMain->count(), 0);
    EXPECT_GE(TwipsToPixels(strip), window->tabMain->tabRect(0).height());
    const int32_t more = strip - 345;
    // With a strip of exactly 345, the band starts at 670 + 345 = 1015 and, being 375 high, ends
    // at 1390, where side bar and content begin. The side bar ends at 30 + 1900 = 1930, leaving 30
    // before the content at 1960, whose width of w - 2000 leaves 40 at the right.
    EXPECT_EQ(mr::ContentArea, (TwipsRect{1960, 1390 + more, w - 2000, h - 1390 - more}));
    EXPECT_EQ(window->picSideBar->geometry(),
              TwipsRectToPixels(TwipsRect{30, 1390 + more, 1900, h - 1390 - more}));
    EXPECT_EQ(window->tabMain->geometry(), TwipsRectToPixels(TwipsRect{0, 670, w - 60, strip}));
    EXPECT_EQ(window->slTicker->geometry(), TwipsRectToPixels(TwipsRect{0, 1015 + more, w, 375}));
    EXPECT_EQ(mr::ContentArea.Top + mr::ContentArea.Height, h);
    // The normal geometry is recorded in twips.
    EXPECT_EQ(mr::WindowWidth, PixelsToTwips(window->width()));
}

TEST_F(MainWindow, UnmovedWindowWritesBackTheGeometryItRead)
{
    withVehicle();
    mr::WindowLeft = 1507; // not on a pixel: kept as long as the edge did not move
    mr::WindowTop = 1200;
    mr::WindowWidth = 12000;
    mr::WindowHeight = 9600;
    load();
    window->close();
    // At 15 twips a pixel, 1507 lies between pixels 100 and 101, and converting the position back
    // would give 1500. The other three are whole pixels (80, 800 and 640) and would survive a
    // conversion anyway.
    EXPECT_EQ(stored(u"Window"_s, u"LEFT"_s), u"1507"_s);
    EXPECT_EQ(stored(u"Window"_s, u"TOP"_s), u"1200"_s);
    EXPECT_EQ(stored(u"Window"_s, u"WIDTH"_s), u"12000"_s);
    EXPECT_EQ(stored(u"Window"_s, u"HEIGHT"_s), u"9600"_s);
}

TEST_F(MainWindow, SavedPlaceOffEveryScreenOpensOnThePrimaryScreen)
{
    mr::WindowLeft = -300000;
    mr::WindowTop = 900000;
    load();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.intersects(window->frameGeometry())) << window->frameGeometry().x();
    // expandedTo takes the larger value of each dimension, so 758 by 636 holds unless the window's
    // own minimum is greater. Only the place is corrected; the size stays.
    EXPECT_EQ(window->size(), window->minimumSize().expandedTo(QSize(758, 636)));
}

TEST_F(MainWindow, StoredSizesNoScreenCanShowAreBoundedAndWrittenBackSo)
{
    withVehicle();
    // HEIGHT wraps to 1215752191 when read as 32 bits.
    writeIni(u"[Window]\r\nLEFT=300\r\nTOP=300\r\nWIDTH=250000000\r\nHEIGHT=99999999999\r\n"_s);
    // SetUp has already read the settings, so the file just written counts only after a second
    // read.
    ASSERT_TRUE(mr::GetAppSetting());
    // The second read fills the record anew, so the vehicle put there by withVehicle() has to be
    // set again.
    mr::HistoryFiles[0] = car;
    load();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Both stored values are far beyond any screen, so each dimension ends at the available area
    // of the primary screen. That bounded size, turned back into twips, is what closing writes.
    EXPECT_EQ(window->size(), screen.size());
    window->close();
    EXPECT_EQ(stored(u"Window"_s, u"WIDTH"_s), QString::number(PixelsToTwips(screen.width())));
    EXPECT_EQ(stored(u"Window"_s, u"HEIGHT"_s), QString::number(PixelsToTwips(screen.height())));
}

TEST_F(MainWindow, SwitchingVehiclesReleasesTheOldBooksInOrder)
{
    withVehicle();
    mr::HistoryFiles[1] = other;
    load();
    Log().clear();
    window->mnuHistory_Click(1);
    EXPECT_EQ(mr::HistoryFiles.mid(0, 2), (QStringList{other, car}));
    const QStringList log = Log();
    QStringList releases;
    // Only the lines before the first new book count, so the releases must be complete before the
    // new set is begun. Were no new book made, indexOf would give -1 and mid would return the
    // whole log.
    for (const QString& line : log.mid(0, log.indexOf(u"new spec"_s))) {
        if (line.startsWith(u"release "_s)) {
            releases << line;
        }
    }
    // A switch releases from spec to help; closing the window goes the other way round, as the
    // unload tests expect.
    EXPECT_EQ(releases, (QStringList{u"release spec"_s, u"release mileage"_s, u"release exchange"_s,
                                     u"release note"_s, u"release purchase"_s, u"release help"_s}));
    EXPECT_EQ(window->mnuHistory[0]->text(), u"&1 Second"_s);
    EXPECT_EQ(window->mnuHistory[1]->text(), u"&2 MyCar"_s);
    // A vehicle below the program folder is stored relative to it and with backslashes, the form
    // the Windows settings file uses.
    EXPECT_EQ(stored(u"History"_s, u"File1"_s), u".\\Data\\Second\\Second.rvd"_s);
}

TEST_F(MainWindow, OpenAsksForAVehicleFileAndPutsItFirst)
{
    withVehicle();
    load();
    // The answer is queued before the command runs, because the command asks for the file and acts
    // on the reply within the one call.
    ui->answerNextFile(other);
    window->mnuOpen_Click();
    ASSERT_EQ(ui->fileRequests.size(), 1u);
    EXPECT_EQ(ui->fileRequests[0].title, u"データを開く"_s);
    EXPECT_EQ(ui->fileRequests[0].filter, u"Rovana Data File (*.rvd)|*.rvd"_s);
    EXPECT_EQ(ui->fileRequests[0].initDir, mr::DataFolder);
    EXPECT_EQ(mr::HistoryFiles.mid(0, 2), (QStringList{other, car}));

    // nullopt plays a cancelled dialog.
    ui->answerNextFile(std::nullopt);
    window->mnuOpen_Click();
    EXPECT_EQ(mr::HistoryFiles.at(0), other) << "cancel changes nothing";
}

// A mistyped name used to close the open vehicle and take history entry 1.
// The dialog takes only an existing file (the dialog's own refusal is
// tested with the window layer); a name that is gone by the time it is
// opened, or a history entry whose file is gone, leaves the vehicle open.
TEST_F(MainWindow, AVehicleFileThatIsNotThereLeavesTheOpenVehicleAsItWas)
{
    withVehicle();
    mr::HistoryFiles[1] = path(u"Data/Gone/Gone.rvd"_s);
    load();
    const QString caption = window->windowTitle();
    const QString typed = path(u"Data/MyCra/MyCra.rvd"_s);
    // Clears what loading may have left, so the exact lists below hold this test's request and
    // messages alone.
    ui->clear();
    // The fake dialog hands back the path without looking for the file, which is how a name that
    // has vanished since the dialog reaches the window.
    ui->answerNextFile(typed);
    window->mnuOpen_Click();
    ASSERT_EQ(ui->fileRequests.size(), 1u);
    EXPECT_EQ(ui->fileRequests[0].flags, 2623492 | 0x1000) << "the file must exist";

    window->mnuHistory_Click(1);
    EXPECT_EQ(ui->messageTexts(),
              (QStringList{u"データファイルが見つかりません。\n"_s + typed,
                           u"データファイルが見つかりません。\n"_s + mr::HistoryFiles.at(1)}));
    // Neither failed attempt may touch the order: the open vehicle stays first, and the entry
    // whose file is gone keeps its place.
    EXPECT_EQ(mr::HistoryFiles.mid(0, 2), (QStringList{car, path(u"Data/Gone/Gone.rvd"_s)}));
    EXPECT_EQ(stored(u"History"_s, u"File1"_s), u".\\Data\\MyCar\\MyCar.rvd"_s);
    EXPECT_TRUE(window->tabStripEnabled()) << "the vehicle stays open";
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_EQ(window->mnuHistory[0]->text(), u"&1 MyCar"_s);
}

TEST_F(MainWindow, UnloadWithoutVehicleWritesNoSettingsButDeletesThePages)
{
    load();
    testsupport::writeCp932(path(u"Data/spec.html"_s), u"x"_s);
    testsupport::writeCp932(path(u"Data/Note.html"_s), u"x"_s);
    // Taken after loading, so the comparison shows what the close writes and leaves the loading
    // out.
    const QByteArray before = testsupport::readBytes(iniPath());
    window->close();
    EXPECT_EQ(testsupport::readBytes(iniPath()), before);
    EXPECT_FALSE(QFile::exists(path(u"Data/spec.html"_s)));
    EXPECT_FALSE(QFile::exists(path(u"Data/Note.html"_s)));
    EXPECT_EQ(mr::gobjTicker, nullptr);
}

TEST_F(MainWindow, UnloadWithVehicleReleasesInOrderThenWritesTheSettings)
{
    withVehicle();
    load();
    Log().clear();
    window->close();
    // The reverse of the order used for a vehicle switch: help goes first and the spec book last.
    EXPECT_EQ(Log(), (QStringList{u"release help"_s, u"release purchase"_s, u"release note"_s,
                                  u"release exchange"_s, u"release mileage"_s, u"release spec"_s}));
    EXPECT_EQ(stored(u"Window"_s, u"MAXIMIZE"_s), u"False"_s);
    EXPECT_EQ(stored(u"History"_s, u"File1"_s), u".\\Data\\MyCar\\MyCar.rvd"_s);
    EXPECT_EQ(stored(u"Window"_s, u"WIDTH"_s), QString::number(mr::WindowWidth));
}

TEST_F(MainWindow, ATerminationSignalCancelsTheOpenDialogsThenUnloadsAsAClose)
{
    withVehicle();
    load();
    // Has to stay alive until the wait at the end, since it turns the signal into the close.
    const shell::SignalClose closeOnSignal(window.get());
    ASSERT_TRUE(closeOnSignal.isActive());
    Log().clear();
    // A form with a question over it, as when the session ends during a
    // record command.
    QDialog form(window.get());
    // Declared after its parent, so it is destroyed first; the other way round, form would try to
    // delete a child that lives on the stack.
    QDialog question(&form);
    int questionResult = -1;
    // The nesting sets the order. The outer timer fires once form.exec() runs its event loop and
    // opens the question; the inner one fires inside question.exec(), so the signal arrives with
    // two modal loops running.
    QTimer::singleShot(0, &form, [&] {
        QTimer::singleShot(0, &question, [] { std::raise(SIGTERM); });
        questionResult = question.exec();
    });
    const int formResult = form.exec();
    EXPECT_EQ(questionResult, QDialog::Rejected);
    EXPECT_EQ(formResult, QDialog::Rejected);
    EXPECT_FALSE(window->isUnloaded()) << "unloaded below a running dialog";

    // The unload needs a turn of the event loop with no dialog above it, which this wait supplies.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isUnloaded(); }, testsupport::kPatience));
    EXPECT_EQ(Log(), (QStringList{u"release help"_s, u"release purchase"_s, u"release note"_s,
                                  u"release exchange"_s, u"release mileage"_s, u"release spec"_s}));
    EXPECT_EQ(stored(u"Window"_s, u"WIDTH"_s), QString::number(mr::WindowWidth));
}

TEST_F(MainWindow, UnloadAfterASettingsResetWritesNothing)
{
    withVehicle();
    load();
    const QByteArray before = testsupport::readBytes(iniPath());
    // What the reset dialog does before it asks for the unload.
    mr::ReleaseBooks();
    mr::gobjExtension.reset();
    // With this flag set, closing reports the reset and leaves the settings file alone; writing
    // the record out would bring the old values back.
    mr::SettingsInitialized = true;
    window->close();
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"設定を初期化しました。Rovanaを終了しますので再起動してください。"_s);
    EXPECT_EQ(testsupport::readBytes(iniPath()), before);
}

TEST_F(MainWindow, WithoutATickerTheBandStaysEmptyAndTheWindowRunsOn)
{
    withVehicle();
    load();
    EXPECT_EQ(mr::gobjTicker, nullptr);
    EXPECT_EQ(window->slTicker->control(), nullptr);
    window->resize(window->width() + 30, window->height());
    QApplication::processEvents();
    // Called directly rather than through close(), so the unload itself is shown to cope with an
    // empty band.
    window->Form_Unload();
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

TEST_F(MainWindow, EntriesWithoutTheirSubsystemDoNothing)
{
    withVehicle();
    load();
    // No hook is set in this test, so each command has to return quietly: no message, no file
    // dialog and no unload.
    window->mnuOption_Click();
    window->mnuVersion_Click();
    window->mnuInitialize_Click();
    window->mnuItemEdit_Click();
    window->mnuItemChange_Click();
    window->mnuTools_Click(1);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(ui->fileRequests.empty());
    EXPECT_FALSE(window->isUnloaded());
}

TEST_F(MainWindow, ItemEditorButtonCallsTheCatalogueHook)
{
    int shown = 0;
    // window is still null when the hook is stored. It is captured by reference and read when the
    // hook runs, by which time load() has filled it.
    shell::Services().showItemEditor = [&](QWidget* owner) {
        EXPECT_EQ(owner, window.get());
        ++shown;
    };
    withVehicle();
    load();
    // The toolbar button and the menu entry are two ways to the same hook, hence the count of 2.
    window->toolAction(7)->trigger();
    window->mnuItemEdit->trigger();
    EXPECT_EQ(shown, 2);
}

TEST_F(MainWindow, OptionReapplyRebuildsAndReopensWithoutMovingTheHistory)
{
    int shown = 0;
    // The hook changes no setting, yet the books are released and the vehicle opened again: the
    // rebuild follows the dialog's closing, not a comparison of values.
    shell::Services().showOptions = [&](QWidget*) { ++shown; };
    withVehicle();
    mr::HistoryFiles[1] = other;
    load();
    Log().clear();
    window->mnuOption_Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(mr::HistoryFiles.mid(0, 2), (QStringList{car, other}));
    EXPECT_TRUE(Log().contains(u"release spec"_s));
    EXPECT_TRUE(Log().contains(u"spec.FileName "_s + car));
    EXPECT_EQ(window->tlbMain->actions().size(), 9);
}

TEST_F(MainWindow, FailingLoadIsReportedAndUnloadsTheWindow)
{
    // Raise does not return, so the body has no return statement and the return type must be
    // spelled out.
    shell::Services().extension = [](shell::MainWindowHost&) -> std::unique_ptr<shell::IExtension> {
        Raise(vberr::PermissionDenied);
    };
    // load() cannot be used here, because it asserts that Form_Load succeeds.
    window = std::make_unique<fMain>();
    EXPECT_FALSE(window->Form_Load());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"Rovana起動エラー"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_TRUE(window->isUnloaded());
    EXPECT_EQ(mr::gobjTicker, nullptr);
}

TEST_F(MainWindow, ClosingWhileMaximisedKeepsTheLastNormalGeometry)
{
    withVehicle();
    load();
    window->resize(800, 640);
    // Copied before maximising, so that a record wrongly updated with the maximised size would
    // show as a difference.
    const int32_t normalWidth = mr::WindowWidth;
    const int32_t normalHeight = mr::WindowHeight;
    window->showMaximized();
    QTest::qWait(0); // wait-ok: runs the pending events once, waiting no time
    window->close();
    EXPECT_EQ(stored(u"Window"_s, u"MAXIMIZE"_s), u"True"_s);
    EXPECT_EQ(stored(u"Window"_s, u"WIDTH"_s), QString::number(normalWidth));
    EXPECT_EQ(stored(u"Window"_s, u"HEIGHT"_s), QString::number(normalHeight));
}

TEST_F(MainWindow, ArrangementOpensTheToolFolder)
{
    // The folder is made first, as the command is expected to open a folder that is there.
    QDir(folder()).mkpath(u"tool"_s);
    withVehicle();
    load();
    window->mnuArrangement->trigger();
    ASSERT_EQ(ui->opened.size(), 1u);
    // cleanPath drops a trailing slash, so the comparison does not depend on how the URL was
    // built.
    EXPECT_EQ(QDir::cleanPath(ui->opened[0].toLocalFile()), folder() + u"/tool"_s);
}

TEST_F(MainWindow, ItemFileSwitchChangesOnlyTheItemFile)
{
    QString itemFile = path(u"Data/user.dat"_s);
    // The two hooks read and write the local variable, so it shows directly what the command has
    // stored.
    shell::Services().itemFilePath = [&] { return itemFile; };
    shell::Services().setItemFilePath = [&](const QString& p) { itemFile = p; };
    withVehicle();
    load();
    ui->answerNextFile(std::nullopt);
    window->mnuItemChange_Click();
    EXPECT_EQ(itemFile, path(u"Data/user.dat"_s));
    ui->answerNextFile(path(u"Data/other.dat"_s));
    window->mnuItemChange_Click();
    EXPECT_EQ(itemFile, path(u"Data/other.dat"_s));
    // The cancelled dialog counts as well: it was asked for, though its answer changed nothing.
    ASSERT_EQ(ui->fileRequests.size(), 2u);
    EXPECT_EQ(ui->fileRequests[0].title, u"ファイルを開く"_s);
    EXPECT_EQ(ui->fileRequests[0].filter, u"アイテムファイル(*.dat)|*.dat"_s);
    EXPECT_EQ(ui->fileRequests[0].initDir, path(u"Data"_s));
}

TEST_F(MainWindow, SecondInstanceIsToldAndEndsAtOnce)
{
    // Holding the lock file plays the first instance; Main then fails to get the lock and stops
    // before it sets anything up.
    QLockFile first(path(u"Rovana.lock"_s));
    ASSERT_TRUE(first.tryLock(0));
    EXPECT_EQ(mr::Main(*qApp), mr::ExitAtOnce);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"すでに起動しています"_s);
    EXPECT_EQ(ui->messages[0].title, u"Rovana"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Information);
    EXPECT_TRUE(ui->messages[0].onTop) << "not beneath the first instance's always-on-top window";
    // Nothing was written into the program folder.
    EXPECT_FALSE(QFile::exists(path(u"Data"_s + u"/style.css"_s)));
    EXPECT_FALSE(QFile::exists(path(u"Error.log"_s)));
}

TEST_F(MainWindow, FrameControlsAreNamedAndNoBookControlIsTheWindows)
{
    load();
    for (const QString& name :
         {u"tlbMain"_s, u"Line1"_s, u"Line2"_s, u"tabMain"_s, u"slTicker"_s, u"picSideBar"_s}) {
        EXPECT_NE(window->findChild<QWidget*>(name), nullptr) << name.toStdString();
    }
    // The intervals are in milliseconds: 6 seconds for the ticker check and 5 for the start-up
    // tool.
    EXPECT_EQ(window->findChild<QTimer*>(u"tmrTickerCheck"_s)->interval(), 6000);
    EXPECT_EQ(window->findChild<QTimer*>(u"tmrStartUpTool"_s)->interval(), 5000);
    EXPECT_FALSE(window->picSideBar->isVisible());
    // Without books the window holds no list, no browser and nothing in its
    // side bar: every book builds its own panel.
    EXPECT_TRUE(window->findChildren<QTreeWidget*>().isEmpty());
    EXPECT_TRUE(window->findChildren<shell::BrowserControl*>().isEmpty());
    EXPECT_TRUE(window->picSideBar->findChildren<QWidget*>().isEmpty());
}

/// A book that builds a side frame and a list in the host's containers, as
/// every book with a side frame does.
class PanelBook final : public FakeBook<shell::INote>
{
public:
    explicit PanelBook(shell::MainWindowHost& host) : FakeBook(host, u"note"_s, {u"整備ノート"_s})
    {
        frame = new QWidget(host.sideBar());
        list = new QTreeWidget(host.contentHost());
    }
    // The widgets have two possible owners, the book and the host's container. Should the
    // container go first, the QPointers are null by now, and deleting null does nothing.
    ~PanelBook() override
    {
        delete frame.data();
        delete list.data();
    }
    QPointer<QWidget> frame;
    QPointer<QTreeWidget> list;
};

TEST_F(MainWindow, BooksBuildTheirPanelsInTheSideBarAndTheInnerArea)
{
    withVehicle();
    // Replaces the fake note book, so it must come after withVehicle(), which registers the fakes,
    // and before load(), which makes the books.
    shell::Books().note = [](shell::MainWindowHost& h) { return std::make_unique<PanelBook>(h); };
    load();
    auto* book = static_cast<PanelBook*>(mr::gobjNote.get());
    EXPECT_EQ(book->frame->parentWidget(), window->picSideBar);
    EXPECT_EQ(book->list->parentWidget(), window->tabMain->parentWidget())
        << "the lists share the inner area with the frame, in ContentArea's coordinates";
    // A copy is needed because the book, and its own QPointer with it, is gone after the next
    // call. Opening the same vehicle again also releases the books.
    const QPointer<QWidget> frame = book->frame;
    mr::SetDataFile(car, -1);
    EXPECT_TRUE(frame.isNull()) << "released with its book";
}

TEST_F(MainWindow, TickerBandHostsOneControlFillingIt)
{
    load();
    window->resize(900, 700);
    auto* control = new QLabel(u"first"_s);
    // The band takes over the label, which was made without a parent, and from here on decides
    // when it is deleted.
    window->slTicker->setControl(control);
    EXPECT_EQ(control->parentWidget(), window->slTicker);
    QCoreApplication::sendPostedEvents(); // the layout's pass
    window->slTicker->layout()->activate();
    EXPECT_EQ(control->geometry(), window->slTicker->rect());

    const QPointer<QLabel> first = control;
    auto* second = new QLabel(u"second"_s);
    window->slTicker->setControl(second);
    // No events are run in between, so the old control must be deleted inside setControl and not
    // by deferred deletion.
    EXPECT_TRUE(first.isNull()) << "the control hosted before is deleted";
    EXPECT_EQ(window->slTicker->control(), second);
}

TEST_F(MainWindow, NewVehicleMenuAsksTheSpecSheetBook)
{
    withVehicle();
    load();
    Log().clear();
    window->mnuNew->trigger();
    EXPECT_EQ(Log(), QStringList{u"spec.NewData"_s});
}

TEST_F(MainWindow, ItemEditorClosesBeforeTheBooksAreReleased)
{
    shell::Services().closeItemEditor = [] { Log() << u"close item editor"_s; };
    withVehicle();
    load();
    Log().clear();
    window->close();
    ASSERT_FALSE(Log().isEmpty());
    // Only the first line is compared, since the releases of the books follow it in the same log.
    EXPECT_EQ(Log().first(), u"close item editor"_s);
}

/// A spec-sheet book whose toolbar key opens another vehicle, as the new
/// vehicle command does.
class SwitchingSpec final : public FakeBook<shell::ISpec>
{
public:
    SwitchingSpec(shell::MainWindowHost& host, QString next)
        : FakeBook(host, u"spec"_s, {u"スペック"_s}, true), m_next(std::move(next))
    {
    }
    // The spec interface asks for these answers; neutral values will do, as the test is about the
    // button alone.
    int32_t DeliveryMile() const override { return 0; }
    QString PurchaseDate() const override { return {}; }
    QString Gasoline() const override { return {}; }
    void NewData() override {}
    void mctltlbMain_ButtonClick(const shell::ToolButton& button) override
    {
        if (button.Key == u"spec1"_s) {
            // Asks for the switch instead of making it. Opening the vehicle here would release
            // this very book while its handler is still running.
            host().setDataFileLater(m_next, 4);
            // Still here after asking: the switch waits for the handler.
            Log() << u"asked "_s + m_file;
        }
    }

private:
    QString m_next;
};

TEST_F(MainWindow, VehicleSwitchAskedForByABookRunsAfterItsHandler)
{
    withVehicle();
    const QString next = other;
    // Set after the fakes are registered, so that this book takes the place of the usual spec
    // book. The path is captured by value for the later call.
    shell::Books().spec = [next](shell::MainWindowHost& h) {
        return std::make_unique<SwitchingSpec>(h, next);
    };
    load();
    ASSERT_EQ(key(1), u"spec1"_s);
    Log().clear();
    // trigger() returns when the handler does, without running the event loop, so a switch that
    // waits for a later turn cannot have happened at the checks that follow.
    window->toolAction(1)->trigger();
    EXPECT_EQ(Log().filter(u"release"_s), QStringList{}) << "no book is released during the click";
    EXPECT_EQ(Log().last(), u"asked "_s + car) << "the book lives on after asking";
    EXPECT_EQ(mr::HistoryFiles.at(0), car);

    ASSERT_TRUE(QTest::qWaitFor([&] { return mr::HistoryFiles.at(0) == other; }, testsupport::kPatience));
    EXPECT_EQ(mr::gobjSpec->FileName(), other);
    // count() matches whole lines, so 1 means that the old spec book was released once and the new
    // one is still alive.
    EXPECT_EQ(Log().count(u"release spec"_s), 1);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

TEST_F(MainWindow, VehicleSwitchAskedForBeforeTheUnloadIsDropped)
{
    withVehicle();
    load();
    window->setDataFileLater(other, 4);
    window->close();
    // Gives a request still waiting the chance to run; the history would then start with the other
    // vehicle.
    QCoreApplication::processEvents();
    EXPECT_EQ(mr::HistoryFiles.at(0), car);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

} // namespace
