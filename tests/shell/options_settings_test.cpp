// The options dialog's working copy, its checks and what OK stores; the
// column page's rows. No widgets.

#include "options_fakes.h"

#include "common/failure/VbError.h"
#include "shell/ColumnEditor.h"
#include "shell/OptionSettings.h"
#include "support/RowName.h"

#include <QDir>

#include <functional>

using namespace Qt::StringLiterals;
using namespace shelltest;
using namespace optionstest;
namespace mr = mRovana;

namespace
{

using OptionSettingsTest = OptionsFolderTest;

// Load mixes two sources: font, colours, delays and the other ticker values come from the ticker
// passed in, while list view, opacity and data folder come from the mRovana globals. The ticker's
// values are set directly on the fake, so the expectations below show that the ticker wins over
// the record.
TEST_F(OptionSettingsTest, LoadsTheRecordAndTheTickersOwnValues)
{
    FakeTicker ticker;
    ticker.fontName = u"DejaVu Sans"_s;
    ticker.fontSize = 12;
    ticker.fontBold = false;
    ticker.fontItalic = true;
    // The ticker holds its colours as decimal text, whereas the working copy holds numbers, so
    // Load has to convert them: "16711680" becomes 16711680.
    ticker.fontColor = u"255"_s;
    ticker.backColor = u"16711680"_s;
    ticker.scrollDelay = 40;
    ticker.scrollAmount = 7;
    ticker.capDelay = 5500;
    ticker.behavior = 0;
    ticker.fadeTime = 4;
    mr::ListViewFontName = u"DejaVu Sans"_s;
    mr::OpacityWindowOpacity = 70;

    const shell::OptionSettings s = shell::OptionSettings::Load(&ticker);
    const shell::OptionValues& v = s.values;
    EXPECT_EQ(v.TickerFontName, u"DejaVu Sans"_s);
    EXPECT_EQ(v.TickerFontSize, 12);
    EXPECT_TRUE(v.TickerFontItalic);
    EXPECT_EQ(v.TickerFontColor, 255);
    EXPECT_EQ(v.TickerBackColor, 16711680);
    EXPECT_EQ(v.TickerScrollDelay, 40);
    EXPECT_EQ(v.TickerScrollAmount, 7);
    EXPECT_EQ(v.TickerCaptionDelay, 5); // 5500 ms shows as "5"
    EXPECT_EQ(v.TickerBehavior, 0);
    EXPECT_EQ(v.TickerFadeTime, 4);
    EXPECT_EQ(v.ListViewFontName, u"DejaVu Sans"_s);
    EXPECT_EQ(v.OpacityWindowOpacity, 70);
    EXPECT_EQ(v.DataFolder, path(u"Data"_s));
    // loaded() keeps the values as Load found them, so straight after loading it must equal the
    // editable copy.
    EXPECT_EQ(s.loaded(), v);

    // OK without a visit to the ticker page stores whole seconds.
    s.Store();
    // The working copy counts the caption delay in whole seconds and the record in milliseconds.
    // 5500 ms is cut to 5, and Store multiplies back to 5000, so the odd 500 ms are gone even
    // though nobody edited the value.
    EXPECT_EQ(mr::TickerCaptionDelay, 5000);
}

// A null ticker is a valid argument. Load then takes the ticker values from the globals, with the
// same unit change: 3000 ms becomes 3.
TEST_F(OptionSettingsTest, WithoutATickerTheStoredTickerSettingsAreLoaded)
{
    mr::TickerFontName = u"DejaVu Sans"_s;
    mr::TickerScrollDelay = 250;
    mr::TickerCaptionDelay = 3000;
    mr::TickerFontColor = 123;
    const shell::OptionValues v = shell::OptionSettings::Load(nullptr).values;
    EXPECT_EQ(v.TickerFontName, u"DejaVu Sans"_s);
    EXPECT_EQ(v.TickerScrollDelay, 250);
    EXPECT_EQ(v.TickerCaptionDelay, 3);
    EXPECT_EQ(v.TickerFontColor, 123);
}

// The two colours fall back separately. "green" does not convert, so the font colour stays at the
// record's 65280, while "42" on the same ticker is still taken for the background.
TEST_F(OptionSettingsTest, ATickerColourThatIsNoNumberKeepsTheRecordsColour)
{
    FakeTicker ticker;
    ticker.fontColor = u"green"_s;
    ticker.backColor = u"42"_s;
    mr::TickerFontColor = 65280;
    const shell::OptionValues v = shell::OptionSettings::Load(&ticker).values;
    EXPECT_EQ(v.TickerFontColor, 65280);
    EXPECT_EQ(v.TickerBackColor, 42);
}

/// Every value of the working copy changed from its default.
void ChangeEveryValue(shell::OptionValues& v, const QString& dataFolder)
{
    // The values must differ from the defaults and still pass Check, so they stay inside the
    // limits; scroll amount 20 and scroll delay 1000 sit exactly on the upper ones. A field added
    // to OptionValues needs a line here and an expectation in the test below, or a Store that
    // forgets it goes unnoticed.
    v.MainTopMost = false;
    v.MainStartTab = false;
    v.SkinSize = 16;
    v.SkinName = u"Blue"_s;
    v.DataFolder = dataFolder;
    v.ListViewFontName = u"DejaVu Sans"_s;
    v.ListViewFontSize = 14;
    v.ListViewFontBold = true;
    v.ListViewFontItalic = true;
    v.ListViewFontColor = 255;
    v.ListViewBackColor = 65535;
    v.ListViewGrid = false;
    v.TickerFontName = u"Noto Sans CJK JP"_s;
    v.TickerFontSize = 11;
    v.TickerFontBold = false;
    v.TickerFontItalic = true;
    v.TickerFontColor = 1;
    v.TickerBackColor = 2;
    v.TickerCaptionDelay = 7;
    v.TickerBehavior = 0;
    v.TickerFadeTime = 9;
    v.TickerScrollAmount = 20;
    v.TickerScrollDelay = 1000;
    v.OpacityWindowTransparency = true;
    v.OpacityWindowOpacity = 55;
    v.OpacityWindowTarget = 2;
}

TEST_F(OptionSettingsTest, OkStoresEveryValueOfTheWorkingCopy)
{
    // The skin has to exist before Check runs, because Check refuses a skin that lacks a toolbar
    // icon.
    makeSkin(u"Blue"_s);
    shell::OptionSettings s = shell::OptionSettings::Load(nullptr);
    ChangeEveryValue(s.values, path(u"Other"_s));
    ASSERT_FALSE(s.Check(mr::InstalledFonts).has_value());
    s.Store();

    EXPECT_FALSE(mr::MainTopMost);
    EXPECT_FALSE(mr::MainStartTab);
    EXPECT_EQ(mr::SkinSize, 16);
    EXPECT_EQ(mr::SkinName, u"Blue"_s);
    // The images and template folders are no values of the working copy. Store derives them from
    // the skin name, so that they cannot keep pointing at the previous skin.
    EXPECT_EQ(mr::SkinImagesFolder, mr::SkinFolder + u"Blue/images/"_s);
    EXPECT_EQ(mr::SkinTemplateFolder, mr::SkinFolder + u"Blue/Template/"_s);
    EXPECT_EQ(mr::DataFolder, path(u"Other"_s));
    EXPECT_EQ(mr::ListViewFontName, u"DejaVu Sans"_s);
    EXPECT_EQ(mr::ListViewFontSize, 14);
    EXPECT_TRUE(mr::ListViewFontBold);
    EXPECT_TRUE(mr::ListViewFontItalic);
    EXPECT_EQ(mr::ListViewFontColor, 255);
    EXPECT_EQ(mr::ListViewBackColor, 65535);
    EXPECT_FALSE(mr::ListViewGrid);
    EXPECT_EQ(mr::TickerFontName, u"Noto Sans CJK JP"_s);
    EXPECT_EQ(mr::TickerFontSize, 11);
    EXPECT_FALSE(mr::TickerFontBold);
    EXPECT_TRUE(mr::TickerFontItalic);
    EXPECT_EQ(mr::TickerFontColor, 1);
    EXPECT_EQ(mr::TickerBackColor, 2);
    // Seconds go back to milliseconds on the way out: 7 in the working copy is 7000 in the record.
    EXPECT_EQ(mr::TickerCaptionDelay, 7000);
    EXPECT_EQ(mr::TickerBehavior, 0);
    EXPECT_EQ(mr::TickerFadeTime, 9);
    EXPECT_EQ(mr::TickerScrollAmount, 20);
    EXPECT_EQ(mr::TickerScrollDelay, 1000);
    EXPECT_TRUE(mr::OpacityWindowTransparency);
    EXPECT_EQ(mr::OpacityWindowOpacity, 55);
    EXPECT_EQ(mr::OpacityWindowTarget, 2);
    // The dialog writes no settings file apart from its own place.
    EXPECT_FALSE(QFileInfo::exists(iniPath()));
}

// The record starts with transparency on, so the final False can only come from the load and store
// round trip under major version 4, not from a default.
TEST_F(OptionSettingsTest, WithoutTranslucencyOkStoresItOff)
{
    mr::OsVersionInfo.dwMajorVersion = 4;
    mr::OpacityWindowTransparency = true;
    const shell::OptionSettings s = shell::OptionSettings::Load(nullptr);
    s.Store();
    EXPECT_FALSE(mr::OpacityWindowTransparency);
}

/// One value the dialog must refuse: how to make it, and the page named.
struct Refusal {
    // Becomes the last part of the test's name through the generator at the instantiation, so it
    // must be unique in the table and hold only letters, digits and underscores.
    const char* name;
    // Brings the bad value in and returns the answer. Typed text goes through a take function,
    // which judges it at once; other values are set directly and then judged by Check.
    std::function<std::optional<shell::OptionProblem>(shell::OptionSettings&)> make;
    shell::OptionPage page;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Refusal.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const Refusal& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

// Reads the installed fonts at the moment of the call. That matters because the table below is
// built before any SetUp has filled the list.
std::optional<shell::OptionProblem> checked(shell::OptionSettings& s)
{
    return s.Check(mr::InstalledFonts);
}

// Many rows sit one step outside a limit: opacity 9 and 101, scroll delay 0 and 1001, list font
// size 0 and 73. The lambdas use the comma operator, so the assignment happens first and the
// result of checked is what they return. The skin rows depend on the folders "Empty" and "Broken",
// which the test body creates.
const Refusal refusals[] = {
    {"Opacity9", [](auto& s) { return s.values.OpacityWindowOpacity = 9, checked(s); },
     shell::OptionPage::Window},
    {"Opacity101", [](auto& s) { return s.values.OpacityWindowOpacity = 101, checked(s); },
     shell::OptionPage::Window},
    {"Target3", [](auto& s) { return s.values.OpacityWindowTarget = 3, checked(s); },
     shell::OptionPage::Window},
    {"ScrollDelay0", [](auto& s) { return s.takeScrollDelay(u"0"_s); }, shell::OptionPage::Ticker},
    {"ScrollDelay1001", [](auto& s) { return s.takeScrollDelay(u"1001"_s); }, shell::OptionPage::Ticker},
    {"ScrollDelayText", [](auto& s) { return s.takeScrollDelay(u"abc"_s); }, shell::OptionPage::Ticker},
    {"ScrollDelayFraction", [](auto& s) { return s.takeScrollDelay(u"10.5"_s); }, shell::OptionPage::Ticker},
    {"ScrollAmount21", [](auto& s) { return s.takeScrollAmount(u"21"_s); }, shell::OptionPage::Ticker},
    {"ScrollAmountEmpty", [](auto& s) { return s.takeScrollAmount(u""_s); }, shell::OptionPage::Ticker},
    {"CaptionDelay11", [](auto& s) { return s.values.TickerCaptionDelay = 11, checked(s); },
     shell::OptionPage::Ticker},
    {"Fade11", [](auto& s) { return s.values.TickerFadeTime = 11, checked(s); }, shell::OptionPage::Ticker},
    {"Behavior2", [](auto& s) { return s.values.TickerBehavior = 2, checked(s); }, shell::OptionPage::Ticker},
    {"TickerFontSize100", [](auto& s) { return s.values.TickerFontSize = 100, checked(s); },
     shell::OptionPage::Ticker},
    {"TickerFontMissing", [](auto& s) { return s.values.TickerFontName = u"No Such Font"_s, checked(s); },
     shell::OptionPage::Ticker},
    {"ListFontSize0", [](auto& s) { return s.values.ListViewFontSize = 0, checked(s); },
     shell::OptionPage::ListView},
    {"ListFontSize73", [](auto& s) { return s.values.ListViewFontSize = 73, checked(s); },
     shell::OptionPage::ListView},
    {"ListFontMissing", [](auto& s) { return s.values.ListViewFontName = u"No Such Font"_s, checked(s); },
     shell::OptionPage::ListView},
    {"ListFontBlank", [](auto& s) { return s.values.ListViewFontName = QString(), checked(s); },
     shell::OptionPage::ListView},
    {"SkinSize20", [](auto& s) { return s.values.SkinSize = 20, checked(s); }, shell::OptionPage::Skin},
    {"SkinWithoutImages", [](auto& s) { return s.values.SkinName = u"Empty"_s, checked(s); },
     shell::OptionPage::Skin},
    {"SkinWithoutAnIcon", [](auto& s) { return s.values.SkinName = u"Broken"_s, checked(s); },
     shell::OptionPage::Skin},
};

// Inherits the full folder fixture, so each row starts with freshly read settings and cannot be
// affected by the row before it.
class RefusedValue : public OptionSettingsTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(RefusedValue, GetsAMessageAndIsNeverStored)
{
    // A bare folder is enough to count as a skin by name but holds no icons at all. "Broken" lacks
    // just one, so a check that only looked for the images folder or the first icon would wrongly
    // accept it.
    QDir().mkpath(path(u"Skin/Empty"_s));
    makeSkin(u"Broken"_s, u"Calc.ico"_s);
    shell::OptionSettings s = shell::OptionSettings::Load(nullptr);
    // Taken before the bad value goes in, to tell the two kinds of refusal apart further down.
    const shell::OptionValues before = s.values;
    const std::optional<shell::OptionProblem> problem = GetParam().make(s);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->page, GetParam().page);
    EXPECT_FALSE(problem->message.isEmpty());
    // A refused typed text leaves the working copy alone; a refused working
    // value fails the check that OK runs before anything is stored.
    EXPECT_TRUE(s.values == before || checked(s).has_value());
    // These are the defaults read in SetUp. They must still stand, since neither a take function
    // nor Check may write to the globals.
    EXPECT_EQ(mr::OpacityWindowOpacity, 90);
    EXPECT_EQ(mr::TickerScrollDelay, 100);
    EXPECT_EQ(mr::ListViewFontSize, 10);
    EXPECT_EQ(mr::SkinName, u"Default"_s);
}

INSTANTIATE_TEST_SUITE_P(Options, RefusedValue, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionSettingsTest, RefusalMessagesNameTheRangeAndTheMissingIcon)
{
    makeSkin(u"Broken"_s, u"Calc.ico"_s);
    shell::OptionSettings s = shell::OptionSettings::Load(nullptr);
    // The full text is compared, so a change of wording or of the limits 1 and 1000 has to be made
    // here too.
    EXPECT_EQ(s.takeScrollDelay(u"5000"_s)->message,
              u"スクロール時の遅延時間は1～1000msの整数で指定してください。"_s);
    s.values.SkinName = u"Broken"_s;
    EXPECT_EQ(checked(s)->message,
              u"スキン「Broken」にはアイコンファイルCalc.icoがありません。別のスキンを選んでください。"_s);
}

TEST_F(OptionSettingsTest, TypedValuesInRangeAreTaken)
{
    shell::OptionSettings s = shell::OptionSettings::Load(nullptr);
    // The take functions return an empty optional when the text was accepted, so False here means
    // "no problem". 1000 shows that the upper limit itself is allowed, and " 1 " that surrounding
    // blanks are ignored.
    EXPECT_FALSE(s.takeScrollDelay(u"1000"_s));
    EXPECT_FALSE(s.takeScrollAmount(u" 1 "_s));
    EXPECT_EQ(s.values.TickerScrollDelay, 1000);
    EXPECT_EQ(s.values.TickerScrollAmount, 1);
    // The stored Windows font name is no installed font here, but it is kept.
    EXPECT_EQ(s.values.ListViewFontName, u"ＭＳ Ｐゴシック"_s);
    // Check passes although the font is not in the installed list, whereas the refusal table shows
    // a newly set unknown font being turned down. Without this exception, a user lacking the
    // stored font could not press OK for any other change.
    EXPECT_FALSE(checked(s));
}

// Seven values are out of range and each is moved to its nearest limit with one note: opacity 5 to
// 10, target 7 to 2, behavior 3 to 1, fade time 12 to 10, scroll delay 0 to 1 and scroll amount 50
// to 20. The caption delay is converted first, so 11000 ms becomes 11 and then 10.
TEST_F(OptionSettingsTest, StoredValuesTheControlsCannotShowAreBroughtIntoRange)
{
    mr::OpacityWindowOpacity = 5;
    mr::OpacityWindowTarget = 7;
    FakeTicker ticker;
    ticker.behavior = 3;
    ticker.capDelay = 11000;
    ticker.fadeTime = 12;
    ticker.scrollDelay = 0;
    ticker.scrollAmount = 50;
    // An installed font and an ordinary size keep the ticker's font out of the result, so the
    // check at the end judges only the corrected values.
    ticker.fontName = u"DejaVu Sans"_s;
    ticker.fontSize = 10;
    shell::OptionSettings s = shell::OptionSettings::Load(&ticker);
    const QStringList notes = s.CorrectForControls();
    EXPECT_EQ(notes.size(), 7);
    EXPECT_EQ(notes.first(), u"不透明度：5 → 10"_s);
    EXPECT_EQ(s.values.OpacityWindowOpacity, 10);
    EXPECT_EQ(s.values.OpacityWindowTarget, 2);
    EXPECT_EQ(s.values.TickerBehavior, 1);
    EXPECT_EQ(s.values.TickerCaptionDelay, 10);
    EXPECT_EQ(s.values.TickerFadeTime, 10);
    EXPECT_EQ(s.values.TickerScrollDelay, 1);
    EXPECT_EQ(s.values.TickerScrollAmount, 20);
    EXPECT_FALSE(checked(s));
    // Nothing reaches the record before OK.
    EXPECT_EQ(mr::OpacityWindowOpacity, 5);
    // A second load without the ticker finds just the opacity and the target out of range, because
    // those two were set in the record and the first correction did not touch it.
    EXPECT_TRUE(shell::OptionSettings::Load(nullptr).CorrectForControls().size() == 2);
}

// Unlike CorrectForControls, this correction tells the user and writes to the record and the
// working copy together. Both are needed: if the copy kept 20, the following Store would bring the
// bad size back.
TEST_F(OptionSettingsTest, AToolbarSizeOutsideTheListBecomes32AtOnce)
{
    mr::SkinSize = 20;
    shell::OptionSettings s = shell::OptionSettings::Load(nullptr);
    EXPECT_TRUE(s.CorrectSkinSize());
    EXPECT_EQ(ui->messageTexts(),
              QStringList{u"ツールバーのイメージサイズが規定外のサイズですので32x32にセットします。"_s});
    EXPECT_EQ(mr::SkinSize, 32) << "set at once, whatever button closes the dialog";
    EXPECT_EQ(s.values.SkinSize, 32);
    s.Store();
    EXPECT_EQ(mr::SkinSize, 32);
    // A size from the list is left alone and gives no message, with False as the answer.
    mr::SkinSize = 24;
    EXPECT_FALSE(shell::OptionSettings::Load(nullptr).CorrectSkinSize());
    EXPECT_EQ(mr::SkinSize, 24);
}

TEST_F(OptionSettingsTest, SkinsAreTheSubFoldersOfTheSkinFolder)
{
    makeSkin(u"Blue"_s);
    // A plain file next to the skin folders must not turn up as a skin.
    testsupport::writeBytes(path(u"Skin/readme.txt"_s), QByteArray("x"));
    QStringList skins = shell::SkinNames(mr::SkinFolder);
    // Sorted here so that the test does not depend on the order in which the folders are listed.
    skins.sort();
    EXPECT_EQ(skins, (QStringList{u"Blue"_s, u"Default"_s}));
    // A skin folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(shell::SkinNames(path(u"NoSkins"_s)).isEmpty());
}

TEST_F(OptionSettingsTest, TheWindowPlaceDefaultsToTheScreenCentreAndIsWrittenInOneGo)
{
    const QSize screen(19200, 15360);
    const TwipsRect byDefault = shell::LoadOptionWindowPlace(screen);
    // The default place is the screen centre less half the window: 9600 - 4000 = 5600 from the
    // left and 7680 - 2525 = 5155 from the top, which corresponds to a window of 8000 by 5050
    // twips.
    EXPECT_EQ(byDefault.Left, 9600 - 4000);
    EXPECT_EQ(byDefault.Top, 7680 - 2525);

    // The members are given as left, top, width, height, while the file lists Top before Left and
    // Height before Width. Mixing up the two orders would swap the values, which is why four
    // different numbers are used.
    shell::SaveOptionWindowPlace({-300, 120, 8250, 5100});
    EXPECT_EQ(stored(u"OptionWindow"_s, u"Top"_s), u"120"_s);
    EXPECT_EQ(stored(u"OptionWindow"_s, u"Left"_s), u"-300"_s);
    EXPECT_EQ(stored(u"OptionWindow"_s, u"Height"_s), u"5100"_s);
    EXPECT_EQ(stored(u"OptionWindow"_s, u"Width"_s), u"8250"_s);
    const QString text = testsupport::readCp932(iniPath());
    EXPECT_LT(text.indexOf(u"Top="_s), text.indexOf(u"Left="_s));
    EXPECT_LT(text.indexOf(u"Height="_s), text.indexOf(u"Width="_s));
    // No temporary file may remain in the folder once the place has been saved.
    EXPECT_TRUE(testsupport::leftoverTemps(folder()).isEmpty());

    // A stored place is used as it is, off-screen too.
    const TwipsRect again = shell::LoadOptionWindowPlace(screen);
    EXPECT_EQ(again.Left, -300);
    EXPECT_EQ(again.Top, 120);
}

// ---- The column page's rows --------------------------------------------------------------

class ColumnEditorTest : public ShellFolderTest
{
protected:
    // Must be declared before mileage, whose constructor takes a reference to it; members are
    // initialised in the order of declaration.
    FakeHost host;
    ColumnMileage mileage{host};
    shell::ColumnEditor editor;
};

// Rows count from 1 while the split lists count from 0, so row 3 is entry 2 of each list. Selected
// row 0 means that no row is selected.
TEST_F(ColumnEditorTest, RowsComeFromTheCurrentLists)
{
    editor.Load(mileage);
    ASSERT_EQ(editor.RowCount(), 15);
    EXPECT_EQ(editor.Row(1), (shell::ColumnRow{u"日付"_s, true, u"1200"_s, u"0"_s, u"Date"_s}));
    EXPECT_EQ(editor.Row(3), (shell::ColumnRow{u"区間"_s, false, u"1400"_s, u"1"_s, u"Trip"_s}));
    EXPECT_EQ(editor.Row(15).Key, u"Memo"_s);
    EXPECT_EQ(editor.SelectedRow(), 0);
    // Loading is no change: storing gives the lists back as they were.
    const shell::ColumnLists lists = editor.Lists();
    EXPECT_EQ(lists,
              (shell::ColumnLists{mileage.check, mileage.width, mileage.text, mileage.key, mileage.align}));
}

TEST_F(ColumnEditorTest, ShownFlagsReadAsTheFuelListReadsThem)
{
    // The list shows a column whose flag converts to True; the page ticks
    // the same rows, and one that does not convert stays unticked.
    QStringList check = mileage.check.split(u"<>"_s);
    // Blanks around the word, any nonzero number, hexadecimal notation and a full-width digit all
    // convert to True. "False" and "0" convert to False, and "yes" does not convert, which must
    // leave the row unticked instead of failing the load.
    const QStringList flags{u" true "_s, u"-1"_s, u"&H1"_s, u"１"_s, u"False"_s, u"0"_s, u"yes"_s};
    for (qsizetype i = 0; i < flags.size(); ++i) {
        check[i] = flags.at(i);
    }
    mileage.check = check.join(u"<>"_s);
    editor.Load(mileage);
    for (int32_t row = 1; row <= 7; ++row) {
        EXPECT_EQ(editor.Row(row).Check, row <= 4) << "row " << row;
    }
}

// A row of 0 stands for a page on which nothing has been selected yet.
struct ButtonCase {
    const char* name;
    int32_t row;
    bool up;
    bool down;
};

void PrintTo(const ButtonCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class ColumnButtons : public ColumnEditorTest, public ::testing::WithParamInterface<ButtonCase>
{
};

// Row 1 is fixed at the top. It can move neither way, and row 2 cannot go up because that would
// displace it. Up therefore starts at row 3, and Down works from row 2 to the last row but one.
TEST_P(ColumnButtons, FollowTheSelectedRow)
{
    editor.Load(mileage);
    if (GetParam().row > 0) {
        editor.SelectRow(GetParam().row);
    }
    EXPECT_EQ(editor.UpEnabled(), GetParam().up);
    EXPECT_EQ(editor.DownEnabled(), GetParam().down);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ColumnButtons,
    ::testing::Values(ButtonCase{"NoneClicked", 0, false, false}, ButtonCase{"Row1", 1, false, false},
                      ButtonCase{"Row2", 2, false, true}, ButtonCase{"Row3", 3, true, true},
                      ButtonCase{"Row14", 14, true, true}, ButtonCase{"LastRow", 15, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The selection travels with the moved row, so repeated clicks keep moving the same column. All
// five fields have to move together; if one list were left behind, a column would get another's
// width, caption or key.
TEST_F(ColumnEditorTest, UpOnRow3SwapsAllFiveFieldsAndOkStoresTheNewOrder)
{
    editor.Load(mileage);
    editor.SelectRow(3);
    editor.MoveUp();
    EXPECT_EQ(editor.SelectedRow(), 2);
    EXPECT_EQ(editor.Row(2), (shell::ColumnRow{u"区間"_s, false, u"1400"_s, u"1"_s, u"Trip"_s}));
    EXPECT_EQ(editor.Row(3), (shell::ColumnRow{u"ODO"_s, true, u"1300"_s, u"1"_s, u"Od"_s}));
    // Row 2 cannot pass row 1.
    EXPECT_FALSE(editor.UpEnabled());
    // The editor enforces the limit itself and does not rely on the button being disabled.
    EXPECT_THROW(editor.MoveUp(), VbError);

    editor.Store(mileage);
    // Store sets each list once and in this fixed order, which the fake records in its setters.
    EXPECT_EQ(mileage.lets, (QStringList{u"Check"_s, u"Width"_s, u"Text"_s, u"Key"_s, u"Align"_s}));
    EXPECT_TRUE(mileage.key.startsWith(u"Date<>Trip<>Od<>Amount<>"_s));
    EXPECT_TRUE(mileage.check.startsWith(u"True<>False<>True<>True<>"_s));
    EXPECT_TRUE(mileage.width.startsWith(u"1200<>1400<>1300<>"_s));
    EXPECT_TRUE(mileage.text.startsWith(u"日付<>区間<>ODO<>"_s));
}

// Row 14 holds Gas and row 15 Memo, so after one move they have changed places and the selection
// is on the last row, where another move throws.
TEST_F(ColumnEditorTest, DownMovesTowardsTheEndButNotPastIt)
{
    editor.Load(mileage);
    editor.SelectRow(14);
    editor.MoveDown();
    EXPECT_EQ(editor.SelectedRow(), 15);
    EXPECT_EQ(editor.Row(15).Key, u"Gas"_s);
    EXPECT_EQ(editor.Row(14).Key, u"Memo"_s);
    EXPECT_THROW(editor.MoveDown(), VbError);
}

// The fake's current keys and alignments already equal the defaults, so the checks, widths and
// captions are what prove that LoadDefaults replaced the rows. The selection stays on row 5.
TEST_F(ColumnEditorTest, DefaultsThenOkStoreTheDefaultLists)
{
    editor.Load(mileage);
    editor.SelectRow(5);
    editor.LoadDefaults(mileage);
    EXPECT_EQ(editor.SelectedRow(), 5);
    editor.Store(mileage);
    EXPECT_EQ(mileage.check, DefCheck);
    EXPECT_EQ(mileage.width, DefWidth);
    EXPECT_EQ(mileage.text, DefText);
    EXPECT_EQ(mileage.key, DefKey);
    EXPECT_EQ(mileage.align, DefAlign);
}

TEST_F(ColumnEditorTest, UncheckingARowStoresFalseInItsPlace)
{
    editor.Load(mileage);
    editor.SetChecked(5, false);
    editor.Store(mileage);
    QStringList check = mileage.check.split(u"<>"_s);
    EXPECT_EQ(check.at(4), u"False"_s);
    // Putting True back into entry 4 must give the fake's starting list again, which proves that
    // no other flag changed.
    check[4] = u"True"_s;
    EXPECT_EQ(
        check.join(u"<>"_s),
        u"True<>True<>False<>True<>True<>True<>True<>False<>False<>False<>True<>True<>True<>True<>True"_s);
    EXPECT_EQ(mileage.text.split(u"<>"_s).at(4), u"燃費"_s);
    EXPECT_EQ(mileage.key.split(u"<>"_s).at(4), u"Mileage"_s);
}

// Two widths cannot fill 15 rows, so the load throws and leaves the editor without any rows, not
// with two half-filled ones.
TEST_F(ColumnEditorTest, ListsShorterThanTheColumnCountFailTheLoad)
{
    mileage.width = u"1200<>1300"_s;
    EXPECT_THROW(editor.Load(mileage), VbError);
    EXPECT_EQ(editor.RowCount(), 0);
    // Entries past the count are ignored.
    mileage.width = DefWidth + u"<>999"_s;
    // The sixteenth entry, 999, is dropped on loading, so it does not come back when the lists are
    // built again.
    editor.Load(mileage);
    EXPECT_EQ(editor.Lists().Width, DefWidth);
}

TEST_F(ColumnEditorTest, ChangeSetsCaptionAndWidthOfTheSelectedRowOnly)
{
    editor.Load(mileage);
    // A try block is used because the error number matters as well as the type. With nothing
    // selected the row is 0, which lies outside the rows counted from 1.
    try {
        editor.Change(u"x"_s, u"100"_s);
        ADD_FAILURE() << "Change without a selected row must fail";
    } catch (const VbError& e) {
        EXPECT_EQ(e.err().Number, vberr::SubscriptOutOfRange);
    }
    editor.SelectRow(4);
    // An empty optional means the change was accepted; a refusal returns the message text instead.
    EXPECT_FALSE(editor.Change(u"給油量(L)"_s, u"900"_s));
    EXPECT_EQ(editor.Row(4).Text, u"給油量(L)"_s);
    EXPECT_EQ(editor.Row(4).Width, u"900"_s);
    EXPECT_TRUE(editor.Row(4).Check);
}

TEST_F(ColumnEditorTest, ChangeRefusesWhatTheListsCannotHold)
{
    editor.Load(mileage);
    editor.SelectRow(4);
    const shell::ColumnRow before = editor.Row(4);
    // An empty width and "12a" are not numbers. A caption containing "<>" would be split into two
    // entries on the next load and shift every later column. The emoji has no code in cp932, the
    // encoding in which the window place test reads the settings file.
    for (const auto& [caption, width] : {std::pair{u"給油量"_s, u""_s}, std::pair{u"給油量"_s, u"12a"_s},
                                         std::pair{u"給<>油"_s, u"900"_s}, std::pair{u"給油😀"_s, u"900"_s}}) {
        const std::optional<QString> refused = editor.Change(caption, width);
        EXPECT_TRUE(refused.has_value()) << caption.toStdString() << " " << width.toStdString();
        // The whole row is compared, so a refused width must not let the valid caption through,
        // nor the other way round.
        EXPECT_EQ(editor.Row(4), before);
    }
}

} // namespace
