/*
 * Works out which run of fill-ups a chart shows and turns that run into text rows. The window
 * functions keep no state: they take a window by value and return the new one, so the caller holds
 * it and passes the log count where the end of the log matters. InitialWindow makes the first
 * window, which the others page or resize.
 */
#include "fuellog/MileageChartModel.h"

#include "common/failure/VbError.h"
#include "common/text/mFormat.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace fuellog::chart
{

const QList<ChartTypeEntry>& ChartTypes()
{
    // Keep the order when adding entries: a stored position would otherwise pick another type.
    static const QList<ChartTypeEntry> types = {
        {u"3D 棒"_s, 0},   {u"2D 棒"_s, 1},   {u"3D 折れ線"_s, 2}, {u"2D 折れ線"_s, 3},
        {u"3D 面"_s, 4},   {u"2D 面"_s, 5},   {u"3D 段階"_s, 6},   {u"2D 段階"_s, 7},
        {u"3D 複合"_s, 8}, {u"2D 複合"_s, 9}, {u"円"_s, 14},       {u"XY(散布図)"_s, 16},
    };
    return types;
}

int32_t ChartTypeCode(int32_t position)
{
    const QList<ChartTypeEntry>& types = ChartTypes();
    if (position < 0 || position >= types.size()) {
        // What the list answers to a position it does not have.
        Raise(380, u"プロパティの値が不正です。"_s);
    }
    return types.at(position).code;
}

ChartWindow InitialWindow(int32_t chartDay, int32_t logCount)
{
    // Must come before the clamp, whose upper bound may not lie below its lower bound of 1.
    if (logCount < 1) {
        return {0, 0};
    }
    const int32_t day = std::clamp(chartDay, 1, logCount);
    return {logCount - day, day};
}

ChartWindow NextWindow(ChartWindow w, int32_t logCount)
{
    // An empty log's {0, 0} also stops here.
    if (w.start + w.day >= logCount) {
        return w;
    }
    if (w.start + 2 * w.day < logCount) {
        w.start += w.day;
    } else {
        // With 10 fill-ups and a size of 4 the starts run 0, 4, 6, so the last two windows
        // overlap.
        w.start = logCount - w.day;
    }
    return w;
}

ChartWindow PrevWindow(ChartWindow w)
{
    w.start = std::max(0, w.start - w.day);
    return w;
}

ChartWindow ResizeWindow(ChartWindow w, int32_t value, int32_t logCount)
{
    if (value < w.day) {
        ++w.start;
    } else if (value > w.day && w.start != 0) {
        --w.start;
    }
    w.day = value;
    // Growing {6, 4} to 7 over 10 fill-ups first gives start 5, which would end at 12, so the
    // start becomes 3.
    if (w.start + w.day > logCount) {
        w.start = std::max(0, logCount - w.day);
    }
    return w;
}

QString NoLogText()
{
    return u"ログがありません"_s;
}

QList<QStringList> ChartTable(const QList<ChartPoint>& window)
{
    if (window.isEmpty()) {
        return {{NoLogText(), QString(), QString(), QString(), QString()}};
    }
    QList<QStringList> rows;
    rows.reserve(window.size());
    for (const ChartPoint& p : window) {
        rows.append({p.date, mFormat::SingleToText(p.mileage), mFormat::SingleToText(p.amount),
                     mFormat::SingleToText(p.unitPrice), mFormat::SingleToText(p.trip)});
    }
    return rows;
}

} // namespace fuellog::chart
