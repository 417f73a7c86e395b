/*
 * Drives a ListBook in a bare window and checks what it shows, sorts, stores and drops.
 * ListBookTest builds the window and the book; SteppedFill adds a 1000-row fill that can be run
 * one step at a time, and counts its starts, rows made and failures. The sort tests compare such a
 * fill with the same rows made at once in a second book. Reading rows through RowCount() completes
 * a fill that waits, so checks on the unfinished state go through widget(), which leaves it
 * waiting. The last tests cover the look settings, the test for a vehicle file and the thumbnail's
 * place in its frame.
 */
#include "ShellTestEnv.h"
#include "support/RowName.h"

#include "common/text/Twips.h"
#include "common/ui/mWndFunction.h"
#include "shell/ui/BookPanel.h"
#include "shell/ui/ListBook.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;
using shell::ListBook;
using shell::ListBookColumn;
namespace mr = mRovana;

namespace
{

/// A list book in a plain window, with the columns Date (1200 twips), Trip
/// (1365, right-aligned) and Memo (1207, not on a pixel edge).
class ListBookTest : public shelltest::ShellFolderTest
{
protected:
    // The window comes before the book, which puts its list into it. Each column is given as key,
    // caption, width in twips and alignment, where 1 is right-aligned; a fifth value, left out
    // here, marks a default width.
    void SetUp() override
    {
        ShellFolderTest::SetUp();
        window = std::make_unique<QWidget>();
        book = std::make_unique<ListBook>(window.get(), u"lvwTest"_s);
        book->SetColumns({{u"Date"_s, u"給油日"_s, 1200, 0},
                          {u"Trip"_s, u"区間走行距離"_s, 1365, 1},
                          {u"Memo"_s, u"メモ"_s, 1207, 0}});
    }
    // The book goes before the window that holds its list. Tests that reset either of them early
    // end here too, since resetting an empty unique_ptr does nothing.
    void TearDown() override
    {
        book.reset();
        window.reset();
        ShellFolderTest::TearDown();
    }

    // Null once the window is gone, so only a test that expects this may call it then.
    QTreeWidget* list() const { return book->list(); }
    // Fills the first two columns only; Memo stays empty.
    void addRow(const QString& key, const QString& date, const QString& trip)
    {
        QTreeWidgetItem* row = book->AppendRow(key);
        row->setText(0, date);
        row->setText(1, trip);
    }
    // The row keys from top to bottom as the list stands, so a test can check order and content in
    // one comparison.
    QStringList keys() const
    {
        QStringList k;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            k << ListBook::RowKey(list()->topLevelItem(i));
        }
        return k;
    }

    // Declared before the book so that, even without TearDown, the book would be destroyed first.
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ListBook> book;
};

TEST_F(ListBookTest, ListIsAHiddenChildOfTheContentHostAndGoesWithTheBook)
{
    EXPECT_EQ(list()->objectName(), u"lvwTest"_s);
    EXPECT_EQ(list()->parentWidget(), window.get());
    EXPECT_FALSE(list()->isVisibleTo(window.get()));
    EXPECT_FALSE(list()->header()->sectionsMovable());
    EXPECT_FALSE(list()->header()->stretchLastSection()) << "a stretched column would be stored stretched";
    // A QPointer turns null when its object is deleted, which shows that the book takes its list
    // along while the window still lives.
    const QPointer<QTreeWidget> made = list();
    book.reset();
    EXPECT_TRUE(made.isNull());
}

// The window deletes the list as its child, so the book is left without one. Each call must then
// do nothing, and the book's own end must not delete the list a second time.
TEST_F(ListBookTest, WindowGoingFirstLeavesTheBookHarmless)
{
    window.reset();
    EXPECT_EQ(list(), nullptr);
    EXPECT_TRUE(book->DraggedWidths().isEmpty());
    book->ApplyLook();
    book->SortOnce(0);
    book.reset();
}

TEST_F(ListBookTest, ColumnsCarryTheirKeysWidthsAndAlignment)
{
    ASSERT_EQ(list()->columnCount(), 3);
    EXPECT_EQ(list()->headerItem()->text(1), u"区間走行距離"_s);
    EXPECT_EQ(book->ColumnKey(1), u"Trip"_s);
    // A pixel is 15 twips here, so 1200 twips make a section of 80 pixels.
    EXPECT_EQ(list()->header()->sectionSize(0), TwipsToPixels(1200));
    addRow(u"s1"_s, u"2009/01/01"_s, u"400"_s);
    EXPECT_EQ(list()->topLevelItem(0)->textAlignment(1) & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(list()->topLevelItem(0)->textAlignment(0) & Qt::AlignRight, 0);
    EXPECT_EQ(keys(), QStringList{u"s1"_s});
}

TEST_F(ListBookTest, ABatchsRowsJoinTheListTogetherInOrderWithTheirCellsLook)
{
    book->SetCellTips(true);
    {
        // The batch needs a name: it lasts until the closing brace, and its end puts the rows into
        // the list. An unnamed one would end on this very line.
        const ListBook::RowBatch batch = book->Batch();
        addRow(u"s1"_s, u"2009/01/01"_s, u"400"_s);
        addRow(u"s2"_s, u"2009/02/01"_s, u"380.5"_s);
        EXPECT_EQ(book->widget()->topLevelItemCount(), 0) << "not before the batch ends";
    }
    ASSERT_EQ(keys(), (QStringList{u"s1"_s, u"s2"_s}));
    QTreeWidgetItem* second = list()->topLevelItem(1);
    EXPECT_EQ(second->text(1), u"380.5"_s);
    EXPECT_EQ(second->toolTip(1), u"380.5"_s);
    EXPECT_EQ(second->textAlignment(1) & Qt::AlignRight, Qt::AlignRight);
    // A cell set once the row is listed is shown and sorted by.
    list()->topLevelItem(0)->setText(1, u"9"_s);
    // Text order tells the two apart from numbers: descending, "9" comes before "380.5" because 9
    // is greater than 3, while by number s2 would lead.
    book->SortOnce(1);
    EXPECT_EQ(keys(), (QStringList{u"s1"_s, u"s2"_s})) << "descending by the text: 9 before 380.5";
    EXPECT_EQ(list()->topLevelItem(0)->text(1), u"9"_s);
}

// The counter `made` goes up with each call of the source, so it shows when a cell's text is
// really produced and that it is kept afterwards.
TEST_F(ListBookTest, CellsOfASourceAreMadeOnceWhenFirstReadShownOrSortedBy)
{
    const QStringList trips{u"400"_s, u"380.5"_s, u"9"_s};
    int made = 0;
    const auto source = std::make_shared<const ListBook::CellSource>([&](int32_t row, int column) {
        ++made;
        return column == 1 ? trips.at(row) : u"r"_s + QString::number(row);
    });
    {
        const ListBook::RowBatch batch = book->Batch();
        for (int32_t row = 0; row < 3; ++row) {
            book->AppendRow(u"k"_s + QString::number(row), source, row);
        }
    }
    EXPECT_EQ(made, 0) << "nothing made with the rows";
    EXPECT_EQ(list()->topLevelItem(1)->text(1), u"380.5"_s);
    EXPECT_EQ(list()->topLevelItem(1)->text(1), u"380.5"_s);
    EXPECT_EQ(made, 1);
    // The sort needs column 1 of all three rows. Row 1 has its text from the reads above, so only
    // rows 0 and 2 ask the source and the count goes from 1 to 3.
    book->SortOnce(1);
    EXPECT_EQ(keys(), (QStringList{u"k2"_s, u"k0"_s, u"k1"_s})) << "descending by the text: 9, 400, 380.5";
    EXPECT_EQ(made, 3);
    // A cell set from code is the row's own from then on.
    list()->topLevelItem(0)->setText(0, u"edited"_s);
    // Column 0 of this row was never asked of the source. The text set from code stands in its
    // place, so the count stays at 3, and reading the alignment makes no text either.
    EXPECT_EQ(list()->topLevelItem(0)->text(0), u"edited"_s);
    EXPECT_EQ(list()->topLevelItem(0)->textAlignment(1) & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(made, 3);
}

TEST_F(ListBookTest, RowsThatWaitAreMadeOnceWhenFirstNeededAndNotAfterASetUp)
{
    int fills = 0;
    // The fill appends through the same book that runs it. It must no longer count as waiting by
    // then, or its first addRow would start it again.
    const auto fill = [&] {
        ++fills;
        addRow(u"w1"_s, u"2009/01/01"_s, u"400"_s);
        addRow(u"w2"_s, u"2009/02/01"_s, u"410"_s);
    };
    book->FillWhenNeeded(fill);
    EXPECT_EQ(book->widget()->topLevelItemCount(), 0);
    EXPECT_EQ(fills, 0);
    // Appending a row first runs the waiting fill; otherwise "late" would stand above w1 and w2.
    addRow(u"late"_s, u"2009/03/01"_s, u"420"_s);
    EXPECT_EQ(keys(), (QStringList{u"w1"_s, u"w2"_s, u"late"_s})) << "a row added later comes after them";
    EXPECT_EQ(book->RowCount(), 3);
    EXPECT_EQ(fills, 1);

    // Two ways to drop a waiting fill: emptying the rows and setting up the columns. Neither runs
    // it, so the count is still 1 after the event loop has turned.
    book->FillWhenNeeded(fill);
    book->ClearRows();
    EXPECT_EQ(book->RowCount(), 0);
    book->FillWhenNeeded(fill);
    book->SetColumns({{u"Date"_s, u"給油日"_s, 1200, 0}});
    EXPECT_EQ(book->RowCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(fills, 1) << "a fill that waited is dropped with the rows it was for";

    // Once the event loop is idle the rows are made unasked, and only once.
    book->FillWhenNeeded(fill);
    // The second request replaces the first. Were both kept, the list would get four rows and the
    // count would reach 3.
    book->FillWhenNeeded(fill);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return book->widget()->topLevelItemCount() == 2; }, testsupport::kPatience));
    QCoreApplication::processEvents();
    EXPECT_EQ(fills, 2);
}

TEST_F(ListBookTest, OnlyDraggedColumnsReportTheirLiveWidth)
{
    // 1207 twips are about 80.5 pixels, so the width on screen cannot turn back into 1207.
    // Comparing it with the stored value would report a drag nobody made.
    EXPECT_TRUE(book->DraggedWidths().isEmpty()) << "Memo's 1207 twips is no pixel edge, yet undragged";
    // Resizing the section through the header stands for the driver's drag: 150 pixels times 15
    // are the 2250 twips expected.
    list()->header()->resizeSection(1, 150);
    const QList<QPair<QString, double>> expected{{u"Trip"_s, 2250.0}};
    EXPECT_EQ(book->DraggedWidths(), expected);

    // Set up again: the new widths are the undragged ones.
    book->SetColumns({{u"Trip"_s, u"区間走行距離"_s, 2250, 1}});
    EXPECT_TRUE(book->DraggedWidths().isEmpty());
}

TEST_F(ListBookTest, AColumnHiddenOrWidenedFromCodeIsNoDrag)
{
    // Width 0 hides the column, and a width above 0 shows it again, as the 1500 twips below do.
    // Neither counts as a drag, so nothing set from code is reported for storing.
    book->SetColumnWidth(book->ColumnOf(u"Trip"_s), 0);
    EXPECT_TRUE(list()->isColumnHidden(1));
    book->SetColumnWidth(book->ColumnOf(u"Memo"_s), 3000);
    EXPECT_EQ(list()->header()->sectionSize(2), TwipsToPixels(3000));
    EXPECT_TRUE(book->DraggedWidths().isEmpty());
    book->SetColumnWidth(book->ColumnOf(u"Trip"_s), 1500);
    EXPECT_FALSE(list()->isColumnHidden(1));
    EXPECT_EQ(book->ColumnOf(u"Nothing"_s), -1);
    book->SetColumnWidth(-1, 100); // no such column: nothing happens
}

// The two price columns differ only in their last value. Where it is true the width is a default
// and may grow to fit the caption; where it is false the width is the driver's and is kept, even
// if it cuts the caption off.
TEST_F(ListBookTest, ADefaultWidthShowsItsCaptionWholeAndADriversWidthStays)
{
    // 600 twips are 40 pixels: too narrow for either caption.
    book->SetColumns({{u"UnitPrice"_s, u"ガソリン単価"_s, 600, 1, true},
                      {u"Price"_s, u"ガソリン単価"_s, 600, 1, false},
                      {u"Memo"_s, u"メモ"_s, 4050, 0, true}});
    QHeaderView* header = list()->header();
    const int caption = header->sectionSizeHint(0);
    // The size hint alone would leave no room for the sort mark, hence the mark's size on top.
    EXPECT_GE(header->sectionSize(0), caption + header->style()->pixelMetric(QStyle::PM_HeaderMarkSize));
    EXPECT_EQ(header->sectionSize(1), TwipsToPixels(600)) << "a width the driver set stays as stored";
    EXPECT_EQ(header->sectionSize(2), TwipsToPixels(4050)) << "a wide enough default stays as it is";
    EXPECT_TRUE(book->DraggedWidths().isEmpty()) << "widened on screen only: nothing to store";
}

TEST_F(ListBookTest, SortAgainKeepsTheLastClicksColumnAndOrder)
{
    addRow(u"b"_s, u"2009/02/01"_s, u"300"_s);
    addRow(u"a"_s, u"2009/01/01"_s, u"500"_s);
    book->SortAgain();
    EXPECT_EQ(keys(), (QStringList{u"a"_s, u"b"_s})) << "ascending by the first column before any click";
    book->SortOnce(1);
    // Emptying the rows keeps the sort column and order, whereas a new SetColumns resets them.
    // Ascending would give x (100) before y (900), so y first proves the click is remembered.
    book->ClearRows();
    addRow(u"x"_s, u"2009/01/01"_s, u"100"_s);
    addRow(u"y"_s, u"2009/02/01"_s, u"900"_s);
    book->SortAgain();
    EXPECT_EQ(keys(), (QStringList{u"y"_s, u"x"_s})) << "still descending by the second column";
}

TEST_F(ListBookTest, HeaderClicksSortOnceFlippingTheOrderWhicheverColumn)
{
    addRow(u"b"_s, u"2009/02/01"_s, u"300"_s);
    addRow(u"a"_s, u"2009/01/01"_s, u"500"_s);
    addRow(u"c"_s, u"2009/03/01"_s, u"1000"_s);

    // The list starts ascending, so the first click turns it round.
    book->SortOnce(0);
    EXPECT_EQ(keys(), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
    EXPECT_EQ(list()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // The order belongs to the list and not to a column: the first click made it descending, so
    // this one on another column makes it ascending. By number the rows would be b, a, c.
    book->SortOnce(1);
    EXPECT_EQ(keys(), (QStringList{u"c"_s, u"b"_s, u"a"_s})) << "ascending by text: 1000, 300, 500";
    EXPECT_EQ(list()->header()->sortIndicatorOrder(), Qt::AscendingOrder);

    addRow(u"d"_s, u"2008/01/01"_s, u"9"_s);
    EXPECT_EQ(keys().last(), u"d"_s) << "a later row is not sorted in";
    EXPECT_FALSE(list()->header()->isSortIndicatorShown());
    EXPECT_FALSE(list()->isSortingEnabled());

    book->SetColumns({{u"Date"_s, u"給油日"_s, 1200, 0}});
    addRow(u"x"_s, u"2009/04/01"_s, {});
    addRow(u"y"_s, u"2009/05/01"_s, {});
    book->SortOnce(0);
    EXPECT_EQ(keys(), (QStringList{u"y"_s, u"x"_s})) << "a new set-up starts from ascending again";
}

/// Fills in steps: a few hundred rows of a cell source, the first column
/// repeating its texts so that a sort must keep equal rows in order.
class SteppedFill : public ListBookTest
{
protected:
    static constexpr int32_t kRows = 1000;

    /// The row keys "r0".."r<count - 1>", the first column's text "d" + a
    /// number of 0 to 12, the second a number counting down.
    static QString key(int32_t row) { return u"r"_s + QString::number(row); }
    // 13 rows in a row have 13 different first texts, then they repeat: rows 0, 13 and 26 are all
    // "d0". In the second column row 0 is "100000" and row 1 "99999"; as text "100000" sorts
    // first, so the order there is not simply the rows reversed.
    static QString cell(int32_t row, int column)
    {
        return column == 0 ? u"d"_s + QString::number(row * 7 % 13) : QString::number(100000 - row);
    }
    // What is returned runs when the fill starts, counts that start and hands back the steps that
    // append the rows. Both lambdas hold `this` and `into` by reference, so no step may run after
    // the book has gone; the prefix and the shared source are held by value.
    std::function<ListBook::RowSteps()> start(ListBook& into, const QString& prefix = {})
    {
        return [this, &into, prefix] {
            ++starts;
            const auto source = std::make_shared<const ListBook::CellSource>(
                [](int32_t row, int column) { return cell(row, column); });
            return ListBook::EachRow(kRows, [this, &into, prefix, source](int32_t row) {
                // Counted before the failure check, so the row that throws is included in `made`
                // though it never reaches the list.
                ++made;
                if (row == failAt) {
                    throw std::runtime_error("row");
                }
                into.AppendRow(prefix + key(row), source, row);
            });
        };
    }
    /// The fill of `into` in steps, its failures caught and counted; the
    /// rows emptied first, as a book's refill does.
    void fillInSteps(ListBook& into, bool sortAgain, const QString& prefix = {})
    {
        into.ClearRows();
        // The last argument is called with each step and decides how to run it. Catching here
        // keeps the exception out of the event loop, which runs the idle steps and must not be
        // thrown through.
        into.FillInStepsWhenNeeded(start(into, prefix), sortAgain, [this](const std::function<void()>& step) {
            try {
                step();
            } catch (const std::runtime_error&) {
                ++failures;
            }
        });
    }
    /// One step of the fill that waits; false once none waits.
    bool oneStep(ListBook& of) { return of.FillSome(QDeadlineTimer(0)); }
    /// The same rows made at once and sorted again, in a list of its own.
    QStringList atOnce(const std::function<void(ListBook&)>& sortAs)
    {
        // A second book in the same window, so its sort state starts fresh and `book` is left
        // alone. It runs start() too, and so adds to `starts` and `made`.
        ListBook other(window.get(), u"lvwOther"_s);
        other.SetColumns({{u"Date"_s, u"給油日"_s, 1200, 0}, {u"Trip"_s, u"区間走行距離"_s, 1365, 1}});
        sortAs(other);
        {
            // The batch must end before SortAgain, as its rows join the list only then.
            const ListBook::RowBatch batch = other.Batch();
            const ListBook::RowSteps steps = start(other)();
            while (steps()) {
            }
        }
        other.SortAgain();
        QStringList k;
        // Row() counts from 1, unlike topLevelItem().
        for (int32_t r = 1; r <= other.RowCount(); ++r) {
            k << ListBook::RowKey(other.Row(r));
        }
        return k;
    }
    static QStringList prefixed(const QString& prefix, int32_t count)
    {
        QStringList k;
        for (int32_t row = 0; row < count; ++row) {
            k << prefix + key(row);
        }
        return k;
    }

    int starts = 0;
    int made = 0;
    int failures = 0;
    // Row number that throws; -1 matches none.
    int32_t failAt = -1;
};

struct SortRow {
    const char* name;
    /// Header clicks on the empty list before the fill, on this column.
    int clicks;
    int column;
};
void PrintTo(const SortRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class SteppedSort : public SteppedFill, public ::testing::WithParamInterface<SortRow>
{
};

// The clicks come before the fill, so the sort state is already set when rows arrive. Since about
// 77 rows share each first-column text, the comparison also fails if the stepped sort orders equal
// rows differently from SortAgain.
TEST_P(SteppedSort, GivesTheRowsInTheOrderOfAFillAtOnce)
{
    const SortRow& r = GetParam();
    const auto click = [&r](ListBook& b) {
        for (int i = 0; i < r.clicks; ++i) {
            b.SortOnce(r.column);
        }
    };
    click(*book);
    fillInSteps(*book, true);
    int steps = 0;
    while (oneStep(*book)) {
        ++steps;
        ASSERT_EQ(book->widget()->topLevelItemCount(), 0) << "no row is in the list before the last step";
    }
    EXPECT_GT(steps, 5) << "made in steps";
    EXPECT_EQ(failures, 0);
    const QStringList stepped = keys();
    const auto indicator =
        std::pair(list()->header()->sortIndicatorSection(), list()->header()->sortIndicatorOrder());
    ASSERT_EQ(stepped.size(), kRows);

    const QStringList expected = atOnce(click);
    EXPECT_EQ(stepped, expected);
    EXPECT_EQ(indicator.first, r.column);
    // The list starts ascending and each click flips it, so an odd number of clicks means
    // descending.
    EXPECT_EQ(indicator.second, r.clicks % 2 == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    EXPECT_FALSE(list()->header()->isSortIndicatorShown());
    // One start for the fill in steps and one for atOnce.
    EXPECT_EQ(starts, 2) << "each fill takes its records once";
}

INSTANTIATE_TEST_SUITE_P(Rows, SteppedSort,
                         ::testing::Values(SortRow{"AscendingByTheFirstColumnBeforeAnyClick", 0, 0},
                                           SortRow{"DescendingAfterOneClick", 1, 0},
                                           SortRow{"BySecondColumnAfterTwoClicks", 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SteppedFill, WithoutSortTheRowsComeInTheirFillsOrder)
{
    fillInSteps(*book, false);
    while (oneStep(*book)) {
    }
    EXPECT_EQ(keys(), prefixed({}, kRows));
}

TEST_F(SteppedFill, AListAskedForMidwayIsWholeAndSorted)
{
    const QStringList expected = atOnce([](ListBook&) {});
    // atOnce counted a start of its own; from here only the fills under test count.
    starts = 0;
    // Midway through the rows, then midway through the sort.
    for (const int before : {2, 8}) {
        fillInSteps(*book, true);
        for (int i = 0; i < before; ++i) {
            ASSERT_TRUE(oneStep(*book));
        }
        EXPECT_EQ(book->widget()->topLevelItemCount(), 0);
        // Asking for the count finishes the fill from where it stood instead of starting over,
        // which is why two rounds give two starts below.
        EXPECT_EQ(book->RowCount(), kRows) << "after " << before << " steps";
        EXPECT_EQ(keys(), expected);
        EXPECT_FALSE(oneStep(*book)) << "nothing left to make";
        EXPECT_EQ(keys(), expected);
    }
    EXPECT_EQ(starts, 2);

    // A row appended midway comes after the fill's rows; the current record
    // is followed on the whole list.
    fillInSteps(*book, true);
    ASSERT_TRUE(oneStep(*book));
    book->SetCurrentKey(key(500), 0);
    EXPECT_TRUE(book->FollowCurrent(false));
    // CurrentRow counts from 1 and indexOf from 0.
    EXPECT_EQ(book->CurrentRow(), expected.indexOf(key(500)) + 1);
    addRow(u"late"_s, u"2009/01/01"_s, u"1"_s);
    EXPECT_EQ(book->RowCount(), kRows + 1);
    EXPECT_EQ(keys().last(), u"late"_s);
}

struct OvertakeRow {
    const char* name;
    // Takes the base fixture because OvertakenFill is declared only after this struct; a row that
    // needs the derived one casts down to it.
    std::function<void(SteppedFill&, ListBook&)> overtake;
    /// The rows left: those of a new fill "n", else none.
    bool newRows;
};
void PrintTo(const OvertakeRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class OvertakenFill : public SteppedFill, public ::testing::WithParamInterface<OvertakeRow>
{
public:
    // Public so that the table's lambda, which is outside the class, can reach the protected
    // fillInSteps. The prefix gives keys "nr0" to "nr999", which tell the new fill's rows from the
    // overtaken one's.
    void fillAgain(ListBook& b) { fillInSteps(b, false, u"n"_s); }
};

TEST_P(OvertakenFill, StopsAndLeavesOnlyWhatCameAfter)
{
    const OvertakeRow& r = GetParam();
    fillInSteps(*book, true);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(oneStep(*book));
    }
    r.overtake(*this, *book);
    // Taken after the overtaking, so the difference below counts only rows made later: 1000 for a
    // new fill, 0 where the rows were just dropped.
    const int madeBefore = made;
    // The idle turns make the rest, as after the window shows.
    EXPECT_TRUE(QTest::qWaitFor([] { return !ListBook::IdleFillsWaiting(); }, testsupport::kPatience));
    EXPECT_EQ(keys(), r.newRows ? prefixed(u"n"_s, kRows) : QStringList());
    EXPECT_EQ(made - madeBefore, r.newRows ? kRows : 0) << "the overtaken fill made no more rows";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OvertakenFill,
    ::testing::Values(
        OvertakeRow{"ByALaterFill",
                    [](SteppedFill& t, ListBook& b) { static_cast<OvertakenFill&>(t).fillAgain(b); }, true},
        OvertakeRow{"ByClearedRows", [](SteppedFill&, ListBook& b) { b.ClearRows(); }, false},
        OvertakeRow{"ByANewSetUp",
                    [](SteppedFill&, ListBook& b) {
                        b.SetColumns({{u"Date"_s, u"給油日"_s, 1200, 0}});
                    },
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SteppedFill, AFillOfABookThatGoesIsDroppedWithItsRows)
{
    fillInSteps(*book, true);
    ASSERT_TRUE(oneStep(*book));
    ASSERT_TRUE(oneStep(*book));
    const int madeBefore = made;
    // The fill holds a reference to this book, so a step run from now on would use a destroyed
    // object. The count must stay put, and the wait must still end with no fill left over.
    book.reset();
    EXPECT_TRUE(QTest::qWaitFor([] { return !ListBook::IdleFillsWaiting(); }, testsupport::kPatience));
    EXPECT_EQ(made, madeBefore);
}

TEST_F(SteppedFill, AFailingStepEndsTheFillWithTheRowsMadeSoFarUnsorted)
{
    // Rows 0 to 449 are appended and row 450 throws: 450 keys in the list, 451 calls counted. They
    // stay in fill order although a sort was asked for.
    failAt = 450;
    fillInSteps(*book, true);
    while (oneStep(*book)) {
    }
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(keys(), prefixed({}, 450));
    EXPECT_EQ(made, 451) << "no row after the failed one";
}

struct LookRow {
    const char* name;
    const char16_t* font;
    int32_t size;
    bool bold;
    bool italic;
    // Colours hold blue in the high byte and red in the low one, so 0x0000FF is red and 0x00FFFF
    // yellow.
    int32_t textBgr;
    int32_t backBgr;
    bool grid;
};
void PrintTo(const LookRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class ListBookLook : public ListBookTest, public ::testing::WithParamInterface<LookRow>
{
};

TEST_P(ListBookLook, FollowsTheListViewSettingsAsTheyAreNow)
{
    const LookRow& r = GetParam();
    // Fetched before ApplyLook, to tell the list's own delegate from the one that draws the grid.
    QAbstractItemDelegate* plain = list()->itemDelegate();
    mr::ListViewFontName = QString::fromUtf16(r.font);
    mr::ListViewFontSize = r.size;
    mr::ListViewFontBold = r.bold;
    mr::ListViewFontItalic = r.italic;
    mr::ListViewFontColor = r.textBgr;
    mr::ListViewBackColor = r.backBgr;
    mr::ListViewGrid = r.grid;
    book->ApplyLook();

    EXPECT_EQ(list()->font().family(), QFont(QString::fromUtf16(r.font)).family());
    EXPECT_EQ(list()->font().pointSize(), r.size);
    EXPECT_EQ(list()->font().bold(), r.bold);
    EXPECT_EQ(list()->font().italic(), r.italic);
    EXPECT_EQ(list()->palette().color(QPalette::Text),
              mWndFunction::ColorFromBgr(static_cast<uint32_t>(r.textBgr)));
    EXPECT_EQ(list()->palette().color(QPalette::Base),
              mWndFunction::ColorFromBgr(static_cast<uint32_t>(r.backBgr)));
    EXPECT_EQ(list()->palette().color(QPalette::Inactive, QPalette::Highlight),
              list()->palette().color(QPalette::Active, QPalette::Highlight))
        << "the current row stays marked while the focus is elsewhere";
    EXPECT_EQ(list()->itemDelegate() != plain, r.grid);

    // Switched back, the list's own delegate returns.
    mr::ListViewGrid = !r.grid;
    book->ApplyLook();
    // The grid is now the opposite of the row's setting: a row that began with it has the plain
    // delegate back, and one that began without it has another.
    EXPECT_EQ(list()->itemDelegate() == plain, r.grid);
}

INSTANTIATE_TEST_SUITE_P(Rows, ListBookLook,
                         ::testing::Values(LookRow{"DefaultsWithGrid", u"ＭＳ Ｐゴシック", 10, false, false,
                                                   0, 16777215, true},
                                           LookRow{"BoldItalicRedOnYellowWithoutGrid", u"Sans", 12, true,
                                                   true, 0x0000FF, 0x00FFFF, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FileRow {
    const char* name;
    const char16_t* path; ///< relative to the program folder; empty stands for itself
    bool exists;
};
void PrintTo(const FileRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class VehicleFile : public shelltest::ShellFolderTest, public ::testing::WithParamInterface<FileRow>
{
};

TEST_P(VehicleFile, ExistsOnlyAsAFile)
{
    testsupport::writeCp932(path(u"Data/Car/Car.rvd"_s), u"[SPEC]\n"_s);
    // A folder with a vehicle file's name, so that a check for mere existence would fail the test.
    QDir().mkpath(path(u"Data/Folder.rvd"_s));
    const QString relative = QString::fromUtf16(GetParam().path);
    // Empty and blank paths are passed as they are; joined to the program folder they would no
    // longer be the empty or blank input under test.
    const QString given = relative.isEmpty() || relative.trimmed().isEmpty() ? relative : path(relative);
    EXPECT_EQ(shell::VehicleFileExists(given), GetParam().exists);
}

INSTANTIATE_TEST_SUITE_P(Rows, VehicleFile,
                         ::testing::Values(FileRow{"Empty", u"", false}, FileRow{"Blank", u"  ", false},
                                           FileRow{"Missing", u"Data/Gone/Gone.rvd", false},
                                           FileRow{"FolderOfThatName", u"Data/Folder.rvd", false},
                                           FileRow{"ExistingFile", u"Data/Car/Car.rvd", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ThumbRow {
    const char* name;
    int32_t frameWidth;
    int32_t frameHeight;
    TwipsRect box;
};
void PrintTo(const ThumbRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class ThumbnailBox : public ::testing::TestWithParam<ThumbRow>
{
};

TEST_P(ThumbnailBox, KeepsFourToThreeAtTheFootOfTheFrame)
{
    EXPECT_EQ(shell::panel::ThumbnailArea(GetParam().frameWidth, GetParam().frameHeight), GetParam().box);
}

// The box leaves 50 twips at each side and 100 below, and its height is three quarters of its
// width, rounded down. For 1900 by 6000: width 1900 - 100 = 1800, height 1350, top 6000 - 1350 -
// 100 = 4550. For 1902 the width is 1802 and the height 1351.5, cut to 1351, which puts the top at
// 4549.
INSTANTIATE_TEST_SUITE_P(
    Rows, ThumbnailBox,
    ::testing::Values(ThumbRow{"SideBarWidth", 1900, 6000, {50, 4550, 1800, 1350}},
                      ThumbRow{"WidthNotDivisibleByFour", 1902, 6000, {50, 4549, 1802, 1351}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
