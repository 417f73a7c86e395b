#include "shell/ui/fMain.h"

#include "common/failure/Trap.h"
#include "common/files/ProgramFolder.h"
#include "common/files/StoredPath.h"
#include "common/files/mFileOperation.h"
#include "common/startup/ProcessWatch.h"
#include "common/text/Twips.h"
#include "common/ui/StoredPicture.h"
#include "common/ui/WindowPlace.h"
#include "common/ui/cCommonDlg.h"
#include "common/ui/cTransparency.h"
#include "common/ui/mWndFunction.h"
#include "common/ui/mWndProc.h"
#include "shell/ResetActions.h"
#include "shell/mRovana.h"
#include "shell/ui/BookPanel.h"
#include "shell/ui/ListBook.h"
#include "shell/ui/MainToolbar.h"
#include "shell/ui/SignalClose.h"
#include "shell/ui/TickerBand.h"
#include "shell/ui/WindowTransparency.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using shell::panel::Place;

namespace
{

// Where the Windows program kept the toolbar's key and tooltip.
constexpr char kKey[] = "Key";
constexpr char kToolTip[] = "ToolTipText";
// A tool's button: its clicks belong to its tool alone.
constexpr char kToolOwned[] = "ToolOwned";

// The file dialogs' flags: hide read-only, path must exist, explorer style,
// long names; and the bit that also demands the file itself.
constexpr int32_t kOpenFlags = 2623492;

/// A vehicle the File menu names: false, after saying so, when no vehicle
/// data file is there, so the open vehicle stays as it was.
bool VehicleFileFound(const QString& path)
{
    if (shell::VehicleFileExists(path)) {
        return true;
    }
    MsgBox(u"データファイルが見つかりません。\n"_s + path, platform::MsgIcon::Exclamation);
    return false;
}

QAction* separatorAction(QMenu* menu, const QString& name)
{
    QAction* a = menu->addSeparator();
    a->setObjectName(name);
    return a;
}

QMenu* namedMenu(QMenuBar* bar, const QString& name, const QString& caption)
{
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(name);
    return menu;
}

QAction* namedAction(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

/// Hidden actions named `prefix` 0, 1, ... for the entries a list fills in
/// later (the history, the tools); `click` is told the number.
template <size_t N>
void numberedActions(QMenu* menu, const QString& prefix, std::array<QAction*, N>& actions,
                     const QObject* context, const std::function<void(int)>& click)
{
    for (size_t i = 0; i < N; ++i) {
        QAction* a = namedAction(menu, prefix + QString::number(i), QString());
        a->setVisible(false);
        QObject::connect(a, &QAction::triggered, context, [click, i] { click(static_cast<int>(i)); });
        actions[i] = a;
    }
}

} // namespace

QString shell::PlainToolTip(const QString& text)
{
    // Qt shows a tip that looks like markup as markup; escape it instead.
    return Qt::mightBeRichText(text)
               ? u"<p style='white-space:pre-wrap'>"_s + text.toHtmlEscaped() + u"</p>"_s
               : text;
}

fMain::fMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(u"fMain"_s);
    setWindowTitle(u"Rovana"_s);
    CreateMenus();
    CreateControls();
    mRovana::frmMain = this;
}

fMain::~fMain()
{
    // A window destroyed without closing still lets go of the objects that
    // lean on it.
    if (m_loaded) {
        Form_Unload();
    }
    if (mRovana::frmMain == this) {
        mRovana::frmMain = nullptr;
    }
}

// ---- Construction ------------------------------------------------------------

void fMain::CreateMenus()
{
    CreateFileMenu();
    CreateItemMenu();
    CreateToolMenu();
    mnuHelp = namedMenu(menuBar(), u"mnuHelp"_s, u"ヘルプ(&H)"_s);
    mnuVersion = namedAction(mnuHelp, u"mnuVersion"_s, u"バージョン情報(&A)"_s);
    ConnectMenus();
}

void fMain::CreateFileMenu()
{
    mnuFile = namedMenu(menuBar(), u"mnuFile"_s, u"ファイル(&F)"_s);
    mnuNew = namedAction(mnuFile, u"mnuNew"_s, u"新規作成(&N)"_s);
    mnuOpen = namedAction(mnuFile, u"mnuOpen"_s, u"開く(&O)"_s);
    mnuOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuBar0 = separatorAction(mnuFile, u"mnuBar0"_s);
    numberedActions(mnuFile, u"mnuHistory"_s, mnuHistory, this, [this](int i) { mnuHistory_Click(i); });
    mnuBar1 = separatorAction(mnuFile, u"mnuBar1"_s);
    mnuOption = namedAction(mnuFile, u"mnuOption"_s, u"オプション(&O)"_s);
    mnuBar4 = separatorAction(mnuFile, u"mnuBar4"_s);
    mnuInitialize = namedAction(mnuFile, u"mnuInitialize"_s, u"設定初期化(&I)"_s);
    mnuBar2 = separatorAction(mnuFile, u"mnuBar2"_s);
    mnuQuit = namedAction(mnuFile, u"mnuQuit"_s, u"終了(&X)"_s);
}

void fMain::CreateItemMenu()
{
    mnuItem = namedMenu(menuBar(), u"mnuItem"_s, u"アイテム(&I)"_s);
    mnuItemEdit = namedAction(mnuItem, u"mnuItemEdit"_s, u"アイテムエディター起動(&E)"_s);
    mnuItemEdit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuItemChange = namedAction(mnuItem, u"mnuItemChange"_s, u"アイテムファイルの切替(&C)"_s);
}

void fMain::CreateToolMenu()
{
    mnuExtensionTool = namedMenu(menuBar(), u"mnuExtensionTool"_s, u"ツール(&T)"_s);
    mnuArrangement = namedAction(mnuExtensionTool, u"mnuArrangement"_s, u"整理(&A)"_s);
    mnuBar3 = separatorAction(mnuExtensionTool, u"mnuBar3"_s);
    numberedActions(mnuExtensionTool, u"mnuTools"_s, mnuTools, this, [this](int i) { mnuTools_Click(i); });
}

void fMain::ConnectMenus()
{
    connect(mnuNew, &QAction::triggered, this, &fMain::mnuNew_Click);
    connect(mnuOpen, &QAction::triggered, this, &fMain::mnuOpen_Click);
    connect(mnuOption, &QAction::triggered, this, &fMain::mnuOption_Click);
    connect(mnuInitialize, &QAction::triggered, this, &fMain::mnuInitialize_Click);
    connect(mnuQuit, &QAction::triggered, this, &fMain::mnuQuit_Click);
    connect(mnuItemEdit, &QAction::triggered, this, &fMain::mnuItemEdit_Click);
    connect(mnuItemChange, &QAction::triggered, this, &fMain::mnuItemChange_Click);
    connect(mnuArrangement, &QAction::triggered, this, &fMain::mnuArrangement_Click);
    connect(mnuVersion, &QAction::triggered, this, &fMain::mnuVersion_Click);
}

void fMain::CreateControls()
{
    m_inner = new QWidget(this);
    m_inner->setObjectName(u"inner"_s);
    setCentralWidget(m_inner);
    CreateToolbar();
    CreateTabsAndTicker();
    CreateHiddenControls();
    CreateTimers();
}

void fMain::CreateToolbar()
{
    tlbMain = new QToolBar(m_inner);
    tlbMain->setObjectName(u"tlbMain"_s);
    tlbMain->setMovable(false);
    tlbMain->setFloatable(false);
    tlbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(tlbMain, &QToolBar::actionTriggered, this, [this](QAction* action) {
        const int index = static_cast<int>(tlbMain->actions().indexOf(action)) + 1;
        if (index > 0) {
            tlbMain_ButtonClick(index);
        }
    });

    // An etched line under the toolbar: shadow over highlight.
    Line1 = new QFrame(m_inner);
    Line1->setObjectName(u"Line1"_s);
    Line1->setAutoFillBackground(true);
    Line1->setBackgroundRole(QPalette::Dark);
    Line2 = new QFrame(m_inner);
    Line2->setObjectName(u"Line2"_s);
    Line2->setAutoFillBackground(true);
    Line2->setBackgroundRole(QPalette::Light);
}

void fMain::CreateTabsAndTicker()
{
    tabMain = new QTabBar(m_inner);
    tabMain->setObjectName(u"tabMain"_s);
    tabMain->setExpanding(false);
    tabMain->setDrawBase(false);
    tabMain->setUsesScrollButtons(true);
    connect(tabMain, &QTabBar::currentChanged, this, &fMain::tabMain_CurrentChanged);

    // The band the ticker places and hosts its control in; black, as the
    // control is, until the ticker sets its own colours.
    slTicker = new shell::TickerBand(m_inner);
    slTicker->setObjectName(u"slTicker"_s);
    slTicker->setAutoFillBackground(true);
    QPalette p = slTicker->palette();
    p.setColor(QPalette::Window, Qt::black);
    slTicker->setPalette(p);
    Place(slTicker, 270, 930, 5085, 345);
}

void fMain::CreateHiddenControls()
{
    picSideBar = new QWidget(m_inner);
    picSideBar->setObjectName(u"picSideBar"_s);
    picSideBar->hide();
}

void fMain::CreateTimers()
{
    tmrTickerCheck = new QTimer(this);
    tmrTickerCheck->setObjectName(u"tmrTickerCheck"_s);
    tmrTickerCheck->setInterval(6000);
    tmrStartUpTool = new QTimer(this);
    tmrStartUpTool->setObjectName(u"tmrStartUpTool"_s);
    tmrStartUpTool->setInterval(5000);
    tmrStartUpTool->start();
}

// ---- Load and unload ---------------------------------------------------------

bool fMain::Form_Load()
{
    const bool loaded = Trap(u"fMain.Form_Load"_s, u"Rovana起動エラー"_s, [this] {
        SetToolBar();

        const auto& services = shell::Services();
        // Without a ticker the band stays empty and every caller skips it.
        mRovana::gobjTicker = services.ticker ? services.ticker(*this) : nullptr;
        mRovana::SetTickerSetting();
        mRovana::gobjExtension = services.extension ? services.extension(*this) : nullptr;
        if (!mRovana::gobjExtension) {
            // Nobody would disarm it: without tools it has nothing to start.
            tmrStartUpTool->stop();
        }

        mRovana::SetDataFile(mRovana::HistoryFiles.value(0), -1);
        if (!mRovana::gobjSpec) {
            // Without the spec-sheet book nobody throws the vehicle
            // switch: show the closed state.
            setVehicleOpen(false);
        }

        m_transparency = std::make_unique<cTransparency>();
        ApplyTransparency();

        // The record keeps the place the window really got, so a stored
        // place no screen can show is not written back.
        const TwipsRect place = RestoreWindowPlace(
            this,
            TwipsRect{mRovana::WindowLeft, mRovana::WindowTop, mRovana::WindowWidth, mRovana::WindowHeight},
            QSize(mRovana::MinWindowWidth, mRovana::MinWindowHeight));
        mRovana::WindowLeft = place.Left;
        mRovana::WindowTop = place.Top;
        mRovana::WindowWidth = place.Width;
        mRovana::WindowHeight = place.Height;
        if (mRovana::WindowMaximize) {
            setWindowState(windowState() | Qt::WindowMaximized);
        }
        mWndProc::InstallWndProc(this);
        m_hookInstalled = true;
        m_loaded = true;
    });
    if (!loaded) {
        Form_Unload();
        return false;
    }
    Form_Resize();
    return true;
}

void fMain::ToolStarted(qint64 pid)
{
    if (!m_tools) {
        m_tools = new ProcessWatch(this);
        connect(m_tools, &ProcessWatch::runningChanged, this, [this](int count) {
            if (m_transparency) {
                m_transparency->setGiveWay(count > 0);
            }
        });
    }
    m_tools->watch(pid);
}

void fMain::ApplyTransparency()
{
    if (!m_transparency) {
        return;
    }
    ApplyWindowTransparency(*m_transparency, this);
}

void fMain::Form_Unload()
{
    if (m_unloaded) {
        return;
    }
    m_unloaded = true;
    Trap(u"fMain.Form_Unload"_s, u"Rovana 終了エラー"_s, [this] {
        if (const auto& close = shell::Services().closeItemEditor) {
            close();
        }

        mRovana::WindowMaximize = mWndFunction::IsMaximized(this);
        if (!mRovana::WindowMaximize) {
            RecordGeometry();
        }
        if (m_hookInstalled) {
            mWndProc::RemoveWndProc(this);
            m_hookInstalled = false;
        }
        if (!mRovana::DataFolder.isEmpty()) {
            for (const QString& page :
                 {u"/spec.html"_s, u"/Mileage.html"_s, u"/Note.html"_s, u"/Purchase.html"_s}) {
                FileDelete(mRovana::DataFolder + page);
            }
        }
        if (mRovana::SettingsInitialized) {
            MsgBox(u"設定を初期化しました。Rovanaを終了しますので再起動してください。"_s);
            // The reset dialog has released the books and the tool manager;
            // whatever it left must not outlive the window it is bound to.
            ReleaseObjects();
            mRovana::gobjTicker.reset();
            return;
        }
        ReleaseObjects();
        if (tabStripEnabled()) {
            mRovana::SetAppSetting();
        }
        mRovana::gobjTicker.reset();
    });
}

void fMain::ReleaseObjects()
{
    m_transparency.reset();
    // The settings reset releases them in the same order.
    ResetActions::ReleaseObjects();
}

void fMain::closeEvent(QCloseEvent* event)
{
    // A close while a form or box is open (the smoke exit, a log-out, a
    // signal) cancels it, and unloads only once the loop it was cancelled in
    // has returned to its caller: the book whose command opened the form
    // finishes that command first, since the unload releases the book.
    const int level = QThread::currentThread()->loopLevel();
    const bool cancelled = shell::CancelOpenWindow();
    if (cancelled && (m_closeBelowLevel < 0 || level < m_closeBelowLevel)) {
        m_closeBelowLevel = level;
    }
    if (cancelled || (m_closeBelowLevel > 0 && level >= m_closeBelowLevel)) {
        event->ignore();
        QTimer::singleShot(20, this, [this] { close(); });
        return;
    }
    Form_Unload();
    event->accept();
}

// ---- Layout ------------------------------------------------------------------------

int32_t fMain::ScaleWidth() const
{
    return PixelsToTwips(m_inner->width());
}

int32_t fMain::ScaleHeight() const
{
    return PixelsToTwips(m_inner->height());
}

void fMain::RecordGeometry()
{
    const TwipsRect previous{mRovana::WindowLeft, mRovana::WindowTop, mRovana::WindowWidth,
                             mRovana::WindowHeight};
    // Position of the frame, size of the window without the desktop's
    // decorations: what Form_Load gives back to move() and resize(), so the
    // window does not grow by its title bar from one run to the next.
    const TwipsRect now = PixelsRectToTwips(QRect(pos(), size()), previous);
    mRovana::WindowLeft = now.Left;
    mRovana::WindowTop = now.Top;
    mRovana::WindowWidth = now.Width;
    mRovana::WindowHeight = now.Height;
}

void fMain::Form_Resize()
{
    if (m_unloaded) {
        return;
    }
    Trap(u"fMain.Form_Resize"_s, u"Rovana リサイズエラー"_s, [this] {
        if (isMinimized()) {
            return;
        }
        if (!isMaximized() && m_loaded) {
            RecordGeometry();
        }
        shell::ITicker* ticker = mRovana::gobjTicker.get();
        // First: at an unusual icon size the toolbar takes room above the inner area.
        shell::PlaceToolbar(this, tlbMain, m_inner, mRovana::SkinSize);
        const int32_t innerWidth = ScaleWidth();
        const int32_t innerHeight = ScaleHeight();
        const int32_t tabHeight = TabStripHeight();
        mRovana::MainLayout l = mRovana::ComputeLayout(mRovana::SkinSize, innerWidth, innerHeight, tabHeight);

        Place(Line1, 0, l.line1Y, innerWidth, 15);
        Place(Line2, 0, l.line2Y, innerWidth, 15);
        Place(tabMain, l.tabMain);
        if (ticker) {
            ticker->setLeft(l.ticker.Left);
            ticker->setTop(l.ticker.Top);
            ticker->setWidth(l.ticker.Width);
            ticker->setHeight(mRovana::TickerBandHeight);
            l = mRovana::ComputeLayout(mRovana::SkinSize, innerWidth, innerHeight, tabHeight,
                                       ticker->Height());
        } else {
            // No ticker: the empty band still keeps its place in the frame.
            Place(slTicker, l.ticker);
        }
        mRovana::ContentArea = l.content;
        Place(picSideBar, l.sideBar);
    });
    dispatchResize();
}

int32_t fMain::TabStripHeight() const
{
    // The design height of 345 twips (23 px) cuts the foot of Japanese
    // captions in the fonts Linux has; the strip takes what a tab of its own
    // font and style needs, never less than the design height. An empty strip
    // has no tab to measure, so a probe with the same font is asked.
    QTabBar probe;
    probe.setFont(tabMain->font());
    probe.addTab(u"燃費グラフ"_s);
    const int needed =
        std::max(probe.sizeHint().height(), tabMain->count() > 0 ? tabMain->sizeHint().height() : 0);
    return std::max(mRovana::TabStripHeight, PixelsToTwips(needed));
}

void fMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void fMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        Form_Resize();
    }
}

// ---- Toolbar -----------------------------------------------------------------------

void fMain::SetToolBar()
{
    const int size = shell::ToolbarIconSize(mRovana::SkinSize);
    iliTool.clear();
    tlbMain->setIconSize(QSize(size, size));
    // The icons the skin check demanded at start-up, each keyed by its name
    // without ".ico".
    for (const QString& file : mRovana::ToolbarIconFiles()) {
        iliTool.insert(file.chopped(4), StoredPicture::icon(mRovana::SkinImagesFolder + file));
    }

    // The old buttons go with the toolbar's list; those the toolbar made
    // itself are deleted later, as one of them may be the button whose click
    // is being handled (the Option button rebuilds the toolbar).
    const QList<QAction*> oldActions = tlbMain->actions();
    tlbMain->clear();
    for (QAction* a : oldActions) {
        if (a->parent() == tlbMain) {
            a->deleteLater();
        }
    }
    struct ButtonRow {
        const char16_t* key;
        const char16_t* image;
        const char16_t* toolTip;
    };
    const ButtonRow rows[] = {{u"Input", u"Plus", u"入力"},
                              {u"Edit", u"Edit", u"編集"},
                              {u"Remove", u"Remove", u"削除"},
                              {u"Calc", u"Calc", u"再計算"},
                              {nullptr, nullptr, nullptr},
                              {u"Option", u"Option", u"オプション"},
                              {u"ItemEditor", u"ItemEditor", u"アイテムエディター"},
                              {u"TopMost", u"TopMost", u"最前面に表示"},
                              {nullptr, nullptr, nullptr}};
    for (const ButtonRow& row : rows) {
        if (!row.key) {
            tlbMain->addSeparator();
            continue;
        }
        const QString key = QString::fromUtf16(row.key);
        QAction* a =
            addToolButton(key, iliTool.value(QString::fromUtf16(row.image)), QString::fromUtf16(row.toolTip));
        if (key == u"TopMost"_s) {
            a->setCheckable(true);
            a->setChecked(mRovana::MainTopMost);
        }
    }
}

QAction* fMain::toolAction(int index) const
{
    const QList<QAction*> actions = tlbMain->actions();
    if (index < 1 || index > actions.size()) {
        return nullptr;
    }
    return actions.at(index - 1);
}

QAction* fMain::addToolButton(const QString& key, const QIcon& icon, const QString& toolTip, bool ownAction)
{
    QAction* a = tlbMain->addAction(icon, QString());
    a->setObjectName(u"tlbMain_"_s + key);
    a->setProperty(kKey, key);
    a->setProperty(kToolTip, toolTip);
    a->setProperty(kToolOwned, !ownAction);
    a->setToolTip(shell::PlainToolTip(toolTip));
    return a;
}

void fMain::tlbMain_ButtonClick(int index)
{
    if (QAction* a = toolAction(index); a && a->property(kToolOwned).toBool()) {
        return;
    }
    const shell::ToolButton button = toolButton(index);
    Trap(u"fMain.tlbMain_ButtonClick"_s, u"ツールボタンクリックエラー"_s, [&] {
        if (button.Key == u"Option"_s) {
            mnuOption_Click();
        } else if (button.Key == u"ItemEditor"_s) {
            mnuItemEdit_Click();
        } else if (button.Key == u"TopMost"_s) {
            mRovana::MainTopMost = !mRovana::MainTopMost;
            if (m_transparency) {
                m_transparency->setTopMost(mRovana::MainTopMost);
            }
        }
    });
    dispatchToolbarClick(button);
}

// ---- Menus -------------------------------------------------------------------------

void fMain::mnuNew_Click()
{
    Trap(u"fMain.mnuNew_Click"_s, u"新規作成エラー"_s, [] {
        if (mRovana::gobjSpec) {
            mRovana::gobjSpec->NewData();
        }
    });
}

void fMain::mnuOpen_Click()
{
    Trap(u"fMain.mnuOpen_Click"_s, u"データファイル　オープンエラー"_s, [this] {
        cCommonDlg dlg;
        dlg.setForm(this);
        dlg.setDialogTitle(u"データを開く"_s);
        dlg.setFilter(u"Rovana Data File (*.rvd)|*.rvd"_s);
        dlg.setFilterIndex(1);
        // Only an existing file: a mistyped name would close the open vehicle.
        dlg.setFlags(kOpenFlags | cCommonDlg::kFileMustExist);
        dlg.setInitDir(mRovana::DataFolder);
        dlg.setCancelError(true);
        dlg.ShowOpen();
        if (dlg.CancelButton() || !VehicleFileFound(dlg.FileName())) {
            return;
        }
        mRovana::SetDataFile(dlg.FileName(), 4);
    });
}

void fMain::mnuHistory_Click(int index)
{
    Trap(u"fMain.mnuHistory_Click"_s, u"データファイル　切り替えエラー"_s, [index] {
        const QString file = mRovana::HistoryFiles.value(index);
        if (VehicleFileFound(file)) {
            mRovana::SetDataFile(file, index);
        }
    });
}

void fMain::mnuQuit_Click()
{
    close();
}

void fMain::mnuOption_Click()
{
    const auto& show = shell::Services().showOptions;
    if (!show) {
        return;
    }
    Trap(u"fMain.mnuOption_Click"_s, u"オプション設定エラー"_s, [&] {
        if (mRovana::gobjTicker) {
            mRovana::gobjTicker->setActivate(false);
        }
        show(this);
        SetToolBar();
        const auto& services = shell::Services();
        mRovana::gobjExtension.reset();
        mRovana::gobjExtension = services.extension ? services.extension(*this) : nullptr;
        if (!mRovana::gobjExtension) {
            // Nobody would disarm it: without tools it has nothing to start.
            tmrStartUpTool->stop();
        }
        mRovana::SetTickerSetting();
        if (mRovana::gobjTicker) {
            mRovana::gobjTicker->setActivate(true);
        }
        Form_Resize();
        ApplyTransparency();
        if (mRovana::TabIndex >= 1 && mRovana::TabIndex <= tabCount()) {
            selectTab(mRovana::TabIndex);
        }
        mRovana::SetDataFile(mRovana::HistoryFiles.value(0), -1);
    });
}

void fMain::mnuInitialize_Click()
{
    const auto& show = shell::Services().showInitialize;
    if (!show) {
        return;
    }
    show(this);
    if (mRovana::SettingsInitialized) {
        close();
    }
}

void fMain::mnuTools_Click(int index)
{
    Trap(u"fMain.mnuTools_Click"_s, u"ツール起動エラー"_s, [index] {
        if (!mRovana::gobjExtension) {
            return;
        }
        shell::ITools& tools = mRovana::gobjExtension->Tools();
        // An entry left visible by an earlier scan with more tools opens nothing.
        if (index < 1 || index > tools.Count()) {
            return;
        }
        tools.Item(index).Open();
    });
}

void fMain::mnuArrangement_Click()
{
    ShellOpen(ProgramFolder() + u"/tool"_s);
}

void fMain::mnuVersion_Click()
{
    if (const auto& show = shell::Services().showVersion) {
        show(this);
    }
}

void fMain::mnuItemEdit_Click()
{
    if (const auto& show = shell::Services().showItemEditor) {
        show(this);
    }
}

void fMain::mnuItemChange_Click()
{
    const auto& services = shell::Services();
    if (!services.itemFilePath || !services.setItemFilePath) {
        return;
    }
    Trap(u"fMain.mnuItemChange_Click"_s, u"アイテムファイル　切り替えエラー"_s, [&] {
        cCommonDlg dlg;
        dlg.setForm(this);
        dlg.setDialogTitle(u"ファイルを開く"_s);
        dlg.setFilter(u"アイテムファイル(*.dat)|*.dat"_s);
        dlg.setFilterIndex(1);
        dlg.setFlags(kOpenFlags);
        dlg.setInitDir(GetParentFolder(services.itemFilePath()));
        dlg.setCancelError(true);
        dlg.ShowOpen();
        if (!dlg.CancelButton()) {
            services.setItemFilePath(dlg.FileName());
        }
    });
}

// ---- shell::MainWindowHost ------------------------------------------------------------

int32_t fMain::addTab(const QString& caption)
{
    const QSignalBlocker block(tabMain);
    return tabMain->addTab(caption) + 1;
}

void fMain::clearTabs()
{
    const QSignalBlocker block(tabMain);
    while (tabMain->count() > 0) {
        tabMain->removeTab(tabMain->count() - 1);
    }
}

int32_t fMain::tabCount() const
{
    return tabMain->count();
}

int32_t fMain::selectedTabIndex() const
{
    return tabMain->currentIndex() + 1;
}

QString fMain::selectedTabCaption() const
{
    return tabMain->tabText(tabMain->currentIndex());
}

QString fMain::tabCaption(int32_t index) const
{
    return tabMain->tabText(index - 1);
}

void fMain::selectTab(int32_t index)
{
    if (index < 1 || index > tabMain->count()) {
        Raise(vberr::InvalidCall);
    }
    {
        const QSignalBlocker block(tabMain);
        tabMain->setCurrentIndex(index - 1);
    }
    dispatchTabClick();
}

void fMain::tabMain_CurrentChanged(int /*index*/)
{
    dispatchTabClick();
}

bool fMain::tabStripEnabled() const
{
    return tabMain->isEnabledTo(m_inner);
}

void fMain::setTabStripEnabled(bool enabled)
{
    tabMain->setEnabled(enabled);
}

shell::ToolButton fMain::toolButton(int32_t index) const
{
    shell::ToolButton b;
    b.Index = index;
    if (QAction* a = toolAction(index)) {
        b.Key = a->property(kKey).toString();
        b.ToolTipText = a->property(kToolTip).toString();
        b.Enabled = a->isEnabled();
    }
    return b;
}

void fMain::setToolButton(int32_t index, const QString& key, const QString& toolTip, bool enabled)
{
    QAction* a = toolAction(index);
    if (!a) {
        Raise(vberr::SubscriptOutOfRange);
    }
    a->setProperty(kKey, key);
    a->setProperty(kToolTip, toolTip);
    a->setToolTip(toolTip);
    a->setEnabled(enabled);
}

void fMain::disableToolButton(int32_t index)
{
    QAction* a = toolAction(index);
    if (!a) {
        Raise(vberr::SubscriptOutOfRange);
    }
    a->setProperty(kToolTip, QString());
    a->setToolTip(QString());
    a->setEnabled(false);
}

void fMain::setVehicleOpen(bool open)
{
    setTabStripEnabled(open);
    tlbMain->setEnabled(open);
    mnuItem->menuAction()->setEnabled(open);
    mnuExtensionTool->menuAction()->setEnabled(open);
    mnuHelp->menuAction()->setEnabled(open);
    mnuInitialize->setVisible(open);
    mnuItemChange->setVisible(open);
    mnuBar1->setVisible(open);
    mnuBar2->setVisible(open);
}

void fMain::enableToolMenu()
{
    mnuExtensionTool->menuAction()->setEnabled(true);
}

void fMain::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void fMain::setHistoryEntry(int32_t index, bool visible, const QString& caption)
{
    if (index < 0 || index >= static_cast<int32_t>(mnuHistory.size())) {
        Raise(vberr::SubscriptOutOfRange);
    }
    QAction* a = mnuHistory[static_cast<size_t>(index)];
    a->setText(caption);
    a->setVisible(visible);
}

void fMain::setDataFileLater(const QString& path, int32_t position)
{
    // Queued on the window: a switch asked for by a book that the unload
    // releases first is dropped with the window.
    QMetaObject::invokeMethod(
        this,
        [this, path, position] {
            if (!m_unloaded) {
                mRovana::SetDataFile(path, position);
            }
        },
        Qt::QueuedConnection);
}

void fMain::bindController(shell::TabController* controller)
{
    m_controllers.append(controller);
}

void fMain::unbindController(shell::TabController* controller)
{
    Q_ASSERT_X(m_delivering == 0, "fMain::unbindController", "a book released inside a book's handler");
    m_controllers.removeAll(controller);
}

void fMain::dispatch(const std::function<void(shell::TabController&)>& deliver)
{
    ++m_delivering;
    const QVector<shell::TabController*> bound = m_controllers;
    for (shell::TabController* controller : bound) {
        // Only a book still bound: a release here is a fault (asserted in
        // unbindController), but must not reach a destroyed book.
        if (m_controllers.contains(controller)) {
            deliver(*controller);
        }
    }
    --m_delivering;
}

void fMain::dispatchTabClick()
{
    dispatch([](shell::TabController& c) { c.mctltabMain_Click(); });
}

void fMain::dispatchToolbarClick(const shell::ToolButton& button)
{
    dispatch([&button](shell::TabController& c) { c.mctltlbMain_ButtonClick(button); });
}

void fMain::dispatchResize()
{
    dispatch([](shell::TabController& c) { c.mctlfrmMain_Resize(); });
}
