/*
 * Checks how the program opens a vehicle's data file, from the small helpers up to
 * mr::SetDataFile. The first tests call pure functions that shift the history list, build menu
 * captions, sort sections and compute the window layout. The rest run SetDataFile against a fake
 * host, ticker and books, which the DataFileSwitch fixture installs in the globals of mRovana and
 * in shell::Books(). The fakes append what is done to them to one shared Log(), so a test proves
 * an order by reading that list, while messages to the driver collect in ui. Because these globals
 * are shared, a test sets them before it calls SetDataFile and clears Log() or ui when only later
 * steps count.
 */
#include "ShellTestEnv.h"

#include "common/failure/VbError.h"
#include "common/files/SaveJournal.h"
#include "common/ini/mIniFile.h"
#include "support/RowName.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace shelltest;
namespace mr = mRovana;

namespace
{

// ---- History shifting ------------------------------------------------------------

struct ShiftRow {
    // Becomes part of the gtest test name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char* name;
    QStringList before;
    QString path;
    // The slot whose entry gives way to the path. 4 drops the last of five entries, 2 takes out
    // the third, and 0 or -1 leaves the order as it is.
    int32_t position;
    QStringList after;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of ShiftRow;
// otherwise a failing row is printed as raw bytes.
void PrintTo(const ShiftRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class HistoryShift : public ::testing::TestWithParam<ShiftRow>
{
};

// The position alone decides what is dropped; the path is not looked up in the list. C at position
// 2 gives C A B D E, but C at position 4 gives C A B C D, with C held twice.
TEST_P(HistoryShift, Order)
{
    // ShiftHistory changes the list it is given, and the test parameter is const, so it works on a
    // copy.
    QStringList history = GetParam().before;
    mr::ShiftHistory(history, GetParam().path, GetParam().position);
    EXPECT_EQ(history, GetParam().after);
}

// A full history. The rows with fewer entries pad with empty strings to the same length of five,
// since the unused slots count as positions too.
const QStringList ABCDE{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, HistoryShift, ::testing::Values(
    ShiftRow{"OpenNewDropsTheFifth", ABCDE, u"F"_s, 4, {u"F"_s, u"A"_s, u"B"_s, u"C"_s, u"D"_s}},
    ShiftRow{"ThirdEntryMovesToTheFront", ABCDE, u"C"_s, 2, {u"C"_s, u"A"_s, u"B"_s, u"D"_s, u"E"_s}},
    ShiftRow{"OpenAnEntryAgainKeepsBothPlaces", ABCDE, u"C"_s, 4, {u"C"_s, u"A"_s, u"B"_s, u"C"_s, u"D"_s}},
    ShiftRow{"FirstEntryKeepsTheOrder", ABCDE, u"A"_s, 0, ABCDE},
    ShiftRow{"ReopenKeepsTheOrder", ABCDE, u"A"_s, -1, ABCDE},
    ShiftRow{"LastEntry", ABCDE, u"E"_s, 4, {u"E"_s, u"A"_s, u"B"_s, u"C"_s, u"D"_s}},
    ShiftRow{"TwoEntriesGrowToThree", {u"A"_s, u"B"_s, {}, {}, {}}, u"F"_s, 4, {u"F"_s, u"A"_s, u"B"_s, {}, {}}},
    ShiftRow{"EmptyHistory", QStringList(5), u"F"_s, 4, {u"F"_s, {}, {}, {}, {}}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(HistoryCaption, NamesTheFileWithoutFolderAndExtension)
{
    // The index counts from 0 and the caption from 1, so index 0 shows as 1. The ampersand makes
    // the digit the menu entry's access key.
    EXPECT_EQ(mr::HistoryCaption(0, u"/data/MyCar/MyCar.rvd"_s), u"&1 MyCar"_s);
    // Only the last extension is cut: Car.v2.rvd keeps Car.v2, and the dot in the folder name A.B
    // plays no part.
    EXPECT_EQ(mr::HistoryCaption(4, u"/data/A.B/Car.v2.rvd"_s), u"&5 Car.v2"_s);
    // A path of blanks counts as an unused slot and gives an empty caption without even a number.
    EXPECT_EQ(mr::HistoryCaption(1, u"  "_s), QString());
}

// The two lists run in parallel: dates[i] is the sort key of sections[i]. Comparing as text gives
// date order because the keys put the year first and pad month and day with zeros.
TEST(SortSectionsByText, OrdersByDateTextAndKeepsEqualDatesInTheirOrder)
{
    const QStringList sections{u"2009/03/15 8:05:09"_s, u"(1) old"_s, u"2009/01/02 7:00:00"_s, u"b"_s};
    // Sorted, these keys take the sections in the order 1, 2, 0, 3. Sections 0 and 3 share
    // 2009/03/15, so the sort must be stable to keep "b" last.
    const QStringList dates{u"2009/03/15"_s, u"2008/12/31"_s, u"2009/01/02"_s, u"2009/03/15"_s};
    EXPECT_EQ(mr::SortSectionsByText(sections, dates),
              (QStringList{u"(1) old"_s, u"2009/01/02 7:00:00"_s, u"2009/03/15 8:05:09"_s, u"b"_s}));
    EXPECT_TRUE(mr::SortSectionsByText({}, {}).isEmpty());
}

// ---- Layout ---------------------------------------------------------------------

struct LayoutRow {
    const char* name;
    int32_t skinSize;
    // Top of the tab strip in twips, 15 to the pixel. From size 16 to 24 the icons grow by 8
    // pixels and the strip moves down by 120 twips, 430 to 550.
    int32_t tabTop;
    int32_t line1;
    int32_t line2;
    // What the content height leaves out of the inner height. For the three regular sizes it
    // equals the content's top, tabTop + 345 + 375, so 430 gives 1150; for size 20 it is 0.
    int32_t bottomReserve;
};

void PrintTo(const LayoutRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class Layout : public ::testing::TestWithParam<LayoutRow>
{
};

// Each expected rectangle is built from the row's tabTop, so one row checks the whole chain from
// tab strip to ticker to content and side bar.
TEST_P(Layout, ContentAreaForIconSize)
{
    const LayoutRow& row = GetParam();
    const int32_t w = 11250;
    const int32_t h = 8000;
    // Without a fourth argument the tab strip counts as 345 high, which is where the ticker's top
    // below comes from.
    const mr::MainLayout l = mr::ComputeLayout(row.skinSize, w, h);
    EXPECT_EQ(l.tabMain.Top, row.tabTop);
    EXPECT_EQ(l.tabMain.Width, w - 60);
    EXPECT_EQ(l.line1Y, row.line1);
    EXPECT_EQ(l.line2Y, row.line2);
    EXPECT_EQ(l.ticker, (TwipsRect{0, row.tabTop + 345, w, 375}));
    // For size 32 the top is 670 + 345 + 375 = 1390 and the height 8000 - 1390 = 6610, which
    // together reach 8000 again.
    EXPECT_EQ(l.content, (TwipsRect{1960, row.tabTop + 345 + 375, w - 2000, h - row.bottomReserve}));
    // The side bar ends at 30 + 1900 = 1930, which leaves a gap of 30 before the content at 1960.
    EXPECT_EQ(l.sideBar, (TwipsRect{30, l.content.Top, 1900, l.content.Height}));
    // Size 20 reserves nothing: its content starts at 100 + 345 + 375 = 820 and is the full 8000
    // high, so the sum would not equal h.
    if (row.bottomReserve != 0) {
        // The content area ends exactly at the bottom of the inner area.
        EXPECT_EQ(l.content.Top + l.content.Height, h);
    }
    // A taller strip moves the band and the content down; the content still ends there.
    const mr::MainLayout tall = mr::ComputeLayout(row.skinSize, w, h, 450);
    EXPECT_EQ(tall.tabMain, (TwipsRect{0, row.tabTop, w - 60, 450}));
    EXPECT_EQ(tall.ticker, (TwipsRect{0, row.tabTop + 450, w, 375}));
    // The strip is 450 instead of 345 high, so what lies below it moves down by the difference of
    // 105.
    EXPECT_EQ(tall.content.Top, l.content.Top + 105);
    // The height has to shrink by the same 105 for the bottom edge to stay. Comparing with the
    // default layout instead of with h lets this hold for size 20 too.
    EXPECT_EQ(tall.content.Top + tall.content.Height, l.content.Top + l.content.Height);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(IconSizes, Layout, ::testing::Values(
    LayoutRow{"Size16", 16, 430, 380, 390, 1150},
    LayoutRow{"Size24", 24, 550, 500, 510, 1270},
    LayoutRow{"Size32", 32, 670, 620, 630, 1390},
    LayoutRow{"HandEdited20", 20, 100, 50, 60, 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---- SetDataFile with fake books --------------------------------------------------

class DataFileSwitch : public ShellFolderTest
{
protected:
    // The base fixture is set up first and torn down last, so the globals, files and books added
    // here live within its span.
    void SetUp() override
    {
        ShellFolderTest::SetUp();
        // The global points at a member of this fixture and does not own it, so nothing may use it
        // once the test object is gone.
        mr::frmMain = &host;
        mr::gobjTicker = std::make_unique<FakeTicker>();
        mr::gobjExtension = std::make_unique<FakeExtension>();
        // Six vehicles: the first five can fill the history, which leaves F as a path that is not
        // in it yet.
        for (const QString& name : {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s}) {
            cars << path(u"Data/"_s + name + u"/"_s + name + u".rvd"_s);
            testsupport::writeCp932(cars.constLast(), u"[SPEC]\n"_s);
        }
        // The tests change single factories in shell::Books() after this point, so registering
        // must stay in the set-up and not move behind them.
        RegisterFakeBooks();
    }
    void TearDown() override
    {
        // The books go while host still exists and before the base fixture clears up, since their
        // factories were given the host.
        mr::ReleaseBooks();
        ShellFolderTest::TearDown();
    }

    // Stands in for the main window and records the tabs, history captions, toolbar buttons and
    // state that SetDataFile sets.
    FakeHost host;
    QStringList cars;
};

// One switch has to carry the new order to three places: the list in memory, the captions of the
// menu and the keys of the settings file.
TEST_F(DataFileSwitch, OpeningMovesTheHistoryRebuildsTheMenuAndWritesIt)
{
    mr::HistoryFiles = cars.mid(0, 5);
    mr::SetDataFile(cars[5], 4);
    // F comes in front, A to D move down by one, and E, which stood at position 4, falls out.
    EXPECT_EQ(mr::HistoryFiles, (QStringList{cars[5], cars[0], cars[1], cars[2], cars[3]}));
    EXPECT_EQ(host.history, (QStringList{u"&1 F"_s, u"&2 A"_s, u"&3 B"_s, u"&4 C"_s, u"&5 D"_s}));
    // Paths below the program folder are stored relative to it and with backslashes, although they
    // are absolute with slashes in memory.
    EXPECT_EQ(stored(u"History"_s, u"File1"_s), u".\\Data\\F\\F.rvd"_s);
    EXPECT_EQ(stored(u"History"_s, u"File5"_s), u".\\Data\\D\\D.rvd"_s);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

// After the shift the list is F, A, B and two empty slots. Those still get a caption, an empty
// one, and an empty value under their File key.
TEST_F(DataFileSwitch, UnusedHistoryEntriesAreHiddenAndStoredEmpty)
{
    mr::HistoryFiles = {cars[0], cars[1], {}, {}, {}};
    mr::SetDataFile(cars[5], 4);
    EXPECT_EQ(host.history, (QStringList{u"&1 F"_s, u"&2 A"_s, u"&3 B"_s, {}, {}}));
    EXPECT_EQ(stored(u"History"_s, u"File4"_s), QString());
}

TEST_F(DataFileSwitch, StopsTheTickerAndToolsFirstThenCreatesTheBooksInOrder)
{
    mr::SetDataFile(cars[0], 4);
    const QString file = cars[0];
    // Four lines for stopping ticker and tools, then two lines for each of five books, one for its
    // making and one for its file: 4 + 5 * 2 = 14.
    EXPECT_EQ(Log().mid(0, 14),
              (QStringList{u"ticker.ItemClear"_s, u"ticker.timer off"_s, u"ticker.Activate False"_s,
                           u"tools.timer off"_s, u"new spec"_s, u"spec.FileName "_s + file, u"new mileage"_s,
                           u"mileage.FileName "_s + file, u"new exchange"_s, u"exchange.FileName "_s + file,
                           u"new note"_s, u"note.FileName "_s + file, u"new purchase"_s,
                           u"purchase.FileName "_s + file}));
    EXPECT_EQ(Log().at(14), u"new help"_s);
    // Seven tabs come from six books, because the mileage book brings both its log and its graph.
    EXPECT_EQ(host.tabs, (QStringList{u"スペック"_s, u"燃費ログ"_s, u"燃費グラフ"_s, u"交換ログ"_s,
                                      u"整備ノート"_s, u"購入リスト"_s, u"ヘルプ"_s}));
    EXPECT_TRUE(host.vehicleOpen);
}

TEST_F(DataFileSwitch, SwitchingReleasesTheBooksInTheirOrderBeforeTheNewOnes)
{
    mr::SetDataFile(cars[0], 4);
    // Drops the lines of the first opening, so the log starts with the second switch.
    Log().clear();
    mr::SetDataFile(cars[1], 4);
    const qsizetype firstNew = Log().indexOf(u"new spec"_s);
    // indexOf gives -1 when no book was made and 0 when nothing went before it; both would leave
    // no releases to compare.
    ASSERT_GT(firstNew, 0);
    QStringList releases;
    // Other steps, such as stopping the ticker, are logged in the same stretch, so the release
    // lines are picked out by their prefix.
    for (const QString& line : Log().mid(0, firstNew)) {
        if (line.startsWith(u"release "_s)) {
            releases << line;
        }
    }
    EXPECT_EQ(releases, (QStringList{u"release spec"_s, u"release mileage"_s, u"release exchange"_s,
                                     u"release note"_s, u"release purchase"_s, u"release help"_s}));
    // The tab strip was emptied before the books went.
    EXPECT_EQ(host.calls.count(u"clearTabs"_s), 2);
}

// Turning off two books removes three of the seven tabs, as the mileage book accounts for two of
// them. The global of a book that is off stays null, which other code can test for.
TEST_F(DataFileSwitch, SwitchedOffBooksAreNotCreated)
{
    mr::TabMileage = false;
    mr::TabHelp = false;
    mr::SetDataFile(cars[0], 4);
    EXPECT_EQ(host.tabs, (QStringList{u"スペック"_s, u"交換ログ"_s, u"整備ノート"_s, u"購入リスト"_s}));
    EXPECT_EQ(mr::gobjMileage, nullptr);
    EXPECT_NE(mr::gobjExchange, nullptr);
}

// Differs from a switched-off book: the tab settings are still on, but there is no factory to
// call. An empty factory must be passed over, and the books after it must still be made.
TEST_F(DataFileSwitch, BooksNotBuiltAreSkipped)
{
    shell::Books().exchange = nullptr;
    shell::Books().note = nullptr;
    mr::SetDataFile(cars[0], 4);
    EXPECT_EQ(host.tabs,
              (QStringList{u"スペック"_s, u"燃費ログ"_s, u"燃費グラフ"_s, u"購入リスト"_s, u"ヘルプ"_s}));
}

/// A journal a save of Purchase.log (Used of P1 from 0 to 100) and a new
/// Mileage.log would have written in `folder`, said to belong to `owner`.
QByteArray BookingJournal(const QString& folder, const QString& owner, const QByteArray& purchaseBefore)
{
    // Hex text of the SHA-256, the form in which the journal names the content a file had before
    // the save.
    const auto sha = [](const QByteArray& b) {
        return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
    };
    QByteArray purchaseAfter = purchaseBefore;
    // If the text Used=0 is missing, nothing is replaced and the journal would carry the old
    // content as the new, so callers pass a list that has it.
    purchaseAfter.replace("Used=0", "Used=100");
    const QByteArray log = "[R1]\r\nFuelAdd1=M<>N<>100<>ml<>P1<>True\r\n";
    struct stat st = {};
    ::stat(QFile::encodeName(folder).constData(), &st);
    // The id is the folder's device and inode number, which a copy of the folder elsewhere does
    // not share. A foreign owner gets the made-up 1:1, so both path and id disagree with the
    // folder.
    const QString id =
        owner == folder ? QString::number(st.st_dev) + u':' + QString::number(st.st_ino) : u"1:1"_s;
    // The null under "before" for Mileage.log says that the file did not exist before the save,
    // unlike the hash given for Purchase.log.
    const QJsonArray files{QJsonObject{{u"file"_s, u"Purchase.log"_s},
                                       {u"before"_s, sha(purchaseBefore)},
                                       {u"content"_s, QString::fromLatin1(purchaseAfter.toBase64())}},
                           QJsonObject{{u"file"_s, u"Mileage.log"_s},
                                       {u"before"_s, QJsonValue()},
                                       {u"content"_s, QString::fromLatin1(log.toBase64())}}};
    // canonicalFilePath returns an empty string for a path that does not exist, so the owner must
    // be a real folder.
    return QJsonDocument(QJsonObject{{u"journal"_s, 2},
                                     {u"folder"_s, QFileInfo(owner).canonicalFilePath()},
                                     {u"id"_s, id},
                                     {u"files"_s, files}})
        .toJson(QJsonDocument::Compact);
}

TEST_F(DataFileSwitch, AnInterruptedSaveIsFinishedBeforeTheBooksOpenAndToldOnce)
{
    // Killed after its journal was written, before Purchase.log was replaced.
    const QString folder = path(u"Data/A"_s);
    // Still the content from before the save, so its hash matches the journal's "before" and the
    // new content may replace it.
    testsupport::writeCp932(folder + u"/Purchase.log"_s, u"[P1]\nGoods=添加剤\nUsed=0\n"_s);
    // The list is read back from the disk because the hash must cover the exact bytes there, with
    // their encoding and line ends, not the text passed to the writer.
    testsupport::writeBytes(
        folder + u"/"_s + SaveJournal::kFileName,
        BookingJournal(folder, folder, testsupport::readBytes(folder + u"/Purchase.log"_s)));
    ui->clear();
    mr::SetDataFile(cars[0], 4);
    // Replaying writes the journal's full content: the used amount goes from 0 to 100, and
    // Mileage.log comes into being.
    EXPECT_EQ(mIniFile::Ini_GetString(u"P1"_s, u"Used"_s, {}, folder + u"/Purchase.log"_s), u"100"_s);
    EXPECT_EQ(mIniFile::Ini_GetString(u"R1"_s, u"FuelAdd1"_s, {}, folder + u"/Mileage.log"_s),
              u"M<>N<>100<>ml<>P1<>True"_s);
    EXPECT_FALSE(QFileInfo::exists(folder + u"/"_s + SaveJournal::kFileName));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->messages[0].text.contains(u"Purchase.log"_s));
    EXPECT_TRUE(ui->messages[0].text.contains(u"Mileage.log"_s));

    ui->clear();
    // The journal is gone after the first opening, so opening the same vehicle again has nothing
    // to finish and nothing to tell.
    mr::SetDataFile(cars[0], 4);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

TEST_F(DataFileSwitch, AnotherVehiclesJournalIsSetAsideToldOnceAndNeverApplied)
{
    // Copied in with a restore of another vehicle's folder, whose purchase
    // list this one never held.
    const QString folder = path(u"Data/A"_s);
    testsupport::writeCp932(folder + u"/Purchase.log"_s, u"[P1]\nGoods=添加剤\nUsed=0\n"_s);
    const QByteArray purchase = testsupport::readBytes(folder + u"/Purchase.log"_s);
    // This journal fails on two counts: it belongs to the Data folder, and its "before" hash is of
    // a list with other goods than the one on the disk.
    testsupport::writeBytes(folder + u"/"_s + SaveJournal::kFileName,
                            BookingJournal(folder, path(u"Data"_s), "[P1]\r\nGoods=other\r\nUsed=0\r\n"));
    ui->clear();
    mr::SetDataFile(cars[0], 4);
    // Compared as bytes, since even a rewrite with the same values would mean that the journal had
    // been acted on.
    EXPECT_EQ(testsupport::readBytes(folder + u"/Purchase.log"_s), purchase);
    EXPECT_FALSE(QFileInfo::exists(folder + u"/Mileage.log"_s));
    EXPECT_FALSE(QFileInfo::exists(folder + u"/"_s + SaveJournal::kFileName));
    // Set aside means renamed with a suffix after the journal's name. The message must give that
    // new name, so that the driver can find the file.
    const QStringList kept = QDir(folder).entryList({SaveJournal::kFileName + u".*"_s}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->messages[0].text.contains(kept.first())) << ui->messages[0].text.toStdString();
    EXPECT_NE(mr::gobjSpec, nullptr);

    ui->clear();
    // The renamed file is no longer taken for a journal, which is why the second opening stays
    // silent.
    mr::SetDataFile(cars[0], 4);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

struct StartTabRow {
    const char* name;
    bool startTab;
    int32_t tabIndex;
    // Tabs count from 1. A saved index within 1 to 7 is used as it is; 0, -2 and 9 fall back to 1,
    // and so does a valid 3 when startTab is off.
    int32_t selected;
};

void PrintTo(const StartTabRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

// DataFileSwitch also serves plain TEST_F tests, so the parameter is added through
// WithParamInterface instead of a TestWithParam base.
class StartTab : public DataFileSwitch, public ::testing::WithParamInterface<StartTabRow>
{
};

TEST_P(StartTab, Selected)
{
    mr::MainStartTab = GetParam().startTab;
    mr::TabIndex = GetParam().tabIndex;
    mr::SetDataFile(cars[0], 4);
    EXPECT_EQ(host.selected, GetParam().selected);
    // Selecting runs every book's tab handling, which stores the index.
    EXPECT_EQ(mr::TabIndex, GetParam().selected);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, StartTab, ::testing::Values(
    StartTabRow{"SavedTab", true, 3, 3},
    StartTabRow{"LastTab", true, 7, 7},
    StartTabRow{"StartTabOff", false, 3, 1},
    StartTabRow{"BeyondTheTabs", true, 9, 1},
    StartTabRow{"Zero", true, 0, 1},
    StartTabRow{"Negative", true, -2, 1}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(DataFileSwitch, SelectedBookRekeysTheToolbar)
{
    // Tab 4 is the exchange log, because the mileage book's two tabs take places 2 and 3 after the
    // spec sheet.
    mr::TabIndex = 4;
    mr::SetDataFile(cars[0], 4);
    EXPECT_EQ(host.selectedTabCaption(), u"交換ログ"_s);
    // Key, tool tip and enabled state come from the selected book, so a selection that skipped its
    // tab handling would leave other values here.
    EXPECT_EQ(host.buttons[1].Key, u"exchange1"_s);
    EXPECT_EQ(host.buttons[3].ToolTipText, u"exchange 削除"_s);
    EXPECT_FALSE(host.buttons[4].Enabled);
}

// The file is never created. The path still goes to the front of the history and the menu, and
// only the vehicle state tells that nothing was opened.
TEST_F(DataFileSwitch, MissingFileStaysInTheHistoryAndClosesTheVehicle)
{
    const QString missing = path(u"Data/Gone/Gone.rvd"_s);
    mr::SetDataFile(missing, 4);
    EXPECT_EQ(mr::HistoryFiles.at(0), missing);
    EXPECT_EQ(host.history.at(0), u"&1 Gone"_s);
    EXPECT_FALSE(host.vehicleOpen);
}

// A driver opens the old data file to reach the tool menu: it is refused
// before anything changes, so the vehicle open stays open and the history,
// in memory and in the file, stays as it was (the next start does not come
// back to the old file).
TEST_F(DataFileSwitch, AnOldLayoutVehicleIsRefusedAndChangesNothing)
{
    const QString old = cars[1];
    // Killed in a save of this program's: a journal no old folder can hold,
    // left here to show that nothing of the refusal touches the folder.
    const QString journal = path(u"Data/B/"_s) + SaveJournal::kFileName;
    testsupport::writeBytes(journal, R"({"journal":1,"files":[]})");
    // The hook decides what counts as an old vehicle. It holds a reference to the local variable,
    // so it may only be called while this test runs.
    shell::Services().oldLayoutVehicle = [&old](const QString& file) { return file == old; };
    mr::HistoryFiles = {cars[2], cars[3], {}, {}, {}};
    // Opens a good vehicle first, because the refusal must leave an open vehicle, its books and
    // its caption untouched.
    mr::SetDataFile(cars[0], 4);
    const QStringList history = mr::HistoryFiles;
    const QByteArray settings = testsupport::readBytes(mr::SettingsFile);
    host.caption = u"Rovana  -  A.rvd"_s; // as the spec sheet names the open vehicle
    // Starts out disabled, so the check below shows that the refusal itself enables the menu.
    host.toolMenuEnabled = false;
    mr::HistoryFiles[2] = old; // as a history entry too
    const QStringList withOld = mr::HistoryFiles;
    // 4 stands for opening the file anew and 2 for picking it from the history, where withOld
    // holds it at index 2. The list is put back before each round.
    for (const int32_t position : {4, 2}) {
        SCOPED_TRACE(position);
        mr::HistoryFiles = position == 4 ? history : withOld;
        Log().clear();
        ui->clear();
        mr::SetDataFile(old, position);
        EXPECT_EQ(mr::HistoryFiles, position == 4 ? history : withOld);
        // The bytes were taken after A was opened, so any write of the history during the refusal
        // would show here.
        EXPECT_EQ(testsupport::readBytes(mr::SettingsFile), settings) << "the stored history is as it was";
        EXPECT_EQ(host.history.at(0), u"&1 A"_s);
        EXPECT_TRUE(Log().isEmpty()) << Log().join(u'|').toStdString() << ": no book was released or made";
        EXPECT_TRUE(host.vehicleOpen);
        EXPECT_EQ(host.caption, u"Rovana  -  A.rvd"_s);
        EXPECT_TRUE(host.toolMenuEnabled) << "the converter is started from the tool menu";
        EXPECT_TRUE(QFileInfo::exists(journal));
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].text, mr::OldLayoutMessage(old));
        EXPECT_TRUE(ui->messages[0].text.contains(u"Vantorm"_s));
        EXPECT_TRUE(ui->messages[0].text.contains(old));
        EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Exclamation);
    }

    ui->clear();
    // The hook is still in place and refuses only B, so this shows that the refusal leaves nothing
    // behind that blocks the next vehicle.
    mr::SetDataFile(cars[4], 4);
    EXPECT_TRUE(host.vehicleOpen) << "a vehicle of this program's opens as ever";
    EXPECT_EQ(mr::HistoryFiles.mid(0, 2), (QStringList{cars[4], cars[0]}));
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

// A history from before the refusal starts on the old data file: no book
// may read the old logs as its own or write its own beside them.
TEST_F(DataFileSwitch, AnOldLayoutVehicleReopenedFromTheHistoryIsGivenToNoBook)
{
    const QString old = cars[1];
    const QString journal = path(u"Data/B/"_s) + SaveJournal::kFileName;
    testsupport::writeBytes(journal, R"({"journal":1,"files":[]})");
    shell::Services().oldLayoutVehicle = [&old](const QString& file) { return file == old; };
    mr::HistoryFiles = {old, cars[0], {}, {}, {}};
    host.caption = u"Rovana  -  A.rvd"_s;
    // Position -1 reopens the first entry without moving it. Here no earlier vehicle stays open,
    // so the books are made but get an empty file name.
    mr::SetDataFile(old, -1);
    EXPECT_EQ(mr::HistoryFiles.mid(0, 2), (QStringList{old, cars[0]}));
    // The path in a log line would mean that a book was given the old file, and a timer switched
    // on would mean that one had started work.
    for (const QString& line : Log()) {
        EXPECT_FALSE(line.contains(old)) << line.toStdString();
        EXPECT_FALSE(line.endsWith(u"timer on"_s)) << line.toStdString();
    }
    EXPECT_TRUE(Log().contains(u"exchange.FileName "_s)) << "every book opens nothing";
    EXPECT_TRUE(QFileInfo::exists(journal));
    EXPECT_FALSE(host.vehicleOpen);
    EXPECT_TRUE(host.toolMenuEnabled);
    EXPECT_EQ(host.caption, u"Rovana"_s) << "the caption names no vehicle that is not shown";
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, mr::OldLayoutMessage(old));
}

TEST_F(DataFileSwitch, FailureIsTrappedAndLaterBooksAreNotCreated)
{
    // The return type is spelled out because the body only raises; without it the lambda would
    // return void and not fit the factory.
    shell::Books().exchange = [](shell::MainWindowHost&) -> std::unique_ptr<shell::IExchange> {
        Raise(vberr::ObjectRequired);
    };
    mr::SetDataFile(cars[0], 4);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"データファイル　切り替えエラー"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    // Books are made in a fixed order, so mileage, made before the failing exchange log, stays,
    // and note, due after it, is not reached.
    EXPECT_NE(mr::gobjMileage, nullptr);
    EXPECT_EQ(mr::gobjNote, nullptr);
    // The history was already moved and written.
    EXPECT_EQ(stored(u"History"_s, u"File1"_s), u".\\Data\\A\\A.rvd"_s);
}

TEST_F(DataFileSwitch, SetTickerSettingHandsOverInOrderAndStops)
{
    // The cast holds because SetUp put a FakeTicker into the global.
    auto* ticker = static_cast<FakeTicker*>(mr::gobjTicker.get());
    mr::TickerBackColor = 255;
    mr::TickerFontColor = 65280;
    mr::SetTickerSetting();
    EXPECT_EQ(ticker->order,
              (QStringList{u"Behavior"_s, u"Direction"_s, u"FadeTime"_s, u"CapDelay"_s, u"CapPosition"_s,
                           u"ScrollAmount"_s, u"ScrollDelay"_s, u"BackColor"_s, u"FontBold"_s,
                           u"FontItalic"_s, u"FontColor"_s, u"FontName"_s, u"FontSize"_s}));
    // The record keeps colours as numbers, while the ticker receives them as decimal text.
    EXPECT_EQ(ticker->backColor, u"255"_s);
    EXPECT_EQ(ticker->fontColor, u"65280"_s);
    EXPECT_FALSE(ticker->run);
}

} // namespace
