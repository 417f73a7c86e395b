#include "fuellog/ui/MileageChart.h"

#include "common/desktop/mFunction.h"
#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/text/mFormat.h"
#include "common/ui/FrameTitle.h"
#include "common/ui/NumUpDown.h"
#include "common/ui/cCommonDlg.h"
#include "fuellog/MileageLog.h"
#include "fuellog/MileageSettings.h"
#include "shell/ui/BookPanel.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QGraphicsSimpleTextItem>
#include <QGroupBox>
#include <QHash>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QScatterSeries>
#include <QScopedValueRollback>
#include <QStyle>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace fuellog
{

namespace
{
/// A standard icon of the style of `widget`, made once per style: the style
/// reads every size of it from image files, at each opening of a vehicle.
QIcon StyleIcon(const QWidget* widget, QStyle::StandardPixmap which)
{
    struct Made {
        const QStyle* style = nullptr;
        QHash<int, QIcon> icons;
    };
    // Kept to the end of the process and never destroyed, so that no icon is
    // taken apart after the application is.
    static Made* const made = new Made;
    const QStyle* style = widget->style();
    if (made->style != style) {
        *made = Made{style, {}};
    }
    auto it = made->icons.find(which);
    if (it == made->icons.end()) {
        it = made->icons.insert(which, style->standardIcon(which));
    }
    return *it;
}

/// How a series is drawn.
enum class Style { Bar, Line, Area, Step, Scatter, Pie };

/// The chart type codes of the chart-type list.
Style styleOfChartType(int32_t code, int32_t seriesType)
{
    switch (code) {
    case 0:
    case 1:
        return Style::Bar;
    case 2:
    case 3:
        return Style::Line;
    case 4:
    case 5:
        return Style::Area;
    case 6:
    case 7:
        return Style::Step;
    case 14:
        return Style::Pie;
    case 16:
        return Style::Scatter;
    case 8:
    case 9:
        // Combined: each series by its own type code.
        if (seriesType >= 0 && seriesType <= 4) {
            return Style::Bar;
        }
        if (seriesType == 7 || seriesType == 8) {
            return Style::Area;
        }
        if (seriesType == 9 || seriesType == 10) {
            return Style::Step;
        }
        if (seriesType == 11) {
            return Style::Scatter;
        }
        return Style::Line;
    default:
        return Style::Line;
    }
}

/// How far a slice under the mouse moves out, as a share of its pie's
/// radius, and the share of its slot a pie, so pulled out, takes.
constexpr double kPieExplode = 0.1;
constexpr double kPieRoom = 0.92;

QColor defaultColour(int32_t series)
{
    static const QColor palette[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
                                     QColor(255, 255, 0)};
    return palette[(series - 1) % 4];
}

/// Area fills overlap: let the ones behind show through.
QColor areaFill(const QColor& c)
{
    QColor fill = c;
    fill.setAlpha(110);
    return fill;
}

/// Yellow and other light colours vanish on white: the line, the border and
/// the axis text of a series are drawn no lighter than this.
QColor readable(const QColor& c)
{
    const double luminance = 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
    return luminance > 140 ? c.darker(150) : c;
}

std::optional<double> valueOf(const QStringList& row, int32_t column)
{
    if (column >= row.size()) {
        return std::nullopt;
    }
    const std::optional<double> v = mFormat::ParseNumber(row.at(column));
    if (!v || !std::isfinite(*v)) {
        return std::nullopt;
    }
    return v;
}

/// Category labels must be unique for the axis: a second record of the same
/// date gets invisible zero-width marks after its text.
QString invisibleMark(qsizetype n)
{
    QString mark;
    // n in binary, zero-width space for 0 and zero-width non-joiner for 1,
    // behind a word joiner so no mark is the empty text.
    mark += QChar(0x2060);
    do {
        mark += QChar((n & 1) != 0 ? 0x200C : 0x200B);
        n >>= 1;
    } while (n > 0);
    return mark;
}

QString visibleText(QString label)
{
    label.remove(QChar(0x2060));
    label.remove(QChar(0x200B));
    label.remove(QChar(0x200C));
    return label;
}

} // namespace

// ---------------------------------------------------------------------------
// ChartControl

ChartControl::Update::Update(ChartControl& control) : m_control(control)
{
    ++m_control.m_batch;
}

ChartControl::Update::~Update()
{
    if (--m_control.m_batch == 0 && m_control.m_dirty) {
        m_control.changed();
    }
}

ChartControl::ChartControl(QChartView* view, QObject* parent) : QObject(parent), m_view(view)
{
    if (m_view->chart() == nullptr) {
        m_view->setChart(new QChart());
    }
    QChart* c = m_view->chart();
    c->setAnimationOptions(QChart::NoAnimation);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_footnoteItem = new QGraphicsSimpleTextItem(c);
    connect(c, &QChart::plotAreaChanged, this, [this] {
        layoutLabels();
        layoutPies();
        placeFootnote();
    });
    m_view->installEventFilter(this);
    Reset();
}

ChartControl::~ChartControl()
{
    if (m_view != nullptr) {
        m_view->removeEventFilter(this);
        if (QChart* c = m_view->chart()) {
            c->removeAllSeries();
            for (QAbstractAxis* axis : c->axes()) {
                c->removeAxis(axis);
                delete axis;
            }
            delete m_footnoteItem;
        }
    }
}

void ChartControl::Reset()
{
    Update batch(*this);
    m_rows.clear();
    m_chartType = 1;
    m_showLegend = false;
    m_footnote.clear();
    m_footnoteColor = QColor(Qt::black);
    m_series.clear();
    m_columnCount = 0;
    setColumnCount(1);
    changed();
}

void ChartControl::setColumnCount(int32_t count)
{
    count = std::max(1, count);
    while (m_series.size() < count) {
        const auto n = static_cast<int32_t>(m_series.size()) + 1;
        SeriesState s;
        s.label = u"C"_s + QString::number(n);
        s.line = defaultColour(n);
        s.fill = defaultColour(n);
        m_series.append(s);
    }
    m_series.resize(count);
    m_columnCount = count;
    changed();
}

void ChartControl::setChartType(int32_t code)
{
    m_chartType = code;
    changed();
}

void ChartControl::setShowLegend(bool show)
{
    m_showLegend = show;
    if (m_view != nullptr && m_view->chart() != nullptr) {
        m_view->chart()->legend()->setVisible(show);
    }
}

void ChartControl::setFootnoteText(const QString& text)
{
    m_footnote = text;
    placeFootnote();
}

void ChartControl::setFootnoteColor(const QColor& color)
{
    m_footnoteColor = color;
    placeFootnote();
}

void ChartControl::setData(const QList<QStringList>& rows)
{
    m_rows = rows;
    changed();
}

ChartControl::SeriesState& ChartControl::at(int32_t series)
{
    if (series < 1 || series > m_series.size()) {
        Raise(vberr::SubscriptOutOfRange);
    }
    return m_series[series - 1];
}

const ChartControl::SeriesState& ChartControl::at(int32_t series) const
{
    if (series < 1 || series > m_series.size()) {
        Raise(vberr::SubscriptOutOfRange);
    }
    return m_series.at(series - 1);
}

QString ChartControl::SeriesLabel(int32_t series) const
{
    return at(series).label;
}

void ChartControl::setSeriesLabel(int32_t series, const QString& label)
{
    at(series).label = label;
    changed();
}

bool ChartControl::SeriesExcluded(int32_t series) const
{
    return at(series).excluded;
}

void ChartControl::setSeriesExcluded(int32_t series, bool excluded)
{
    at(series).excluded = excluded;
    changed();
}

QColor ChartControl::SeriesLineColor(int32_t series) const
{
    return at(series).line;
}

void ChartControl::setSeriesLineColor(int32_t series, const QColor& color)
{
    at(series).line = color;
    recolour(series);
}

QColor ChartControl::SeriesFillColor(int32_t series) const
{
    return at(series).fill;
}

void ChartControl::setSeriesFillColor(int32_t series, const QColor& color)
{
    at(series).fill = color;
    recolour(series);
}

int32_t ChartControl::SeriesType(int32_t series) const
{
    return at(series).type;
}

void ChartControl::setSeriesType(int32_t series, int32_t code)
{
    at(series).type = code;
    changed();
}

QChart* ChartControl::chart() const
{
    catchUp();
    return drawnChart();
}

QChart* ChartControl::drawnChart() const
{
    return m_view != nullptr ? m_view->chart() : nullptr;
}

QList<QAbstractSeries*> ChartControl::qtSeries(int32_t series) const
{
    catchUp();
    return at(series).drawn;
}

QStringList ChartControl::categoryLabels() const
{
    catchUp();
    QStringList labels;
    if (auto* axis = qobject_cast<QBarCategoryAxis*>(m_categoryAxis)) {
        for (const QString& c : axis->categories()) {
            labels.append(visibleText(c));
        }
    }
    return labels;
}

void ChartControl::changed()
{
    m_dirty = true;
    // A hidden chart (the tab not shown) waits: a log of thousands of
    // fill-ups is not laid out for a view nobody sees.
    if (m_batch == 0 && (m_view == nullptr || !m_view->isHidden())) {
        rebuild();
    }
}

void ChartControl::catchUp() const
{
    if (m_dirty && m_batch == 0) {
        // What is drawn is a cache of the settings held here.
        const_cast<ChartControl*>(this)->rebuild();
    }
}

namespace
{

/// The smallest and largest value of column n; 0 to 1 when it has none.
std::pair<double, double> valueRange(const QList<QStringList>& rows, int32_t n)
{
    double lo = std::numeric_limits<double>::max();
    double hi = std::numeric_limits<double>::lowest();
    for (const QStringList& row : rows) {
        if (const std::optional<double> v = valueOf(row, n)) {
            lo = std::min(lo, *v);
            hi = std::max(hi, *v);
        }
    }
    if (lo > hi) {
        return {0, 1};
    }
    return {lo, hi};
}

QBarSeries* makeBars(const QList<QStringList>& rows, int32_t n, const QString& label)
{
    // Qt Charts sets the bar series of one chart side by side in each
    // category, so each series can keep its own axis.
    auto* bars = new QBarSeries();
    bars->setBarWidth(0.8);
    auto* set = new QBarSet(label);
    for (const QStringList& row : rows) {
        set->append(valueOf(row, n).value_or(0));
    }
    bars->append(set);
    return bars;
}

QAreaSeries* makeArea(const QList<QStringList>& rows, int32_t n)
{
    auto* upper = new QLineSeries();
    auto* lower = new QLineSeries();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const double v = valueOf(rows.at(r), n).value_or(0);
        upper->append(static_cast<double>(r), v);
        lower->append(static_cast<double>(r), 0);
    }
    auto* area = new QAreaSeries(upper, lower);
    // The area does not own its edges: without this every redraw would
    // leave two line series behind.
    upper->setParent(area);
    lower->setParent(area);
    return area;
}

QXYSeries* makePoints(const QList<QStringList>& rows, int32_t n, Style style)
{
    QXYSeries* xy = nullptr;
    if (style == Style::Scatter) {
        auto* scatter = new QScatterSeries();
        scatter->setMarkerSize(10);
        xy = scatter;
    } else {
        auto* line = new QLineSeries();
        line->setPointsVisible(style == Style::Line && rows.size() <= 60);
        xy = line;
    }
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const std::optional<double> v = valueOf(rows.at(r), n);
        if (!v) {
            continue;
        }
        const auto x = static_cast<double>(r);
        if (style == Style::Step) {
            // A step holds its value across its category.
            xy->append(x - 0.5, *v);
            xy->append(x + 0.5, *v);
        } else {
            xy->append(x, *v);
        }
    }
    return xy;
}

/// Each series on its own scale, in its colour: km/L, L, yen and km do not
/// share one.
QValueAxis* makeValueAxis(Style style, double lo, double hi, const QString& label, bool grid)
{
    auto* axis = new QValueAxis();
    if (style == Style::Line || style == Style::Step || style == Style::Scatter) {
        // Room above and below the points; no negative scale for values
        // that are never negative.
        const double dataLo = lo;
        const double pad = hi > lo ? (hi - lo) * 0.1 : std::max(1.0, std::abs(hi) * 0.1);
        lo -= pad;
        hi += pad;
        if (dataLo >= 0 && lo < 0) {
            lo = 0;
        }
    } else if (hi == lo) {
        hi = lo + 1;
    }
    axis->setRange(lo, hi);
    axis->applyNiceNumbers();
    // "15", "12.5": no trailing ".0" on every tick.
    axis->setLabelFormat(u"%g"_s);
    axis->setTitleText(label);
    axis->setGridLineVisible(grid);
    return axis;
}

/// The legend names the pies, not every slice of every pie.
void nameOnlyThePie(QChart* c, QPieSeries* pie, const QString& label)
{
    const QList<QLegendMarker*> markers = c->legend()->markers(pie);
    for (qsizetype m = 0; m < markers.size(); ++m) {
        markers.at(m)->setVisible(m == 0);
    }
    if (!markers.isEmpty()) {
        markers.first()->setLabel(label);
    }
}

} // namespace

void ChartControl::rebuild()
{
    m_dirty = false;
    QChart* c = drawnChart();
    if (c == nullptr) {
        return;
    }
    clearChart(c);
    collectCategories();
    if (styleOfChartType(m_chartType, 0) == Style::Pie) {
        rebuildPies(c);
        return;
    }

    auto* categoryAxis = new QBarCategoryAxis();
    categoryAxis->setCategories(m_categories);
    c->addAxis(categoryAxis, Qt::AlignBottom);
    m_categoryAxis = categoryAxis;

    bool firstAxis = true;
    int leftAxes = 0;
    for (int32_t n = 1; n <= static_cast<int32_t>(m_series.size()); ++n) {
        if (!m_series.at(n - 1).excluded) {
            addSeriesWithAxis(c, categoryAxis, n, firstAxis, leftAxes);
        }
    }

    c->legend()->setVisible(m_showLegend);
    c->legend()->setAlignment(Qt::AlignBottom);
    layoutLabels();
    placeFootnote();
}

void ChartControl::clearChart(QChart* c)
{
    // Forget the old series and axes first: removing them may lay the
    // chart out again, which must not reach what is already deleted.
    m_categoryAxis = nullptr;
    for (SeriesState& s : m_series) {
        s.drawn.clear();
        s.axis = nullptr;
    }
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
}

void ChartControl::collectCategories()
{
    // Categories: the first column, made unique for the axis.
    m_categories.clear();
    QHash<QString, qsizetype> seen;
    for (const QStringList& row : m_rows) {
        // The axis drops a null category (a record without Date), which
        // would shift every later label onto the wrong fill-up.
        const QString label = row.value(0).isNull() ? u""_s : row.value(0);
        const qsizetype n = seen.value(label, 0);
        seen.insert(label, n + 1);
        m_categories.append(n == 0 ? label : label + invisibleMark(n));
    }
}

void ChartControl::rebuildPies(QChart* c)
{
    // One pie per series, a slice per row.
    QList<int32_t> pies;
    for (int32_t n = 1; n <= static_cast<int32_t>(m_series.size()); ++n) {
        if (!m_series.at(n - 1).excluded) {
            pies.append(n);
        }
    }
    for (const int32_t n : pies) {
        QPieSeries* pie = makePie(n);
        c->addSeries(pie);
        m_series[n - 1].drawn.append(pie);
        recolour(n);
        nameOnlyThePie(c, pie, m_series.at(n - 1).label);
    }
    c->legend()->setVisible(m_showLegend);
    c->legend()->setAlignment(Qt::AlignBottom);
    layoutPies();
    placeFootnote();
}

void ChartControl::layoutPies()
{
    QChart* c = drawnChart();
    if (c == nullptr) {
        return;
    }
    QList<QPieSeries*> pies;
    for (const SeriesState& s : std::as_const(m_series)) {
        for (QAbstractSeries* q : s.drawn) {
            if (auto* pie = qobject_cast<QPieSeries*>(q)) {
                pies.append(pie);
            }
        }
    }
    const QRectF plot = c->plotArea();
    if (pies.isEmpty() || plot.width() <= 0 || plot.height() <= 0) {
        return;
    }
    // Qt Charts sizes a pie by the shorter side of the plot, wherever it
    // stands: each pie gets a slot of its own across the plot, and a size
    // that keeps it, with a slice pulled out under the mouse, inside it.
    const auto k = static_cast<double>(pies.size());
    const double slot = std::min(plot.width() / k, plot.height());
    const double size =
        std::min(0.9, kPieRoom * slot / std::min(plot.width(), plot.height()) / (1 + kPieExplode));
    for (qsizetype j = 0; j < pies.size(); ++j) {
        QPieSeries* pie = pies.at(j);
        pie->setHorizontalPosition((static_cast<double>(j) + 0.5) / k);
        pie->setVerticalPosition(0.5);
        pie->setPieSize(size);
    }
}

QPieSeries* ChartControl::makePie(int32_t n)
{
    auto* pie = new QPieSeries();
    pie->setName(m_series.at(n - 1).label);
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        const std::optional<double> v = valueOf(m_rows.at(r), n);
        // A pie has no room for nothing or less.
        if (v && *v > 0) {
            pie->append(visibleText(m_categories.at(r)) + u"  "_s + m_rows.at(r).value(n), *v);
        }
    }
    // Four pies leave no room for labels around them: a slice names its
    // date and value while the mouse is over it.
    connect(pie, &QPieSeries::hovered, this, [](QPieSlice* slice, bool over) {
        slice->setLabelVisible(over);
        slice->setExplodeDistanceFactor(kPieExplode);
        slice->setExploded(over);
    });
    connect(pie, &QPieSeries::doubleClicked, this, [this, n] { Q_EMIT SeriesActivated(n); });
    return pie;
}

QAbstractSeries* ChartControl::drawSeries(int32_t n, double& lo, double& hi)
{
    const Style style = styleOfChartType(m_chartType, m_series.at(n - 1).type);
    if (style == Style::Bar) {
        QBarSeries* bars = makeBars(m_rows, n, m_series.at(n - 1).label);
        connect(bars, &QBarSeries::doubleClicked, this,
                [this, n](int, QBarSet*) { Q_EMIT SeriesActivated(n); });
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
        return bars;
    }
    if (style == Style::Area) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
        QAreaSeries* area = makeArea(m_rows, n);
        connect(area, &QAreaSeries::doubleClicked, this, [this, n] { Q_EMIT SeriesActivated(n); });
        return area;
    }
    QXYSeries* xy = makePoints(m_rows, n, style);
    connect(xy, &QXYSeries::doubleClicked, this, [this, n] { Q_EMIT SeriesActivated(n); });
    return xy;
}

void ChartControl::addSeriesWithAxis(QChart* c, QAbstractAxis* categoryAxis, int32_t n, bool& firstAxis,
                                     int& leftAxes)
{
    SeriesState& s = m_series[n - 1];
    auto [lo, hi] = valueRange(m_rows, n);
    const QList<QAbstractSeries*> drawn{drawSeries(n, lo, hi)};

    const Style style = styleOfChartType(m_chartType, s.type);
    auto* axis = makeValueAxis(style, lo, hi, s.label, firstAxis);
    firstAxis = false;
    const bool left = n <= 2 && leftAxes < 2;
    if (left) {
        ++leftAxes;
    }
    c->addAxis(axis, left ? Qt::AlignLeft : Qt::AlignRight);
    s.axis = axis;

    for (QAbstractSeries* q : drawn) {
        q->setName(s.label);
        c->addSeries(q);
        q->attachAxis(categoryAxis);
        q->attachAxis(axis);
    }
    s.drawn = drawn;
    recolour(n);
}

void ChartControl::recolour(int32_t n)
{
    const SeriesState& s = at(n);
    const QColor line = readable(s.line);
    for (QAbstractSeries* q : s.drawn) {
        if (auto* bars = qobject_cast<QBarSeries*>(q)) {
            const QList<QBarSet*> sets = bars->barSets();
            for (QBarSet* set : sets) {
                set->setColor(s.fill);
                set->setBorderColor(line);
            }
        } else if (auto* area = qobject_cast<QAreaSeries*>(q)) {
            area->setColor(areaFill(s.fill));
            area->setBorderColor(line);
        } else if (auto* scatter = qobject_cast<QScatterSeries*>(q)) {
            scatter->setColor(s.fill);
            scatter->setBorderColor(line);
        } else if (auto* xy = qobject_cast<QLineSeries*>(q)) {
            QPen pen(line);
            pen.setWidthF(2.5);
            xy->setPen(pen);
        } else if (auto* pie = qobject_cast<QPieSeries*>(q)) {
            // Slices in shades of the series' colour, darkest first.
            const QList<QPieSlice*> slices = pie->slices();
            for (qsizetype i = 0; i < slices.size(); ++i) {
                const int shade =
                    slices.size() > 1 ? static_cast<int>(60 + 90 * i / (slices.size() - 1)) : 100;
                QColor c = s.fill;
                c = shade < 100 ? c.darker(100 + (100 - shade)) : c.lighter(shade);
                slices.at(i)->setBrush(c);
                // White seams between slices; a pie of one slice has none.
                slices.at(i)->setBorderColor(slices.size() > 1 ? QColor(Qt::white) : c);
            }
            const QList<QLegendMarker*> markers = drawnChart()->legend()->markers(pie);
            if (!markers.isEmpty()) {
                markers.first()->setBrush(s.fill);
            }
        }
    }
    if (auto* axis = qobject_cast<QValueAxis*>(s.axis)) {
        axis->setLinePenColor(line);
        axis->setLabelsColor(line);
        axis->setTitleBrush(line);
    }
}

void ChartControl::layoutLabels()
{
    auto* axis = qobject_cast<QBarCategoryAxis*>(m_categoryAxis);
    QChart* c = drawnChart();
    if (axis == nullptr || c == nullptr || m_layingOut || m_categories.isEmpty()) {
        return;
    }
    m_layingOut = true;
    const QFontMetricsF fm(axis->labelsFont());
    double widest = 0;
    for (const QString& label : m_categories) {
        widest = std::max(widest, fm.horizontalAdvance(visibleText(label)));
    }
    const double plotWidth = c->plotArea().width();
    const auto n = static_cast<double>(m_categories.size());
    int angle = 0;
    qsizetype step = 1;
    if (plotWidth > 0 && n * (widest + fm.averageCharWidth() * 2) > plotWidth) {
        // Crowded: dates stand upright (a slanted date is cut short by the
        // axis), and only every step-th one is named when even that does
        // not fit.
        angle = -90;
        const double slot = fm.height() * 1.2;
        step = std::max<qsizetype>(1, static_cast<qsizetype>(std::ceil(n * slot / plotWidth)));
    }
    QStringList labels;
    labels.reserve(m_categories.size());
    const qsizetype last = m_categories.size() - 1;
    for (qsizetype i = 0; i < m_categories.size(); ++i) {
        // Counted from the latest fill-up, which is always named.
        labels.append((last - i) % step == 0 ? m_categories.at(i) : invisibleMark(i) + QChar(0x2060));
    }
    if (axis->labelsAngle() != angle) {
        axis->setLabelsAngle(angle);
    }
    // The axis cuts a label to its own category's width, which a thinned
    // date overruns into its unnamed neighbours.
    if (axis->truncateLabels() != (step == 1)) {
        axis->setTruncateLabels(step == 1);
    }
    if (axis->categories() != labels) {
        axis->setCategories(labels);
    }
    m_layingOut = false;
}

void ChartControl::placeFootnote()
{
    QChart* c = drawnChart();
    if (c == nullptr || m_footnoteItem == nullptr) {
        return;
    }
    m_footnoteItem->setText(m_footnote);
    m_footnoteItem->setBrush(m_footnoteColor);
    m_footnoteItem->setVisible(!m_footnote.isEmpty());
    const double height = m_footnote.isEmpty() ? 0 : m_footnoteItem->boundingRect().height();
    QMargins margins = c->margins();
    const int bottom = static_cast<int>(std::ceil(height)) + 6;
    if (margins.bottom() != bottom) {
        margins.setBottom(bottom);
        c->setMargins(margins);
    }
    m_footnoteItem->setPos(10, c->size().height() - height - 4);
}

bool ChartControl::eventFilter(QObject* watched, QEvent* event)
{
    // The type comes first: the view's own destructor sends events, and the
    // pointer comparison would convert a view that is no longer one.
    if (event->type() == QEvent::Resize && watched == m_view) {
        placeFootnote();
    }
    // Sent by show() itself, before the view is painted, also while its
    // window is not on the screen yet.
    if (event->type() == QEvent::ShowToParent && watched == m_view) {
        catchUp();
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// MileageChart

namespace
{

const QString kFootnote = u"※　系列をダブルクリックする事で色を変更できます。"_s;

/// A stored colour component as a colour channel.
int channel(int32_t value)
{
    return std::clamp(value, 0, 255);
}

QColor colourOf(const SeriesSetting& s)
{
    return QColor(channel(s.Red), channel(s.Green), channel(s.Blue));
}

int32_t records(const MileageLog& log)
{
    // An enumeration failure (-1) reads as an empty log.
    return std::max(0, log.LogCount());
}

} // namespace

MileageChart::MileageChart(QWidget* sideBar, QWidget* contentHost, MileageLog& log, MileageSettings& settings)
    : m_log(log), m_settings(settings)
{
    CreateFrame(sideBar);
    chMileageChart = new QChartView(new QChart(), contentHost);
    chMileageChart->setObjectName(u"chMileageChart"_s);
    chMileageChart->hide();

    m_control = new ChartControl(chMileageChart, this);
    connect(cmbChartType, &QComboBox::activated, this, [this] { mctlcmbChartType_Click(); });
    connect(numChartDay, &NumUpDown::Change, this, [this] { mctlnumChartDay_Change(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { mctlcmdNext_Click(); });
    connect(cmdPrev, &QPushButton::clicked, this, [this] { mctlcmdPrev_Click(); });
    for (int32_t n = 1; n <= kSeriesCount; ++n) {
        connect(seriesBox(n), &QCheckBox::clicked, this, [this, n] { mctlchkSeries_Click(n); });
    }
    connect(m_control, &ChartControl::SeriesActivated, this, [this](int32_t n) { ChartSeriesActivated(n); });
}

void MileageChart::CreateFrame(QWidget* sideBar)
{
    using namespace shell::panel;
    fraMileGraph = SideFrame(sideBar, u"fraMileGraph"_s);
    cmbChartType = DropDownList(fraMileGraph, u"cmbChartType"_s, 60);
    Caption(fraMileGraph, u"チャートの表示ログ数："_s, 120, 480);
    numChartDay = new NumUpDown(fraMileGraph);
    numChartDay->setObjectName(u"numChartDay"_s);
    Place(numChartDay, 120, 750, 1635, 315);
    cmdPrev = new QPushButton(fraMileGraph);
    cmdPrev->setObjectName(u"cmdPrev"_s);
    cmdPrev->setIcon(StyleIcon(cmdPrev, QStyle::SP_ArrowLeft));
    Place(cmdPrev, 270, 1170, 555, 375);
    cmdNext = new QPushButton(fraMileGraph);
    cmdNext->setObjectName(u"cmdNext"_s);
    cmdNext->setIcon(StyleIcon(cmdNext, QStyle::SP_ArrowRight));
    Place(cmdNext, 1020, 1170, 555, 375);
    fraMileageItem = new QGroupBox(u"表示項目"_s, fraMileGraph);
    fraMileageItem->setObjectName(u"fraMileageItem"_s);
    Place(fraMileageItem, 120, 1740, 1635, 1905);
    const char16_t* const labels[] = {u"燃費", u"給油量", u"単価", u"区間走行距離"};
    const int32_t tops[] = {210, 630, 1020, 1440};
    for (int i = 0; i < kSeriesCount; ++i) {
        auto* box = new QCheckBox(QString::fromUtf16(labels[i]), fraMileageItem);
        box->setObjectName(u"chkSeries"_s + QString::number(i + 1));
        box->setChecked(true);
        Place(box, 120, tops[i], 1455, 315);
        chkSeries.at(static_cast<size_t>(i)) = box;
    }
    FrameTitle::KeepBelowTitle(*fraMileageItem);
}

MileageChart::~MileageChart()
{
    delete fraMileGraph.data();
    delete chMileageChart.data();
}

chart::ChartWindow MileageChart::window() const
{
    return {m_start, m_settings.ChartDay};
}

void MileageChart::Chart_Initialize()
{
    Trap(u"cMileage.Chart_Initialize"_s, u"燃費グラフ初期化エラー"_s, [this] {
        // Setting the controls below would run their handlers, each drawing
        // a chart that is not set up yet; the book draws once afterwards.
        const QScopedValueRollback<bool> initializing(m_initializing, true);

        QComboBox* types = cmbChartType;
        {
            const QSignalBlocker block(types);
            types->clear();
            for (const chart::ChartTypeEntry& e : chart::ChartTypes()) {
                types->addItem(e.text, e.code);
            }
        }
        // A stored position the list does not have ends the set-up here.
        chart::ChartTypeCode(m_settings.ChartType);
        types->setCurrentIndex(m_settings.ChartType);
        mctlcmbChartType_Click();

        const int32_t count = records(m_log);
        const chart::ChartWindow w = chart::InitialWindow(m_settings.ChartDay, count);
        NumUpDown* box = numChartDay;
        box->setMin(1);
        box->setMax(std::max(1, count));
        // A log without a record to show (empty, or one that could not be
        // read) keeps the window size the driver chose.
        if (count > 0) {
            m_settings.ChartDay = w.day;
        }
        box->setValue(std::max(1, w.day));
        m_start = w.start;

        {
            ChartControl::Update batch(*m_control);
            m_control->Reset();
            m_control->setColumnCount(kSeriesCount);
            m_control->setChartType(m_chartTypeCode);
            m_control->setShowLegend(true);
            m_control->setFootnoteText(kFootnote);
            m_control->setFootnoteColor(QColor(0, 0, 255));
        }

        for (int32_t n = 1; n <= kSeriesCount; ++n) {
            SeriesSetting& s = m_settings.Series[static_cast<size_t>(n - 1)];
            if (s.Check < 0 || s.Check > 2) {
                Raise(380, u"プロパティの値が不正です。"_s);
            }
            // 2 (a greyed box) is not ticked: the series stays hidden.
            seriesBox(n)->setChecked(s.Check == 1);
            mctlchkSeries_Click(n);
        }
    });
}

void MileageChart::Chart_Draw()
{
    Trap(u"cMileage.Chart_Draw"_s, u"燃費グラフ描画エラー"_s, [this] { draw(); });
}

void MileageChart::draw()
{
    QList<chart::ChartPoint> points;
    if (records(m_log) > 0) {
        for (int32_t i = 0; i < m_settings.ChartDay; ++i) {
            const int32_t pos = m_start + i;
            // The log's getters raise 9 outside the loaded records.
            points.append({m_log.Dates(pos), m_log.Mileage(pos), m_log.Amount(pos), m_log.UnitPrice(pos),
                           m_log.Trip(pos)});
        }
    }
    ChartControl::Update batch(*m_control);
    // Also when the set-up stopped early at a bad stored value.
    if (m_control->ColumnCount() != kSeriesCount) {
        m_control->setColumnCount(kSeriesCount);
    }
    m_control->setData(chart::ChartTable(points));
    for (int32_t n = 1; n <= kSeriesCount; ++n) {
        const SeriesSetting& s = m_settings.Series[static_cast<size_t>(n - 1)];
        m_control->setSeriesLabel(n, s.Label);
        m_control->setSeriesExcluded(n, s.Check != 1);
        m_control->setSeriesLineColor(n, colourOf(s));
        m_control->setSeriesFillColor(n, colourOf(s));
        m_control->setSeriesType(n, s.ChartType);
    }
}

void MileageChart::mctlcmbChartType_Click()
{
    QComboBox* types = cmbChartType;
    if (types->currentIndex() < 0) {
        return;
    }
    m_settings.ChartType = types->currentIndex();
    m_chartTypeCode = types->currentData().toInt();
    m_control->setChartType(m_chartTypeCode);
}

void MileageChart::mctlnumChartDay_Change()
{
    if (m_initializing) {
        return;
    }
    const chart::ChartWindow w = chart::ResizeWindow(window(), numChartDay->Value(), records(m_log));
    m_start = w.start;
    m_settings.ChartDay = w.day;
    Chart_Draw();
}

void MileageChart::mctlcmdNext_Click()
{
    const chart::ChartWindow before = window();
    const int32_t count = records(m_log);
    if (before.start + before.day >= count) {
        return;
    }
    m_start = chart::NextWindow(before, count).start;
    Chart_Draw();
}

void MileageChart::mctlcmdPrev_Click()
{
    m_start = chart::PrevWindow(window()).start;
    Chart_Draw();
}

void MileageChart::mctlchkSeries_Click(int32_t series)
{
    if (series < 1 || series > kSeriesCount) {
        return;
    }
    m_settings.Series[static_cast<size_t>(series - 1)].Check = seriesBox(series)->isChecked() ? 1 : 0;
    if (!m_initializing) {
        Chart_Draw();
    }
}

void MileageChart::ChartSeriesActivated(int32_t Series)
{
    Trap(u"cMileage.ChartSeriesActivated"_s, u"燃費グラフ　系列クリックエラー"_s, [this, Series] {
        if (Series < 1 || Series > kSeriesCount) {
            Raise(vberr::SubscriptOutOfRange);
        }
        SeriesSetting& s = m_settings.Series[static_cast<size_t>(Series - 1)];
        cCommonDlg dlg;
        dlg.setForm(fraMileGraph ? fraMileGraph->window() : nullptr);
        // Start on the series' colour.
        dlg.setFlags(1);
        dlg.setColor(s.Red + 256 * s.Green + 65536 * s.Blue);
        dlg.ShowColor();
        if (dlg.CancelButton()) {
            return;
        }
        const int32_t c = dlg.Color();
        s.Red = GetRValue(c);
        s.Green = GetGValue(c);
        s.Blue = GetBValue(c);
        // Line and fill together, as the next drawing sets them: a series
        // drawn as a line in a step or combined chart changes at once too.
        m_control->setSeriesLineColor(Series, colourOf(s));
        m_control->setSeriesFillColor(Series, colourOf(s));
    });
}

} // namespace fuellog
