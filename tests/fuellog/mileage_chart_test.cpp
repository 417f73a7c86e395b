/*
 * Drives the mileage chart controller through its real widgets and settings, and checks what
 * reaches the Qt series, axis and legend. A test first sets fields of `settings`, then calls
 * open(), which writes and loads a log, creates the controller if there is none, initialises it
 * and draws. Later steps click buttons, change the combo box or emit series signals, and the
 * result is read back from the chart control and from the same settings object. Parameterised
 * suites repeat this path for chart types, pie sizes and bad stored values.
 */
#include "model_fixture.h"

#include "common/text/Twips.h"
#include "common/ui/NumUpDown.h"
#include "fuellog/MileageSettings.h"
#include "fuellog/ui/MileageChart.h"
#include "support/FitCheck.h"
#include "support/RowName.h"
#include "support/ShellFixture.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QHash>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QPushButton>
#include <QScatterSeries>
#include <QTest>
#include <QValueAxis>

#include <memory>

using namespace Qt::StringLiterals;
using fuellog::ChartControl;
using fuellog::chart::ChartWindow;

namespace
{

/// The real main window offscreen, a fuel log of `n` fill-ups on the days
/// 2009/01/01, 01/02, ... and the chart controller over both.
class MileageChartTest : public fuellogtest::MileageLogTest
{
protected:
    void SetUp() override
    {
        MileageLogTest::SetUp();
        testsupport::ResetShellState();
        // Must exist before open(), which hands this one widget to the controller twice, as the
        // parent of both its parts.
        form = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        // The controller goes before the form: its controls live in that form, and a form
        // destroyed first would take its child widgets along while the controller still points to
        // them.
        chart.reset();
        form.reset();
        testsupport::ReleaseShellState();
        MileageLogTest::TearDown();
    }

    // `i` counts from 0, so day(0) is 2009/01/01. The padding keeps text order equal to record
    // order up to i = 98; the text need not be a calendar date, as day(89) gives 2009/01/90.
    static QString day(int i) { return u"2009/01/"_s + QString::number(i + 1).rightJustified(2, u'0'); }

    /// Writes and loads `n` fill-ups (economy 10 + i, 30 + i litres, 120 + i
    /// yen, 400 + 10 i km), creates the controller and draws as the book does.
    void open(int n)
    {
        QString text;
        // Every column rises with i, so a cell tells which record it came from: record 2 has
        // economy 12, 32 litres, 122 yen, 420 km and an `Od` of 1800.
        for (int i = 0; i < n; ++i) {
            text += fuellogtest::Section(u"s"_s + QString::number(i),
                                         {{u"Date"_s, day(i)},
                                          {u"Mileage"_s, QString::number(10 + i)},
                                          {u"Amount"_s, QString::number(30 + i)},
                                          {u"UnitPrice"_s, QString::number(120 + i)},
                                          {u"Trip"_s, QString::number(400 + 10 * i)},
                                          {u"Od"_s, QString::number(1000 + 400 * i)}});
        }
        // With n = 0 no log is written here, and the load below must still succeed.
        if (n > 0) {
            writeLog(text);
        }
        // ASSERT_TRUE returns from the enclosing function, so a helper that uses it has to return
        // void.
        ASSERT_TRUE(log.LogGetData());
        // A second open() in one test keeps the controller and only reloads, initialises and draws
        // again. A test that wants a new controller on the same settings resets `chart` first.
        if (!chart) {
            chart = std::make_unique<fuellog::MileageChart>(form.get(), form.get(), log, settings);
        }
        // Initialising takes the stored settings over into the controls; drawing then shows the
        // window that came out of it.
        chart->Chart_Initialize();
        chart->Chart_Draw();
    }

    ChartControl& control() { return chart->control(); }
    void showChart(int width, int height)
    {
        // The form is 200 pixels larger each way, so the view at its top left corner fits into it
        // whole.
        form->resize(width + 200, height + 200);
        chart->chMileageChart->setGeometry(0, 0, width, height);
        form->show();
        chart->chMileageChart->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), testsupport::kPatience));
        // Exposure alone does not mean that the chart has been laid out. Waiting for a plot area
        // with some width keeps later geometry checks from reading an empty rectangle.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return qchart()->plotArea().width() > 0; }, testsupport::kPatience));
    }
    /// The chart of chMileageChart, drawn as it is when shown.
    QChart* qchart() { return control().chart(); }
    /// The dates on the category axis.
    QStringList categories() { return control().categoryLabels(); }
    // Both ends are included: days(2, 4) gives the three labels 2009/01/03 to 2009/01/05.
    QStringList days(int first, int last)
    {
        QStringList d;
        for (int i = first; i <= last; ++i) {
            d << day(i);
        }
        return d;
    }
    // Series are numbered from 1 in these tests and in the chart control, while chkSeries counts
    // from 0: box(1) is element 0.
    QCheckBox* box(int n) { return chart->chkSeries.at(static_cast<size_t>(n - 1)); }
    // Picks a type as a user would. setCurrentIndex() does not emit activated(), which Qt keeps
    // for a choice made by the user, so the signal is emitted by hand afterwards.
    void chooseType(int position)
    {
        chart->cmbChartType->setCurrentIndex(position);
        Q_EMIT chart->cmbChartType->activated(position);
    }

    /// The window the chart tab is built in (side bar and content host alike).
    std::unique_ptr<QWidget> form;
    // Shared with the controller, which writes changes back into it, so tests set it before open()
    // and read it afterwards. It is declared before `chart` and therefore outlives it.
    fuellog::MileageSettings settings;
    std::unique_ptr<fuellog::MileageChart> chart;
};

TEST_F(MileageChartTest, HandsTheWindowAndTheSeriesSettingsToTheChart)
{
    settings.ChartDay = 3;
    open(5);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    // Five records with three shown start at 5 - 3 = 2, so the window covers the newest records, 2
    // to 4.
    EXPECT_EQ(chart->window(), (ChartWindow{2, 3}));
    EXPECT_EQ(control().ColumnCount(), 4);
    EXPECT_EQ(control().ChartType(), 0);
    EXPECT_EQ(categories(), days(2, 4));
    // A row is the date followed by one cell per series, which makes five texts for four columns.
    // Cell n therefore belongs to series n, and the loop below can use at(n) directly.
    const QList<QStringList> expectedRows = {{day(2), u"12"_s, u"32"_s, u"122"_s, u"420"_s},
                                             {day(3), u"13"_s, u"33"_s, u"123"_s, u"430"_s},
                                             {day(4), u"14"_s, u"34"_s, u"124"_s, u"440"_s}};
    EXPECT_EQ(control().Data(), expectedRows);

    // "3D 棒": four bar series, each on its own scale and in its own
    // colour, named in the legend once.
    const QStringList labels = {u"燃費"_s, u"給油量"_s, u"ガソリン単価"_s, u"区間走行距離"_s};
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 0)};
    // The legend lays its entries out only on a chart of some size.
    showChart(800, 500);
    int legendEntries = 0;
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(control().SeriesLabel(n), labels.at(n - 1));
        EXPECT_FALSE(control().SeriesExcluded(n));
        EXPECT_EQ(control().SeriesFillColor(n), colours[n - 1]);
        EXPECT_EQ(control().SeriesType(n), fuellog::DefaultSeries()[static_cast<size_t>(n - 1)].ChartType);
        const QList<QAbstractSeries*> drawn = control().qtSeries(n);
        ASSERT_EQ(drawn.size(), 1);
        auto* bars = qobject_cast<QBarSeries*>(drawn.first());
        ASSERT_NE(bars, nullptr);
        // Each series has a bar series of its own with one set in it, since bars sharing one
        // series could not have separate value axes.
        ASSERT_EQ(bars->count(), 1);
        QBarSet* own = bars->barSets().at(0);
        EXPECT_EQ(own->label(), labels.at(n - 1));
        EXPECT_EQ(own->color(), colours[n - 1]);
        ASSERT_EQ(own->count(), 3);
        // First and last bar of the window: for series 1 these are 12 and 14.
        EXPECT_DOUBLE_EQ(own->at(0), expectedRows.at(0).at(n).toDouble());
        EXPECT_DOUBLE_EQ(own->at(2), expectedRows.at(2).at(n).toDouble());
        const QList<QAbstractAxis*> axes = bars->attachedAxes();
        ASSERT_EQ(axes.size(), 2);
        // The category axis and the value axis may be attached in either order, so the cast
        // decides which one is the value axis.
        auto* value = qobject_cast<QValueAxis*>(axes.at(0)) ? qobject_cast<QValueAxis*>(axes.at(0))
                                                            : qobject_cast<QValueAxis*>(axes.at(1));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->titleText(), labels.at(n - 1));
        // The scale has to include zero and reach the highest bar, which is in the last row
        // because the values rise with the record.
        EXPECT_LE(value->min(), 0);
        EXPECT_GE(value->max(), expectedRows.at(2).at(n).toDouble());
        // A bar series has one legend marker per bar set, so a sum of four over the loop means one
        // visible entry for each series.
        for (QLegendMarker* m : qchart()->legend()->markers(bars)) {
            legendEntries += m->isVisible() ? 1 : 0;
        }
    }
    EXPECT_EQ(legendEntries, 4);
    EXPECT_TRUE(control().ShowLegend());
    EXPECT_TRUE(qchart()->legend()->isVisible());
    EXPECT_EQ(control().FootnoteText(), u"※　系列をダブルクリックする事で色を変更できます。"_s);
    EXPECT_EQ(control().FootnoteColor(), QColor(0, 0, 255));
    // Text and colour are checked twice: as the control's properties above, and on the item in the
    // scene that shows them.
    ASSERT_NE(control().footnoteItem(), nullptr);
    EXPECT_EQ(control().footnoteItem()->text(), control().FootnoteText());
    EXPECT_EQ(control().footnoteItem()->brush().color(), QColor(0, 0, 255));
}

// One entry of the chart type list: `position` is its index in the combo box, `code` the chart
// type which that index stands for. They are equal in most rows but not in all.
struct TypeCase {
    // Becomes part of the test's name, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char* name;
    int position;
    int code;
    /// The Qt series class drawing series 1 to 4.
    const char* classes[4];
};

// GoogleTest finds this overload through the parameter's namespace and uses it when it prints the
// parameter; a struct without one would be shown as raw bytes.
void PrintTo(const TypeCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class ChartTypeSwitch : public MileageChartTest, public ::testing::WithParamInterface<TypeCase>
{
};

TEST_P(ChartTypeSwitch, DrawsTheSeriesInTheChosenType)
{
    const TypeCase& c = GetParam();
    settings.ChartDay = 4;
    open(4);
    chooseType(c.position);
    // The settings keep the position in the list, not the code. For the pie row that is 10 here
    // and 14 in the two checks below.
    EXPECT_EQ(settings.ChartType, c.position);
    EXPECT_EQ(chart->ChartTypeCode(), c.code);
    EXPECT_EQ(control().ChartType(), c.code);
    for (int n = 1; n <= 4; ++n) {
        const QList<QAbstractSeries*> drawn = control().qtSeries(n);
        ASSERT_FALSE(drawn.isEmpty()) << n;
        // className() is compared as text, so that one loop can check a different Qt class for
        // each series, as the combined type needs.
        EXPECT_STREQ(drawn.first()->metaObject()->className(), c.classes[n - 1]) << n;
        EXPECT_EQ(drawn.first()->name(), control().SeriesLabel(n));
    }
    EXPECT_TRUE(ui->messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Types, ChartTypeSwitch,
    ::testing::Values(
        TypeCase{"Bar2D", 1, 1, {"QBarSeries", "QBarSeries", "QBarSeries", "QBarSeries"}},
        TypeCase{"Line3D", 2, 2, {"QLineSeries", "QLineSeries", "QLineSeries", "QLineSeries"}},
        TypeCase{"Line2D", 3, 3, {"QLineSeries", "QLineSeries", "QLineSeries", "QLineSeries"}},
        TypeCase{"Area2D", 5, 5, {"QAreaSeries", "QAreaSeries", "QAreaSeries", "QAreaSeries"}},
        TypeCase{"Step2D", 7, 7, {"QLineSeries", "QLineSeries", "QLineSeries", "QLineSeries"}},
        // Combined: series types 0, 5, 7 and 9 by default.
        TypeCase{"Combined2D", 9, 9, {"QBarSeries", "QLineSeries", "QAreaSeries", "QLineSeries"}},
        TypeCase{"Pie", 10, 14, {"QPieSeries", "QPieSeries", "QPieSeries", "QPieSeries"}},
        TypeCase{
            "Scatter", 11, 16, {"QScatterSeries", "QScatterSeries", "QScatterSeries", "QScatterSeries"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Category i reaches from i - 0.5 to i + 0.5, and each value gives one point at either edge. The
// values 10, 11 and 12 therefore become six points, with the upright jumps at 0.5 and 1.5.
TEST_F(MileageChartTest, StepChartHoldsEachValueAcrossItsCategory)
{
    settings.ChartDay = 3;
    settings.ChartType = 7;
    open(3);
    auto* steps = qobject_cast<QLineSeries*>(control().qtSeries(1).value(0));
    ASSERT_NE(steps, nullptr);
    const QList<QPointF> expected = {{-0.5, 10}, {0.5, 10}, {0.5, 11}, {1.5, 11}, {1.5, 12}, {2.5, 12}};
    EXPECT_EQ(steps->points(), expected);
}

TEST_F(MileageChartTest, PieOfTheNextInitialisationGetsItsCodeAgain)
{
    open(3);
    chooseType(10);
    EXPECT_EQ(settings.ChartType, 10);
    auto* pie = qobject_cast<QPieSeries*>(control().qtSeries(1).value(0));
    ASSERT_NE(pie, nullptr);
    // Only the controller goes; `settings` keeps position 10. The new controller has to turn that
    // position into code 14 again instead of taking 10 itself as the code.
    chart.reset();
    open(3);
    EXPECT_EQ(chart->cmbChartType->currentIndex(), 10);
    EXPECT_EQ(control().ChartType(), 14);
}

/// The rectangles the drawn pies cover in the chart's scene, one per pie:
/// the union of its slices' items, each slice pulled out as the mouse pulls
/// it, so the worst case is measured.
QList<QRectF> DrawnPies(QChart& c)
{
    // Keyed by the parent item, which the slices of one pie have in common, so that their
    // rectangles add up to one per pie.
    QHash<QGraphicsItem*, QRectF> pies;
    for (QGraphicsItem* item : c.scene()->items()) {
        const QGraphicsObject* object = item->toGraphicsObject();
        // The slice items belong to a class private to Qt Charts, so they are recognised by the
        // end of their class name. toGraphicsObject() gives null for items that are no QObject,
        // and these are passed over.
        if (object == nullptr || !QByteArray(object->metaObject()->className()).endsWith("PieSliceItem")) {
            continue;
        }
        // A pie met for the first time gets a null rectangle here, and united() with a null
        // rectangle returns the other one unchanged.
        QRectF& r = pies[item->parentItem()];
        r = r.united(item->sceneBoundingRect());
    }
    // The order of a hash is unspecified, so callers may count and compare the rectangles but
    // cannot tell which series one belongs to.
    return pies.values();
}

// A size of the chart view in pixels and the number of pies that have to share it.
struct PieCase {
    const char* name;
    int width;
    int height;
    int shown; ///< series left shown
};

void PrintTo(const PieCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class PieLayout : public MileageChartTest, public ::testing::WithParamInterface<PieCase>
{
};

TEST_P(PieLayout, EachPieIsWholeAndApartInsideThePlot)
{
    const PieCase& c = GetParam();
    settings.ChartDay = 5;
    settings.ChartType = 10;
    // Unticks the series behind the first `shown`: with shown = 3 only Series[3], the fourth one,
    // is switched off.
    for (int n = c.shown; n < 4; ++n) {
        settings.Series[static_cast<size_t>(n)].Check = 0;
    }
    open(5);
    showChart(c.width, c.height);
    for (int n = 1; n <= c.shown; ++n) {
        auto* pie = qobject_cast<QPieSeries*>(control().qtSeries(n).value(0));
        ASSERT_NE(pie, nullptr);
        for (QPieSlice* slice : pie->slices()) {
            // The distance is a share of the pie's radius, so 0.1 moves each slice outwards by a
            // tenth of it.
            slice->setExplodeDistanceFactor(0.1);
            slice->setExploded(true);
        }
    }
    // Lets the changes to the slices reach the items in the scene before these are measured.
    QCoreApplication::processEvents();
    // plotArea() is in the chart's coordinates, while DrawnPies() measures in the scene's, so the
    // plot is mapped before the two are compared.
    const QRectF plot = qchart()->mapToScene(qchart()->plotArea()).boundingRect();
    const QList<QRectF> pies = DrawnPies(*qchart());
    ASSERT_EQ(pies.size(), c.shown);
    for (qsizetype i = 0; i < pies.size(); ++i) {
        // One unit of slack on each side keeps rounding from counting as a cut.
        EXPECT_TRUE(plot.adjusted(-1, -1, 1, 1).contains(pies.at(i)))
            << "pie " << i << " is cut by the plot's edge";
        // Starting at i + 1 compares each pair once: four pies make six pairs.
        for (qsizetype j = i + 1; j < pies.size(); ++j) {
            EXPECT_FALSE(pies.at(i).intersects(pies.at(j))) << "pies " << i << " and " << j << " overlap";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PieLayout,
                         ::testing::Values(PieCase{"Narrow", 520, 420, 4}, PieCase{"Wide", 1200, 420, 4},
                                           PieCase{"Tall", 480, 800, 3}, PieCase{"OneWide", 900, 300, 1},
                                           PieCase{"TwoSquare", 600, 600, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MileageChartTest, TickBoxesStoreCheckAndLeaveTheSeriesOut)
{
    settings.ChartDay = 3;
    open(3);
    // click() toggles the box and runs its handlers before it returns, so the stored value and the
    // redrawn chart can be checked at once.
    box(2)->click();
    EXPECT_EQ(settings.Series[1].Check, 0);
    EXPECT_TRUE(control().SeriesExcluded(2));
    EXPECT_TRUE(control().qtSeries(2).isEmpty());
    EXPECT_FALSE(control().qtSeries(1).isEmpty());

    box(2)->click();
    EXPECT_EQ(settings.Series[1].Check, 1);
    EXPECT_FALSE(control().qtSeries(2).isEmpty());
}

TEST_F(MileageChartTest, StoredChecksSetTheBoxes)
{
    settings.Series[2].Check = 0;
    // A greyed box (2) is not ticked: the series is hidden and stored so.
    settings.Series[3].Check = 2;
    open(3);
    EXPECT_TRUE(box(1)->isChecked());
    EXPECT_FALSE(box(3)->isChecked());
    EXPECT_FALSE(box(4)->isChecked());
    // Initialising also writes the setting back: the stored 2 has become 0, matching the unticked
    // box.
    EXPECT_EQ(settings.Series[3].Check, 0);
    EXPECT_TRUE(control().qtSeries(3).isEmpty());
    EXPECT_TRUE(control().qtSeries(4).isEmpty());
}

TEST_F(MileageChartTest, PagingButtonsMoveTheWindowAcrossTenRecords)
{
    settings.ChartDay = 3;
    open(10);
    // Ten records with three shown start at 10 - 3 = 7.
    EXPECT_EQ(categories(), days(7, 9));
    // Each click moves the start by the window's size, held between 0 and 7. Going back from 1
    // would give -2 and stops at 0; going on from 6 would give 9 and stops at 7, where a further
    // click changes nothing.
    const std::pair<QPushButton*, ChartWindow> steps[] = {
        {chart->cmdPrev, {4, 3}}, {chart->cmdPrev, {1, 3}}, {chart->cmdPrev, {0, 3}},
        {chart->cmdNext, {3, 3}}, {chart->cmdNext, {6, 3}}, {chart->cmdNext, {7, 3}},
        {chart->cmdNext, {7, 3}},
    };
    for (const auto& [button, expected] : steps) {
        button->click();
        EXPECT_EQ(chart->window(), expected);
        EXPECT_EQ(categories(), days(expected.start, expected.start + 2));
    }
}

TEST_F(MileageChartTest, SizeBoxGrowsAndShrinksTheWindow)
{
    settings.ChartDay = 3;
    open(10);
    EXPECT_EQ(chart->numChartDay->Min(), 1);
    // The upper limit is the number of records loaded, so the box cannot ask for more than there
    // are.
    EXPECT_EQ(chart->numChartDay->Max(), 10);
    EXPECT_EQ(chart->numChartDay->Value(), 3);
    // The newest record stays in view and the start moves: size 4 starts at 6, size 3 at 7 and
    // size 8 at 2.
    chart->numChartDay->setValue(4);
    EXPECT_EQ(categories(), days(6, 9));
    EXPECT_EQ(settings.ChartDay, 4);
    chart->numChartDay->setValue(3);
    EXPECT_EQ(categories(), days(7, 9));
    chart->numChartDay->setValue(8);
    EXPECT_EQ(categories(), days(2, 9));
}

TEST_F(MileageChartTest, EmptyLogShowsOneCategoryAndTheFirstFillUpFillsTheWindow)
{
    settings.ChartDay = 5;
    // Without records the axis still gets one category, which carries a notice in place of a date.
    open(0);
    EXPECT_EQ(categories(), QStringList{u"ログがありません"_s});
    // An empty log keeps the window size the driver chose.
    EXPECT_EQ(settings.ChartDay, 5);
    EXPECT_TRUE(ui->messages.empty());
    // Paging with nothing to page through must stay silent.
    chart->cmdNext->click();
    chart->cmdPrev->click();
    EXPECT_TRUE(ui->messages.empty());

    // Loads the first record into the same controller. The size kept at 5 until now is cut to the
    // one record there is.
    open(1);
    EXPECT_EQ(settings.ChartDay, 1);
    EXPECT_EQ(categories(), days(0, 0));
}

TEST_F(MileageChartTest, StoredSizeLargerThanTheLogShowsEveryRecord)
{
    // 40 exceeds the six records, so the size is cut to 6 and stored that way, and the window
    // starts at 0.
    settings.ChartDay = 40;
    open(6);
    EXPECT_EQ(settings.ChartDay, 6);
    EXPECT_EQ(categories(), days(0, 5));
}

TEST_F(MileageChartTest, InitialisingTwiceKeepsTwelveTypes)
{
    open(3);
    // open() has already initialised once, so this is the second run on the same combo box;
    // entries added without clearing it would make 24.
    chart->Chart_Initialize();
    ASSERT_EQ(chart->cmbChartType->count(), 12);
    EXPECT_EQ(chart->cmbChartType->itemText(10), u"円"_s);
    EXPECT_EQ(chart->cmbChartType->itemData(10).toInt(), 14);
    // A QPointer turns null when its object is destroyed, so it can still be asked after the
    // controls are gone.
    const QPointer<QFrame> frame = chart->fraMileGraph;
    const QPointer<QChartView> view = chart->chMileageChart;
    chart.reset();
    // The book's release takes the tab's controls with it.
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(view.isNull());
}

// Stored values outside the accepted range. Each row breaks only one of the two, so a failure
// points to the value that caused it.
struct BadStored {
    const char* name;
    int chartType;
    int check;
};

void PrintTo(const BadStored& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class MileageChartBadStored : public MileageChartTest, public ::testing::WithParamInterface<BadStored>
{
};

TEST_P(MileageChartBadStored, EndsTheInitialisationWithItsMessage)
{
    settings.ChartType = GetParam().chartType;
    settings.Series[0].Check = GetParam().check;
    open(3);
    // open() draws even after the initialisation has failed. The list must hold exactly this one
    // text, so the draw may not add a message of its own.
    EXPECT_EQ(ui->messageTexts(), QStringList{u"燃費グラフ初期化エラー"_s});
    EXPECT_TRUE(errorLog().contains(QByteArray("cMileage.Chart_Initialize")));
    EXPECT_EQ(chart->cmbChartType->count(), 12);
}

// The list has positions 0 to 11, so 12 lies just past its end and -1 just before its start. A box
// knows the states 0 to 2, so 3 is the first value it cannot take.
INSTANTIATE_TEST_SUITE_P(Values, MileageChartBadStored,
                         ::testing::Values(BadStored{"ChartTypeTwelve", 12, 1},
                                           BadStored{"ChartTypeNegative", -1, 1},
                                           BadStored{"CheckThree", 0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MileageChartTest, DoubleClickOnALineRecoloursItAtOnce)
{
    settings.ChartType = 3;
    open(3);
    auto* line = qobject_cast<QLineSeries*>(control().qtSeries(1).value(0));
    ASSERT_NE(line, nullptr);
    // The dialog's answer holds red in the lowest byte and blue in the third: 0x00FF8040 is red
    // 0x40, green 0x80 and blue 0xFF.
    ui->answerNextColor(0x00FF8040u);
    // Emitted by hand in place of a mouse event; the point is that of the second record, with
    // economy 11.
    Q_EMIT line->doubleClicked(QPointF(1, 11));
    ASSERT_EQ(ui->colorRequests.size(), 1u);
    EXPECT_EQ(ui->colorRequests.front(), 0x0000FFu); // red 255 of series 1
    EXPECT_EQ(settings.Series[0].Red, 0x40);
    EXPECT_EQ(settings.Series[0].Green, 0x80);
    EXPECT_EQ(settings.Series[0].Blue, 0xFF);
    // Read through the pointer taken before the signal, so the colour has to arrive at the line
    // already on the chart.
    EXPECT_EQ(line->pen().color(), QColor(0x40, 0x80, 0xFF));
    EXPECT_EQ(control().SeriesLineColor(1), QColor(0x40, 0x80, 0xFF));
}

TEST_F(MileageChartTest, DoubleClickOnABarRecoloursItsFill)
{
    open(3);
    auto* bars = qobject_cast<QBarSeries*>(control().qtSeries(2).value(0));
    ASSERT_NE(bars, nullptr);
    // Red is the lowest byte here too: 0x30 red, 0x20 green and 0x10 blue.
    ui->answerNextColor(0x00102030u);
    Q_EMIT bars->doubleClicked(0, bars->barSets().at(0));
    EXPECT_EQ(bars->barSets().at(0)->color(), QColor(0x30, 0x20, 0x10));
    EXPECT_EQ(settings.Series[1].Red, 0x30);
    EXPECT_EQ(settings.Series[1].Blue, 0x10);
}

TEST_F(MileageChartTest, CancelledColourDialogChangesNothing)
{
    open(3);
    // A copy, not a reference, so that it can be compared with the setting after the call.
    const fuellog::SeriesSetting before = settings.Series[3];
    // An answer without a value stands for a dialog closed without choosing a colour.
    ui->answerNextColor(std::nullopt);
    chart->ChartSeriesActivated(4);
    EXPECT_EQ(settings.Series[3], before);
    EXPECT_EQ(control().SeriesFillColor(4), QColor(255, 255, 0));
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(MileageChartTest, CrowdedDatesStandUprightAndAreThinnedOut)
{
    settings.ChartDay = 3;
    open(90);
    showChart(700, 400);
    auto* axis = qobject_cast<QBarCategoryAxis*>(qchart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    // The angle is settled only while events are processed, hence the wait. Three dates fit side
    // by side and stay level.
    EXPECT_TRUE(QTest::qWaitFor([&] { return axis->labelsAngle() == 0 && qchart()->plotArea().width() > 0; },
                                testsupport::kPatience));

    chart->numChartDay->setValue(90);
    // Looked up again, so that the checks read the axis the chart holds after the change of size.
    axis = qobject_cast<QBarCategoryAxis*>(qchart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return axis->labelsAngle() == -90; }, testsupport::kPatience));
    const QStringList shown = categories();
    ASSERT_EQ(shown.size(), 90);
    EXPECT_EQ(shown.last(), day(89));
    // A label left out shows as an empty text. At least one must be missing, and fewer than 89 of
    // the 90 means that at least two dates remain, the last one among them.
    EXPECT_GT(shown.count(QString()), 0);
    EXPECT_LT(shown.count(QString()), 89);
    // The axis still holds one distinct category per fill-up.
    EXPECT_EQ(axis->count(), 90);
}

// QBarCategoryAxis does not keep equal texts twice, so two fill-ups of one day need categories
// that differ inside the axis while their labels still read the same. The line then has its points
// at x = 0 and x = 1.
TEST_F(MileageChartTest, TwoFillUpsOfOneDateKeepTheirOwnCategories)
{
    writeLog(fuellogtest::Section(u"a"_s, {{u"Date"_s, u"2009/03/01"_s}, {u"Mileage"_s, u"11"_s}}) +
             fuellogtest::Section(u"b"_s, {{u"Date"_s, u"2009/03/01"_s}, {u"Mileage"_s, u"13"_s}}));
    settings.ChartDay = 2;
    settings.ChartType = 3;
    ASSERT_TRUE(log.LogGetData());
    // Repeats the steps of open() by hand, because open() would write its own log over this one.
    chart = std::make_unique<fuellog::MileageChart>(form.get(), form.get(), log, settings);
    chart->Chart_Initialize();
    chart->Chart_Draw();
    EXPECT_EQ(categories(), (QStringList{u"2009/03/01"_s, u"2009/03/01"_s}));
    auto* line = qobject_cast<QLineSeries*>(control().qtSeries(1).value(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->points(), (QList<QPointF>{{0, 11}, {1, 13}}));
}

// Two records without a date would both have an empty category text. Each still needs its own
// place on the axis, otherwise the dated bar would stand under the wrong label.
TEST_F(MileageChartTest, FillUpsWithoutADateStillHaveACategoryEach)
{
    // Written by hand: two records without Date sort first.
    writeLog(fuellogtest::Section(u"x"_s, {{u"Mileage"_s, u"9"_s}}) +
             fuellogtest::Section(u"y"_s, {{u"Mileage"_s, u"10"_s}}) +
             fuellogtest::Section(u"z"_s, {{u"Date"_s, u"2009/03/01"_s}, {u"Mileage"_s, u"11"_s}}));
    settings.ChartDay = 3;
    ASSERT_TRUE(log.LogGetData());
    chart = std::make_unique<fuellog::MileageChart>(form.get(), form.get(), log, settings);
    chart->Chart_Initialize();
    chart->Chart_Draw();
    auto* axis = qobject_cast<QBarCategoryAxis*>(qchart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    // One category per bar: the dated fill-up keeps its own label.
    EXPECT_EQ(axis->count(), 3);
    EXPECT_EQ(categories(), (QStringList{QString(), QString(), u"2009/03/01"_s}));
}

TEST_F(MileageChartTest, RedrawingAnAreaChartLetsGoOfItsEdges)
{
    settings.ChartDay = 3;
    settings.ChartType = 5;
    open(5);
    auto* area = qobject_cast<QAreaSeries*>(control().qtSeries(1).value(0));
    ASSERT_NE(area, nullptr);
    // The two edges are QLineSeries objects apart from the area itself. Watching them shows
    // whether a redraw destroys them too or lets them pile up.
    const QPointer<QLineSeries> upper(area->upperSeries());
    const QPointer<QLineSeries> lower(area->lowerSeries());
    ASSERT_FALSE(upper.isNull());
    ASSERT_FALSE(lower.isNull());
    // Five records with three shown start at 2, so going back moves the window to 0 and makes the
    // chart draw afresh.
    chart->cmdPrev->click();
    ASSERT_NE(qobject_cast<QAreaSeries*>(control().qtSeries(1).value(0)), nullptr);
    EXPECT_TRUE(upper.isNull());
    EXPECT_TRUE(lower.isNull());
}

TEST_F(MileageChartTest, TheSideFrameShowsItsTitleAndCaptionsUncut)
{
    open(3);
    form->resize(900, 700);
    // The width is given in twips and converted, so the frame has its intended size whatever the
    // screen's resolution.
    chart->fraMileGraph->setGeometry(0, 0, TwipsToPixels(1900), 600);
    form->show();
    chart->fraMileGraph->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), testsupport::kPatience));
    const std::vector<std::string> problems = fitcheck::Problems(*chart->fraMileGraph);
    std::string all;
    // Joins the findings, one per line, so that a failure lists every caption that does not fit.
    for (const std::string& p : problems) {
        all += "\n  " + p;
    }
    EXPECT_TRUE(problems.empty()) << all;
}

} // namespace
