/*
 * Exercises the column set-up of the fuel log's list and the settings file that stores it. The
 * columns live in parallel lists joined with "<>", where the same position in Key, Text, Width,
 * Check and Align describes one column. Shown() turns these lists into the visible columns,
 * RefreshWidths() puts the widths of the live list back into them, and MileageSettings reads and
 * writes them together with the chart settings in Mileage.ini. The file tests work in the
 * fixture's folder and look at the messages collected in ui.
 */
#include "common/failure/mDebug.h"
#include "common/ini/mIniFile.h"
#include "common/text/cp932.h"
#include "fuellog/ColumnSettings.h"
#include "fuellog/MileageSettings.h"
#include "support/RowName.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace fuellog;
using testsupport::readCp932;
using testsupport::writeCp932;

namespace
{

class MileageSettingsTest : public testsupport::ProgramFolderTest
{
protected:
    QString ini() const { return MileageSettings::DefaultPath(folder()); }
};

// ---- Defaults ------------------------------------------------------------------

TEST_F(MileageSettingsTest, NoFileGivesEveryDefault)
{
    EXPECT_EQ(ini(), path(u"Mileage.ini"_s));
    MileageSettings s;
    // These two values differ from the defaults on purpose. Read() must put the defaults back even
    // when there is no file, not just leave the members alone.
    s.LastPrice = 0;
    s.Series[2].Red = 7;
    s.Read(ini());

    EXPECT_EQ(s.Columns.Key,
              u"Date<>Od<>Trip<>Amount<>Mileage<>FuelAdd1<>FuelAdd2<>FuelAdd3<>FuelAdd4<>FuelAdd5<>"
              u"UnitPrice<>Price<>GS<>Gas<>Memo"_s);
    // Entries 6 to 9, FuelAdd2 to FuelAdd5, are the four hidden ones. They still have a width and
    // a caption, so that the lists stay aligned.
    EXPECT_EQ(s.Columns.Check, u"True<>True<>True<>True<>True<>True<>False<>False<>False<>False<>True<>True<>"
                               u"True<>True<>True"_s);
    EXPECT_EQ(s.Columns.Width,
              u"1200<>1245<>1365<>800<>860<>4050<>4050<>4050<>4050<>4050<>1230<>705<>1635<>1275<>4050"_s);
    EXPECT_EQ(s.Columns.Align, u"0<>1<>1<>1<>1<>0<>0<>0<>0<>0<>1<>1<>0<>0<>0"_s);
    EXPECT_EQ(ColumnSettings::SplitList(s.Columns.Text).size(), 15);
    EXPECT_EQ(s.Columns.count(), kDefColumnCount);
    // This default is 1 where its neighbours are 0, so a zero-initialised member would not pass
    // for a default.
    EXPECT_EQ(s.LastPrice, 1);
    EXPECT_EQ(s.LastDistance, 0);
    EXPECT_EQ(s.LastCalc, 0);
    EXPECT_EQ(s.LogType(), 0);
    EXPECT_EQ(s.ChartType, 0);
    EXPECT_EQ(s.ChartDay, 1);
    EXPECT_EQ(s.Series, DefaultSeries());
    // The index counts from 0 and the file's sections from 1, so Series[1] is stored as [Series2].
    // The members are the check, the label, red, green, blue and the chart type.
    EXPECT_EQ(s.Series[1], (SeriesSetting{1, u"給油量"_s, 0, 255, 0, 5}));
    EXPECT_EQ(s.Series[3], (SeriesSetting{1, u"区間走行距離"_s, 255, 255, 0, 9}));
    // Reading must not create the file, and a missing file is a normal start that brings up no
    // message.
    EXPECT_FALSE(QFile::exists(ini()));
    EXPECT_TRUE(ui->messages.empty());
}

TEST(ColumnDefaultsList, ElevenShownColumnsWithTheirCaptionsWidthsAndAlignments)
{
    const ColumnSettings columns(MileageColumnDefaults());
    // Fifteen stored entries less the four hidden ones leave eleven columns.
    const ShownColumns shown = columns.Shown();
    ASSERT_FALSE(shown.failure);
    QStringList keys;
    for (const ListColumn& c : shown.columns) {
        keys << c.Key;
    }
    EXPECT_EQ(keys, (QStringList{u"Date"_s, u"Od"_s, u"Trip"_s, u"Amount"_s, u"Mileage"_s, u"FuelAdd1"_s,
                                 u"UnitPrice"_s, u"Price"_s, u"GS"_s, u"Gas"_s, u"Memo"_s}));
    const ListColumn& od = shown.columns[1];
    EXPECT_EQ(od.Text, u"総走行距離"_s);
    EXPECT_EQ(od.Width, 1245);
    EXPECT_EQ(od.Align, 1);
    const ListColumn& unit = shown.columns[6];
    // entry is the position in the stored lists, not among the shown columns. UnitPrice is shown
    // column 6 but stored entry 10, because four hidden entries come before it.
    EXPECT_EQ(unit.entry, 10);
    EXPECT_EQ(unit.Text, u"ガソリン単価"_s);
    EXPECT_EQ(unit.Width, 1230);
    EXPECT_EQ(shown.columns[5].Text, u"燃料添加剤①"_s);
    EXPECT_EQ(shown.columns[10].Align, 0);
}

// ---- Reading and writing Mileage.ini --------------------------------------------

TEST_F(MileageSettingsTest, WrittenValuesReadBack)
{
    MileageSettings s;
    s.Columns.Check =
        u"True<>False<>True<>True<>True<>True<>False<>False<>False<>False<>True<>True<>True<>True<>"
        u"False"_s;
    // The circled digit and the full-width tilde are characters whose mapping in CP932 differs
    // from plain Shift_JIS, so they would show a wrong codec on the way back.
    s.Columns.Text = u"日付<>距離<>区間<>量<>燃費<>a①<>b<>c<>d<>e<>単価<>価格<>GS<>種類<>メモ～"_s;
    s.LastPrice = 0;
    s.LastDistance = 1;
    s.LastCalc = 2;
    s.setLogType(1);
    s.ChartType = 3;
    s.ChartDay = 12;
    s.Series[0] = {0, u"燃費（km/L）"_s, 10, 20, 30, 4};
    s.Series[3].Blue = 200;
    ASSERT_TRUE(s.Write(ini()));

    MileageSettings back;
    back.Read(ini());
    EXPECT_EQ(back.Columns.Check, s.Columns.Check);
    EXPECT_EQ(back.Columns.Text, s.Columns.Text);
    EXPECT_EQ(back.Columns.Width, s.Columns.Width);
    EXPECT_EQ(back.Columns.Key, s.Columns.Key);
    EXPECT_EQ(back.Columns.Align, s.Columns.Align);
    EXPECT_EQ(back.LastPrice, 0);
    EXPECT_EQ(back.LastDistance, 1);
    EXPECT_EQ(back.LastCalc, 2);
    EXPECT_EQ(back.LogType(), 1);
    EXPECT_EQ(back.ChartType, 3);
    EXPECT_EQ(back.ChartDay, 12);
    EXPECT_EQ(back.Series, s.Series);

    // CP932 with CR LF, the keys in the order the file has always had them.
    const QByteArray bytes = testsupport::readBytes(ini());
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    EXPECT_TRUE(bytes.contains(cp932::encode(u"Label=燃費（km/L）"_s)));
    const QString text = readCp932(ini());
    EXPECT_TRUE(text.startsWith(u"[Mileage]\r\nCheck=True<>False"_s)) << text.toStdString();
    // Price, Distance, Calc and LogType are searched for as one text, so they must follow each
    // other directly, with Align somewhere before them.
    EXPECT_LT(text.indexOf(u"\r\nAlign="_s),
              text.indexOf(u"\r\nPrice=0\r\nDistance=1\r\nCalc=2\r\nLogType=1"_s));
    EXPECT_TRUE(text.contains(u"[Chart]\r\nChartType=3\r\nChartDay=12\r\n"_s));
    EXPECT_TRUE(text.contains(
        u"[Series1]\r\nCheck=0\r\nLabel=燃費（km/L）\r\nRed=10\r\nGreen=20\r\nBlue=30\r\nChartType=4\r\n"_s));
    EXPECT_TRUE(testsupport::leftoverTemps(folder()).isEmpty());
}

TEST_F(MileageSettingsTest, MissingAndEmptyKeysTakeTheirDefaults)
{
    // An empty Width and an empty Label count as missing and take their defaults. Price=0 is a
    // real value and must not be replaced by the default 1.
    writeCp932(ini(), u"[Mileage]\nWidth=\nCheck=False<>True\nPrice=0\nCalc=abc\n"
                      u"[Series2]\nLabel=\nRed=128\n; comment kept\n[Other]\nx=1\n"_s);
    MileageSettings s;
    s.Read(ini());
    EXPECT_EQ(s.Columns.Width, MileageColumnDefaults().Width);
    // A list with too few entries is taken over as it stands, not filled up from the defaults.
    // Shown() is where a short list is noticed.
    EXPECT_EQ(s.Columns.Check, u"False<>True"_s);
    EXPECT_EQ(s.LastPrice, 0);
    EXPECT_EQ(s.LastCalc, 0); // the integer reader takes the leading digits: none
    EXPECT_EQ(s.Series[1].Label, u"給油量"_s);
    EXPECT_EQ(s.Series[1].Red, 128);
    // Series2 has no Green key here, so the default of that same series fills in, while Red beside
    // it comes from the file.
    EXPECT_EQ(s.Series[1].Green, 255);

    // Writing keeps what the file holds beside the fuel log's keys.
    ASSERT_TRUE(s.Write(ini()));
    const QString text = readCp932(ini());
    EXPECT_TRUE(text.contains(u"; comment kept\r\n"_s));
    EXPECT_TRUE(text.contains(u"[Other]\r\nx=1\r\n"_s));
}

TEST_F(MileageSettingsTest, FailedWriteIsReportedAndLeavesNoFile)
{
    // The parent folders do not exist, and Write() is expected to fail instead of creating them.
    const QString unreachable = path(u"missing/folder/Mileage.ini"_s);
    MileageSettings s;
    EXPECT_FALSE(s.Write(unreachable));
    EXPECT_FALSE(QFile::exists(unreachable));
    ASSERT_EQ(ui->messages.size(), 1U);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
}

// ---- The list set-up --------------------------------------------------------------

struct ShownCase {
    const char* name;
    const char16_t* check;
    const char16_t* width;
    const char16_t* align;
    // The number of columns collected before the failing entry, or of all visible columns if
    // nothing fails.
    int shownBefore;
    int32_t error; // 0: no failure
};

void PrintTo(const ShownCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class ShownColumnsTest : public ::testing::TestWithParam<ShownCase>
{
};

// Shown() goes through the entries in order and stops at the first one it cannot use. It returns
// the columns gathered so far together with the failure, so both parts are checked. Key and Text
// keep their defaults, which leaves the three replaced lists as the cause of a failure.
TEST_P(ShownColumnsTest, StopsAtTheEntryThatCannotBeUsed)
{
    const ShownCase& c = GetParam();
    ColumnSettings columns(MileageColumnDefaults());
    columns.Check = QString::fromUtf16(c.check);
    columns.Width = QString::fromUtf16(c.width);
    columns.Align = QString::fromUtf16(c.align);
    const ShownColumns shown = columns.Shown();
    EXPECT_EQ(shown.columns.size(), c.shownBefore);
    if (c.error == 0) {
        EXPECT_FALSE(shown.failure);
    } else {
        // Has to be an ASSERT, because the next line dereferences the failure.
        ASSERT_TRUE(shown.failure);
        EXPECT_EQ(shown.failure->Number, c.error);
    }
}

// The rows keep bare pointers to these texts, so they need static storage. Each list has the full
// fifteen entries; a row replaces the one it wants to spoil.
constexpr char16_t kAllTrue[] =
    u"True<>True<>True<>True<>True<>True<>True<>True<>True<>True<>True<>True<>True<>"
    u"True<>True";
constexpr char16_t kWidths[] = u"1<>2<>3<>4<>5<>6<>7<>8<>9<>10<>11<>12<>13<>14<>15";
constexpr char16_t kAligns[] = u"0<>1<>1<>1<>1<>0<>0<>0<>0<>0<>1<>1<>0<>0<>0";

// Numbers count as truth values: -1 and 1 show a column and 0 hides it, which leaves entries 0 and
// 2. Ten check entries give ten columns and then an error at index 10. The text "wide" at index 3
// stops the list after three columns if that column is shown, but does no harm if it is hidden,
// since the width of a hidden column is not read.
INSTANTIATE_TEST_SUITE_P(
    Rows, ShownColumnsTest,
    ::testing::Values(
        ShownCase{"AllShown", kAllTrue, kWidths, kAligns, 15, 0},
        ShownCase{"ExtraEntriesIgnored", kAllTrue, u"1<>2<>3<>4<>5<>6<>7<>8<>9<>10<>11<>12<>13<>14<>15<>x<>y",
                  kAligns, 15, 0},
        ShownCase{"NumbersAsTruthValues", u"-1<>0<>1<>0<>0<>0<>0<>0<>0<>0<>0<>0<>0<>0<>false", kWidths,
                  kAligns, 2, 0},
        ShownCase{"FewerCheckEntries", u"True<>True<>True<>True<>True<>True<>True<>True<>True<>True", kWidths,
                  kAligns, 10, vberr::SubscriptOutOfRange},
        ShownCase{"FewerWidthEntries", kAllTrue, u"1<>2<>3", kAligns, 3, vberr::SubscriptOutOfRange},
        ShownCase{"WidthNotANumber", kAllTrue, u"1<>2<>3<>wide<>5<>6<>7<>8<>9<>10<>11<>12<>13<>14<>15",
                  kAligns, 3, vberr::TypeMismatch},
        ShownCase{
            "HiddenBadWidthIsNotRead",
            u"True<>True<>True<>False<>True<>True<>True<>True<>True<>True<>True<>True<>True<>True<>True",
            u"1<>2<>3<>wide<>5<>6<>7<>8<>9<>10<>11<>12<>13<>14<>15", kAligns, 14, 0},
        ShownCase{"CheckNotATruthValue",
                  u"True<>yes<>True<>True<>True<>True<>True<>True<>True<>True<>True<>True<>True<>True<>True",
                  kWidths, kAligns, 1, vberr::TypeMismatch}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShownColumnsWidth, FractionalWidthIsAWholeNumberHalfToEven)
{
    ColumnSettings columns(MileageColumnDefaults());
    // Both widths end in a half but go different ways: 1200.5 falls to the even 1200 and 1245.5
    // rises to the even 1246.
    columns.Width =
        u"1200.5<>1245.5<>1365<>800<>860<>4050<>4050<>4050<>4050<>4050<>1230<>705<>1635<>1275<>4050"_s;
    const ShownColumns shown = columns.Shown();
    ASSERT_FALSE(shown.failure);
    EXPECT_EQ(shown.columns[0].Width, 1200);
    EXPECT_EQ(shown.columns[1].Width, 1246);
}

TEST(ShownColumnsWidth, OnlyAWidthEqualToItsKeysDefaultIsADefaultWidth)
{
    ColumnSettings columns(MileageColumnDefaults());
    EXPECT_TRUE(columns.Shown().columns[6].DefaultWidth);
    // Trip dragged to 2000; the lists reordered, Od's default width moving with its key.
    columns.Key = u"Od<>Date<>Trip<>Amount<>Mileage<>FuelAdd1<>FuelAdd2<>FuelAdd3<>FuelAdd4<>FuelAdd5<>"
                  u"UnitPrice<>Price<>GS<>Gas<>Memo"_s;
    // Od now stands first with 1245. The first default width is 1200, so comparing by position
    // would take Od for a changed column; the comparison has to look up the default by key.
    columns.Width =
        u"1245<>1200<>2000<>800<>860<>4050<>4050<>4050<>4050<>4050<>1230<>705<>1635<>1275<>4050"_s;
    const ShownColumns shown = columns.Shown();
    ASSERT_FALSE(shown.failure);
    EXPECT_EQ(shown.columns[0].Key, u"Od"_s);
    EXPECT_TRUE(shown.columns[0].DefaultWidth);
    EXPECT_TRUE(shown.columns[1].DefaultWidth);
    EXPECT_EQ(shown.columns[2].Key, u"Trip"_s);
    EXPECT_FALSE(shown.columns[2].DefaultWidth);
}

// ---- Width refresh from the live list ------------------------------------------

struct RefreshCase {
    const char* name;
    const char16_t* keys;
    const char16_t* widths;
    // Key and current width of the columns in the live list. A column that is not listed here
    // keeps its stored width.
    QList<QPair<QString, double>> live;
    const char16_t* expected;
};

void PrintTo(const RefreshCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class RefreshWidthsTest : public ::testing::TestWithParam<RefreshCase>
{
};

TEST_P(RefreshWidthsTest, LiveWidthGoesToTheEntryWithThatKey)
{
    const RefreshCase& c = GetParam();
    // The row supplies Key and Width alone; the remaining lists are given no content, as the
    // refresh is not expected to need them.
    ColumnSettings columns({3, {}, {}, {}, {}, {}});
    columns.Key = QString::fromUtf16(c.keys);
    columns.Width = QString::fromUtf16(c.widths);
    columns.RefreshWidths(c.live);
    EXPECT_EQ(columns.Width, QString::fromUtf16(c.expected));
}

// Widths are matched by key, with letter case, and rounded half to even: 1202.5 becomes 1202 and
// 1203.5 becomes 1204. If the width list is too short, empty entries fill the gap, so "1200" with
// a new third width becomes "1200<><>700". Entries beyond the last key stay. 1e12 does not fit a
// 32-bit integer, and the stored width is kept.
INSTANTIATE_TEST_SUITE_P(
    Rows, RefreshWidthsTest,
    ::testing::Values(
        RefreshCase{"ByKey", u"Date<>Od<>Trip", u"1200<>1245<>1365", {{u"Od"_s, 2000}}, u"1200<>2000<>1365"},
        RefreshCase{"WhereverTheKeyStands",
                    u"Trip<>Date<>Od",
                    u"1365<>1200<>1245",
                    {{u"Date"_s, 1500}, {u"Od"_s, 900}, {u"Trip"_s, 1365}},
                    u"1365<>1500<>900"},
        RefreshCase{
            "HiddenColumnKeepsItsWidth", u"Date<>Od<>Trip", u"1200<>1245<>1365", {}, u"1200<>1245<>1365"},
        RefreshCase{"HalfTwipToEven",
                    u"Date<>Od<>Trip",
                    u"1<>2<>3",
                    {{u"Date"_s, 1202.5}, {u"Od"_s, 1203.5}, {u"Trip"_s, 99.4}},
                    u"1202<>1204<>99"},
        RefreshCase{
            "RepeatedKeyGetsItEverywhere", u"Od<>Od<>Trip", u"1<>2<>3", {{u"Od"_s, 50}}, u"50<>50<>3"},
        RefreshCase{"KeysCompareWithLetterCase", u"Date<>od<>Trip", u"1<>2<>3", {{u"Od"_s, 50}}, u"1<>2<>3"},
        RefreshCase{"ShortWidthListIsPadded", u"Date<>Od<>Trip", u"1200", {{u"Trip"_s, 700}}, u"1200<><>700"},
        RefreshCase{"ExtraWidthEntriesKept", u"Date<>Od", u"1<>2<>3<>4", {{u"Od"_s, 9}}, u"1<>9<>3<>4"},
        RefreshCase{"WidthOutOfRangeKeepsStored", u"Date<>Od", u"1<>2", {{u"Od"_s, 1e12}}, u"1<>2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MileageSettingsTest, RefreshedWidthReachesTheFile)
{
    // A new object already holds the defaults, so no Read() is needed before the refresh; the
    // thirteen untouched widths in the file are the default ones.
    MileageSettings s;
    s.Columns.RefreshWidths({{u"Date"_s, 1800.0}, {u"Memo"_s, 3000.0}});
    ASSERT_TRUE(s.Write(ini()));
    MileageSettings back;
    back.Read(ini());
    EXPECT_EQ(back.Columns.Width,
              u"1800<>1245<>1365<>800<>860<>4050<>4050<>4050<>4050<>4050<>1230<>705<>1635<>1275<>3000"_s);
}

} // namespace
