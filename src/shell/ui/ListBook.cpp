/*
 * Keeps a table of records in a tree widget, with one current record known by its row number and
 * key, and builds the panel of list, browser and side frame around it. Rows come in through
 * AppendRow, alone or in a batch, or through a fill that waits until rows are asked for or the
 * event loop is idle. A row click goes through Take and a stepper click through Step, which move
 * the current record before the book's callbacks show it. Row and RowCount finish a waiting fill
 * first, while widget() leaves it waiting.
 */
#include "shell/ui/ListBook.h"

#include "common/failure/Trap.h"
#include "common/files/mFileOperation.h"
#include "common/ini/mIniFile.h"
#include "common/text/Twips.h"
#include "common/ui/mWndFunction.h"
#include "shell/TabController.h"
#include "shell/mRovana.h"
#include "shell/ui/BookPanel.h"
#include "shell/ui/BrowserControl.h"
#include "shell/ui/UpDown.h"
#include "shell/ui/fMain.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace shell
{

namespace
{

// Where a header column keeps what its set-up gave it.
constexpr int kRoleKey = Qt::UserRole;
// The pixels the column was given, against which a drag is measured.
constexpr int kRoleSetPixels = Qt::UserRole + 2;
// Where a row keeps its record's key.
constexpr int kRoleRowKey = Qt::UserRole;
// The error of a control refusing a value set from code.
constexpr int32_t kInvalidPropertyValue = 380;

/// Hands F2 and Delete typed in a list to its book.
class KeyFilter final : public QObject
{
public:
    explicit KeyFilter(std::function<void(int16_t, int16_t)> keyDown) : m_keyDown(std::move(keyDown)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only key presses count; a release of the same key goes on to the list, so one stroke
        // calls the book once.
        if (event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        int16_t code = 0;
        if (key->key() == Qt::Key_F2) {
            code = kKeyCodeF2;
        } else if (key->key() == Qt::Key_Delete) {
            code = kKeyCodeDelete;
        } else {
            // Other keys stay with the list, so the arrows and its type-ahead search go on
            // working.
            return false;
        }
        // The modifiers become one bit mask, so Ctrl and Alt held together arrive as kCtrlMask |
        // kAltMask.
        int16_t shift = 0;
        if (key->modifiers() & Qt::ShiftModifier) {
            shift |= kShiftMask;
        }
        if (key->modifiers() & Qt::ControlModifier) {
            shift |= kCtrlMask;
        }
        if (key->modifiers() & Qt::AltModifier) {
            shift |= kAltMask;
        }
        m_keyDown(code, shift);
        // The key is used up here: the list does not see F2 or Delete itself.
        return true;
    }

private:
    std::function<void(int16_t, int16_t)> m_keyDown;
};

/// Grid lines between the cells, as the list view's grid option drew them.
class GridDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        // Each cell draws just its right and bottom edge; the neighbours supply the other two, so
        // no line is drawn twice.
        const QRect r = option.rect;
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
};

// Where the content host keeps a list's sort for the next list of its name.
QByteArray SortColumnProperty(const QTreeWidget* list)
{
    // The list's name is part of the property's name, so several lists in one content host keep
    // their sorts apart.
    return "sortColumn." + list->objectName().toUtf8();
}
QByteArray SortDescendingProperty(const QTreeWidget* list)
{
    return "sortDescending." + list->objectName().toUtf8();
}

Qt::Alignment AlignmentOf(int32_t align)
{
    // Only 1 means right; any other value falls back to left.
    return (align == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

/// A row of a list book: its record's key and its cell texts held together,
/// the alignment and the tooltips of its cells taken from its list, so that
/// thousands of rows are made and freed with a few allocations each. A row
/// of a cell source makes each cell the first time it is shown, sorted by or
/// read.
class ListRow final : public QTreeWidgetItem
{
public:
    static constexpr int kType = UserType + 1;

    // The look is held by pointer and not copied: it belongs to the book and must outlive the row,
    // and a change to it reaches rows already made.
    ListRow(const ListBook::RowLook* look, const QString& key, QStringList cells)
        : QTreeWidgetItem(kType), m_look(look), m_key(key), m_cells(std::move(cells))
    {
    }
    ListRow(const ListBook::RowLook* look, const QString& key,
            std::shared_ptr<const ListBook::CellSource> source, int32_t index)
        : QTreeWidgetItem(kType), m_look(look), m_key(key), m_source(std::move(source)), m_index(index)
    {
    }

    /// As a list item compares: the texts of the sort column, binary, a
    /// cell never set as an empty one.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // Checked before the cast below: an item of another type has no cells of this kind to
        // compare with.
        if (other.type() != kType) {
            return QTreeWidgetItem::operator<(other);
        }
        const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
        return cell(column).compare(static_cast<const ListRow&>(other).cell(column)) < 0;
    }

    /// The text the rows are sorted by under `column`.
    const QString& sortText(int column) const { return cell(column); }

    QVariant data(int column, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // With a source any column from 0 up has a text, even one m_cells does not hold yet;
            // without one, a column past the given cells answers with no value.
            return column >= 0 && (m_source || column < m_cells.size()) ? QVariant(cell(column)) : QVariant();
        case Qt::ToolTipRole:
            if (m_look->tips) {
                return data(column, Qt::DisplayRole);
            }
            break;
        case Qt::TextAlignmentRole:
            if (column >= 0 && column < m_look->align.size()) {
                return QVariant(static_cast<int>(m_look->align.at(column)));
            }
            break;
        // The key is answered for column 0 alone, which is where RowKey reads it.
        case kRoleRowKey:
            if (column == 0) {
                return m_key;
            }
            break;
        default:
            break;
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        // Only the text is kept in the row; roles such as colours go to the base class, which
        // allocates storage for them when they are first set.
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || column < 0) {
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        // Cells skipped on the way are filled in as empty: setting column 4 of a row with two
        // cells leaves columns 2 and 3 empty.
        if (column >= m_cells.size()) {
            m_cells.resize(column + 1);
        }
        m_cells[column] = value.toString();
        // Set from code, the cell is no longer the source's to make.
        m_made |= madeBit(column);
        // A row not yet in a list has no view to tell about the change.
        if (treeWidget() != nullptr) {
            emitDataChanged();
        }
    }

private:
    // One bit for a column, so column 3 gives 8. A shift by 32 or more is undefined for a 32-bit
    // value, so columns from 32 on get no bit and a source makes their text at each read.
    static quint32 madeBit(int column) { return column < 32 ? 1u << column : 0u; }

    const QString& cell(int column) const
    {
        // Returned by reference where there is no text, so it has to outlive the call.
        static const QString none;
        if (column < 0) {
            return none;
        }
        // The source is asked the first time a cell is read, and the text is then kept. That is
        // why m_cells and m_made are mutable: reading a const row can fill them.
        if (m_source && (m_made & madeBit(column)) == 0) {
            if (column >= m_cells.size()) {
                m_cells.resize(column + 1);
            }
            m_cells[column] = (*m_source)(m_index, column);
            m_made |= madeBit(column);
        }
        return column < m_cells.size() ? m_cells.at(column) : none;
    }

    const ListBook::RowLook* m_look;
    QString m_key;
    std::shared_ptr<const ListBook::CellSource> m_source;
    int32_t m_index = 0;
    // Holds the texts given at the start, set later or made by the source. A reference to one
    // lasts only until the row's cells change.
    mutable QStringList m_cells;
    mutable quint32 m_made = 0;
};

} // namespace

ListBook::ListBook(QWidget* contentHost, const QString& name) : m_list(new QTreeWidget(contentHost))
{
    m_list->setObjectName(name);
    m_list->setRootIsDecorated(false);
    // Lets the view measure one row and use its height for the rest, which matters with thousands
    // of rows.
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView* header = m_list->header();
    // The column order is the options dialog's to set: a dragged order
    // would not be kept.
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    // Widths stay as stored: a stretched last column would be written back
    // with the window's width.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The delegate the list came with is kept, so ApplyLook can go back to it when the grid is
    // switched off.
    m_plainDelegate = m_list->itemDelegate();
    m_gridDelegate = new GridDelegate(m_list);
    // Starts hidden, so a list filled through RefillRowsWhenNeeded before it is first shown has
    // its rows made later.
    m_list->hide();
}

ListBook::~ListBook()
{
    // The handlers go first, so deleting the list runs none of them.
    m_events.reset();
    if (m_list && m_keyFilter) {
        m_list->removeEventFilter(m_keyFilter.get());
    }
    m_keyFilter.reset();
    // The content host is the list's parent and may have deleted it already; the pointer is then
    // null and this does nothing.
    delete m_list.data();
}

QTreeWidget* ListBook::list() const
{
    // Whoever takes the widget from here may read its rows, so a waiting fill is finished first.
    // widget() hands out the same list without that cost.
    Ready();
    return m_list;
}

QTreeWidget* ListBook::widget() const
{
    return m_list;
}

namespace
{

// The main thread's time an idle fill takes at one turn of the event loop
// (its last step may run over): the window paints and answers between turns.
constexpr std::chrono::milliseconds kTurn{5};

/// The lists whose rows wait, made a share at each turn of the event loop,
/// one list after another.
class IdleFills final
{
public:
    static void add(QTreeWidget* list, const ListBook* book)
    {
        queue().push_back({list, book});
        // A queue that already held an entry has its turn coming, so only the first entry needs a
        // timer.
        if (queue().size() == 1) {
            schedule();
        }
    }
    static bool waiting() { return !queue().empty(); }

private:
    struct Waiting {
        // Turns null when the list is deleted, so a turn that comes later can tell that the book
        // must not be touched.
        QPointer<QTreeWidget> list;
        const ListBook* book;
    };
    static std::deque<Waiting>& queue()
    {
        static std::deque<Waiting> waiting;
        return waiting;
    }
    static void schedule()
    {
        // A zero timer waits for the window system's events (the window's
        // first paint among them).
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            // Two timers can be pending at once: a step that adds a list to the emptied queue
            // starts one, and the end of that turn another. The one that finds nothing left just
            // returns.
            if (queue().empty()) {
                return;
            }
            const Waiting next = queue().front();
            // Taken out before the fill runs, because a step may add lists to the queue while it
            // works.
            queue().pop_front();
            // A list still there is its book's: the book deletes it. A fill
            // not done goes on at the next turn, before the lists after it.
            if (next.list && next.book->FillSome(QDeadlineTimer(kTurn))) {
                queue().push_front(next);
            }
            // One timer serves one turn, so a new one is needed as long as any list waits.
            if (!queue().empty()) {
                schedule();
            }
        });
    }
};

// Rows a step of EachRow makes: well under a millisecond's work.
constexpr int32_t kRowsPerStep = 200;
// Rows a step of a fill's sort moves at least (a merge is never cut).
constexpr qsizetype kSortedPerStep = 4096;

/// The sort of the rows made, as SortAgain sorts the list (a stable
/// sort by the column's text), merged bottom-up a few runs a step.
struct FillSort {
    int column = 0;
    bool descending = false;
    /// The rows whose sort text is made so far.
    qsizetype textsMade = 0;
    /// The runs' length in this pass, and the merge of two of them
    /// under way: the rows [lo, mid) and [mid, hi), taken up to left and
    /// right.
    qsizetype width = 1;
    qsizetype lo = 0;
    qsizetype mid = 0;
    qsizetype hi = 0;
    qsizetype left = 0;
    qsizetype right = 0;
    QList<QTreeWidgetItem*> merged;
};

} // namespace

/// What a fill in steps has made so far.
struct ListBook::SteppedFill {
    // Called once, at the first step, and cleared as it is called.
    std::function<RowSteps()> start;
    bool sortAgain = false;
    // Wraps each step, so an error in one can be reported when no caller is left to catch it; if
    // empty, the step runs bare.
    StepGuard guard;
    /// Empty until the first step has taken what the rows show.
    RowSteps steps;
    bool rowsMade = false;
    /// The rows made, not yet in the list.
    QList<QTreeWidgetItem*> rows;

    using Sort = FillSort;
    std::optional<Sort> sort;
    bool sorted = false;

    SteppedFill() = default;
    SteppedFill(const SteppedFill&) = delete;
    SteppedFill& operator=(const SteppedFill&) = delete;
    // Dropped before its end: its rows were never shown.
    ~SteppedFill() { qDeleteAll(rows); }

    /// One step of the sort; false once the rows are in order.
    bool SortStep()
    {
        // While a pass runs, rows still holds every row and merged is only the place written to. A
        // fill dropped or failing between passes therefore neither loses a row nor frees one
        // twice.
        const qsizetype n = rows.size();
        const auto text = [this](const QTreeWidgetItem* row) -> const QString& {
            return static_cast<const ListRow*>(row)->sortText(sort->column);
        };
        // Making the texts is spread over steps of its own, since each may call the cell source;
        // the merging after it then compares texts that are ready.
        if (sort->textsMade < n) {
            // Each row's text once, as the first compare would make it.
            for (const qsizetype end = std::min(n, sort->textsMade + kRowsPerStep); sort->textsMade < end;
                 ++sort->textsMade) {
                text(rows.at(sort->textsMade));
            }
            return true;
        }
        const bool descending = sort->descending;
        const auto before = [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
            // Descending swaps the two sides instead of negating the result, so equal texts still
            // count as not before each other and keep their order.
            return descending ? text(b).compare(text(a)) < 0 : text(a).compare(text(b)) < 0;
        };
        Sort& s = *sort;
        // Has an effect in the first merging step only; later the size already fits and the merged
        // part stays.
        s.merged.resize(n);
        // The count can run out in the middle of a merge. The positions live in the sort, so the
        // next step goes on at the same row. With no rows or just one, the width of 1 is enough
        // and nothing is moved.
        for (qsizetype moved = 0; moved < kSortedPerStep && s.width < n; ++moved) {
            if (s.left == s.mid && s.right == s.hi) {
                // The next two runs, or the next pass.
                if (s.hi >= n) {
                    // A pass is done: the merged rows become the input and the runs are twice as
                    // long. Five rows take passes of width 1, 2 and 4; the width of 8 then covers
                    // them all and the sort ends.
                    if (s.hi > 0) {
                        rows.swap(s.merged);
                        s.width *= 2;
                    }
                    s.hi = 0;
                    if (s.width >= n) {
                        break;
                    }
                }
                s.lo = s.hi;
                // The last runs may be short or missing: with five rows and width 2, the third run
                // is [4, 5) and its partner [5, 5) is empty, so its row is copied as it is.
                s.mid = std::min(s.lo + s.width, n);
                s.hi = std::min(s.lo + 2 * s.width, n);
                s.left = s.lo;
                s.right = s.mid;
            }
            // The start of the pair plus what both runs have given: with lo 4, mid 6, left 5 and
            // right 7, two rows are placed and the next goes to 5 + 7 - 6 = 6.
            const qsizetype to = s.left + s.right - s.mid;
            // The right run's row goes first only when it sorts strictly
            // before: equal rows keep their order.
            if (s.left < s.mid && (s.right == s.hi || !before(rows.at(s.right), rows.at(s.left)))) {
                s.merged[to] = rows.at(s.left++);
            } else {
                s.merged[to] = rows.at(s.right++);
            }
        }
        return s.width < n;
    }
};

void ListBook::FillInStepsWhenNeeded(std::function<RowSteps()> start, bool sortAgain, StepGuard guard)
{
    // Shared because a std::function must be copyable and the fill is not; the rows not yet in the
    // list are freed with the last copy.
    auto fill = std::make_shared<SteppedFill>();
    fill->start = std::move(start);
    fill->sortAgain = sortAgain;
    fill->guard = std::move(guard);
    // Replaces a fill that still waits, whose rows are then never made.
    m_waitingFill = [this, fill] { return FillStep(*fill); };
    if (m_list) {
        IdleFills::add(m_list, this);
    }
}

// Does one step of a fill and tells whether another is needed. The rows are made first, then
// sorted if asked for, and the last step puts them in the list and returns false. An error also
// returns false, since more is set only at the end of a step that worked, so a guard that swallows
// the error still ends the fill.
bool ListBook::FillStep(SteppedFill& fill)
{
    bool more = false;
    const auto step = [&] {
        try {
            if (!fill.rowsMade) {
                // Declared before the batch, so it is undone after it: the batch's end still finds
                // m_collect set and hands its rows to the fill instead of the list.
                const QScopedValueRollback<QList<QTreeWidgetItem*>*> into(m_collect, &fill.rows);
                const RowBatch batch(*this);
                if (!fill.steps && fill.start) {
                    // Cleared before the call, so a start that fails is not run a second time.
                    fill.steps = std::exchange(fill.start, nullptr)();
                }
                fill.rowsMade = !(fill.steps && fill.steps());
                // A sort column the list no longer has leaves the rows in the order they were
                // made.
                if (fill.rowsMade && fill.sortAgain && m_list && m_sortColumn < m_list->columnCount()) {
                    // The sort column and order as they are once the rows are made.
                    fill.sort.emplace();
                    fill.sort->column = m_sortColumn;
                    fill.sort->descending = m_descending;
                }
                more = true;
            } else if (fill.sort && !fill.sorted) {
                fill.sorted = !fill.SortStep();
                more = true;
            }
        } catch (...) {
            // The fill ends here: the rows made so far go in, unsorted.
            PutRows(std::exchange(fill.rows, {}));
            throw;
        }
        // The rows go in at a step of their own (the longest of the fill).
        m_putNext = more && fill.rowsMade && (!fill.sort || fill.sorted);
        if (more) {
            return;
        }
        PutRows(std::exchange(fill.rows, {}));
        if (fill.sort && m_list) {
            // As SortAgain leaves the list.
            const auto muted = Mute();
            m_list->header()->setSortIndicator(fill.sort->column, fill.sort->descending ? Qt::DescendingOrder
                                                                                        : Qt::AscendingOrder);
        }
    };
    if (fill.guard) {
        fill.guard(step);
    } else {
        step();
    }
    return more;
}

void ListBook::Ready() const
{
    // Cheap when nothing waits, so every method that needs rows can call it.
    if (!m_waitingFill || !m_list) {
        return;
    }
    // Taken first: the fill asks for rows itself.
    const std::function<bool()> fill = std::exchange(m_waitingFill, nullptr);
    // Runs the fill to its end without a time limit, since the caller needs the rows now. It stops
    // when a step deletes the list or sets a new fill, because the old rows are then no longer
    // wanted.
    while (fill() && m_list && !m_waitingFill) {
    }
}

bool ListBook::FillSome(QDeadlineTimer until) const
{
    if (!m_waitingFill || !m_list) {
        return false;
    }
    std::function<bool()> fill = std::exchange(m_waitingFill, nullptr);
    bool more = false;
    // The step that puts the rows in starts a turn of its own.
    m_putNext = false;
    // At least one step runs even when the time is already up, so the fill gets on at every turn.
    do {
        more = fill();
    } while (more && m_list && !m_waitingFill && !m_putNext && !until.hasExpired());
    // Put back for the next turn, unless a step has set a newer fill, which must not be
    // overwritten.
    if (more && m_list && !m_waitingFill) {
        m_waitingFill = std::move(fill);
    }
    // A fill its own step put in place waits as well.
    return m_waitingFill && m_list;
}

bool ListBook::IdleFillsWaiting()
{
    return IdleFills::waiting();
}

// Lets a fill wait that makes its rows in one go: it answers that nothing is left, so it runs
// once, at the first need or at an idle turn.
void ListBook::FillWhenNeeded(std::function<void()> fill)
{
    m_waitingFill = [fill = std::move(fill)] {
        fill();
        return false;
    };
    if (m_list) {
        IdleFills::add(m_list, this);
    }
}

ListBook::RowSteps ListBook::EachRow(int32_t count, std::function<void(int32_t)> row)
{
    // The lambda keeps its own place between calls. With a count of 450 the calls make rows 0 to
    // 199, 200 to 399 and 400 to 449, and answer true, true and false; a count of 0 makes none and
    // answers false at once.
    return [count, row = std::move(row), next = int32_t{0}]() mutable {
        for (const int32_t end = std::min(count, next + kRowsPerStep); next < end; ++next) {
            row(next);
        }
        return next < count;
    };
}

void ListBook::Connect(ListBookEvents events)
{
    if (!m_list) {
        return;
    }
    // The old object goes here and takes its connections with it, so a second Connect does not
    // answer each click twice.
    m_events = std::make_unique<QObject>();
    QObject* ctx = m_events.get();
    m_handlers = std::make_shared<ListBookEvents>(std::move(events));
    // The handlers below hold the events themselves and not just the book's pointer to them, so
    // they stay valid when Connect replaces them during a click.
    const std::shared_ptr<ListBookEvents> shared = m_handlers;
    // Signals are ignored while the book changes the list itself, and while the events say that
    // they are not listening; without such a function they count as listening.
    const auto listening = [this, shared] { return !m_muted && (!shared->listening || shared->listening()); };
    QObject::connect(m_list->header(), &QHeaderView::sectionClicked, ctx, [this, listening](int logical) {
        if (listening()) {
            // Qt counts sections from 0 and ColumnClick counts from 1, so a click on the first
            // header passes 1.
            ColumnClick(logical + 1);
        }
    });
    const auto clicked = [this, shared](QTreeWidgetItem* item) {
        const QString place = shared->book + u".mctllvwLog_ItemClick"_s;
        if (shared->itemClickMessage.isEmpty()) {
            TrapLogOnly(place, [&] { Take(item); });
        } else {
            Trap(place, shared->itemClickMessage, [&] { Take(item); });
        }
    };
    QTreeWidget* list = m_list;
    QObject::connect(list, &QTreeWidget::itemSelectionChanged, ctx, [listening, list, clicked] {
        if (!listening()) {
            return;
        }
        const QList<QTreeWidgetItem*> selected = list->selectedItems();
        // An emptied selection is no click, so the current record stays as it is.
        if (selected.size() == 1) {
            clicked(selected.first());
        }
    });
    // A click on the marked row: the selection did not change.
    QObject::connect(list, &QTreeWidget::itemClicked, ctx,
                     [this, listening, clicked](QTreeWidgetItem* item, int) {
                         // Also comes after a click that did change the selection; Take has made
                         // that row the current one by then, so it is not taken again.
                         if (listening() && item != CurrentItem()) {
                             clicked(item);
                         }
                     });
    QObject::connect(m_list, &QTreeWidget::itemDoubleClicked, ctx,
                     [shared, listening](QTreeWidgetItem*, int) {
                         if (listening() && shared->edit) {
                             TrapLogOnly(shared->book + u".mctllvwLog_DblClick"_s, [&] { shared->edit(); });
                         }
                     });
    if (m_keyFilter) {
        m_list->removeEventFilter(m_keyFilter.get());
        m_keyFilter.reset();
    }
    m_keyFilter = ListKeyFilter([this, listening](int16_t code, int16_t shift) {
        if (listening()) {
            KeyDown(code, shift);
        }
    });
    m_list->installEventFilter(m_keyFilter.get());
}

void ListBook::KeyDown(int16_t keyCode, int16_t shift)
{
    // An own reference, since the edit or remove that runs may lead to a new Connect.
    const std::shared_ptr<ListBookEvents> handlers = m_handlers;
    if (!handlers) {
        return;
    }
    TrapLogOnly(handlers->book + u".mctllvwLog_KeyDown"_s, [&] {
        const auto run = [](const std::function<void()>& f) {
            // A book may leave out either action; the key then does nothing.
            if (f) {
                f();
            }
        };
        HandleListKey(
            keyCode, shift, [&] { run(handlers->edit); }, [&] { run(handlers->remove); });
    });
}

void ListBook::ColumnClick(int32_t column)
{
    // Copied before the sort, so the texts for an error report do not depend on the handlers still
    // being there.
    const QString book = m_handlers ? m_handlers->book : QString();
    const QString message = m_handlers ? m_handlers->columnClickMessage : QString();
    Trap(book + u".mctllvwLog_ColumnClick"_s, message, [&] {
        if (!m_list) {
            return;
        }
        SortOnce(column - 1);
        // The sort has moved the rows, so the current record is looked up again by its key. It is
        // not taken again, as the record itself has not changed.
        FollowCurrent(false);
    });
}

QTreeWidgetItem* ListBook::Row(int32_t row) const
{
    Ready();
    // Rows count from 1, so row 1 is the item at index 0; row 0 and rows past the end give null.
    return m_list && row >= 1 ? m_list->topLevelItem(row - 1) : nullptr;
}

int32_t ListBook::RowCount() const
{
    Ready();
    return m_list ? m_list->topLevelItemCount() : 0;
}

QTreeWidgetItem* ListBook::CurrentItem() const
{
    QTreeWidgetItem* item = Row(m_currentRow);
    // The number alone is not enough: after a sort or a refill another record may stand in that
    // row, and the key shows it.
    return item != nullptr && RowKey(item) == m_currentKey ? item : nullptr;
}

void ListBook::Take(QTreeWidgetItem* row)
{
    if (!m_list || row == nullptr) {
        return;
    }
    // Row number and key are set before the handler runs, which may ask the book for its current
    // record.
    m_currentRow = m_list->indexOfTopLevelItem(row) + 1;
    m_currentKey = RowKey(row);
    if (m_handlers && m_handlers->itemClick) {
        m_handlers->itemClick(row);
    }
}

void ListBook::SetCurrentRow(int32_t row)
{
    // Neither marks the row nor calls the handler. A row past the end is kept with the key as it
    // was: with three rows, SetCurrentRow(7) stores 7 and CurrentItem gives null until
    // FollowCurrent or ShowCurrent settles it.
    m_currentRow = std::max(0, row);
    if (const QTreeWidgetItem* item = Row(m_currentRow)) {
        m_currentKey = RowKey(item);
    } else if (m_currentRow == 0) {
        m_currentKey.clear();
    }
}

void ListBook::SetCurrentKey(const QString& key, int32_t otherwise)
{
    // Stored without a search, so a waiting fill is not started; FollowCurrent finds the row
    // later. The other value is the row to stay near if the key is not in the list.
    m_currentKey = key;
    m_currentRow = std::max(0, otherwise);
}

void ListBook::ClearCurrent()
{
    m_currentRow = 0;
    m_currentKey.clear();
    if (m_list) {
        const auto muted = Mute();
        m_list->clearSelection();
    }
}

void ListBook::MarkCurrent()
{
    if (!m_list) {
        return;
    }
    Ready();
    // Selecting the row below would otherwise be answered like a click and take the record again.
    const auto muted = Mute();
    QTreeWidgetItem* item = CurrentItem();
    // Row number and key do not agree on a record, so no row may look like the current one.
    if (item == nullptr) {
        m_list->clearSelection();
        return;
    }
    m_list->setCurrentItem(item);
    item->setSelected(true);
    m_list->scrollToItem(item);
}

bool ListBook::Step(int32_t delta)
{
    const int32_t row = m_currentRow + delta;
    // Refuses to leave the list: from row 5 of 5 a step of 1 would give 6, so the row stays and
    // the answer is false. With no current row a step of 1 goes to the first.
    if (row < 1 || row > RowCount()) {
        return false;
    }
    SetCurrentRow(row);
    return true;
}

QStringList ListBook::RowKeys() const
{
    QStringList keys;
    for (int32_t r = 1; r <= RowCount(); ++r) {
        keys << RowKey(Row(r));
    }
    return keys;
}

QTreeWidgetItem* ListBook::ShowCurrent()
{
    const int32_t rows = RowCount();
    if (rows == 0) {
        return nullptr;
    }
    // Brings the row into the list: with four rows, 0 becomes 1 and 9 becomes 4.
    QTreeWidgetItem* item = Row(std::clamp(m_currentRow, 1, rows));
    Take(item);
    MarkCurrent();
    return item;
}

// Finds the current record again after the rows were sorted or made anew, and answers whether its
// key is still listed. With reread the record is taken again, which calls the item click handler.
// With keepPosition a record that is gone gives way to the one now in its place; otherwise no
// record is current.
bool ListBook::FollowCurrent(bool reread, bool keepPosition)
{
    if (!m_list) {
        return false;
    }
    if (m_waitingFill && m_currentKey.isEmpty() && m_currentRow == 0) {
        // Nothing to follow, and nothing marked until the rows are made.
        return false;
    }
    const int32_t rows = RowCount();
    if (!m_currentKey.isEmpty()) {
        // Searched from the top, so of rows with the same key the first one counts.
        for (int32_t r = 1; r <= rows; ++r) {
            QTreeWidgetItem* item = Row(r);
            if (RowKey(item) == m_currentKey) {
                if (reread) {
                    Take(item);
                } else {
                    m_currentRow = r;
                }
                MarkCurrent();
                return true;
            }
        }
    }
    if (!keepPosition || rows == 0 || m_currentRow == 0) {
        // Nothing to act on: no row may look marked.
        m_currentRow = keepPosition ? std::min(m_currentRow, rows) : 0;
        if (!keepPosition || m_currentRow == 0) {
            m_currentKey.clear();
        }
        MarkCurrent();
        return false;
    }
    // The key is gone but the place is kept: if row 5 of 5 was removed, row 4 is taken. The answer
    // stays false, because it is another record.
    Take(Row(std::clamp(m_currentRow, 1, rows)));
    MarkCurrent();
    return false;
}

void ListBook::Place()
{
    if (m_list) {
        m_list->setGeometry(TwipsRectToPixels(mRovana::ContentArea));
    }
}

void ListBook::ApplyLook()
{
    if (!m_list) {
        return;
    }
    QFont font(mRovana::ListViewFontName);
    // A stored size of 0 or less leaves the default size, as Qt takes only sizes above 0.
    if (mRovana::ListViewFontSize > 0) {
        font.setPointSize(mRovana::ListViewFontSize);
    }
    font.setBold(mRovana::ListViewFontBold);
    font.setItalic(mRovana::ListViewFontItalic);
    m_list->setFont(font);

    QPalette p = m_list->palette();
    const QColor text = mWndFunction::ColorFromBgr(static_cast<uint32_t>(mRovana::ListViewFontColor));
    const QColor back = mWndFunction::ColorFromBgr(static_cast<uint32_t>(mRovana::ListViewBackColor));
    // Set for all three groups, so the list keeps its colours when the window loses the focus or
    // is disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::Base, back);
    }
    // The current record stays marked while the driver works in the side
    // frame or the browser.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    m_list->setPalette(p);

    m_list->setItemDelegate(mRovana::ListViewGrid && m_gridDelegate ? m_gridDelegate.data()
                                                                    : m_plainDelegate.data());
    m_list->viewport()->update();
}

void ListBook::SetColumns(const QList<ListBookColumn>& columns)
{
    if (!m_list) {
        return;
    }
    const auto muted = Mute();
    // The waiting rows were meant for the old columns, so they are dropped along with those shown.
    m_waitingFill = nullptr;
    m_list->clear();
    m_list->header()->setSortIndicatorShown(false);
    // With a kept sort the column and direction outlive new columns, and SortAgain can apply them
    // to the next rows.
    if (!m_keepSort) {
        m_descending = false;
        m_sortColumn = 0;
    }

    auto* header = new QTreeWidgetItem;
    for (int c = 0; c < columns.size(); ++c) {
        const ListBookColumn& column = columns.at(c);
        header->setText(c, column.Text);
        header->setData(c, kRoleKey, column.Key);
        header->setTextAlignment(c, AlignmentOf(column.Align));
    }
    m_list->setColumnCount(static_cast<int>(columns.size()));
    // From here the list owns the header item; the pointer is still good for the widths below.
    m_list->setHeaderItem(header);
    // Changed in place, because the rows hold a pointer to this look.
    m_look.align.clear();
    for (const ListBookColumn& column : columns) {
        m_look.align.append(AlignmentOf(column.Align));
    }
    // The widths come last: the sections exist only now, and CaptionWidth measures the caption the
    // header has just been given.
    for (int c = 0; c < columns.size(); ++c) {
        int pixels = TwipsToPixels(columns.at(c).Width);
        // A column of width 0 stays closed; fitting the caption must not open it.
        if (columns.at(c).FitCaption && pixels > 0) {
            pixels = std::max(pixels, CaptionWidth(c));
        }
        // Noted as the width given, so DraggedWidths can tell a drag by the user from a width set
        // here, also where the caption made the column wider.
        header->setData(c, kRoleSetPixels, pixels);
        m_list->header()->resizeSection(c, pixels);
    }
}

int ListBook::CaptionWidth(int column) const
{
    // The header's own measure of its caption, and room for the mark a
    // header click shows beside it.
    const QHeaderView* header = m_list->header();
    const QStyle* style = header->style();
    return header->sectionSizeHint(column) + style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) +
           style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
}

QString ListBook::ColumnKey(int column) const
{
    return m_list ? m_list->headerItem()->data(column, kRoleKey).toString() : QString();
}

QStringList ListBook::ColumnKeys() const
{
    QStringList keys;
    for (int c = 0; m_list && c < m_list->columnCount(); ++c) {
        keys << ColumnKey(c);
    }
    return keys;
}

int ListBook::ColumnOf(const QString& key) const
{
    if (!m_list) {
        return -1;
    }
    const QTreeWidgetItem* header = m_list->headerItem();
    for (int c = 0; c < m_list->columnCount(); ++c) {
        if (header->data(c, kRoleKey).toString() == key) {
            return c;
        }
    }
    return -1;
}

void ListBook::SetColumnWidth(int column, int32_t twips)
{
    if (!m_list || column < 0 || column >= m_list->columnCount()) {
        return;
    }
    // Noted along with the resize, so a width set from code does not count as dragged.
    m_list->headerItem()->setData(column, kRoleSetPixels, TwipsToPixels(twips));
    // A width of 0 or less hides the column, and a later one above 0 brings it back.
    m_list->setColumnHidden(column, twips <= 0);
    if (twips > 0) {
        m_list->header()->resizeSection(column, TwipsToPixels(twips));
    }
}

void ListBook::SetColumnText(int column, const QString& text)
{
    if (m_list && column >= 0 && column < m_list->columnCount()) {
        m_list->headerItem()->setText(column, text);
    }
}

void ListBook::ClearRows()
{
    if (!m_list) {
        return;
    }
    const auto muted = Mute();
    // Dropped too, or its rows would turn up later in a list that was meant to be empty. The
    // current row and key are kept, so FollowCurrent can find the record after a refill.
    m_waitingFill = nullptr;
    m_list->clear();
    m_list->header()->setSortIndicatorShown(false);
}

QTreeWidgetItem* ListBook::AppendRow(const QString& key, QStringList cells)
{
    return Append(new ListRow(&m_look, key, std::move(cells)));
}

// The texts are not made here: the row keeps the source and its index and asks for a cell when it
// is needed. The source is shared, so it lives as long as any row that uses it.
QTreeWidgetItem* ListBook::AppendRow(const QString& key, std::shared_ptr<const CellSource> source,
                                     int32_t index)
{
    return Append(new ListRow(&m_look, key, std::move(source), index));
}

QTreeWidgetItem* ListBook::Append(QTreeWidgetItem* row)
{
    if (!m_list) {
        // Nothing will show it: the caller's to let go of.
        return row;
    }
    if (m_batching) {
        // The row is returned but is not in the list yet, so its index cannot be asked for before
        // the batch ends.
        m_pending.append(row);
        return row;
    }
    // After the rows that wait for their fill.
    Ready();
    {
        const auto muted = Mute();
        m_list->addTopLevelItem(row);
    }
    // The new row stands at the end whatever its text, so the header may no longer claim a sort.
    m_list->header()->setSortIndicatorShown(false);
    return row;
}

// Batches may nest. Whether this one is the outermost is read before the flag is set, and only the
// outermost puts the rows in, so an inner batch ending does not cut the outer one short.
ListBook::RowBatch::RowBatch(ListBook& list) : m_list(list), m_outer(!list.m_batching)
{
    m_list.m_batching = true;
}

ListBook::RowBatch::~RowBatch()
{
    // Also when a row failed: the list keeps the rows made so far.
    if (m_outer) {
        m_list.EndBatch();
    }
}

void ListBook::EndBatch()
{
    // The flag and the waiting rows are cleared first, so the book is ready for the next batch
    // whatever the insertion does.
    m_batching = false;
    QList<QTreeWidgetItem*> rows = std::exchange(m_pending, {});
    // Inside a step of a fill the rows go to the fill, which sorts them and puts them in later.
    if (m_collect != nullptr) {
        m_collect->append(rows);
        return;
    }
    PutRows(std::move(rows));
}

// Takes over the rows: the list owns them afterwards, and with the list gone they are deleted
// here.
void ListBook::PutRows(QList<QTreeWidgetItem*> rows)
{
    if (!m_list) {
        qDeleteAll(rows);
        return;
    }
    // Nothing was added, so a sort mark on the header still holds.
    if (rows.isEmpty()) {
        return;
    }
    {
        const auto muted = Mute();
        m_list->addTopLevelItems(rows);
    }
    m_list->header()->setSortIndicatorShown(false);
}

void ListBook::RemoveRow(QTreeWidgetItem* row)
{
    const auto muted = Mute();
    // A tree item takes itself out of its list when it is deleted. The current row and key are
    // left alone, so the caller has to set them anew.
    delete row;
}

QString ListBook::RowKey(const QTreeWidgetItem* row)
{
    return row ? row->data(0, kRoleRowKey).toString() : QString();
}

QList<QPair<QString, double>> ListBook::DraggedWidths() const
{
    QList<QPair<QString, double>> widths;
    if (!m_list) {
        return widths;
    }
    const QTreeWidgetItem* header = m_list->headerItem();
    for (int c = 0; c < m_list->columnCount(); ++c) {
        const int pixels = m_list->header()->sectionSize(c);
        // Compares the width now with the one given: a column set to 80 pixels and now at 95 is
        // reported, in twips, while one still at 80 is left out.
        if (header->data(c, kRoleSetPixels).toInt() != pixels) {
            widths.append({header->data(c, kRoleKey).toString(), static_cast<double>(PixelsToTwips(pixels))});
        }
    }
    return widths;
}

void ListBook::SortOnce(int column)
{
    if (!m_list) {
        return;
    }
    // The waiting rows have to be in the list before the sort, or they would be added unsorted
    // after it.
    Ready();
    const auto muted = Mute();
    // One direction serves all columns and turns at each call. After SetColumns without a kept
    // sort the first click sorts descending and the second ascending, even on another column.
    m_descending = !m_descending;
    m_sortColumn = column;
    const Qt::SortOrder order = m_descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_list->sortItems(column, order);
    m_list->header()->setSortIndicator(column, order);
    m_list->header()->setSortIndicatorShown(true);
    // Kept on the parent and not in the book, so the next list of the same name finds the sort
    // when this book is gone.
    if (m_keepSort && m_list->parentWidget() != nullptr) {
        m_list->parentWidget()->setProperty(SortColumnProperty(m_list).constData(), m_sortColumn);
        m_list->parentWidget()->setProperty(SortDescendingProperty(m_list).constData(), m_descending);
    }
}

void ListBook::KeepSortWithWindow()
{
    // From now on SetColumns leaves the sort alone and SortOnce stores it with the parent. This
    // only reads the stored sort; SortAgain applies it to the rows.
    m_keepSort = true;
    QWidget* window = m_list ? m_list->parentWidget() : nullptr;
    if (window == nullptr) {
        return;
    }
    const QVariant column = window->property(SortColumnProperty(m_list).constData());
    // Not valid as long as no list of this name has been sorted in this window; the book then
    // keeps the sort it has.
    if (column.isValid()) {
        m_sortColumn = column.toInt();
        m_descending = window->property(SortDescendingProperty(m_list).constData()).toBool();
    }
}

void ListBook::SortAgain()
{
    // The kept column may come from a wider set of columns; if it does not exist now, the rows
    // stay as they are.
    if (!m_list || m_sortColumn >= m_list->columnCount()) {
        return;
    }
    Ready();
    const auto muted = Mute();
    // Uses the direction as it stands, unlike SortOnce, which turns it.
    m_list->sortItems(m_sortColumn, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void HandleListKey(int16_t keyCode, int16_t shift, const std::function<void()>& edit,
                   const std::function<void()>& remove)
{
    // Shift rules out both keys, while Ctrl and Alt do not. Both functions are called without a
    // check, so neither may be empty.
    if ((shift & kShiftMask) != 0) {
        return;
    }
    if (keyCode == kKeyCodeF2) {
        edit();
    } else if (keyCode == kKeyCodeDelete) {
        remove();
    }
}

ListBookBase::~ListBookBase() = default;

int32_t ListBookBase::CurrentRow() const
{
    return m_panel.Exists() ? m_panel.List()->CurrentRow() : 0;
}

const QString& ListBookBase::CurrentKey() const
{
    // The key is returned by reference, so the empty one has to outlive the call.
    static const QString none;
    return m_panel.Exists() ? m_panel.List()->CurrentKey() : none;
}

void ListBookBase::mctllvwLog_ItemClick(QTreeWidgetItem* item)
{
    if (m_panel.Exists()) {
        m_panel.List()->Take(item);
    }
}

void ListBookBase::mctllvwLog_ColumnClick(int32_t column)
{
    if (m_panel.Exists()) {
        m_panel.List()->ColumnClick(column);
    }
}

void ListBookBase::mctllvwLog_KeyDown(int16_t keyCode, int16_t shift)
{
    if (HasPanel()) {
        m_panel.List()->KeyDown(keyCode, shift);
    }
}

void ListBookBase::mctludLog_UpClick()
{
    // Up goes to the next higher row number, which is further down the list.
    Step(1);
}

void ListBookBase::mctludLog_DownClick()
{
    Step(-1);
}

void ListBookBase::Step(int32_t delta)
{
    // Stays true while the record is shown and goes back to its former value at the end, also when
    // showing it fails.
    const QScopedValueRollback<bool> stepping(m_stepping, true);
    // The record is shown only if the row did move, so a click at either end of the list does
    // nothing.
    if (m_spec.showRecord && HasPanel() && m_panel.List()->Step(delta)) {
        m_spec.showRecord();
    }
}

void ListBookBase::Define(ListBookSpec spec)
{
    m_spec = std::move(spec);
    m_owner = PanelHost().form();
}

QWidget* ListBookBase::Owner() const
{
    return m_owner;
}

bool ListBookBase::HasPanel() const
{
    return m_panel.Exists();
}

void ListBookBase::HideOwnControls()
{
    m_panel.Hide();
}

bool ListBookBase::BuildPanel(const std::function<SideFrameParts(QWidget* sideBar)>& build)
{
    // Creates the list and the browser first; the panel counts as existing only when the frame is
    // set as well.
    if (!m_panel.Create(PanelHost(), m_spec.listName, m_spec.browserName)) {
        return false;
    }
    const SideFrameParts parts = build(PanelHost().sideBar());
    m_panel.SetFrame(parts.frame);
    m_view = parts.view;

    // A copy of the spec's events; its book name and listening test are replaced, so clicks count
    // only while the whole panel exists.
    ListBookEvents events = m_spec.list;
    events.book = m_spec.book;
    events.listening = [this] { return HasPanel(); };
    m_panel.List()->Connect(std::move(events));
    if (m_view) {
        // activated comes only from a choice by the user, so code that sets the view has to call
        // showView itself, as ShowStoredView does.
        QObject::connect(m_view, &QComboBox::activated, m_panel.Events(), [this] { m_spec.showView(); });
    }
    if (parts.stepper != nullptr) {
        ConnectStepper(
            parts.stepper, m_panel.Events(), m_spec.book, [this] { mctludLog_UpClick(); },
            [this] { mctludLog_DownClick(); });
    }
    return true;
}

void ListBookBase::AddTabs()
{
    for (const ListBookTab& tab : m_spec.tabs) {
        PanelHost().addTab(tab.caption);
    }
}

void ListBookBase::SetViews(const QStringList& views)
{
    if (!m_view) {
        return;
    }
    // Filling the combo changes its current entry, which must not look like a choice of view.
    const QSignalBlocker block(m_view);
    m_view->addItems(views);
    // Qt selects the first entry of an empty combo by itself.
    m_view->setCurrentIndex(-1);
}

void ListBookBase::ShowStoredView(int32_t logType)
{
    if (!HasPanel() || !m_view) {
        return;
    }
    // -1 is allowed and means no view selected. With three views -1 to 2 pass, and anything else
    // raises the error.
    if (logType < -1 || logType >= m_view->count()) {
        Raise(kInvalidPropertyValue);
    }
    {
        const QSignalBlocker block(m_view);
        m_view->setCurrentIndex(logType);
    }
    m_spec.showView();
}

const ListBookTab* ListBookBase::SelectedTab() const
{
    const QString caption = PanelHost().selectedTabCaption();
    // Tabs are told apart by their caption, so the first of two with the same one wins. The
    // pointer leads into m_spec and is good until Define replaces it.
    for (const ListBookTab& tab : m_spec.tabs) {
        if (tab.caption == caption) {
            return &tab;
        }
    }
    return nullptr;
}

void ListBookBase::SetButtons(const ListBookTab& tab)
{
    // The toolbar has four places for a tab. With two buttons, 1 and 2 are set from the tab and 3
    // and 4 are disabled, so none of the last tab's buttons stays usable.
    for (int32_t index = 1; index <= 4; ++index) {
        if (index > tab.buttons.size()) {
            PanelHost().disableToolButton(index);
            continue;
        }
        const ToolAction& button = tab.buttons.at(index - 1);
        // A button without a test of its own is enabled.
        PanelHost().setToolButton(index, button.key, button.toolTip, !button.enabled || button.enabled());
    }
}

void ListBookBase::RekeyToolButtons()
{
    if (const ListBookTab* tab = SelectedTab()) {
        SetButtons(*tab);
    }
}

void ListBookBase::TabClick()
{
    Trap(m_spec.book + u".mctltabMain_Click"_s, m_spec.tabClickMessage, [this] {
        StoreSelectedTab();
        const ListBookTab* tab = SelectedTab();
        // The selected tab is not one of this book's, so its controls must not cover the other
        // content.
        if (tab == nullptr) {
            HideOwnControls();
            return;
        }
        if (HasPanel() && tab->showsRows) {
            // Rows that waited while another tab was selected.
            m_panel.List()->Ready();
        }
        if (HasPanel() && tab->show) {
            tab->show();
        } else if (HasPanel()) {
            m_panel.ShowFrame(PanelHost());
            m_spec.showView();
        }
        // Set last, after the tab has been shown, because a button's enabled test may depend on
        // what is now current.
        SetButtons(*tab);
    });
}

void ListBookBase::ToolClick(const ToolButton& button)
{
    // The buttons of all tabs are searched, not only the selected one's, so a key used on two tabs
    // runs the action of the first.
    QList<ToolAction> actions;
    for (const ListBookTab& tab : m_spec.tabs) {
        actions += tab.buttons;
    }
    RunToolAction(button.Key, actions, m_spec.book + u".mctltlbMain_ButtonClick"_s, m_spec.toolClickMessage);
}

void ListBookBase::Resize()
{
    Trap(m_spec.book + u".mctlfrmMain_Resize"_s, m_spec.resizeMessage, [this] {
        if (!HasPanel()) {
            return;
        }
        m_panel.Place(PanelHost());
        // Runs after the panel is placed, so the book can adjust what it needs to the new sizes.
        if (m_spec.place) {
            m_spec.place();
        }
    });
}

void ListBookBase::OpenVehicle(const QString& path, const QString& message, const std::function<void()>& load,
                               const std::function<int32_t()>& logType)
{
    Trap(m_spec.book + u".FileName_Let"_s, message, [&] {
        if (!VehicleFileExists(path)) {
            return;
        }
        // The paths are set before the load, so they are known to whatever the load and the view
        // shown after it start.
        if (m_spec.templateIn != nullptr && m_spec.pageIn != nullptr) {
            m_templatePath = m_spec.templateIn(mRovana::SkinTemplateFolder);
            m_pagePath = m_spec.pageIn(mRovana::DataFolder);
        }
        load();
        // The log type is asked for only now, after the load, so it can come from what was loaded.
        ShowStoredView(logType());
    });
}

void ListBookBase::SwitchView(const QString& message, const std::function<void(int32_t)>& keep,
                              const std::function<void()>& show)
{
    Trap(m_spec.book + u".mctlcmbLogType_Click"_s, message, [&] {
        if (!HasPanel()) {
            return;
        }
        const int index = m_view->currentIndex();
        // With no view selected there is nothing to keep, but the page is still shown.
        if (index >= 0) {
            keep(index);
        }
        show();
    });
}

void ListBookBase::RefillRows(const std::function<void()>& add)
{
    QTreeWidget* list = m_panel.View();
    m_panel.List()->ClearRows();
    // One rebuild of the view at the end, not one per row.
    list->setUpdatesEnabled(false);
    {
        const ListBook::RowBatch batch = m_panel.List()->Batch();
        add();
    }
    list->setUpdatesEnabled(true);
}

void ListBookBase::RefillRowsWhenNeeded(std::function<ListBook::RowSteps()> start, const QString& place,
                                        const QString& message, bool sortAgain)
{
    ListBook* list = m_panel.List();
    // A list not hidden is on its tab and needs its rows now. This asks about the list's own
    // state, so a window not shown yet makes no difference. Errors go straight to the caller here.
    if (!list->widget()->isHidden()) {
        RefillRows([&] {
            const ListBook::RowSteps steps = start();
            while (steps && steps()) {
            }
        });
        if (sortAgain) {
            list->SortAgain();
        }
        return;
    }
    list->ClearRows();
    list->FillInStepsWhenNeeded(
        std::move(start), sortAgain,
        [place, message](const std::function<void()>& step) { Trap(place, message, step); });
}

void ListBookBase::OnCurrentRecord(const QString& command, const QString& message,
                                   const std::function<void()>& body)
{
    // Row 0 means no current record, and the command does nothing.
    if (CurrentRow() == 0) {
        return;
    }
    Trap(m_spec.book + u'.' + command, message, body);
}

void ListBookBase::DeleteCurrentRecord(const QString& message, const std::function<RecordDeletion()>& read,
                                       const std::function<void()>& reload)
{
    OnCurrentRecord(u"LogDelete"_s, message, [&] {
        // The marked record, read again: the question names what is removed.
        const RecordDeletion record = read();
        if (MsgBox(record.question, platform::MsgIcon::Exclamation, platform::MsgButtons::YesNo, record.title,
                   0, Owner()) != platform::MsgResult::Yes) {
            return;
        }
        // Another program's change since the list was read is refused (it
        // raises, with the reason); a record already gone stays so.
        if (DeleteLoaded(record.loaded, record.file) == 0) {
            MsgBox(record.refused, platform::MsgIcon::Critical, platform::MsgButtons::OK, {}, 0, Owner());
            return;
        }
        ListBook* list = m_panel.List();
        // Read before the reload, which may move the current row. Deleting row 4 leads to row 3,
        // and deleting row 1 to 0, which means no current record.
        const int32_t above = list->CurrentRow() - 1;
        list->RemoveRow(record.row);
        reload();
        list->SetCurrentRow(above);
        m_spec.showRecord();
    });
}

void ListBookBase::ShowRecordPage(const std::function<void(int32_t&, const QStringList&)>& write)
{
    if (!HasPanel()) {
        return;
    }
    if (m_panel.List()->ShowCurrent() == nullptr) {
        // No record to show, so the browser must not keep the page of one that is gone.
        m_panel.Browser()->Navigate(mRovana::SkinTemplateFolder + u"nothing.html"_s);
        return;
    }
    const QStringList listed = m_panel.List()->RowKeys();
    // A copy, since write takes it by reference: what it changes there does not move the book's
    // current row.
    int32_t row = m_panel.List()->CurrentRow();
    write(row, listed);
    // Only after write has run, so the browser does not load the page of the record before.
    m_panel.Browser()->Navigate(m_pagePath);
}

// Answers whether the flag was set and clears it, so one cancel counts once.
bool TakeFormCancel(bool& cancel)
{
    if (!cancel) {
        return false;
    }
    cancel = false;
    return true;
}

void RunToolAction(const QString& key, const QList<ToolAction>& actions, const QString& place,
                   const QString& message)
{
    Trap(place, message, [&] {
        for (const ToolAction& action : actions) {
            if (action.key == key) {
                // The first action with the key runs and the search ends; an unknown key does
                // nothing.
                action.run();
                return;
            }
        }
    });
}

// The functions are copied into the connections, which last until the stepper or the context
// object is deleted. Deleting the context is how a panel cuts them off.
void ConnectStepper(UpDown* stepper, QObject* context, const QString& book, std::function<void()> up,
                    std::function<void()> down)
{
    QObject::connect(stepper, &UpDown::UpClick, context,
                     [book, up] { TrapLogOnly(book + u".mctludLog_UpClick"_s, [&] { up(); }); });
    QObject::connect(stepper, &UpDown::DownClick, context,
                     [book, down] { TrapLogOnly(book + u".mctludLog_DownClick"_s, [&] { down(); }); });
}

bool VehicleFileExists(const QString& path)
{
    // A blank path is ruled out first, and a folder does not count as a file.
    return !path.trimmed().isEmpty() && FileExists(path) && !FolderExists(path);
}

// Hands the filter out as a plain QObject, as its class is known only here. It works only while
// the caller keeps it, so the result has to be stored.
std::unique_ptr<QObject> ListKeyFilter(std::function<void(int16_t, int16_t)> keyDown)
{
    return std::make_unique<KeyFilter>(std::move(keyDown));
}

bool ListPanel::Create(MainWindowHost& host, const QString& listName, const QString& browserName)
{
    // The old panel goes first, so creating twice does not leave two lists in the window.
    Delete();
    m_events = std::make_unique<QObject>();
    QWidget* content = host.contentHost();
    // A false answer leaves the panel without list and browser, so Exists says no.
    if (!host.sideBar() || !content) {
        return false;
    }
    m_list = std::make_unique<ListBook>(content, listName);
    m_browser = panel::Browser(content, browserName);
    return true;
}

void ListPanel::SetFrame(QFrame* frame)
{
    m_frame = frame;
}

bool ListPanel::Exists() const
{
    // The window's widgets can be deleted apart from the panel, so each part is checked, and one
    // missing part makes the whole panel count as gone.
    return m_frame && m_list && m_list->widget() && m_browser;
}

QTreeWidget* ListPanel::Tree() const
{
    // Finishes a waiting fill, as its caller may read the rows; View leaves the fill waiting.
    return m_list ? m_list->list() : nullptr;
}

QTreeWidget* ListPanel::View() const
{
    return m_list ? m_list->widget() : nullptr;
}

BrowserControl* ListPanel::Browser() const
{
    return m_browser;
}

QFrame* ListPanel::Frame() const
{
    return m_frame;
}

void ListPanel::Delete()
{
    // Comes first, so that taking the widgets down does not call back into the book.
    Disconnect();
    m_list.reset();
    delete m_browser.data();
    delete m_frame.data();
}

void ListPanel::Hide()
{
    if (!Exists()) {
        return;
    }
    m_frame->hide();
    m_list->widget()->hide();
    m_browser->hide();
}

void ListPanel::ShowFrame(MainWindowHost& host)
{
    if (!Exists()) {
        return;
    }
    host.sideBar()->show();
    // Raised before it is shown, so it does not appear behind another frame in the side bar.
    m_frame->raise();
    m_frame->show();
}

void ListPanel::Place(MainWindowHost& host)
{
    if (!Exists()) {
        return;
    }
    m_frame->setGeometry(QRect(QPoint(0, 0), host.sideBar()->size()));
    m_list->Place();
    // The same rectangle as the list has: the two lie on top of each other, and which one is seen
    // depends on which is shown.
    m_browser->setGeometry(TwipsRectToPixels(mRovana::ContentArea));
}

} // namespace shell
