#pragma once

#include "shell/TabController.h"

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QVector>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QMenu;
class QTabBar;
class QTimer;
class QToolBar;
class ProcessWatch;
class cTransparency;

namespace shell
{
class TickerBand;

/// Text taken from files, shown as a tooltip exactly as written, never as markup.
QString PlainToolTip(const QString& text);
} // namespace shell

/// The main window: toolbar, tab strip, ticker band, side bar and content
/// area, in which the record books show their lists, chart and pages.
///
/// The window itself lays the frame out (twips, from mRovana::ContentArea),
/// builds the toolbar from the skin, answers its menus and the toolbar keys
/// Option, ItemEditor and TopMost, and delivers every tab selection, toolbar
/// click and resize to the bound record books after its own handling.
///
/// The frame's controls are public members named as the system names them
/// (owned by the window; never reassigned), placed inside the central widget
/// ("inner area") in pixels converted from twips. The books build their own
/// panels in the side bar and the inner area (MainWindowHost::sideBar,
/// contentHost); buttons 1 to 4 of tlbMain are re-keyed through
/// MainWindowHost.
class fMain final : public QMainWindow, public shell::MainWindowHost
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(fMain)

public:
    explicit fMain(QWidget* parent = nullptr);
    ~fMain() override;

    // ---- Lifecycle ----------------------------------------------------------
    /// The load: SetToolBar, the ticker and SetTickerSetting, the tool manager,
    /// SetDataFile(HistoryFiles(0), -1), opacity, saved geometry, maximise and
    /// the minimum size. Trap "fMain.Form_Load" / "Rovana起動エラー" unloads
    /// the window. False when the load failed.
    bool Form_Load();
    /// The unload (also reached by closing the window): closes the item
    /// editor, records the geometry, deletes the generated pages, releases the
    /// objects, writes the settings while a vehicle is open and no reset
    /// happened, releases the ticker last. Runs once.
    void Form_Unload();
    /// The layout; also called directly after the options dialog.
    void Form_Resize();
    /// Toolbar icons and the nine standard buttons, from the skin.
    void SetToolBar();

    // ---- Menu handlers --------------------------------------------------------
    void mnuNew_Click();
    void mnuOpen_Click();
    void mnuHistory_Click(int index);
    void mnuQuit_Click();
    void mnuOption_Click();
    void mnuInitialize_Click();
    void mnuTools_Click(int index);
    void mnuArrangement_Click();
    void mnuVersion_Click();
    void mnuItemEdit_Click();
    void mnuItemChange_Click();
    void tlbMain_ButtonClick(int index);

    /// Inner (client) size in twips, as the layout uses it.
    int32_t ScaleWidth() const;
    int32_t ScaleHeight() const;
    /// The tab strip's height in twips: what its font needs, at least 345.
    int32_t TabStripHeight() const;

    /// The toolbar button at 1-based `index` (actions of tlbMain, separators included).
    QAction* toolAction(int index) const;
    /// Adds a button after the existing ones (the standard ones, then the
    /// tool manager's). A tool's button (`ownAction` false) answers only its
    /// tool: it is never taken for a standard button of the same key.
    QAction* addToolButton(const QString& key, const QIcon& icon, const QString& toolTip,
                           bool ownAction = true);
    /// The toolbar's image list: icons by image key.
    QHash<QString, QIcon> iliTool;

    // ---- shell::MainWindowHost --------------------------------------------------
    fMain* form() override { return this; }
    QWidget* sideBar() override { return picSideBar; }
    QWidget* contentHost() override { return m_inner; }
    int32_t addTab(const QString& caption) override;
    void clearTabs() override;
    int32_t tabCount() const override;
    int32_t selectedTabIndex() const override;
    QString selectedTabCaption() const override;
    QString tabCaption(int32_t index) const override;
    void selectTab(int32_t index) override;
    bool tabStripEnabled() const override;
    void setTabStripEnabled(bool enabled) override;
    shell::ToolButton toolButton(int32_t index) const override;
    void setToolButton(int32_t index, const QString& key, const QString& toolTip, bool enabled) override;
    void disableToolButton(int32_t index) override;
    void setVehicleOpen(bool open) override;
    void enableToolMenu() override;
    void setCaption(const QString& caption) override;
    QString tag() const override { return m_Tag; }
    void setTag(const QString& tag) override { m_Tag = tag; }
    void setHistoryEntry(int32_t index, bool visible, const QString& caption) override;
    void setDataFileLater(const QString& path, int32_t position) override;
    void bindController(shell::TabController* controller) override;
    void unbindController(shell::TabController* controller) override;

    // ---- Controls -----------------------------------------------------------------
    QToolBar* tlbMain = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QTabBar* tabMain = nullptr;
    /// The ticker band, moved by gobjTicker, which puts its control inside.
    shell::TickerBand* slTicker = nullptr;
    /// The books' side frames live here (sideBar()).
    QWidget* picSideBar = nullptr;

    /// 6000 ms, off at first; bound by the ticker.
    QTimer* tmrTickerCheck = nullptr;
    /// 5000 ms, on at first (the load's SetDataFile disarms it); bound by the tool manager.
    QTimer* tmrStartUpTool = nullptr;

    // ---- Menus ----------------------------------------------------------------------
    QMenu* mnuFile = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuBar0 = nullptr;
    std::array<QAction*, 5> mnuHistory{};
    QAction* mnuBar1 = nullptr;
    QAction* mnuOption = nullptr;
    QAction* mnuBar4 = nullptr;
    QAction* mnuInitialize = nullptr;
    QAction* mnuBar2 = nullptr;
    QAction* mnuQuit = nullptr;
    QMenu* mnuItem = nullptr;
    QAction* mnuItemEdit = nullptr;
    QAction* mnuItemChange = nullptr;
    QMenu* mnuExtensionTool = nullptr;
    QAction* mnuArrangement = nullptr;
    QAction* mnuBar3 = nullptr;
    /// Entries 0..19, hidden and without caption until the tool manager fills
    /// them; entry i runs tool i (entry 0 is never used).
    std::array<QAction*, 20> mnuTools{};
    QMenu* mnuHelp = nullptr;
    QAction* mnuVersion = nullptr;

    /// A program started from the tool menu or a tool's button (process
    /// `pid`): while it runs this window leaves the always-on-top band, so
    /// the tool's windows open in front of it and both stay reachable.
    void ToolStarted(qint64 pid);

    /// The window's own opacity and always-on-top, from load to unload.
    cTransparency* Transparency() const { return m_transparency.get(); }
    bool isUnloaded() const { return m_unloaded; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateMenus();
    void CreateFileMenu();
    void CreateItemMenu();
    void CreateToolMenu();
    void ConnectMenus();
    void CreateControls();
    /// The toolbar and the etched line under it.
    void CreateToolbar();
    void CreateTabsAndTicker();
    /// The side bar host and the sort list, hidden until used.
    void CreateHiddenControls();
    void CreateTimers();
    /// Runs `deliver` for every bound book, in binding order.
    void dispatch(const std::function<void(shell::TabController&)>& deliver);
    void dispatchTabClick();
    void dispatchToolbarClick(const shell::ToolButton& button);
    void dispatchResize();
    void ApplyTransparency();
    /// The unload's release order: cTransparency, the tool manager, then the
    /// books from help back to the spec sheet.
    void ReleaseObjects();
    void RecordGeometry();
    void tabMain_CurrentChanged(int index);

    QWidget* m_inner = nullptr;
    QString m_Tag;
    QVector<shell::TabController*> m_controllers;
    /// Deliveries under way: no book may be released meanwhile (a vehicle
    /// switch from a book's handler waits, setDataFileLater).
    int m_delivering = 0;
    std::unique_ptr<cTransparency> m_transparency;
    /// The tools started and still running (ToolStarted).
    ProcessWatch* m_tools = nullptr;
    bool m_loaded = false;
    bool m_unloaded = false;
    /// A close cancelled a form or box: the event-loop level it was in; the
    /// unload waits until the loops have returned below it. -1: none.
    int m_closeBelowLevel = -1;
    bool m_hookInstalled = false;
    bool m_selecting = false;
};
