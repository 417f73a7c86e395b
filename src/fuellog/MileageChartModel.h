#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

/// The fuel economy chart without widgets: the chart-type list, the window
/// of fill-ups on view and its paging, and the table handed to the chart.
namespace fuellog::chart
{

/// One entry of the chart-type list: its text and the chart's type code.
struct ChartTypeEntry {
    QString text;
    int32_t code;
};

/// The twelve chart types in list order ("3D 棒" code 0 ... "円" 14,
/// "XY(散布図)" 16). Mileage.ini stores the position, never the code.
const QList<ChartTypeEntry>& ChartTypes();

/// The type code of a list position; raises VbError 380 (invalid property
/// value) for a position outside 0 to 11, as the list refuses it.
int32_t ChartTypeCode(int32_t position);

/// The fill-ups on view: positions `start` to `start + day - 1` in date order.
struct ChartWindow {
    int32_t start = 0;
    int32_t day = 0;

    bool operator==(const ChartWindow&) const = default;
};

/// The window of an initialisation: the stored size held within 1 to
/// `logCount` and the window on the latest fill-ups. An empty log gives size
/// 0 at start 0.
ChartWindow InitialWindow(int32_t chartDay, int32_t logCount);

/// One window on: by a whole window while a whole one still fits, else the
/// last window; unchanged when the window already shows the last fill-up.
ChartWindow NextWindow(ChartWindow window, int32_t logCount);

/// One window back, not before the first fill-up.
ChartWindow PrevWindow(ChartWindow window);

/// The window after the size box shows `value`: a smaller size keeps the
/// window's last fill-up when it shrinks by one step (the start moves on by
/// one), a larger one grows at the front unless the window starts at the
/// first fill-up; then the window is pulled back so that it ends at the last
/// fill-up at the latest.
ChartWindow ResizeWindow(ChartWindow window, int32_t value, int32_t logCount);

/// The values of one fill-up on the chart.
struct ChartPoint {
    QString date;
    float mileage = 0;
    float amount = 0;
    float unitPrice = 0;
    float trip = 0;
};

/// The label of the one category of an empty log.
QString NoLogText();

/// The chart's data table: one row per fill-up of the window, in order, of
/// five texts: the date (the category label), economy, amount, unit price
/// and trip as single-precision text ("14", "12.5"). No fill-ups give the
/// one row "ログがありません" with four empty values.
QList<QStringList> ChartTable(const QList<ChartPoint>& window);

} // namespace fuellog::chart
