#pragma once

#include "fuellog/MileageChartModel.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class QAbstractAxis;
class QAbstractSeries;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QFrame;
class QGraphicsSimpleTextItem;
class QGroupBox;
class QPieSeries;
class QPushButton;
class QWidget;
class NumUpDown;

namespace fuellog
{

class MileageLog;
class MileageSettings;

/// The chart component of the fuel economy chart, over a QChartView.
///
/// It offers what the fuel log asks of a chart and nothing more: reset, the
/// number of data columns (series), the chart type by code, the legend, a
/// footnote with its colour, a data table of text rows whose first column is
/// the category label, and per series (1-based) its label, whether it is
/// left out, its line and fill colours and its series type code. A double
/// click on a drawn series raises SeriesActivated with its number.
///
/// Chart type codes (the chart-type list's): 0/1 bar, 2/3 line, 4/5 area,
/// 6/7 step, 8/9 combined (each series drawn by its series type code),
/// 14 pie (one pie per series, a slice per row), 16 scatter; the 3D codes
/// are drawn as their 2D kin, any other code as a line chart. Series type
/// codes: 0-4 bar, 5-6 line, 7-8 area, 9-10 step, 11 scatter, others line;
/// they matter only to the combined type. Stored codes are kept as given.
///
/// Every shown series has its own value axis in its colour (series 1 and 2
/// on the left, 3 and 4 on the right), as economy, litres, yen and km
/// differ in scale; category labels turn upright when they crowd and are
/// thinned when even that does not fit.
///
/// Changes rebuild the Qt chart at once, or once at the end of an Update
/// batch; a colour change recolours the drawn series in place.
class ChartControl final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartControl)

public:
    /// Draws into the view's chart (created when the view has none); the
    /// view is not owned.
    explicit ChartControl(QChartView* view, QObject* parent = nullptr);
    ~ChartControl() override;

    /// Back to the defaults: no data, 1 column, type 1 (bar), legend off, no
    /// footnote, series labels "C1".., colours of the default palette,
    /// series type 0, none left out.
    void Reset();

    int32_t ColumnCount() const { return m_columnCount; }
    /// Number of series, 1 or more.
    void setColumnCount(int32_t count);

    int32_t ChartType() const { return m_chartType; }
    void setChartType(int32_t code);

    bool ShowLegend() const { return m_showLegend; }
    void setShowLegend(bool show);

    QString FootnoteText() const { return m_footnote; }
    void setFootnoteText(const QString& text);
    QColor FootnoteColor() const { return m_footnoteColor; }
    void setFootnoteColor(const QColor& color);

    /// Rows of texts: column 0 the category label, columns 1.. the values
    /// of series 1..; an empty or non-numeric value is no point.
    void setData(const QList<QStringList>& rows);
    const QList<QStringList>& Data() const { return m_rows; }

    // Per series, 1-based; a number outside 1 to ColumnCount raises VbError 9.
    QString SeriesLabel(int32_t series) const;
    void setSeriesLabel(int32_t series, const QString& label);
    bool SeriesExcluded(int32_t series) const;
    void setSeriesExcluded(int32_t series, bool excluded);
    QColor SeriesLineColor(int32_t series) const;
    void setSeriesLineColor(int32_t series, const QColor& color);
    QColor SeriesFillColor(int32_t series) const;
    void setSeriesFillColor(int32_t series, const QColor& color);
    int32_t SeriesType(int32_t series) const;
    void setSeriesType(int32_t series, int32_t code);

    /// Holds the rebuild until the outermost batch ends.
    class Update final
    {
    public:
        explicit Update(ChartControl& control);
        ~Update();
        Update(const Update&) = delete;
        Update& operator=(const Update&) = delete;

    private:
        ChartControl& m_control;
    };

    // What was handed to Qt Charts (for the tab and its tests). A chart
    // hidden (its tab not shown) is built when it is shown or asked for.
    QChart* chart() const;
    /// The Qt series that draw series n (several for a bar chart's slots or
    /// a pie); empty when it is left out.
    QList<QAbstractSeries*> qtSeries(int32_t series) const;
    /// The category labels as the axis shows them ("" where thinned out).
    QStringList categoryLabels() const;
    /// The footnote item under the plot.
    QGraphicsSimpleTextItem* footnoteItem() const { return m_footnoteItem; }

Q_SIGNALS:
    /// A double click on series n (1-based).
    void SeriesActivated(int32_t series);

private:
    struct SeriesState {
        QString label;
        bool excluded = false;
        QColor line;
        QColor fill;
        int32_t type = 0;
        QList<QAbstractSeries*> drawn;
        QAbstractAxis* axis = nullptr;
    };

    SeriesState& at(int32_t series);
    const SeriesState& at(int32_t series) const;
    void changed();
    void rebuild();
    /// Builds what waits for the hidden view to be shown.
    void catchUp() const;
    /// The chart as it stands, nothing built.
    QChart* drawnChart() const;
    // The steps of rebuild.
    void clearChart(QChart* c);
    void collectCategories();
    void rebuildPies(QChart* c);
    QPieSeries* makePie(int32_t series);
    /// Each pie in a slot of its own across the plot, whole and apart.
    void layoutPies();
    /// Series n drawn in its style; widens lo and hi to 0 for bars and areas.
    QAbstractSeries* drawSeries(int32_t series, double& lo, double& hi);
    /// Series n with its own value axis; the first axis draws the grid, the
    /// first two series shown go left.
    void addSeriesWithAxis(QChart* c, QAbstractAxis* categoryAxis, int32_t series, bool& firstAxis,
                           int& leftAxes);
    void recolour(int32_t series);
    void layoutLabels();
    void placeFootnote();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QChartView> m_view;
    QList<QStringList> m_rows;
    int32_t m_columnCount = 1;
    int32_t m_chartType = 1;
    bool m_showLegend = false;
    QString m_footnote;
    QColor m_footnoteColor;
    QList<SeriesState> m_series;
    QStringList m_categories;
    QAbstractAxis* m_categoryAxis = nullptr;
    QGraphicsSimpleTextItem* m_footnoteItem = nullptr;
    int m_batch = 0;
    bool m_dirty = false;
    bool m_layingOut = false;
};

/// The "燃費グラフ" tab: its side frame fraMileGraph (cmbChartType,
/// numChartDay, cmdPrev, cmdNext and, in fraMileageItem, chkSeries1..4) and
/// the chart chMileageChart, as the fuel log book holds them.
///
/// Constructed by the book with the side bar and the content host it builds
/// them in (both hidden, the frame placed by its controls' design), the
/// loaded log and the settings (ChartType, ChartDay, the four series
/// records, changed here and written by the book at its release).
/// Destroying it deletes the frame and the chart.
///
/// The book runs Chart_Initialize and then Chart_Draw after every load of the
/// log and every change of its set of records. Each handler traps its own
/// failures as the fuel log does ("cMileage.Chart_Initialize" /
/// "燃費グラフ初期化エラー", "cMileage.Chart_Draw" / "燃費グラフ描画エラー",
/// "cMileage.ChartSeriesActivated" / "燃費グラフ　系列クリックエラー").
class MileageChart final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MileageChart)

public:
    MileageChart(QWidget* sideBar, QWidget* contentHost, MileageLog& log, MileageSettings& settings);
    ~MileageChart() override;

    /// The type list (twelve entries, once), the stored type selected and
    /// handed to the chart, the size box within 1 to LogCount holding
    /// ChartDay (clamped, 0 for an empty log), the window on the latest
    /// fill-ups, the chart reset (4 columns, legend, blue footnote
    /// "※　系列をダブルクリックする事で色を変更できます。"), the tick boxes
    /// from the series' Check. A stored ChartType outside 0-11 or a Check
    /// outside 0-2 ends it with its message; the steps before stay done.
    void Chart_Initialize();
    /// Hands the window's table and the series settings to the chart.
    void Chart_Draw();

    // Event handlers, also called directly (tests, the book).
    void mctlcmbChartType_Click();
    void mctlnumChartDay_Change();
    void mctlcmdNext_Click();
    void mctlcmdPrev_Click();
    /// Tick box n (1-4): Check of series n from the box, then Chart_Draw.
    void mctlchkSeries_Click(int32_t series);
    void mctlchkSeries1_Click() { mctlchkSeries_Click(1); }
    void mctlchkSeries2_Click() { mctlchkSeries_Click(2); }
    void mctlchkSeries3_Click() { mctlchkSeries_Click(3); }
    void mctlchkSeries4_Click() { mctlchkSeries_Click(4); }
    /// The colour dialog for series n (1-based), starting on its colour;
    /// a chosen colour is stored and shown at once.
    void ChartSeriesActivated(int32_t Series);

    int32_t ChartTypeCode() const { return m_chartTypeCode; }
    int32_t ChartWindowStart() const { return m_start; }
    /// ChartWindowStart with the settings' ChartDay.
    chart::ChartWindow window() const;
    ChartControl& control() { return *m_control; }

    // The tab's controls (deleted with this object, or with the window when
    // it goes first).
    QPointer<QFrame> fraMileGraph;
    QComboBox* cmbChartType = nullptr;
    NumUpDown* numChartDay = nullptr;
    QPushButton* cmdPrev = nullptr;
    QPushButton* cmdNext = nullptr;
    QGroupBox* fraMileageItem = nullptr;
    std::array<QCheckBox*, 4> chkSeries{};
    QPointer<QChartView> chMileageChart;

private:
    void CreateFrame(QWidget* sideBar);
    void draw();
    /// Tick box n (1 to 4).
    QCheckBox* seriesBox(int32_t n) const { return chkSeries.at(static_cast<size_t>(n - 1)); }

    MileageLog& m_log;
    MileageSettings& m_settings;
    ChartControl* m_control = nullptr;
    int32_t m_start = 0;
    int32_t m_chartTypeCode = 0;
    bool m_initializing = false;
};

} // namespace fuellog
