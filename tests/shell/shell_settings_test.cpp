/*
 * Checks how the settings in Rovana.ini are read, corrected, written and protected, and how
 * start-up copes with missing or damaged files. GetAppSetting fills the globals of mRovana from
 * the file, SetAppSetting writes them back at the close, and StartUp wraps the reading with the
 * checks of skin, data folder and settings files. Two tables take one key per row, one for reading
 * and one for writing, while the other tests follow whole runs. The globals outlive a single call,
 * so a test that reads a second time resets the record and names the settings file again first.
 * Messages gather in ui, where many tests count them to prove that a problem is told once.
 */
#include "ShellTestEnv.h"

#include "common/failure/VbError.h"
#include "common/failure/mDebug.h"
#include "common/files/AtomicFile.h"
#include "common/ini/mIniFile.h"
#include "support/RowName.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include <functional>

#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace shelltest;
namespace mr = mRovana;

namespace
{

// Turns a flag into text, so that one table can compare flags, numbers and strings alike. The
// lower case is the table's own; the file holds True and False.
QString b(bool v)
{
    return v ? u"true"_s : u"false"_s;
}
QString n(int32_t v)
{
    return QString::number(v);
}

/// One key of Rovana.ini as GetAppSetting reads it.
struct ReadRow {
    const char* name;
    QString section;
    QString key;
    // Has to differ from the default, or a key that is not read at all would pass. Rows for
    // corrected values expect something else than they store.
    QString stored;             ///< a value other than the default
    QString expectedFromStored; ///< the variable after reading `stored`
    QString expectedDefault;    ///< the variable when the key is missing
    // A function and not a value, because the table is built before the test reads the settings;
    // it is called after each reading.
    std::function<QString()> variable;
};

void PrintTo(const ReadRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

// Takes the folder fixture and adds the row, since ShellFolderTest itself has no parameter.
class SettingsRead : public ShellFolderTest, public ::testing::WithParamInterface<ReadRow>
{
};

// Two readings in one test: the first with a file that holds just this key, the second with no
// file, which must give the default.
TEST_P(SettingsRead, StoredValueAndDefault)
{
    const ReadRow& row = GetParam();
    // The file has no other key, so a name or section spelled differently in the program would
    // show up as the default value.
    writeIni(u"["_s + row.section + u"]\n"_s + row.key + u"="_s + row.stored + u"\n"_s);
    ASSERT_TRUE(mr::GetAppSetting());
    EXPECT_EQ(row.variable(), row.expectedFromStored);

    // Clears what the first reading left in the globals; without this the old value could pass for
    // the default. The path of the settings file is set again before the next reading.
    mr::ResetRecord();
    mr::SettingsFile = iniPath();
    // Removing the file is the simplest way to make the key missing.
    QFile::remove(iniPath());
    ASSERT_TRUE(mr::GetAppSetting());
    EXPECT_EQ(row.variable(), row.expectedDefault);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryKey, SettingsRead, ::testing::Values(
    ReadRow{"SkinSize", u"Skin"_s, u"Size"_s, u"16"_s, u"16"_s, u"32"_s, [] { return n(mr::SkinSize); }},
    ReadRow{"MainTopMost", u"Main"_s, u"TopMost"_s, u"False"_s, u"false"_s, u"true"_s, [] { return b(mr::MainTopMost); }},
    ReadRow{"TabIndex", u"Main"_s, u"TabIndex"_s, u"3"_s, u"3"_s, u"1"_s, [] { return n(mr::TabIndex); }},
    ReadRow{"MainStartTab", u"Main"_s, u"StartTab"_s, u"False"_s, u"false"_s, u"true"_s, [] { return b(mr::MainStartTab); }},
    // 0 (the default) runs the rewrite, which succeeds here and sets 1.
    ReadRow{"MainLightBox", u"Main"_s, u"LightBox"_s, u"1"_s, u"1"_s, u"1"_s, [] { return n(mr::MainLightBox); }},
    ReadRow{"TabMileage", u"Tab"_s, u"Mileage"_s, u"False"_s, u"false"_s, u"true"_s, [] { return b(mr::TabMileage); }},
    ReadRow{"TabExchange", u"Tab"_s, u"Exchange"_s, u"False"_s, u"false"_s, u"true"_s, [] { return b(mr::TabExchange); }},
    ReadRow{"TabMaintenance", u"Tab"_s, u"Maintenance"_s, u"False"_s, u"false"_s, u"true"_s, [] { return b(mr::TabMaintenance); }},
    ReadRow{"TabPurchase", u"Tab"_s, u"Purchase"_s, u"False"_s, u"false"_s, u"true"_s, [] { return b(mr::TabPurchase); }},
    ReadRow{"TabHelp", u"Tab"_s, u"Help"_s, u"False"_s, u"false"_s, u"true"_s, [] { return b(mr::TabHelp); }},
    ReadRow{"WindowHeight", u"Window"_s, u"HEIGHT"_s, u"10005"_s, u"10005"_s, u"9540"_s, [] { return n(mr::WindowHeight); }},
    ReadRow{"WindowWidth", u"Window"_s, u"WIDTH"_s, u"12000"_s, u"12000"_s, u"11370"_s, [] { return n(mr::WindowWidth); }},
    // Default: the 1280 x 1024 pixel screen of the fixture, centred.
    ReadRow{"WindowTop", u"Window"_s, u"TOP"_s, u"-300"_s, u"-300"_s, n(1024 * 15 / 2 - 9540 / 2), [] { return n(mr::WindowTop); }},
    ReadRow{"WindowLeft", u"Window"_s, u"LEFT"_s, u"450"_s, u"450"_s, n(1280 * 15 / 2 - 11370 / 2), [] { return n(mr::WindowLeft); }},
    ReadRow{"WindowMaximize", u"Window"_s, u"MAXIMIZE"_s, u"True"_s, u"true"_s, u"false"_s, [] { return b(mr::WindowMaximize); }},
    ReadRow{"ListViewFontName", u"ListView"_s, u"FontName"_s, u"ＭＳ ゴシック"_s, u"ＭＳ ゴシック"_s, u"ＭＳ Ｐゴシック"_s, [] { return mr::ListViewFontName; }},
    ReadRow{"ListViewFontSize", u"ListView"_s, u"FontSize"_s, u"12"_s, u"12"_s, u"10"_s, [] { return n(mr::ListViewFontSize); }},
    ReadRow{"ListViewFontBold", u"ListView"_s, u"FontBold"_s, u"True"_s, u"true"_s, u"false"_s, [] { return b(mr::ListViewFontBold); }},
    ReadRow{"ListViewFontItalic", u"ListView"_s, u"FontItalic"_s, u"True"_s, u"true"_s, u"false"_s, [] { return b(mr::ListViewFontItalic); }},
    ReadRow{"ListViewFontColor", u"ListView"_s, u"FontColor"_s, u"255"_s, u"255"_s, u"0"_s, [] { return n(mr::ListViewFontColor); }},
    ReadRow{"ListViewBackColor", u"ListView"_s, u"BackColor"_s, u"65535"_s, u"65535"_s, u"16777215"_s, [] { return n(mr::ListViewBackColor); }},
    ReadRow{"ListViewGrid", u"ListView"_s, u"Grid"_s, u"False"_s, u"false"_s, u"true"_s, [] { return b(mr::ListViewGrid); }},
    ReadRow{"TickerFontName", u"Ticker"_s, u"FontName"_s, u"MS UI Gothic"_s, u"MS UI Gothic"_s, u"ＭＳ Ｐゴシック"_s, [] { return mr::TickerFontName; }},
    ReadRow{"TickerFontSize", u"Ticker"_s, u"FontSize"_s, u"14"_s, u"14"_s, u"10"_s, [] { return n(mr::TickerFontSize); }},
    ReadRow{"TickerFontBold", u"Ticker"_s, u"FontBold"_s, u"False"_s, u"false"_s, u"true"_s, [] { return b(mr::TickerFontBold); }},
    ReadRow{"TickerFontItalic", u"Ticker"_s, u"FontItalic"_s, u"True"_s, u"true"_s, u"false"_s, [] { return b(mr::TickerFontItalic); }},
    ReadRow{"TickerFontColor", u"Ticker"_s, u"FontColor"_s, u"16711680"_s, u"16711680"_s, u"65280"_s, [] { return n(mr::TickerFontColor); }},
    ReadRow{"TickerBackColor", u"Ticker"_s, u"BackColor"_s, u"8421504"_s, u"8421504"_s, u"0"_s, [] { return n(mr::TickerBackColor); }},
    ReadRow{"TickerScrollDelay", u"Ticker"_s, u"ScrollDelay"_s, u"50"_s, u"50"_s, u"100"_s, [] { return n(mr::TickerScrollDelay); }},
    ReadRow{"TickerScrollAmount", u"Ticker"_s, u"ScrollAmount"_s, u"3"_s, u"3"_s, u"10"_s, [] { return n(mr::TickerScrollAmount); }},
    ReadRow{"TickerDirection", u"Ticker"_s, u"Direction"_s, u"1"_s, u"1"_s, u"0"_s, [] { return n(mr::TickerDirection); }},
    ReadRow{"TickerBehavior", u"Ticker"_s, u"Behavior"_s, u"0"_s, u"0"_s, u"1"_s, [] { return n(mr::TickerBehavior); }},
    ReadRow{"TickerCaptionDelay", u"Ticker"_s, u"CaptionDelay"_s, u"2500"_s, u"2500"_s, u"5000"_s, [] { return n(mr::TickerCaptionDelay); }},
    ReadRow{"TickerCaptionPosition", u"Ticker"_s, u"CaptionPosition"_s, u"40"_s, u"40"_s, u"10"_s, [] { return n(mr::TickerCaptionPosition); }},
    ReadRow{"TickerFadeTime", u"Ticker"_s, u"FadeTime"_s, u"7"_s, u"7"_s, u"3"_s, [] { return n(mr::TickerFadeTime); }},
    ReadRow{"OpacityTransparency", u"OpacityWindow"_s, u"Transparency"_s, u"True"_s, u"true"_s, u"false"_s, [] { return b(mr::OpacityWindowTransparency); }},
    ReadRow{"OpacityTarget", u"OpacityWindow"_s, u"Target"_s, u"2"_s, u"2"_s, u"0"_s, [] { return n(mr::OpacityWindowTarget); }},
    ReadRow{"Opacity", u"OpacityWindow"_s, u"Opacity"_s, u"100"_s, u"100"_s, u"90"_s, [] { return n(mr::OpacityWindowOpacity); }},
    // Corrections applied after reading.
    ReadRow{"OpacityAbove100", u"OpacityWindow"_s, u"Opacity"_s, u"150"_s, u"90"_s, u"90"_s, [] { return n(mr::OpacityWindowOpacity); }},
    ReadRow{"OpacityBelow10Kept", u"OpacityWindow"_s, u"Opacity"_s, u"5"_s, u"5"_s, u"90"_s, [] { return n(mr::OpacityWindowOpacity); }},
    ReadRow{"HeightRaised", u"Window"_s, u"HEIGHT"_s, u"5000"_s, u"9540"_s, u"9540"_s, [] { return n(mr::WindowHeight); }},
    ReadRow{"WidthRaised", u"Window"_s, u"WIDTH"_s, u"-20"_s, u"11370"_s, u"11370"_s, [] { return n(mr::WindowWidth); }}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

class Settings : public ShellFolderTest
{
protected:
    // Gives the tests a known screen of 1280 x 1024 pixels. At 15 twips to the pixel this is 19200
    // x 15360, the numbers that the centring checks use.
    void SetUp() override
    {
        ShellFolderTest::SetUp();
        mr::ScreenSizeTwips = QSize(1280 * 15, 1024 * 15);
    }
};

// A missing file is an ordinary first start: the reading succeeds, gives defaults and says
// nothing.
TEST_F(Settings, NoFileGivesTheDefaultsAndCentresTheWindow)
{
    ASSERT_TRUE(mr::GetAppSetting());
    EXPECT_EQ(mr::SkinName, u"Default"_s);
    EXPECT_EQ(mr::SkinSize, 32);
    // The skin folders hang below the program folder, and their paths end in a slash so that file
    // names can be appended directly.
    EXPECT_EQ(mr::SkinFolder, folder() + u"/Skin/"_s);
    EXPECT_EQ(mr::SkinImagesFolder, folder() + u"/Skin/Default/images/"_s);
    EXPECT_EQ(mr::SkinTemplateFolder, folder() + u"/Skin/Default/Template/"_s);
    EXPECT_EQ(mr::WindowWidth, 11370);
    EXPECT_EQ(mr::WindowHeight, 9540);
    // Half the screen less half the window: 9600 - 5685 = 3915 from the left, and 7680 - 4770 =
    // 2910 from the top.
    EXPECT_EQ(mr::WindowLeft, 19200 / 2 - 11370 / 2);
    EXPECT_EQ(mr::WindowTop, 15360 / 2 - 9540 / 2);
    // Five empty entries, not an empty list, so that code may index all five slots without asking
    // for the size.
    EXPECT_EQ(mr::HistoryFiles, QStringList(5));
    EXPECT_TRUE(mr::TabMileage && mr::TabExchange && mr::TabMaintenance && mr::TabPurchase && mr::TabHelp);
    // The image viewer's files were rewritten once.
    EXPECT_EQ(mr::MainLightBox, 1);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

// The order of the steps shows here. The default top is worked out from the stored height of 5000,
// giving 7680 - 2500 = 5180, and only then is the height raised to 9540. Raising it first would
// give 2910.
TEST_F(Settings, TopDefaultUsesTheHeightAsReadBeforeItIsRaised)
{
    writeIni(u"[Window]\nHEIGHT=5000\n"_s);
    ASSERT_TRUE(mr::GetAppSetting());
    EXPECT_EQ(mr::WindowTop, 15360 / 2 - 2500);
    EXPECT_EQ(mr::WindowHeight, 9540);
}

TEST_F(Settings, OldSystemNeverReadsTransparency)
{
    writeIni(u"[OpacityWindow]\nTransparency=True\n"_s);
    // Set before the reading, because the system version decides whether the Transparency key
    // counts at all; the stored True has to be ignored.
    mr::OsVersionInfo.dwMajorVersion = 4;
    ASSERT_TRUE(mr::GetAppSetting());
    EXPECT_FALSE(mr::OpacityWindowTransparency);
}

TEST_F(Settings, HistoryEntriesBecomeAbsolutePaths)
{
    QDir(folder()).mkpath(u"Cars"_s);
    // The doubled backslashes are C++ escapes; the file itself holds single ones.
    writeIni(
        u"[History]\nFile1=.\\Data\\Car\\Car.rvd\nFile2=..\\Other\\B.rvd\nFile3= \nFile4=C:\\Data\\C.rvd\n"_s);
    ASSERT_TRUE(mr::GetAppSetting());
    EXPECT_EQ(mr::HistoryFiles.size(), 5);
    EXPECT_EQ(mr::HistoryFiles.at(0), folder() + u"/Data/Car/Car.rvd"_s);
    // The stored path leaves the program folder through "..", which is folded away, so the history
    // holds a plain absolute path.
    EXPECT_EQ(mr::HistoryFiles.at(1), QDir::cleanPath(folder() + u"/../Other/B.rvd"_s));
    // A blank value reads as empty; a Windows absolute path names nothing
    // here and stays as stored, a missing file.
    EXPECT_EQ(mr::HistoryFiles.at(2), QString());
    EXPECT_EQ(mr::HistoryFiles.at(3), u"C:\\Data\\C.rvd"_s);
    // The entry stays in the list as it was stored, but it yields no vehicle file to open.
    EXPECT_EQ(mr::VehicleFileOf(mr::HistoryFiles.at(3)), QString());
    EXPECT_EQ(mr::HistoryFiles.at(4), QString());
}

TEST_F(Settings, SkinNameChoosesTheSkinFolders)
{
    QDir(folder()).mkpath(u"Skin/Blue"_s);
    // The images are moved, not copied, so a reading that still looked in the Default skin would
    // find no icons there.
    ASSERT_TRUE(QDir(folder()).rename(u"Skin/Default/images"_s, u"Skin/Blue/images"_s));
    writeIni(u"[Skin]\nName=Blue\n"_s);
    ASSERT_TRUE(mr::GetAppSetting());
    EXPECT_EQ(mr::SkinImagesFolder, folder() + u"/Skin/Blue/images/"_s);
    EXPECT_EQ(mr::SkinTemplateFolder, folder() + u"/Skin/Blue/Template/"_s);
}

// ---- The skin check ----------------------------------------------------------

TEST_F(Settings, MissingIconEndsStartUpWithItsMessage)
{
    // Two icons are missing, but only Calc.ico is named: the check stops at the first one it
    // misses.
    ASSERT_TRUE(QFile::remove(path(u"Skin/Default/images/Calc.ico"_s)));
    ASSERT_TRUE(QFile::remove(path(u"Skin/Default/images/ItemEditor.ico"_s)));
    // ExitAtOnce is the value that ends the program; a start that may go on returns nullopt.
    EXPECT_EQ(mr::StartUp(), mr::ExitAtOnce);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"アイコンファイル\n"_s + folder() +
                                        u"/Skin/Default/images/Calc.ico\nが存在しないので起動できません。"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(ui->messages[0].title, u"Rovana"_s);
    // Start-up stopped before copying the skin's style sheet.
    EXPECT_FALSE(QFile::exists(path(u"Data/style.css"_s)));
}

// With the whole folder gone the message names the folder, not the first icon that would be
// missing in it.
TEST_F(Settings, MissingSkinFolderEndsStartUpWithItsMessage)
{
    writeIni(u"[Skin]\nName=Nothing\n"_s);
    EXPECT_EQ(mr::StartUp(), mr::ExitAtOnce);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"スキンフォルダ\n"_s + folder() +
                                        u"/Skin/Nothing/images/\nが存在しないので起動できません。"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
}

// ---- Writing at exit -------------------------------------------------------------

struct WriteRow {
    const char* name;
    QString section;
    QString key;
    // The text as it stands in the file, so flags are True and False here and paths are in their
    // stored form.
    QString expected;
};

void PrintTo(const WriteRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class SettingsWrite : public ShellFolderTest, public ::testing::WithParamInterface<WriteRow>
{
protected:
    // Fills the record with values that mostly differ from the defaults and saves once. Each row
    // then looks at one key, so a failure points at the setting concerned.
    void SetUp() override
    {
        ShellFolderTest::SetUp();
        // Lies in the program folder, so it is stored as .\MyData, relative to that folder.
        mr::DataFolder = folder() + u"/MyData"_s;
        mr::WindowMaximize = true;
        mr::WindowTop = -15;
        mr::WindowLeft = 300;
        mr::WindowHeight = 9555;
        mr::WindowWidth = 12000;
        mr::MainTopMost = false;
        mr::MainStartTab = false;
        mr::TabIndex = 4;
        mr::MainLightBox = 1;
        mr::TabMileage = false;
        // Three kinds of entry: below the program folder, beside it, which is stored with "..",
        // and unused, which is stored as an empty value.
        mr::HistoryFiles = {folder() + u"/MyData/Car/Car.rvd"_s, QDir::cleanPath(folder() + u"/../B/B.rvd"_s),
                            QString(), u"/elsewhere/C.rvd"_s, QString()};
        mr::SkinName = u"Blue"_s;
        mr::SkinSize = 24;
        mr::ListViewFontName = u"ＭＳ ゴシック"_s;
        mr::ListViewFontSize = 11;
        mr::ListViewFontBold = true;
        mr::ListViewFontColor = 255;
        mr::ListViewGrid = false;
        mr::OpacityWindowOpacity = 80;
        mr::OpacityWindowTransparency = true;
        mr::OpacityWindowTarget = 1;
        // The ticker's own values are written, not the record's.
        mr::TickerFontName = u"record"_s;
        // Its values differ from the record's on purpose. The font name above is set to "record",
        // so reading the wrong source would be seen in the file.
        auto ticker = std::make_unique<FakeTicker>();
        ticker->fontName = u"MS UI Gothic"_s;
        ticker->fontSize = 12;
        ticker->fontBold = true;
        // The ticker holds its colours as text, whereas the list view's colour above is a number;
        // both end up as decimal digits in the file.
        ticker->fontColor = u"65280"_s;
        ticker->backColor = u"0"_s;
        ticker->scrollDelay = 80;
        ticker->scrollAmount = 4;
        ticker->direction = 1;
        ticker->behavior = 0;
        ticker->fadeTime = 6;
        ticker->capDelay = 4000;
        ticker->capPosition = 20;
        // The global takes over the ticker, so the local pointer is empty from here on.
        mr::gobjTicker = std::move(ticker);
        // SetAppSetting calls this hook while it saves, so it must be in place before the call
        // below.
        shell::Services().writeItemEditorSetting = [] { Log() << u"item editor settings"_s; };
        mr::SetAppSetting();
    }
};

// The saving is done in SetUp, so this only reads one key back from the file.
TEST_P(SettingsWrite, StoredForm)
{
    EXPECT_EQ(stored(GetParam().section, GetParam().key), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryKey, SettingsWrite, ::testing::Values(
    WriteRow{"Maximize", u"Window"_s, u"MAXIMIZE"_s, u"True"_s},
    WriteRow{"Top", u"Window"_s, u"TOP"_s, u"-15"_s},
    WriteRow{"Left", u"Window"_s, u"LEFT"_s, u"300"_s},
    WriteRow{"Height", u"Window"_s, u"HEIGHT"_s, u"9555"_s},
    WriteRow{"Width", u"Window"_s, u"WIDTH"_s, u"12000"_s},
    WriteRow{"TopMost", u"Main"_s, u"TopMost"_s, u"False"_s},
    WriteRow{"StartTab", u"Main"_s, u"StartTab"_s, u"False"_s},
    WriteRow{"TabIndex", u"Main"_s, u"TabIndex"_s, u"4"_s},
    WriteRow{"LightBox", u"Main"_s, u"LightBox"_s, u"1"_s},
    WriteRow{"TabMileage", u"Tab"_s, u"Mileage"_s, u"False"_s},
    WriteRow{"TabExchange", u"Tab"_s, u"Exchange"_s, u"True"_s},
    WriteRow{"TabMaintenance", u"Tab"_s, u"Maintenance"_s, u"True"_s},
    WriteRow{"TabPurchase", u"Tab"_s, u"Purchase"_s, u"True"_s},
    WriteRow{"TabHelp", u"Tab"_s, u"Help"_s, u"True"_s},
    WriteRow{"DataPath", u"Data"_s, u"Path"_s, u".\\MyData"_s},
    WriteRow{"History1", u"History"_s, u"File1"_s, u".\\MyData\\Car\\Car.rvd"_s},
    WriteRow{"History2", u"History"_s, u"File2"_s, u"..\\B\\B.rvd"_s},
    WriteRow{"History3Empty", u"History"_s, u"File3"_s, QString()},
    WriteRow{"History5Empty", u"History"_s, u"File5"_s, QString()},
    WriteRow{"SkinName", u"Skin"_s, u"Name"_s, u"Blue"_s},
    WriteRow{"SkinSize", u"Skin"_s, u"Size"_s, u"24"_s},
    WriteRow{"ListFontName", u"ListView"_s, u"FontName"_s, u"ＭＳ ゴシック"_s},
    WriteRow{"ListFontSize", u"ListView"_s, u"FontSize"_s, u"11"_s},
    WriteRow{"ListFontBold", u"ListView"_s, u"FontBold"_s, u"True"_s},
    WriteRow{"ListFontItalic", u"ListView"_s, u"FontItalic"_s, u"False"_s},
    WriteRow{"ListFontColor", u"ListView"_s, u"FontColor"_s, u"255"_s},
    WriteRow{"ListBackColor", u"ListView"_s, u"BackColor"_s, u"16777215"_s},
    WriteRow{"ListGrid", u"ListView"_s, u"Grid"_s, u"False"_s},
    WriteRow{"TickerFontName", u"Ticker"_s, u"FontName"_s, u"MS UI Gothic"_s},
    WriteRow{"TickerFontSize", u"Ticker"_s, u"FontSize"_s, u"12"_s},
    WriteRow{"TickerFontBold", u"Ticker"_s, u"FontBold"_s, u"True"_s},
    WriteRow{"TickerFontItalic", u"Ticker"_s, u"FontItalic"_s, u"False"_s},
    WriteRow{"TickerFontColor", u"Ticker"_s, u"FontColor"_s, u"65280"_s},
    WriteRow{"TickerBackColor", u"Ticker"_s, u"BackColor"_s, u"0"_s},
    WriteRow{"TickerScrollDelay", u"Ticker"_s, u"ScrollDelay"_s, u"80"_s},
    WriteRow{"TickerScrollAmount", u"Ticker"_s, u"ScrollAmount"_s, u"4"_s},
    WriteRow{"TickerDirection", u"Ticker"_s, u"Direction"_s, u"1"_s},
    WriteRow{"TickerBehavior", u"Ticker"_s, u"Behavior"_s, u"0"_s},
    WriteRow{"TickerFadeTime", u"Ticker"_s, u"FadeTime"_s, u"6"_s},
    WriteRow{"TickerCaptionDelay", u"Ticker"_s, u"CaptionDelay"_s, u"4000"_s},
    WriteRow{"TickerCaptionPosition", u"Ticker"_s, u"CaptionPosition"_s, u"20"_s},
    WriteRow{"Opacity", u"OpacityWindow"_s, u"Opacity"_s, u"80"_s},
    WriteRow{"Transparency", u"OpacityWindow"_s, u"Transparency"_s, u"True"_s},
    WriteRow{"Target", u"OpacityWindow"_s, u"Target"_s, u"1"_s}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(Settings, WriteAndReadBackKeepsTheRecord)
{
    mr::DataFolder = folder() + u"/Data"_s;
    mr::HistoryFiles[0] = folder() + u"/Data/A/A.rvd"_s;
    mr::WindowTop = 1234;
    mr::TickerFadeTime = 9;
    mr::SetAppSetting();
    EXPECT_EQ(stored(u"History"_s, u"File4"_s), QString());

    // Emptied so that the values below can only come from the file.
    mr::ResetRecord();
    mr::SettingsFile = iniPath();
    ASSERT_TRUE(mr::GetAppSetting());
    EXPECT_EQ(mr::HistoryFiles[0], folder() + u"/Data/A/A.rvd"_s);
    EXPECT_EQ(mr::WindowTop, 1234);
    EXPECT_EQ(mr::TickerFadeTime, 9);
    // A finished save renames its temporary file into place, so none may be left in the folder.
    EXPECT_TRUE(testsupport::leftoverTemps(folder()).isEmpty());
}

TEST_F(Settings, WriteFailureStopsWithItsMessageAndKeepsWhatWasWritten)
{
    // Makes the save fail part of the way. The error is caught inside SetAppSetting and becomes
    // one message, a line in the error log and no exception here.
    shell::Services().writeItemEditorSetting = [] { Raise(vberr::PermissionDenied); };
    mr::TabIndex = 2;
    mr::SetAppSetting();
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"Rovana　設定情報保存エラー"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    // The failure does not undo the settings handled before it, so the changed tab still reaches
    // the file.
    EXPECT_EQ(stored(u"Main"_s, u"TabIndex"_s), u"2"_s);
    EXPECT_TRUE(testsupport::readCp932(mDebug::ErrorLogPath()).contains(u"mRovana.SetAppSetting"_s));
}

// ---- Start-up -----------------------------------------------------------------------

TEST_F(Settings, FirstRunCreatesTheFoldersAndStoresTheDataFolder)
{
    QString dataAtHook;
    // Copies the folder at the moment of the call. A look at the global after the start would not
    // show whether it was set before or after the hook ran.
    shell::Services().getItemEditorSetting = [&] { dataAtHook = mr::DataFolder; };
    // The font names come from a function that the caller passes in, so the result does not depend
    // on the fonts of the machine.
    EXPECT_EQ(mr::StartUp([] { return QStringList{u"Noto Sans CJK JP"_s}; }), std::nullopt);
    EXPECT_EQ(mr::SettingsFile, folder() + u"/Rovana.ini"_s);
    EXPECT_EQ(mr::DataFolder, folder() + u"/Data"_s);
    EXPECT_TRUE(QFileInfo(path(u"Data"_s)).isDir());
    // The first start also writes the chosen default, in relative form, so the next one finds a
    // stored folder.
    EXPECT_EQ(stored(u"Data"_s, u"Path"_s), u".\\Data"_s);
    EXPECT_TRUE(QFileInfo(path(u"xml/CarSensorAPI"_s)).isDir());
    EXPECT_EQ(mr::PrefectureFile, folder() + u"/xml/CarSensorAPI/Prefecture.xml"_s);
    EXPECT_TRUE(QFile::exists(path(u"Data/style.css"_s)));
    EXPECT_EQ(mr::InstalledFonts, QStringList{u"Noto Sans CJK JP"_s});
    EXPECT_EQ(mr::OsVersionInfo.dwMajorVersion, 6);
    // The catalogue's settings are read once the data folder is known.
    EXPECT_EQ(dataAtHook, folder() + u"/Data"_s);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

// A folder named in the settings is taken at its word: it is not created when missing, and the
// value keeps its closing backslash in the file although the record drops it.
TEST_F(Settings, StoredDataFolderIsNeitherCreatedNorRewritten)
{
    writeIni(u"[Data]\nPath=.\\Mine\\\n"_s);
    EXPECT_EQ(mr::StartUp(), std::nullopt);
    EXPECT_EQ(mr::DataFolder, folder() + u"/Mine"_s);
    EXPECT_FALSE(QFileInfo::exists(path(u"Mine"_s)));
    EXPECT_EQ(stored(u"Data"_s, u"Path"_s), u".\\Mine\\"_s);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(Settings, WindowsAbsoluteDataFolderServesAsTheDefaultForThisRunAndIsKept)
{
    // A path with a drive letter cannot be used here, but it may still serve on the Windows system
    // that shares the file, so it has to survive this run.
    writeIni(u"[Data]\nPath=D:\\Rovana\\Data\n"_s);
    EXPECT_EQ(mr::StartUp(), std::nullopt);
    EXPECT_EQ(mr::DataFolder, folder() + u"/Data"_s);
    EXPECT_TRUE(QFileInfo(path(u"Data"_s)).isDir());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text,
              u"設定ファイルのデータフォルダ\nD:\\Rovana\\Data\nは Windows のフォルダのため、"_s
              u"ここでは使えません。今回は既定のデータフォルダ\n"_s +
                  folder() + u"/Data\nを使います。設定ファイルの値は書き換えません。"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Exclamation);
    // Neither start-up nor the close writes the default over it.
    EXPECT_EQ(stored(u"Data"_s, u"Path"_s), u"D:\\Rovana\\Data"_s);
    // The close would normally store the data folder in use. It must tell the fallback from a
    // folder that was chosen, or it would replace the Windows path with .\Data.
    mr::SetAppSetting();
    EXPECT_EQ(stored(u"Data"_s, u"Path"_s), u"D:\\Rovana\\Data"_s);
    // A folder the driver chooses is written.
    mr::DataFolder = folder() + u"/Mine"_s;
    // Now the folder differs from the fallback, which marks it as chosen, so it replaces the
    // Windows path.
    mr::SetAppSetting();
    EXPECT_EQ(stored(u"Data"_s, u"Path"_s), u".\\Mine"_s);
    // Still the message from the start: neither of the two saves adds one.
    EXPECT_EQ(ui->messages.size(), 1u);
}

TEST_F(Settings, DataFolderThatCannotBeCreatedIsReportedAndStartUpGoesOn)
{
    // A plain file with the folder's name keeps the folder from being created, whatever rights the
    // test runs with.
    testsupport::writeBytes(path(u"Data"_s), QByteArray("a file in the way"));
    EXPECT_EQ(mr::StartUp(), std::nullopt);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"データフォルダが作成できませんでした。"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::None);
    // The default is stored even though the folder could not be made, and start-up does not end
    // over it.
    EXPECT_EQ(stored(u"Data"_s, u"Path"_s), u".\\Data"_s);
}

TEST_F(Settings, FailureInStartUpIsLoggedAndEndsAtOnce)
{
    // An error raised by a hook stands for any failure during the start. It must end in the
    // message and the log, not leave StartUp as an exception.
    shell::Services().getItemEditorSetting = [] { Raise(vberr::FileNotFound); };
    EXPECT_EQ(mr::StartUp(), mr::ExitAtOnce);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"設定ファイル読込エラー"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    // The log names the procedure as mRovana.Main, not as StartUp.
    EXPECT_TRUE(testsupport::readCp932(mDebug::ErrorLogPath()).contains(u"mRovana.Main"_s));
}

// ---- Settings that cannot be read or saved -----------------------------------------

TEST_F(Settings, ReadOnlyProgramFolderIsSaidOnceAndNoSettingWriteSaysMore)
{
    // Start-up's first step has said so, as it says it of a read-only folder
    // (the instance lock's tests start in one), and quieted the folder's
    // settings files; the saves then fail as they would there (root writes
    // into read-only folders).
    // (The image viewer's files were rewritten when the folder was writable.)
    writeIni(u"[Main]\nLightBox=1\n"_s);
    // Taken before the start, so that one comparison covers the start, the history and the close
    // together.
    const QByteArray before = testsupport::readBytes(iniPath());
    // Silences the failed saves of settings files in this folder, which start-up does itself when
    // it finds the folder read-only.
    mIniFile::Ini_QuietWriteFailuresIn(folder());
    // The count only has to outlast the saves below, including the last one, which must fail too.
    AtomicFile::failNextSaves(1000);
    EXPECT_EQ(mr::StartUp(), std::nullopt);
    mr::WriteHistory();
    mr::SetAppSetting();
    // A second settings file in the same folder, to show that the silence is not tied to
    // Rovana.ini.
    mIniFile::Ini_SetLng(u"Column"_s, u"LogType"_s, 1, path(u"Mileage.ini"_s));
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(testsupport::readBytes(iniPath()), before);
    // Records are no settings: a failed save of one still says so.
    mIniFile::Ini_SetLng(u"R"_s, u"Od"_s, 1, path(u"Data/Mileage.log"_s));
    // Only the last message is compared. The reason given in it, a full disk, is the one the
    // forced failure reports.
    EXPECT_EQ(ui->messageTexts().last(), u"INIファイル設定エラー\n"_s + path(u"Data/Mileage.log"_s) +
                                             u"\nディスクの空きが足りません。"_s);
}

TEST_F(Settings, UnreadableSettingsFileIsSaidOnceAndStartsWithTheDefaults)
{
    // A folder under the file's name cannot be read as a file, and this works for root too, which
    // file permissions would not.
    ASSERT_TRUE(QDir().mkpath(iniPath()));
    EXPECT_EQ(mr::StartUp(), std::nullopt);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text,
              u"設定ファイル\n"_s + iniPath() +
                  u"\nを読み込めません。既定の設定で起動します。設定は保存されません。"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(mr::DataFolder, folder() + u"/Data"_s);
    EXPECT_EQ(mr::SkinSize, 32);
    EXPECT_EQ(mr::WindowWidth, 11370);
    // Saving now would put defaults in place of settings that could not be read, so both saves
    // must do nothing and add no second message.
    mr::SetAppSetting();
    mr::WriteHistory();
    EXPECT_EQ(ui->messages.size(), 1u) << ui->messageTexts().join(u'|').toStdString();
    // Still a folder, so no save has moved a new file onto this name.
    EXPECT_TRUE(QFileInfo(iniPath()).isDir());
}

TEST_F(Settings, ReadOnlySettingsFileIsSaidOnceAndKeptAsItIs)
{
    writeIni(u"[Data]\nPath=.\\Data\n[Main]\nTabIndex=3\n"_s);
    const QByteArray before = testsupport::readBytes(iniPath());
    // Only reading is left to the owner. The file can therefore be loaded, but replacing it must
    // be refused.
    ASSERT_TRUE(QFile::setPermissions(iniPath(), QFileDevice::ReadOwner));
    EXPECT_EQ(mr::StartUp(), std::nullopt);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text,
              u"設定ファイル\n"_s + iniPath() + u"\nは読み取り専用です。設定は保存されません。"_s);
    // Unlike with an unreadable file, the stored values are used; just the saving is off.
    EXPECT_EQ(mr::TabIndex, 3);
    // Changes a value so that the close has something to write; with no change a missing save
    // would prove nothing.
    mr::TabIndex = 2;
    mr::SetAppSetting();
    EXPECT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(testsupport::readBytes(iniPath()), before);
}

/// Counts the saves that put a new file in place of `name` in `folder`: each
/// atomic save renames a temporary file of its own name onto it. (The
/// renames onto `name` itself would not do: the kernel merges alike events
/// that are not read yet.)
class SaveCounter
{
public:
    // Counting starts here: saves made before the object exists are not seen.
    SaveCounter(const QString& folder, QString name) : m_name(std::move(name))
    {
        // IN_NONBLOCK makes a read on an empty queue return at once; without it saves() would wait
        // for the next change in the folder.
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_FROM);
    }
    // Closing the descriptor also ends the watch.
    ~SaveCounter() { ::close(m_fd); }
    // Not copyable, because two objects with the same descriptor would close it twice.
    SaveCounter(const SaveCounter&) = delete;
    SaveCounter& operator=(const SaveCounter&) = delete;

    // Reads the events waiting since the last call and adds them to m_count, so the result is the
    // total since construction: one save, then another, gives 1 and then 2.
    int saves()
    {
        // The bytes are read in place as inotify_event, so the buffer needs that type's alignment.
        alignas(inotify_event) char buffer[4096];
        // One read can return several events, and the loop goes on until the queue is empty, when
        // read gives -1.
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
                // Events differ in length: the fixed part is followed by len bytes of name with
                // its padding. Stepping by the struct's size alone would land inside the name.
                at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
                // An event without a name has len 0, and ev->name must not be read then.
                const QString moved = ev->len > 0 ? QString::fromUtf8(ev->name) : QString();
                // Counts only temporary files of the watched name, which begin with a dot and that
                // name, such as .Rovana.ini and a suffix. Saves of other files in the folder are
                // left out.
                m_count += AtomicFile::isTempName(moved) && moved.startsWith(u'.' + m_name) ? 1 : 0;
            }
        }
        return m_count;
    }

private:
    int m_fd = -1;
    QString m_name;
    int m_count = 0;
};

// The close writes every changed setting in one save, however large the
// file: a big one costs one rewrite, not one per key.
TEST_F(Settings, CloseAndVehicleSwitchSaveTheSettingsFileOnce)
{
    // Holds the data folder and the LightBox mark already, so the file looks like one from an
    // earlier run.
    QString text = u"[Data]\r\nPath=.\\Data\r\n[Main]\r\nLightBox=1\r\n"_s;
    // Twenty thousand extra sections make each rewrite costly and give the save plenty of foreign
    // content that it has to carry over.
    for (int i = 0; i < 20000; ++i) {
        text +=
            u"[Tool"_s + QString::number(i) + u"]\r\nNote=ツールの設定 "_s + QString::number(i) + u"\r\n"_s;
    }
    testsupport::writeCp932(iniPath(), text);
    EXPECT_EQ(mr::StartUp(), std::nullopt);
    // Made after the start, so whatever StartUp may save is not counted.
    SaveCounter counter(folder(), u"Rovana.ini"_s);
    mr::HistoryFiles = {path(u"Data/A/A.rvd"_s), path(u"Data/B/B.rvd"_s), {}, {}, {}};
    mr::WriteHistory();
    // Five history keys, one save.
    EXPECT_EQ(counter.saves(), 1);
    mr::WindowTop = 1234;
    mr::TickerFadeTime = 9;
    mr::SetAppSetting();
    // The total is 2, so the close added a single save for its changed values.
    EXPECT_EQ(counter.saves(), 2);
    EXPECT_EQ(stored(u"Window"_s, u"TOP"_s), u"1234"_s);
    // The last of the added sections is still there with its Japanese text, so the rewrite kept
    // content that the program does not know.
    EXPECT_EQ(stored(u"Tool19999"_s, u"Note"_s), u"ツールの設定 19999"_s);
    // Nothing changed since: nothing is saved.
    mr::SetAppSetting();
    mr::WriteHistory();
    // A save with unchanged values must not touch the file, so the total stays where it was.
    EXPECT_EQ(counter.saves(), 2);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

// A settings file larger than any the program keeps is refused unread, said
// once, and never replaced: the close costs no save of it at all.
TEST_F(Settings, OversizeSettingsFileIsSaidOnceAndNeverSaved)
{
    writeIni(u"[Main]\nTabIndex=3\n"_s);
    {
        // The inner block closes the file before start-up looks at it.
        QFile f(iniPath());
        // 100 MiB is above the limit of 64 MB that the message names. Growing the file by resize
        // writes no data, so the test stays quick.
        ASSERT_TRUE(f.resize(100LL * 1024 * 1024)); // sparse
    }
    // Together with the size this shows later that the file was not replaced, without reading 100
    // MiB back.
    const QDateTime written = QFileInfo(iniPath()).lastModified();
    EXPECT_EQ(mr::StartUp(), std::nullopt);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"設定ファイル\n"_s + iniPath() +
                                        u"\nは大きすぎるため（64 MB を超えています）読み込めません。"_s
                                        u"既定の設定で起動します。設定は保存されません。"_s);
    // The default, although the file begins with TabIndex=3: the file was not read in part either.
    EXPECT_EQ(mr::TabIndex, 1);
    mr::TabIndex = 2;
    mr::WriteHistory();
    mr::SetAppSetting();
    EXPECT_EQ(ui->messages.size(), 1u) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(QFileInfo(iniPath()).size(), 100LL * 1024 * 1024);
    EXPECT_EQ(QFileInfo(iniPath()).lastModified(), written);
}

/// A settings file of the program folder that reads, but not as written.
struct DamagedSettingsRow {
    const char* name;
    // The file differs from row to row, as the start checks Mileage.ini, ItemEditor.ini and
    // Note.ini as well as Rovana.ini.
    const char16_t* file;
    // Raw bytes, since several rows are not valid text. Where a zero byte occurs the length must
    // be given, because the constructor would otherwise stop there: [Main], TabIndex=2 and their
    // line ends make 20 bytes, and the three after them 23.
    QByteArray bytes;
    // Just a piece of the message, so the wording around it may change without breaking the row.
    const char16_t* reason; ///< the part of the message that says why
};

void PrintTo(const DamagedSettingsRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class DamagedSettings : public ShellFolderTest, public ::testing::WithParamInterface<DamagedSettingsRow>
{
};

// Said once at start, with the file and the reason; nothing of it is
// rewritten by the start or by the settings written after it: the file
// stays byte for byte.
TEST_P(DamagedSettings, IsSaidOnceAndKept)
{
    const DamagedSettingsRow& row = GetParam();
    const QString file = path(QString::fromUtf16(row.file));
    // Written as bytes and not through the CP932 writer, which would encode the text anew and lose
    // the damage.
    testsupport::writeBytes(file, row.bytes);
    EXPECT_EQ(mr::StartUp(), std::nullopt);
    // Both saves come before the check, so the single message and the unchanged bytes cover the
    // start as well as the writing after it.
    mr::SetAppSetting();
    mr::WriteHistory();
    ASSERT_EQ(ui->messages.size(), 1u) << ui->messageTexts().join(u'|').toStdString();
    // The message begins with the full path, so the driver knows which of the settings files is
    // meant.
    EXPECT_TRUE(ui->messages[0].text.startsWith(u"設定ファイル\n"_s + file + u"\n"_s))
        << ui->messages[0].text.toStdString();
    EXPECT_TRUE(ui->messages[0].text.contains(QString::fromUtf16(row.reason)))
        << ui->messages[0].text.toStdString();
    EXPECT_EQ(testsupport::readBytes(file), row.bytes);
}

// Each row pairs a kind of damage with its reason: another encoding, zero bytes in the text, a
// two-byte character cut at the end of the file, or bytes that are no Shift-JIS character.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedSettings,
    ::testing::Values(
        DamagedSettingsRow{"RovanaUtf8", u"Rovana.ini",
                           "[Ticker]\r\nFontName=\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\r\n", u"UTF-8"},
        DamagedSettingsRow{"RovanaNul", u"Rovana.ini", QByteArray("[Main]\r\nTabIndex=2\r\n\0\0\x01", 23),
                           u"テキストではない"},
        DamagedSettingsRow{"MileageUtf16", u"Mileage.ini", QByteArray("\xFF\xFE[\0C\0]\0", 8), u"UTF-16"},
        DamagedSettingsRow{"RovanaUtf16", u"Rovana.ini",
                           QByteArray("\xFF\xFE[\0D\0a\0t\0a\0]\0\r\0\n\0P\0a\0t\0h\0=\0.\0\r\0\n\0", 36),
                           u"UTF-16"},
        DamagedSettingsRow{"ItemEditorCutInACharacter", u"ItemEditor.ini", "[Option]\r\nName=\x83",
                           u"途中で切れて"},
        DamagedSettingsRow{"NoteNotCp932", u"Note.ini", "[Note]\r\nLogType=\x85\x40\r\n", u"Shift-JIS"}),
    [](const auto& info) { return std::string(info.param.name); });

// A last line without a line break is no damage: Windows writes files so.
TEST_F(Settings, SettingsFilesWithoutALastLineBreakSayNothing)
{
    // Both files end right after a value. This has to be told apart from the row above that ends
    // in half a character, which is damage.
    testsupport::writeBytes(path(u"Mileage.ini"_s), "[Chart]\r\nChartDay=5");
    writeIni(u"[Main]\nTabIndex=3"_s);
    EXPECT_EQ(mr::StartUp(), std::nullopt);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

TEST_F(Settings, SecondInstanceIsRefusedByTheLock)
{
    // Takes the lock as the first instance would; the second one is played by a lock object of the
    // test's own.
    ASSERT_EQ(mr::AcquireInstanceLock(), shell::InstanceLockResult::Taken);
    QLockFile other(path(u"Rovana.lock"_s));
    // A wait of 0 makes the attempt return at once instead of waiting for the lock to come free.
    EXPECT_FALSE(other.tryLock(0));
    mr::ReleaseInstanceLock();
    // Shows that the release really frees the file, so a new start after a normal close is not
    // refused.
    EXPECT_TRUE(other.tryLock(0));
    other.unlock();
}

} // namespace
