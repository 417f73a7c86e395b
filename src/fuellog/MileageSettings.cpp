/*
 * Keeps the fuel log's settings in memory and moves them between an INI file and the fields. Read
 * starts with Reset and then fetches each value with a default; Edits turns the current values
 * into a list, which Write passes on in a single call. The column values are left to the Columns
 * member, which also carries the log type. The default tables are built once and serve the
 * constructor, Reset and Read alike.
 */
#include "fuellog/MileageSettings.h"

#include "common/ini/mIniFile.h"

using namespace Qt::StringLiterals;

namespace fuellog
{

namespace
{

// Read and Edits share these section names, so a value is read back from where it was written.
const QString kMileage = u"Mileage"_s;
const QString kChart = u"Chart"_s;

mIniFile::IniEdit number(const QString& section, const QString& key, int32_t value)
{
    return {section, key, QString::number(value)};
}

} // namespace

const SeriesSettings& DefaultSeries()
{
    // Position decides the section: entry 0 belongs to [Series1], entry 3 to [Series4]. The values
    // follow the field order of SeriesSetting, and as the numbers share one type, a swapped pair
    // would still compile.
    static const SeriesSettings defaults{{
        {1, u"燃費"_s, 255, 0, 0, 0},
        {1, u"給油量"_s, 0, 255, 0, 5},
        {1, u"ガソリン単価"_s, 0, 0, 255, 7},
        {1, u"区間走行距離"_s, 255, 255, 0, 9},
    }};
    return defaults;
}

const ColumnDefaults& MileageColumnDefaults()
{
    // The five texts are parallel lists split at "<>", and each must have kDefColumnCount entries.
    // The fifth entries together describe one column: width 860, title 燃費, shown True, key
    // Mileage, alignment 1. Inserting or moving a column means changing all five at the same
    // position.
    static const ColumnDefaults defaults{
        kDefColumnCount,
        u"1200<>1245<>1365<>800<>860<>4050<>4050<>4050<>4050<>4050<>1230<>705<>1635<>1275<>4050"_s,
        u"給油日<>総走行距離<>区間走行距離<>給油量<>燃費<>燃料添加剤①<>燃料添加剤②<>燃料添加剤③<>燃料添加剤④<"
        u">"
        u"燃料添加剤⑤<>ガソリン単価<>価格<>ガソリンスタンド<>ガソリン種類<>メモ"_s,
        u"True<>True<>True<>True<>True<>True<>False<>False<>False<>False<>True<>True<>True<>True<>True"_s,
        u"Date<>Od<>Trip<>Amount<>Mileage<>FuelAdd1<>FuelAdd2<>FuelAdd3<>FuelAdd4<>FuelAdd5<>UnitPrice<>"
        u"Price<>GS<>"
        u"Gas<>Memo"_s,
        u"0<>1<>1<>1<>1<>0<>0<>0<>0<>0<>1<>1<>0<>0<>0"_s,
    };
    return defaults;
}

MileageSettings::MileageSettings() : Columns(MileageColumnDefaults()), Series(DefaultSeries()) {}

QString MileageSettings::DefaultPath(const QString& programFolder)
{
    return programFolder + u"/Mileage.ini"_s;
}

QString MileageSettings::SeriesSection(int index0)
{
    return u"Series"_s + QString::number(index0 + 1);
}

void MileageSettings::Reset()
{
    // These values repeat the field initialisers in the class and the defaults passed in Read, so
    // a changed default has to be changed in all three places.
    Columns.Reset();
    LastPrice = 1;
    LastDistance = 0;
    LastCalc = 0;
    ChartType = 0;
    ChartDay = 1;
    Series = DefaultSeries();
}

void MileageSettings::Read(const QString& path)
{
    Reset();
    Columns.Read(kMileage, path, 0);
    LastPrice = Ini_GetLng(kMileage, u"Price"_s, 1, path);
    LastDistance = Ini_GetLng(kMileage, u"Distance"_s, 0, path);
    LastCalc = Ini_GetLng(kMileage, u"Calc"_s, 0, path);
    ChartType = Ini_GetLng(kChart, u"ChartType"_s, 0, path);
    ChartDay = Ini_GetLng(kChart, u"ChartDay"_s, 1, path);
    // A missing key falls back to the default of its own series, not to a common one: without Red,
    // [Series1] gets 255 and [Series2] gets 0.
    const SeriesSettings& defaults = DefaultSeries();
    for (int n = 0; n < kSeriesCount; ++n) {
        const QString section = SeriesSection(n);
        const SeriesSetting& def = defaults[static_cast<size_t>(n)];
        SeriesSetting& s = Series[static_cast<size_t>(n)];
        s.Check = Ini_GetLng(section, u"Check"_s, def.Check, path);
        s.Label = Ini_GetString(section, u"Label"_s, def.Label, path);
        s.Red = Ini_GetLng(section, u"Red"_s, def.Red, path);
        s.Green = Ini_GetLng(section, u"Green"_s, def.Green, path);
        s.Blue = Ini_GetLng(section, u"Blue"_s, def.Blue, path);
        s.ChartType = Ini_GetLng(section, u"ChartType"_s, def.ChartType, path);
    }
}

QList<mIniFile::IniEdit> MileageSettings::Edits() const
{
    QList<mIniFile::IniEdit> edits = Columns.ListEdits(kMileage);
    edits.append(number(kMileage, u"Price"_s, LastPrice));
    edits.append(number(kMileage, u"Distance"_s, LastDistance));
    edits.append(number(kMileage, u"Calc"_s, LastCalc));
    // LogType lives in Columns but is added apart from the other column edits, because its place
    // in the file is after Calc.
    edits.append(Columns.LogTypeEdit(kMileage));
    edits.append(number(kChart, u"ChartType"_s, ChartType));
    edits.append(number(kChart, u"ChartDay"_s, ChartDay));
    // Six edits for each of the four series, 24 in all, under the same keys that Read looks up. A
    // new field needs a line in both loops.
    for (int n = 0; n < kSeriesCount; ++n) {
        const QString section = SeriesSection(n);
        const SeriesSetting& s = Series[static_cast<size_t>(n)];
        edits.append(number(section, u"Check"_s, s.Check));
        edits.append({section, u"Label"_s, s.Label});
        edits.append(number(section, u"Red"_s, s.Red));
        edits.append(number(section, u"Green"_s, s.Green));
        edits.append(number(section, u"Blue"_s, s.Blue));
        edits.append(number(section, u"ChartType"_s, s.ChartType));
    }
    return edits;
}

bool MileageSettings::Write(const QString& path) const
{
    return Ini_SetKeys(Edits(), path);
}

} // namespace fuellog
