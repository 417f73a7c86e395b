#pragma once

#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/ini/LoadedRecord.h"
#include "shell/TabController.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QScopedValueRollback>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QAbstractItemDelegate;
class QComboBox;
class QFrame;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace shell
{

class BrowserControl;
class MainWindowHost;
class UpDown;

/// How a book hears its list, and the places and messages of its traps.
/// Each callback runs for its event of the list while `listening` says yes
/// (the list mutes itself while it changes the rows, and a book once its
/// panel is gone). An empty callback is left out.
struct ListBookEvents {
    /// The book's name in its traps' places ("cNote" for
    /// "cNote.mctllvwLog_ItemClick").
    QString book{};
    /// What a failed row click shows; empty: it is only logged.
    QString itemClickMessage{};
    /// What a failed header click shows.
    QString columnClickMessage{};
    std::function<bool()> listening{};
    /// A row became the current one (clicked, reached with the arrow keys,
    /// or taken by the book's own code): the list holds it as current, the
    /// book reads its record.
    std::function<void(QTreeWidgetItem*)> itemClick{};
    /// A double click and F2 (without Shift).
    std::function<void()> edit{};
    /// Delete (without Shift).
    std::function<void()> remove{};
};

/// One column of a list book's list, as the book's column settings give it.
struct ListBookColumn {
    QString Key;
    QString Text;
    /// Twips.
    int32_t Width = 0;
    /// 0 left, 1 right.
    int32_t Align = 0;
    /// A default width, widened on screen where the caption needs more.
    bool FitCaption = false;
};

/// What every book that shows its records as a list shares (the fuel log,
/// the purchase list, the exchange log, the notes): the list itself, made in
/// the content host and deleted with this object, its look from the
/// list-view settings, its columns with their keys, the width rule at the
/// book's release and the one-shot sort of a header click.
///
/// Rows carry their record's key (the section name); a book finds its rows
/// by key, never by position, as the driver may sort by any column.
class ListBook final
{
public:
    /// A hidden report list named `name`, one row selected at a time, not
    /// editable, its columns in a fixed order and sized only by hand.
    ListBook(QWidget* contentHost, const QString& name);
    ~ListBook();
    ListBook(const ListBook&) = delete;
    ListBook& operator=(const ListBook&) = delete;

    /// The list, its rows made; nullptr once its window has gone.
    QTreeWidget* list() const;
    /// The list as it stands, rows waiting or not (whether it is there).
    QTreeWidget* widget() const;

    /// The rows are made by `fill` when they are first needed (the book's
    /// tab shown, a row or the list asked for), or else once the event loop
    /// has nothing else to do, one waiting list at a time: after the window
    /// has been shown, before the driver asks for the tab. A later fill or
    /// set-up takes its place.
    void FillWhenNeeded(std::function<void()> fill);

    /// One step of a fill made in steps: appends the next few rows and says
    /// whether more are to come.
    using RowSteps = std::function<bool()>;
    /// Steps that run `row` for each index from 0 to `count` - 1, a few
    /// hundred rows a step.
    static RowSteps EachRow(int32_t count, std::function<void(int32_t)> row);
    /// Runs one step of a fill (a book's trap around it).
    using StepGuard = std::function<void(const std::function<void()>&)>;
    /// As FillWhenNeeded, for a fill in steps: `start` takes what the rows
    /// show and returns the steps that append them; with `sortAgain` the
    /// rows are then sorted as SortAgain sorts them. Made unasked, it goes a
    /// few steps a turn of the event loop (the sort too), so the window
    /// answers meanwhile; its rows join the list together after the last
    /// step, so the list never holds part of them. Rows needed sooner finish
    /// it at once. Each step runs within `guard`: a step that fails ends the
    /// fill with the rows made so far in the list, unsorted. A later fill or
    /// set-up, or this object's end, drops it with the rows it made.
    void FillInStepsWhenNeeded(std::function<RowSteps()> start, bool sortAgain, StepGuard guard);

    /// Makes the rows of a fill that waits; nothing when none does.
    void Ready() const;
    /// One idle turn's share of the fill that waits: steps until it ends or
    /// `until` has passed (at least one). Returns whether some of it still
    /// waits.
    bool FillSome(QDeadlineTimer until) const;
    /// Some list of any book still waits for its idle turn.
    static bool IdleFillsWaiting();

    /// Hands the list's events to the book until this object goes.
    void Connect(ListBookEvents events);
    /// Mutes the list's events while the book changes the rows itself.
    [[nodiscard]] QScopedValueRollback<bool> Mute() { return QScopedValueRollback<bool>(m_muted, true); }
    /// Puts the list on mRovana::ContentArea of its content host.
    void Place();

    /// Font, text and background colours and grid lines from the list-view
    /// settings, each as it is now.
    void ApplyLook();

    /// Removes every row and column, then adds the columns in order, each
    /// with its width (a FitCaption width no narrower than its caption with
    /// the sort mark needs); the order starts over from ascending.
    void SetColumns(const QList<ListBookColumn>& columns);
    /// The columns a book's column settings show (records with Key, Text,
    /// Width and Align, and the failure that stopped the list); the failure
    /// is raised once the columns before it are set.
    template <class Shown> void SetShownColumns(const Shown& shown)
    {
        QList<ListBookColumn> columns;
        for (const auto& c : shown.columns) {
            columns.append({c.Key, c.Text, c.Width, c.Align, c.DefaultWidth});
        }
        SetColumns(columns);
        if (shown.failure) {
            Raise(shown.failure->Number, shown.failure->Description, shown.failure->Source);
        }
    }
    QString ColumnKey(int column) const;
    /// Every column's key, in list order (a fill looks them up once).
    QStringList ColumnKeys() const;
    /// The list column of `key`; -1 when no column has it.
    int ColumnOf(const QString& key) const;
    /// Gives a column a width from code (twips; 0 hides it): the width a
    /// later drag is measured against.
    void SetColumnWidth(int column, int32_t twips);
    void SetColumnText(int column, const QString& text);
    /// Removes every row; the columns and the sort order stay.
    void ClearRows();

    /// Appends a row for the record `key` at the end, out of any sort order,
    /// holding `cells` (column by column; more may be set on the row), its
    /// cells aligned as their columns (and, with SetCellTips, each cell's
    /// text its tooltip). Within a batch the row joins the list when the
    /// batch ends.
    QTreeWidgetItem* AppendRow(const QString& key, QStringList cells = {});
    /// Where the rows of a fill take their cells, each the first time it is
    /// shown, sorted by or read: the text of the fill's `index`-th row under
    /// `column`. It reads only what the fill gave it and tells the driver
    /// nothing, so the rows are made and freed at no more than their keys.
    using CellSource = std::function<QString(int32_t index, int column)>;
    QTreeWidgetItem* AppendRow(const QString& key, std::shared_ptr<const CellSource> source, int32_t index);
    /// Rows appended while it lives are put into the list in one go when it
    /// goes, so the view takes them in once rather than row by row.
    class RowBatch
    {
    public:
        explicit RowBatch(ListBook& list);
        ~RowBatch();
        RowBatch(const RowBatch&) = delete;
        RowBatch& operator=(const RowBatch&) = delete;

    private:
        ListBook& m_list;
        /// Not within another batch: the one that puts the rows in.
        bool m_outer;
    };
    [[nodiscard]] RowBatch Batch() { return RowBatch(*this); }
    /// Each cell's tooltip is its text (names and memos wider than their
    /// column).
    void SetCellTips(bool on) { m_look.tips = on; }
    /// Removes one row; the current record stays as it was held.
    void RemoveRow(QTreeWidgetItem* row);
    static QString RowKey(const QTreeWidgetItem* row);
    /// The 1-based row, nullptr outside the rows.
    QTreeWidgetItem* Row(int32_t row) const;
    int32_t RowCount() const;

    // ---- The record the book acts on ----------------------------------------
    // Held by its key as well as its row, so that a new record, an edit, a
    // delete, a sort or a filter leave the page, the marked row and the record
    // that F2, Delete and the toolbar act on one and the same.

    /// 1-based row of the current record, 0 for none.
    int32_t CurrentRow() const { return m_currentRow; }
    /// The current record's key; empty for none.
    const QString& CurrentKey() const { return m_currentKey; }
    /// The current record's row; nullptr for none.
    QTreeWidgetItem* CurrentItem() const;
    /// Makes the row current and hands it to the book, which reads its
    /// record (a row click; the book's own code calls it untrapped).
    void Take(QTreeWidgetItem* row);
    /// Makes the 1-based row current, its record's key with it; read and
    /// marked when the book takes or follows it.
    void SetCurrentRow(int32_t row);
    /// Makes the record `key` current (a record just saved); where it is not
    /// listed the next follow takes the row `otherwise`, within the rows.
    void SetCurrentKey(const QString& key, int32_t otherwise);
    void ClearCurrent();
    /// Marks the current row: selected, current and in sight, with no row
    /// click; with none, nothing is marked.
    void MarkCurrent();
    /// The single-record view's stepper: the current row one on (`delta` 1)
    /// or back (-1), while that row is there; false when it is not.
    bool Step(int32_t delta);
    /// The rows' record keys, top to bottom (the page's position among them).
    QStringList RowKeys() const;
    /// The row a record's page shows (LogShow, the stepper): the current
    /// row within 1 and the row count, taken and marked; nullptr without rows.
    QTreeWidgetItem* ShowCurrent();
    /// After the rows changed: the current record's row again, marked, and
    /// handed to the book when `reread`. A record no longer listed leaves
    /// its position, within the rows, whose record is taken in its place
    /// (or, without `keepPosition`, no current record at all). Returns
    /// whether the record was still listed.
    bool FollowCurrent(bool reread, bool keepPosition = true);
    /// A header click (1-based column), trapped with the book's message:
    /// sorted once, the current record followed to its new row.
    void ColumnClick(int32_t column);
    /// F2 and Delete with their Shift, Ctrl and Alt bits (HandleListKey).
    void KeyDown(int16_t keyCode, int16_t shift);

    /// The live width (twips) of each column the driver dragged since the
    /// columns were set, by key. An undragged column is left out: its stored
    /// width stays, which is also where a width typed in the options dialog
    /// since the set-up waits for the next opening.
    QList<QPair<QString, double>> DraggedWidths() const;

    /// A header click on `column` (0-based): the order flips on every click,
    /// whichever column (so the first click sorts descending), and the rows
    /// are sorted once by the column's text; rows added later are not sorted
    /// in.
    void SortOnce(int column);
    /// Sorts the rows once more by the last header click's column and order
    /// (ascending by the first column before any click).
    void SortAgain();
    /// The sort column and order belong to the main window, not to this
    /// book: a list of the same name made again in the same content host
    /// (another vehicle, the options dialog closed) goes on from them.
    void KeepSortWithWindow();

    /// What every row takes from its list: the columns' alignment and
    /// whether a cell's text is its tooltip.
    struct RowLook {
        QList<Qt::Alignment> align;
        bool tips = false;
    };

private:
    /// The pixels column `column` needs to show its caption whole.
    int CaptionWidth(int column) const;
    QTreeWidgetItem* Append(QTreeWidgetItem* row);
    void EndBatch();
    /// Puts rows made outside the list into it, in one go.
    void PutRows(QList<QTreeWidgetItem*> rows);
    struct SteppedFill;
    bool FillStep(SteppedFill& fill);

    QPointer<QTreeWidget> m_list;
    /// The fill the rows wait for (FillWhenNeeded): each call one step of
    /// it, true while more are to come; run to its end by Ready.
    mutable std::function<bool()> m_waitingFill;
    RowLook m_look;
    /// Rows of the batch being made, not yet in the list.
    QList<QTreeWidgetItem*> m_pending;
    bool m_batching = false;
    /// Where the rows of a batch go when it ends, instead of the list: the
    /// rows of the stepped fill being made.
    QList<QTreeWidgetItem*>* m_collect = nullptr;
    /// The next step of the waiting fill puts its rows in.
    mutable bool m_putNext = false;
    std::unique_ptr<QObject> m_events;
    std::unique_ptr<QObject> m_keyFilter;
    QPointer<QAbstractItemDelegate> m_gridDelegate;
    QPointer<QAbstractItemDelegate> m_plainDelegate;
    std::shared_ptr<ListBookEvents> m_handlers;
    bool m_muted = false;
    bool m_keepSort = false;
    bool m_descending = false;
    int m_sortColumn = 0;
    int32_t m_currentRow = 0;
    QString m_currentKey;
};

/// One of a book's toolbar buttons: its key, its tooltip and the command it
/// runs.
struct ToolAction {
    QString key{};
    QString toolTip{};
    std::function<void()> run{};
    /// Whether the button is enabled while the book's tab is selected; empty:
    /// it always is.
    std::function<bool()> enabled{};
};

/// A book's record stepper: its up and down clicks, each failure logged
/// with the book's place (nothing escapes the signal).
void ConnectStepper(UpDown* stepper, QObject* context, const QString& book, std::function<void()> up,
                    std::function<void()> down);

/// A book's toolbar click: the command of the button's key, trapped with the
/// book's place and message; any other key is another book's.
void RunToolAction(const QString& key, const QList<ToolAction>& actions, const QString& place,
                   const QString& message);

/// Key codes and modifier bits of the original lists' KeyDown.
constexpr int16_t kKeyCodeF2 = 113;
constexpr int16_t kKeyCodeDelete = 46;
constexpr int16_t kShiftMask = 1;
constexpr int16_t kCtrlMask = 2;
constexpr int16_t kAltMask = 4;

/// An event filter for a book's list that hands F2 and Delete to `keyDown`
/// with the Shift, Ctrl and Alt bits, and swallows them.
std::unique_ptr<QObject> ListKeyFilter(std::function<void(int16_t, int16_t)> keyDown);

/// What every book's list does with those keys: nothing while Shift is
/// held; F2 runs `edit`, Delete runs `remove`.
void HandleListKey(int16_t keyCode, int16_t shift, const std::function<void()>& edit,
                   const std::function<void()>& remove);

/// The rule every book applies to the vehicle data file it is given: a
/// non-empty path of an existing file (a folder of that name is no vehicle).
bool VehicleFileExists(const QString& path);

/// What a list book puts into the main window: its side frame (the book
/// builds it in the host's side bar), its list and its page browser in the
/// content area, and the object the book's connections live in. The window
/// may destroy the widgets first; the book then has no panel.
class ListPanel final
{
public:
    ListPanel() = default;
    ListPanel(const ListPanel&) = delete;
    ListPanel& operator=(const ListPanel&) = delete;
    ~ListPanel() { Delete(); }

    /// The list `listName` and the browser `browserName` in the host's
    /// content area; false, and no widget made, when the host has none. The
    /// connection context is made either way.
    bool Create(MainWindowHost& host, const QString& listName, const QString& browserName);
    void SetFrame(QFrame* frame);

    /// The frame, the list and the browser are all there.
    bool Exists() const;
    QObject* Events() const { return m_events.get(); }
    ListBook* List() const { return m_list.get(); }
    /// The list with its rows made (rows read through it).
    QTreeWidget* Tree() const;
    /// The list as it stands, rows waiting or not: for showing, hiding and
    /// laying it out.
    QTreeWidget* View() const;
    BrowserControl* Browser() const;
    QFrame* Frame() const;

    /// Drops the connections, so deleting widgets runs none of the book's
    /// handlers; Delete does it first.
    void Disconnect() { m_events.reset(); }
    void Delete();
    void Hide();
    /// The side bar shown with the frame on top.
    void ShowFrame(MainWindowHost& host);
    /// The frame over the whole side bar, the list and the browser over the
    /// content area.
    void Place(MainWindowHost& host);

private:
    std::unique_ptr<QObject> m_events;
    std::unique_ptr<ListBook> m_list;
    QPointer<BrowserControl> m_browser;
    QPointer<QFrame> m_frame;
};

/// One tab of a list book: its caption, what the tab shows and toolbar
/// buttons 1 on while it is selected (the buttons after them disabled).
struct ListBookTab {
    QString caption{};
    QList<ToolAction> buttons{};
    /// What the tab shows of the book's panel; empty: the side frame on top
    /// of the side bar and the view shown again (ListBookSpec::showView).
    std::function<void()> show{};
    /// The tab shows the list or a listed record (so its rows are made
    /// when it is selected), not another view of the book.
    bool showsRows = true;
};

/// What a list book's side frame gives its base: the frame, its view combo
/// and the record stepper (nullptr: the book steps no record).
struct SideFrameParts {
    QFrame* frame = nullptr;
    QComboBox* view = nullptr;
    UpDown* stepper = nullptr;
};

/// What is a list book's own, for the logic every list book shares: its
/// names, its traps' messages, its tabs with their toolbar buttons and the
/// commands of its record.
struct ListBookSpec {
    /// The class name that starts its traps' places ("cNote" for
    /// "cNote.mctltabMain_Click").
    QString book{};
    /// The object names of the list and the browser.
    QString listName{};
    QString browserName{};
    QList<ListBookTab> tabs{};
    /// The traps' messages of the tab click, the toolbar click and the resize.
    QString tabClickMessage{};
    QString toolClickMessage{};
    QString resizeMessage{};
    /// The list's messages and commands (book and listening are the base's).
    ListBookEvents list{};
    /// The view combo's handler: its click, and again when a tab shows the
    /// side frame.
    std::function<void()> showView{};
    /// The current record's page, after a step of the stepper or a delete.
    std::function<void()> showRecord{};
    /// The book's own controls, placed after the panel at every resize.
    std::function<void()> place{};
    /// The record page's template in the skin's template folder and the page
    /// in the data folder, taken when a vehicle is given.
    QString (*templateIn)(const QString& skinTemplateFolder) = nullptr;
    QString (*pageIn)(const QString& dataFolder) = nullptr;
};

/// What a book's delete names of the current record: where it is stored,
/// the record as the list read it (removed only while the log still holds
/// it so), the question that asks (under `title`) and the message when the
/// log keeps it.
struct RecordDeletion {
    QString file{};
    LoadedRecord loaded{};
    QTreeWidgetItem* row = nullptr;
    QString title{};
    QString question{};
    QString refused{};
};

/// What the four list books share beside the pieces of their side frames:
/// the panel, the record the driver marked, the list's events as every book
/// answers them, and the tab click, the toolbar click, the resize, the
/// stepper and the flows of a record's edit and delete, each as the book's
/// table (ListBookSpec) words it.
class ListBookBase
{
public:
    /// 1-based row of the record the commands act on; 0 for none (and
    /// without a window).
    int32_t CurrentRow() const;
    /// The key of that record; empty for none.
    const QString& CurrentKey() const;
    /// A row click: the row becomes the current one and the book reads it.
    void mctllvwLog_ItemClick(QTreeWidgetItem* item);
    /// A header click (1-based column): sorted once, the marked record
    /// still the current one wherever the sort puts it.
    void mctllvwLog_ColumnClick(int32_t column);
    /// Key codes of the original list: F2 113, Delete 46; Shift bit 1.
    void mctllvwLog_KeyDown(int16_t keyCode, int16_t shift);
    /// The record stepper: the next (up) or the previous (down) listed
    /// record, shown; nothing past either end.
    void mctludLog_UpClick();
    void mctludLog_DownClick();

protected:
    ListBookBase() = default;
    virtual ~ListBookBase();
    ListBookBase(const ListBookBase&) = delete;
    ListBookBase& operator=(const ListBookBase&) = delete;

    /// The book's table, given once in its constructor before anything else.
    void Define(ListBookSpec spec);
    /// The owner of the book's dialogs and messages (the main window).
    QWidget* Owner() const;

    /// The panel is there: built, and its window has not gone.
    virtual bool HasPanel() const;
    /// The book's tab is not the selected one.
    virtual void HideOwnControls();
    /// The record stepper is moving to the next or previous record: its
    /// failures are only logged, so what the driver must know is said then.
    bool Stepping() const { return m_stepping; }

    /// Builds the list and the browser in the content host, then the side
    /// frame `build` makes in the side bar, and connects the list, the view
    /// combo and the stepper to the table's commands; false, and nothing
    /// built, without a window.
    bool BuildPanel(const std::function<SideFrameParts(QWidget* sideBar)>& build);
    /// Appends the book's tabs to the main window's, in the table's order.
    void AddTabs();
    /// The view combo's entries, none chosen: the view is chosen when the
    /// book is bound.
    void SetViews(const QStringList& views);
    /// The stored view chosen and shown; a LogType outside -1 and the
    /// entries raises 380 (a control refusing the value).
    void ShowStoredView(int32_t logType);
    /// Re-keys toolbar buttons 1 to 4 as the selected tab's row says, when
    /// the tab is one of the book's.
    void RekeyToolButtons();

    /// A vehicle given (FileName let), trapped at "<book>.FileName_Let" with
    /// `message`: nothing for a path that is no vehicle file; else the record
    /// page's paths taken, `load` (the list set up, the log bound and loaded)
    /// and the view `logType` gives chosen and shown (ShowStoredView).
    void OpenVehicle(const QString& path, const QString& message, const std::function<void()>& load,
                     const std::function<int32_t()>& logType);
    /// The view combo's click, trapped at "<book>.mctlcmbLogType_Click" with
    /// `message`: the chosen entry's index to `keep`, then `show` of the
    /// view. With no entry chosen (a tab click before any vehicle was bound)
    /// the stored view stays: -1 stored would hide the list at every later
    /// opening.
    void SwitchView(const QString& message, const std::function<void(int32_t)>& keep,
                    const std::function<void()>& show);
    /// The release's settings, trapped at `place` with `message`: the live
    /// widths of the columns the driver dragged into the column settings
    /// while the panel is there, then the settings written to `file`.
    template <class Settings>
    void WriteSettings(const QString& place, const QString& message, Settings& settings, const QString& file)
    {
        Trap(place, message, [&] {
            if (HasPanel()) {
                // Taken before anything touches the list.
                settings.Columns.RefreshWidths(m_panel.List()->DraggedWidths());
            }
            settings.Write(file);
        });
    }
    /// Empties the rows and runs `add` with the list's painting held back.
    void RefillRows(const std::function<void()>& add);
    /// The same for the rows of `start`'s steps (ListBook::RowSteps), then
    /// with `sortAgain` the rows sorted once more (ListBook::SortAgain); but
    /// while the list is hidden (another tab selected, the vehicle being
    /// opened) they wait until the rows are first needed, or are made in
    /// steps at idle turns (ListBook::FillInStepsWhenNeeded), each step
    /// trapped at `place` with `message`. For a fill that shows nothing but
    /// its rows: one that may tell the driver something refills now.
    void RefillRowsWhenNeeded(std::function<ListBook::RowSteps()> start, const QString& place,
                              const QString& message, bool sortAgain = false);
    /// A command on the current record, trapped at the book's `command`
    /// ("cNote.LogEdit") with `message`; nothing without a current record.
    void OnCurrentRecord(const QString& command, const QString& message, const std::function<void()>& body);
    /// The delete of the current record (trapped as "<book>.LogDelete"):
    /// asks `read`'s question, removes the section from its file and the
    /// row from the list, runs `reload` and shows the record that was above
    /// it (the first one when it was the first).
    void DeleteCurrentRecord(const QString& message, const std::function<RecordDeletion()>& read,
                             const std::function<void()>& reload);
    /// The record page's template and the page, as the vehicle was given.
    const QString& TemplatePath() const { return m_templatePath; }
    const QString& PagePath() const { return m_pagePath; }
    /// The current record's page (PagePath, which `write` makes of the
    /// 1-based row among the listed keys), the row taken and marked;
    /// "nothing.html" of the skin without rows.
    void ShowRecordPage(const std::function<void(int32_t&, const QStringList&)>& write);

    /// The three handlers the main window calls, as ListBookOf hands them on.
    void TabClick();
    void ToolClick(const ToolButton& button);
    void Resize();

    ListPanel m_panel;

private:
    virtual MainWindowHost& PanelHost() const = 0;
    virtual void StoreSelectedTab() = 0;
    const ListBookTab* SelectedTab() const;
    void SetButtons(const ListBookTab& tab);
    void Step(int32_t delta);

    ListBookSpec m_spec;
    QPointer<QWidget> m_owner;
    QPointer<QComboBox> m_view;
    QString m_templatePath;
    QString m_pagePath;
    bool m_stepping = false;
};

/// A list book of the shell's interface `Book` (INote, IPurchase, ...): the
/// main window's tab, toolbar and resize events handed to ListBookBase.
template <class Book> class ListBookOf : public Book, public ListBookBase
{
public:
    void mctltabMain_Click() final { TabClick(); }
    void mctltlbMain_ButtonClick(const ToolButton& button) final { ToolClick(button); }
    void mctlfrmMain_Resize() final { Resize(); }

protected:
    explicit ListBookOf(MainWindowHost& host) : Book(host) {}

private:
    MainWindowHost& PanelHost() const final { return this->host(); }
    void StoreSelectedTab() final { this->StoreTabIndex(); }
};

/// The shared view entries of the fuel log, the notes and the exchange log.
inline const QString kViewList = QStringLiteral("一覧表示");
inline const QString kViewRecord = QStringLiteral("個別表示");

/// A form's cancel reported through the book: true once, and the flag is
/// cleared for the next form.
bool TakeFormCancel(bool& cancel);

} // namespace shell
