#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QAbstractItemDelegate;
class QFrame;
class QObject;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace shell
{

class BrowserControl;
class MainWindowHost;

/// How a book hears its list: each callback runs for its event of the list
/// while `listening` says yes (a book mutes its list while it changes the
/// rows itself, and once its panel is gone). An empty callback is left out.
/// The callbacks trap their own failures.
struct ListBookEvents {
    std::function<bool()> listening;
    /// A row became the current one: clicked, or reached with the arrow keys.
    std::function<void(QTreeWidgetItem*)> itemClick;
    /// A click on a row that is already the current one is not passed on.
    std::function<bool(QTreeWidgetItem*)> isCurrent;
    /// A header click, 1-based column.
    std::function<void(int32_t)> columnClick;
    std::function<void()> dblClick;
    /// F2 and Delete, with the key code and the Shift, Ctrl and Alt bits.
    std::function<void(int16_t, int16_t)> keyDown;
};

/// One column of a list book's list, as the book's column settings give it.
struct ListBookColumn {
    QString Key;
    QString Text;
    /// Twips.
    int32_t Width = 0;
    /// 0 left, 1 right.
    int32_t Align = 0;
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

    /// The list; nullptr once its window has gone.
    QTreeWidget* list() const;

    /// Hands the list's events to the book until this object goes.
    void Connect(ListBookEvents events);
    /// Puts the list on mRovana::ContentArea of its content host.
    void Place();

    /// Font, text and background colours and grid lines from the list-view
    /// settings, each as it is now.
    void ApplyLook();

    /// Removes every row and column, then adds the columns in order, each
    /// with its width; the order starts over from ascending.
    void SetColumns(const QList<ListBookColumn>& columns);
    QString ColumnKey(int column) const;
    /// The list column of `key`; -1 when no column has it.
    int ColumnOf(const QString& key) const;
    /// Gives a column a width from code (twips; 0 hides it): the width a
    /// later drag is measured against.
    void SetColumnWidth(int column, int32_t twips);
    void SetColumnText(int column, const QString& text);
    /// Removes every row; the columns and the sort order stay.
    void ClearRows();

    /// Appends a row for the record `key` at the end, out of any sort order,
    /// its cells aligned as their columns.
    QTreeWidgetItem* AppendRow(const QString& key);
    static QString RowKey(const QTreeWidgetItem* row);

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

private:
    QPointer<QTreeWidget> m_list;
    std::unique_ptr<QObject> m_events;
    std::unique_ptr<QObject> m_keyFilter;
    QPointer<QAbstractItemDelegate> m_gridDelegate;
    QPointer<QAbstractItemDelegate> m_plainDelegate;
    bool m_descending = false;
    int m_sortColumn = 0;
};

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
    QTreeWidget* Tree() const;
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

} // namespace shell
