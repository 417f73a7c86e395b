#pragma once

#include <QString>

#include <cstdint>

class QWidget;
class fMain;

namespace shell
{

class TabController;

/// One toolbar button as a record book sees it in a click.
struct ToolButton {
    int32_t Index = 0; ///< 1-based position on the toolbar
    QString Key;
    QString ToolTipText;
    bool Enabled = true;
};

/// What the record books (and SetDataFile) use of the main window. fMain
/// implements it; tests give a fake. Indices of tabs and toolbar buttons are
/// 1-based, as the main window's controls count them.
class MainWindowHost
{
public:
    virtual ~MainWindowHost() = default;

    /// The main window itself, the owner of the books' dialogs; nullptr in
    /// model tests.
    virtual fMain* form() = 0;

    // ---- Where the books build their panels --------------------------------
    /// The side bar (picSideBar, left of ContentArea): a book with a side frame
    /// creates it here, shows the bar for its own tabs and fills the bar with
    /// its frame; nullptr without a window.
    virtual QWidget* sideBar() = 0;
    /// The inner area the books' lists, charts and browsers are placed in, in
    /// the coordinates of mRovana::ContentArea; nullptr without a window.
    virtual QWidget* contentHost() = 0;

    // ---- Tab strip tabMain ------------------------------------------------
    /// Appends a tab with only a caption (Tabs.Add); returns its 1-based index.
    /// Adding never runs the books' tab handling.
    virtual int32_t addTab(const QString& caption) = 0;
    /// Removes every tab; runs no tab handling.
    virtual void clearTabs() = 0;
    virtual int32_t tabCount() const = 0;
    /// 1-based index of the selected tab; 0 when there is none.
    virtual int32_t selectedTabIndex() const = 0;
    virtual QString selectedTabCaption() const = 0;
    virtual QString tabCaption(int32_t index) const = 0;
    /// Selects the tab and runs every bound book's mctltabMain_Click, as a
    /// user's click does (also when the tab was selected already).
    virtual void selectTab(int32_t index) = 0;
    /// The enabled state of the tab strip: the program's single flag that a
    /// vehicle is open (the settings are written at exit only while it is set).
    virtual bool tabStripEnabled() const = 0;
    virtual void setTabStripEnabled(bool enabled) = 0;

    // ---- Toolbar tlbMain --------------------------------------------------
    /// Buttons 1 to 4 belong to the book whose tab is selected.
    virtual ToolButton toolButton(int32_t index) const = 0;
    /// Re-keys a button: key, tooltip and enabled state.
    virtual void setToolButton(int32_t index, const QString& key, const QString& toolTip, bool enabled) = 0;
    /// A "disabled" cell of the books' table: the button is disabled and its
    /// tooltip emptied; its key is left as it was.
    virtual void disableToolButton(int32_t index) = 0;

    // ---- The vehicle switch -----------------------------------------------
    /// Called only by the spec-sheet book's FileName. Open: tab strip and
    /// toolbar enabled, the menus "アイテム(&I)", "ツール(&T)", "ヘルプ(&H)"
    /// enabled, "設定初期化(&I)", "アイテムファイルの切替(&C)" and the
    /// separators mnuBar1, mnuBar2 shown. Closed: all of that disabled or hidden.
    /// (The welcome page and the start-up timers are the book's own to do.)
    virtual void setVehicleOpen(bool open) = 0;
    /// While the vehicle named is of the 0.7x layout: closed as above, but the
    /// menu "ツール(&T)" enabled, from which the converter is started.
    virtual void enableToolMenu() {}

    /// The window's caption (the spec-sheet book sets the vehicle's).
    virtual void setCaption(const QString& caption) = 0;

    // ---- The Tag return channel --------------------------------------------
    /// A modal dialog opened by a book writes "cancel" here when cancelled;
    /// the vehicle form in create mode writes the new vehicle data file's path.
    /// A reader that finds "cancel" empties it again.
    virtual QString tag() const = 0;
    virtual void setTag(const QString& tag) = 0;

    // ---- The vehicle switch from a book ----------------------------------------
    /// SetDataFile(path, position) once the current event has been handled.
    /// A switch releases every book, so a book's handler asks for it here and
    /// never calls SetDataFile itself: no book is destroyed inside its own
    /// handler.
    virtual void setDataFileLater(const QString& path, int32_t position) = 0;

    // ---- History menu (SetDataFile) -----------------------------------------
    /// Entry 0..4 of the File menu's history.
    virtual void setHistoryEntry(int32_t index, bool visible, const QString& caption) = 0;

    // ---- Event delivery -----------------------------------------------------
    /// Every bound book receives every tab selection, toolbar click and resize,
    /// in binding order, after the main window's own handling.
    virtual void bindController(TabController* controller) = 0;
    virtual void unbindController(TabController* controller) = 0;
};

/// The role every record book plays towards the main window.
///
/// Constructing binds the book to the main window's events; destroying
/// unbinds it. Each book, when created, appends its own tab or tabs
/// (host().addTab) and creates its own controls as children of the side bar
/// and the content host; it places them in mctlfrmMain_Resize (and once when
/// created, as a book may be created long after the last resize) and
/// deletes them at its release.
///
/// - mctltabMain_Click: every selection in the tab strip, whoever's tab it
///   is. Store the selection first (StoreTabIndex; the spec-sheet book
///   only while the tab strip is enabled). For a tab that is not the book's:
///   hide its own controls and stop. For its own: show or hide the side bar,
///   show its controls and re-key toolbar buttons 1 to 4 (SetToolButtons).
/// - mctltlbMain_ButtonClick: every toolbar click; act only on the book's own keys.
/// - mctlfrmMain_Resize: every resize, after the main window has set
///   mRovana::ContentArea; place the side frame at 0, 0 with the side bar's
///   size and the list/chart/browser on ContentArea (a book without side
///   frame: left 60, width ContentArea.Width + 1900).
///
/// Handlers trap their own failures with the book's messages; nothing may
/// escape them.
class TabController
{
public:
    explicit TabController(MainWindowHost& host);
    virtual ~TabController();
    TabController(const TabController&) = delete;
    TabController& operator=(const TabController&) = delete;

    virtual void mctltabMain_Click() {}
    virtual void mctltlbMain_ButtonClick(const ToolButton& /*button*/) {}
    virtual void mctlfrmMain_Resize() {}

    MainWindowHost& host() const { return *m_host; }

protected:
    /// TabIndex = the selected tab's index.
    void StoreTabIndex();

    /// One button of a book's toolbar table: a key and tooltip, or disabled.
    struct ButtonSpec {
        QString key;
        QString toolTip;
        bool enabled = true;
        static ButtonSpec Disabled() { return ButtonSpec{QString(), QString(), false}; }
    };
    /// Re-keys buttons 1 to 4 as the book's row of the table says; a disabled
    /// entry keeps the button's key and empties its tooltip.
    void SetToolButtons(const ButtonSpec& b1, const ButtonSpec& b2, const ButtonSpec& b3,
                        const ButtonSpec& b4);

private:
    MainWindowHost* m_host;
};

/// The value a modal dialog leaves in Tag when it was cancelled.
inline const QString TagCancel = QStringLiteral("cancel");

} // namespace shell
