#pragma once

#include "fuellog/ColumnSettings.h"

#include <QString>

#include <array>
#include <cstdint>

namespace fuellog
{

/// One series of the fuel economy chart, as kept in [Series1] to [Series4].
struct SeriesSetting {
    /// 1 shown, 0 hidden.
    int32_t Check = 1;
    /// Legend text.
    QString Label;
    /// Colour components 0 to 255.
    int32_t Red = 0;
    int32_t Green = 0;
    int32_t Blue = 0;
    /// Series type code handed to the chart.
    int32_t ChartType = 0;

    bool operator==(const SeriesSetting&) const = default;
};

inline constexpr int kSeriesCount = 4;
using SeriesSettings = std::array<SeriesSetting, kSeriesCount>;

/// The defaults of the four series: 燃費 red type 0, 給油量 green type 5,
/// ガソリン単価 blue type 7, 区間走行距離 yellow type 9, all shown.
const SeriesSettings& DefaultSeries();

/// The fuel list's fifteen default columns: Date 給油日 1200, Od 総走行距離
/// 1245, Trip 区間走行距離 1365, Amount 給油量 800, Mileage 燃費 860,
/// FuelAdd1..5 燃料添加剤①..⑤ 4050 (only ① shown), UnitPrice ガソリン単価
/// 1230, Price 価格 705, GS ガソリンスタンド 1635, Gas ガソリン種類 1275,
/// Memo メモ 4050; numbers right-aligned.
const ColumnDefaults& MileageColumnDefaults();

/// `DefColumnCount`: 15.
inline constexpr int32_t kDefColumnCount = 15;

/// The fuel log's settings file "Mileage.ini" in the program folder: the
/// fuel list's columns and view, the input modes the fill-up form remembers,
/// the chart window and the four series.
///
/// Read once when the fuel log book is created, written once when it is
/// released; in between the values live here.
class MileageSettings
{
public:
    MileageSettings();

    /// The settings file of the program in `programFolder`: + "/Mileage.ini".
    static QString DefaultPath(const QString& programFolder);

    /// [Mileage] Width, Check, Text, Key, Align and LogType.
    ColumnSettings Columns;
    /// [Mileage] Price: 0 unit price typed, 1 total typed (default 1).
    int32_t LastPrice = 1;
    /// [Mileage] Distance: 0 odometer typed, 1 trip typed (default 0).
    int32_t LastDistance = 0;
    /// [Mileage] Calc: 0 Intact, 1 Round, 2 Fix (default 0).
    int32_t LastCalc = 0;
    /// [Chart] ChartType: position in the chart-type list (default 0).
    int32_t ChartType = 0;
    /// [Chart] ChartDay: number of entries in the chart window (default 1).
    int32_t ChartDay = 1;
    /// [Series1] to [Series4], index 0 to 3.
    SeriesSettings Series;

    /// [Mileage] LogType, kept in Columns.
    int32_t LogType() const { return Columns.LogType; }
    void setLogType(int32_t value) { Columns.LogType = value; }

    /// Sets every value to its default.
    void Reset();

    /// Reads every key with its default (a missing file gives all defaults).
    /// The INI layer reports a read that fails and gives its failure value.
    void Read(const QString& path);

    /// The edits that write every key, in the order the file has always had
    /// them: [Mileage] Check, Width, Text, Key, Align, Price, Distance, Calc,
    /// LogType; [Chart] ChartType, ChartDay; [SeriesN] Check, Label, Red,
    /// Green, Blue, ChartType.
    QList<mIniFile::IniEdit> Edits() const;

    /// Writes every key in one rewrite of the file (Ini_SetKeys). False when
    /// the write failed; the INI layer has logged and shown it, and the file
    /// is unchanged. Refresh the widths (Columns.RefreshWidths) before.
    bool Write(const QString& path) const;

    /// "Series" + n for n = 1 to 4.
    static QString SeriesSection(int index0);
};

} // namespace fuellog
