/*
 * Tests the purchase log and what the tab shows of it: loading, totals and filter, booking of used
 * amounts, cell texts, columns, thumbnails and reading ahead. The usual path is to write a log
 * file, load it and compare the records in memory. Records are sorted by date on loading, so an
 * index in these tests follows from the dates and not from the order in the file. A booking goes
 * by section name, works on the file as it is at that moment and loads the log again. Where a load
 * or a refused booking must not write, the bytes of the file are compared before and after.
 */
#include "purchase_fixture.h"
#include "support/RowName.h"

#include "common/startup/ReadAhead.h"
#include "common/text/mFormat.h"
#include "purchase/PurchaseList.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using purchasetest::Purchase;
using purchasetest::PurchaseLogTest;
using purchasetest::Section;

namespace
{

// ---- Loading ------------------------------------------------------------------------

TEST_F(PurchaseLogTest, MissingLogHasNoPurchases)
{
    // -1 means not loaded yet, in contrast to 0 for a load that found no purchases. A missing file
    // counts as a successful load.
    EXPECT_EQ(log.LogCount(), -1);
    EXPECT_TRUE(log.LogGetData(today));
    EXPECT_EQ(log.LogCount(), 0);
    EXPECT_EQ(log.TotalPrice(), 0);
    // With no purchases the label is empty and does not show a zero amount, while the filter still
    // offers its entry for everything.
    EXPECT_EQ(purchase::TotalLabel(log), QString());
    EXPECT_EQ(purchase::FilterEntries(log), QStringList{u"すべて"_s});
    EXPECT_EQ(log.LogFile(), logFile());
}

TEST_F(PurchaseLogTest, MissingKeysTakeTheReadersDefaultsAndNoDateSortsFirst)
{
    // Written in the order B, A, C. A has no date and sorts by its empty text, then C of January
    // and B of February, so the indexes are A 0, C 1 and B 2.
    writeLog(
        Section(u"B"_s, {{u"Date"_s, u"2009/02/01"_s}, {u"Goods"_s, u"オイル"_s}, {u"Price"_s, u"980円"_s}}) +
        Section(u"A"_s, {{u"Goods"_s, u"フィルター"_s}}) +
        Section(u"C"_s, {{u"Date"_s, u"2009/01/05"_s}, {u"Quantity"_s, u"0.5"_s}, {u"Number"_s, u"4"_s}}));
    ASSERT_TRUE(log.LogGetData(today));
    ASSERT_EQ(log.LogCount(), 3);
    EXPECT_EQ(log.Section(0), u"A"_s);
    EXPECT_EQ(log.Section(1), u"C"_s);
    EXPECT_EQ(log.Section(2), u"B"_s);

    const purchase::PurchaseRecord& a = log.Record(0);
    EXPECT_EQ(a.Date, u"2009/03/15"_s); // loaded with today, sorted by its empty text
    // A section without these keys reads as one unit of 1 L, unpaid and unused.
    EXPECT_EQ(a.Quantity, 1.0F);
    EXPECT_EQ(a.Unit, u"L"_s);
    EXPECT_EQ(a.Number, 1);
    EXPECT_EQ(a.Price, 0);
    EXPECT_EQ(a.Used, 0.0F);
    // The price text is "980円": the leading number counts and what follows is ignored.
    EXPECT_EQ(log.Price(2), 980);
    EXPECT_EQ(log.Number(1), 4);
    // Index 3 is one past the last record. It raises an error that the caller can catch and does
    // not read beyond the list.
    EXPECT_EQ(purchasetest::errorNumberOf([&] { log.Record(3); }), vberr::SubscriptOutOfRange);
}

TEST_F(PurchaseLogTest, DamagedLogListsWhatCanBeReadAndIsLeftAsItIs)
{
    // Each section has a fault of its own: P2 has texts where numbers belong, P3 has used 250 of a
    // content of 100, and P4 names a photo that is not there. P1 is sound and must not suffer from
    // the others.
    writeLog(Purchase(u"P1"_s, u"良品"_s, u"300"_s, u"1"_s, u"100"_s) +
             Purchase(u"P2"_s, u"文字化け"_s, u"三百"_s, u"1"_s, u"abc"_s, u"2009/01/11"_s) +
             Purchase(u"P3"_s, u"使い過ぎ"_s, u"100"_s, u"1"_s, u"250"_s, u"2009/01/12"_s) +
             Section(u"P4"_s, {{u"Date"_s, u"2009/01/13"_s}, {u"Photo"_s, u"C:\\Photo\\gone.jpg"_s}}));
    const QByteArray before = testsupport::readBytes(logFile());
    EXPECT_FALSE(log.LogGetData(today)); // the caller reports it once
    ASSERT_EQ(log.LogCount(), 4);
    // Names the keys that could not be read, quantity before used. A readable amount beyond the
    // content, as in P3, is not among them.
    EXPECT_EQ(log.Record(1).Unreadable, (QStringList{u"Quantity"_s, u"Used"_s}));
    EXPECT_EQ(log.Quantity(1), 0.0F);
    // In a readable record a used amount of 0 against a content of 0 counts as used up. Here the
    // zero quantity only stands in for an unreadable text, so the record must not be shown as
    // finished.
    EXPECT_FALSE(log.Record(1).IsUsedUp());
    EXPECT_TRUE(log.Record(2).IsUsedUp());
    EXPECT_EQ(purchase::ThumbnailFor(log.Photo(3)).state, purchase::PhotoView::State::Missing);
    // Loading repairs nothing in the file, so the user's original texts are still there to be
    // corrected by hand.
    EXPECT_EQ(testsupport::readBytes(logFile()), before);
}

TEST_F(PurchaseLogTest, TotalFilterAndCategoriesFollowTheLoadedPurchases)
{
    writeLog(Section(u"1"_s,
                     {{u"Date"_s, u"2009/01/01"_s}, {u"Category"_s, u"オイル"_s}, {u"Price"_s, u"1200"_s}}) +
             Section(u"2"_s,
                     {{u"Date"_s, u"2009/01/02"_s}, {u"Category"_s, u"ケミカル"_s}, {u"Price"_s, u"0"_s}}) +
             Section(u"3"_s,
                     {{u"Date"_s, u"2009/01/03"_s}, {u"Category"_s, u"オイル"_s}, {u"Price"_s, u"3480"_s}}) +
             Section(u"4"_s, {{u"Date"_s, u"2009/01/04"_s}, {u"Category"_s, u"すべて"_s}}));
    load();
    // 1200 + 0 + 3480, and the fourth purchase has no price and adds 0.
    EXPECT_EQ(log.TotalPrice(), 4680);
    EXPECT_EQ(purchase::TotalLabel(log), u"¥4,680"_s);
    // Each category appears once, in the order of the loaded purchases. The fourth purchase has
    // the filter's own entry for everything as its category, and that must not produce a second
    // such entry.
    EXPECT_EQ(purchase::FilterEntries(log), (QStringList{u"すべて"_s, u"オイル"_s, u"ケミカル"_s}));
    // The results are indexes into the log and not rows on the screen, so 0 and 2 are the first
    // and third purchase.
    EXPECT_EQ(purchase::Listed(log, u"オイル"_s), (QList<int32_t>{0, 2}));
    EXPECT_EQ(purchase::Listed(log, u"すべて"_s), (QList<int32_t>{0, 1, 2, 3}));
    // The filter compares whole texts: one trailing space is enough to match nothing.
    EXPECT_TRUE(purchase::Listed(log, u"オイル "_s).isEmpty());
}

TEST_F(PurchaseLogTest, TotalOfManyLargePricesDoesNotOverflow)
{
    QString text;
    for (int i = 0; i < 3; ++i) {
        // Each price fits into 32 bits, but the sum of the first two, 4,000,000,000, is already
        // beyond 2147483647. The total has to be added up in 64 bits.
        text += Section(QString::number(i), {{u"Date"_s, u"2009/01/01"_s}, {u"Price"_s, u"2000000000"_s}});
    }
    writeLog(text);
    load();
    EXPECT_EQ(log.TotalPrice(), 6000000000LL);
    EXPECT_EQ(purchase::TotalLabel(log), u"¥6,000,000,000"_s);
}

TEST_F(PurchaseLogTest, EveryPurchaseOfALargeLogIsLoaded)
{
    // The Windows program saw only the section names that fitted its
    // 32767-byte buffer, about 1,600 of them.
    QString text;
    for (int i = 0; i < 2500; ++i) {
        // The names differ in the trailing number alone. With a terminator each, the 2500 names
        // come to 53,890 characters, well beyond the buffer named above.
        text += Section(u"2009/01/01 10:00:"_s + QString::number(i), {{u"Price"_s, u"1"_s}});
    }
    writeLog(text);
    load();
    EXPECT_EQ(log.LogCount(), 2500);
    EXPECT_EQ(log.TotalPrice(), 2500);
}

TEST(PurchaseTab, CurrentRowStaysWithinTheListAndDeleteNamesThePurchase)
{
    // The result is the smaller of the two values, so after a deletion the row falls back to the
    // limit and an empty list gives 0.
    EXPECT_EQ(purchase::CurrentRowWithin(5, 3), 3);
    EXPECT_EQ(purchase::CurrentRowWithin(2, 3), 2);
    EXPECT_EQ(purchase::CurrentRowWithin(2, 0), 0);
    purchase::PurchaseRecord r;
    r.Category = u"オイル"_s;
    r.SubCategory = u"エンジンオイル"_s;
    r.Goods = u"0W-20"_s;
    EXPECT_EQ(purchase::DeleteQuestion(r), u"オイル エンジンオイル 0W-20のログを削除しますか？"_s);
    EXPECT_EQ(purchase::DeleteFailedMessage(r),
              u"オイル エンジンオイル 0W-20を削除できません。エラーコード：0"_s);
}

// ---- Booking by section --------------------------------------------------------------

struct BookingCase {
    // The row sets up one purchase by quantity, number and used amount, then books `use` on it.
    // The content that limits the booking is quantity times number.
    const char* name;
    const char16_t* quantity;
    const char16_t* number;
    const char16_t* used;
    // Chooses the call: true takes the amount back with ExtractionUndo, false adds it with
    // ExtractionUsed.
    bool undo;
    float use;
    const char16_t* stored; ///< the Used text afterwards; nullptr: refused
};
void PrintTo(const BookingCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class BookingTest : public PurchaseLogTest, public ::testing::WithParamInterface<BookingCase>
{
};

TEST_P(BookingTest, WritesUsedOrRefusesWritingNothing)
{
    const BookingCase& c = GetParam();
    // P0 is there to show that a booking leaves other sections alone. Its earlier date also puts
    // P1 at index 1, which the check of the loaded log below relies on.
    writeLog(Purchase(u"P0"_s, u"他の品"_s, u"300"_s, u"1"_s, u"0"_s, u"2009/01/01"_s) +
             Purchase(u"P1"_s, u"添加剤"_s, QString::fromUtf16(c.quantity), QString::fromUtf16(c.number),
                      QString::fromUtf16(c.used)));
    load();
    const QByteArray before = testsupport::readBytes(logFile());
    // Wrapped in a lambda so that the refused and the accepted branch run exactly the same call.
    const auto book = [&] {
        c.undo ? log.ExtractionUndo(u"P1"_s, c.use) : log.ExtractionUsed(u"P1"_s, c.use);
    };
    if (!c.stored) {
        // Written as try and catch because both the error number and the text are checked. The
        // message has to name the goods, so the user knows which purchase was refused.
        try {
            book();
            ADD_FAILURE() << "not refused";
        } catch (const VbError& e) {
            EXPECT_EQ(e.err().Number, UsedItems::kBookingRefused);
            EXPECT_TRUE(e.err().Description.contains(u"添加剤"_s)) << e.err().Description.toStdString();
        }
        // Compares the bytes of the whole file, so a refusal that rewrote the file with changed
        // formatting would be noticed too.
        EXPECT_EQ(testsupport::readBytes(logFile()), before);
        return;
    }
    book();
    EXPECT_EQ(stored(u"P1"_s, u"Used"_s), QString::fromUtf16(c.stored));
    EXPECT_EQ(stored(u"P0"_s, u"Used"_s), u"0"_s);
    // The log is loaded again: the list, the total and the picker see it.
    EXPECT_EQ(log.Used(1), mFormat::TextToSingle(QString::fromUtf16(c.stored)));
    EXPECT_TRUE(testsupport::leftoverTemps(path(u"Data/Car"_s)).isEmpty());
}

// Limits are inclusive: 1.5 + 0.5 reaches 0.5 x 4 = 2 and is written. 1.8 + 0.3 = 2.1 is beyond 2,
// and 0.2 - 0.3 is below zero, so both are refused. 0.6 + 0.3 against 0.3 x 3 must count as
// exactly full although none of these values is exact in binary, and must be stored as 0.9 without
// stray digits. A text that is no number is refused, since booking on it would replace it with a
// made-up amount.
INSTANTIATE_TEST_SUITE_P(
    Table, BookingTest,
    ::testing::Values(BookingCase{"UsedAddsToNothing", u"1", u"1", u"0", false, 0.3F, u"0.3"},
                      BookingCase{"UndoTakesItBack", u"1", u"1", u"0.3", true, 0.3F, u"0"},
                      BookingCase{"StoredValueOfAnEditCounts", u"2", u"1", u"1", false, 0.5F, u"1.5"},
                      BookingCase{"UpToTheWholeContent", u"0.5", u"4", u"1.5", false, 0.5F, u"2"},
                      BookingCase{"ThirdsFillTheContentExactly", u"0.3", u"3", u"0.6", false, 0.3F, u"0.9"},
                      BookingCase{"BeyondTheContentIsRefused", u"1", u"2", u"1.8", false, 0.3F, nullptr},
                      BookingCase{"BelowZeroIsRefused", u"1", u"1", u"0.2", true, 0.3F, nullptr},
                      BookingCase{"UsedThatIsNoNumberIsRefused", u"1", u"1", u"たくさん", false, 0.1F,
                                  nullptr},
                      BookingCase{"QuantityThatIsNoNumberIsRefused", u"x", u"1", u"0", false, 0.1F, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurchaseLogTest, BookingOfASectionNoLongerInTheFileIsRefused)
{
    writeLog(Purchase(u"P1"_s, u"添加剤"_s, u"300"_s, u"1"_s, u"0"_s));
    load();
    // Replaces the file without load(), so the log in memory still lists P1. The refusal shows
    // that a booking looks into the file. The goods are the same text in both, so only the section
    // name can tell them apart.
    writeLog(Purchase(u"P2"_s, u"添加剤"_s, u"300"_s, u"1"_s, u"0"_s));
    const QByteArray before = testsupport::readBytes(logFile());
    EXPECT_EQ(purchasetest::errorNumberOf([&] { log.ExtractionUsed(u"P1"_s, 10); }),
              UsedItems::kBookingRefused);
    EXPECT_EQ(testsupport::readBytes(logFile()), before);
}

TEST_F(PurchaseLogTest, BookingGoesBySectionWhateverTheListPosition)
{
    // Late comes first in the file but second in the list, because the list is sorted by date.
    writeLog(Purchase(u"Late"_s, u"後"_s, u"300"_s, u"1"_s, u"0"_s, u"2009/02/01"_s) +
             Purchase(u"Early"_s, u"先"_s, u"300"_s, u"1"_s, u"0"_s, u"2009/01/01"_s));
    load();
    // A purchase saved meanwhile moves every position; the section still names the same one.
    testsupport::writeCp932(logFile(),
                            testsupport::readCp932(logFile()) +
                                Purchase(u"First"_s, u"最初"_s, u"300"_s, u"1"_s, u"0"_s, u"2008/12/01"_s));
    // Late stood at index 1 when the log was loaded. In the changed file that position belongs to
    // Early, so a booking by position would hit the wrong purchase.
    log.ExtractionUsed(u"Late"_s, 120);
    EXPECT_EQ(stored(u"Late"_s, u"Used"_s), u"120"_s);
    EXPECT_EQ(stored(u"Early"_s, u"Used"_s), u"0"_s);
    // The booking loaded the log again, which now holds First, Early and Late by date.
    EXPECT_EQ(log.IndexOf(u"Late"_s), 2);
}

// ---- The list ---------------------------------------------------------------------------

struct CellCase {
    const char* name;
    // The key of a column as the settings file names it. CellText decides by this text what to
    // show.
    const char16_t* key;
    const char16_t* expected;
};
void PrintTo(const CellCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class CellTest : public PurchaseLogTest, public ::testing::WithParamInterface<CellCase>
{
};

TEST_P(CellTest, ShowsTheValueOfItsKey)
{
    // Gives each key a value of its own, so a cell that takes its text from the wrong key fails.
    writeLog(Section(u"S"_s, {{u"Date"_s, u"2009/01/10"_s},
                              {u"Category"_s, u"ケミカル"_s},
                              {u"SubCategory"_s, u"燃料添加剤"_s},
                              {u"Maker"_s, u"ワコーズ"_s},
                              {u"Goods"_s, u"フューエルワン"_s},
                              {u"Quantity"_s, u"0.5"_s},
                              {u"Unit"_s, u"L"_s},
                              {u"Place"_s, u"[カー用品] オートバックス"_s},
                              {u"Price"_s, u"2480"_s},
                              {u"Number"_s, u"4"_s},
                              {u"Used"_s, u"0.25"_s},
                              {u"Memo"_s, u"一行目<>二行目"_s}}));
    load();
    EXPECT_EQ(purchase::CellText(log.Record(0), QString::fromUtf16(GetParam().key)),
              QString::fromUtf16(GetParam().expected));
}

// Quantity and used amount carry the unit in brackets, the other numbers are shown plain. The line
// separator of the memo is left out without a space in its place. The photo has no cell text, so
// its key gives an empty cell like an unknown one.
INSTANTIATE_TEST_SUITE_P(Table, CellTest,
                         ::testing::Values(CellCase{"Date", u"Date", u"2009/01/10"},
                                           CellCase{"SubCategory", u"SubCategory", u"燃料添加剤"},
                                           CellCase{"QuantityWithUnit", u"Quantity", u"0.5 [L]"},
                                           CellCase{"Place", u"Place", u"[カー用品] オートバックス"},
                                           CellCase{"Price", u"Price", u"2480"},
                                           CellCase{"Number", u"Number", u"4"},
                                           CellCase{"UsedWithUnit", u"Used", u"0.25 [L]"},
                                           CellCase{"MemoRunTogether", u"Memo", u"一行目二行目"},
                                           CellCase{"UnknownKeyIsEmpty", u"Photo", u""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PurchaseCells, UsedUpShowsAsSuchIncludingContentsThatSingleTextCannotHoldExactly)
{
    purchase::PurchaseRecord r;
    r.Unit = u"L"_s;
    // The content is 0.5 x 4 = 2 and equals the used amount, all exact in binary.
    r.Quantity = 0.5F;
    r.Number = 4;
    r.Used = 2;
    EXPECT_EQ(purchase::CellText(r, u"Used"_s), u"使用済"_s);
    // 0.3 has no exact single value, so three times 0.3 and the text value 0.9 need not have the
    // same bits. A plain comparison of them could leave a finished purchase looking unfinished.
    r.Quantity = 0.3F;
    r.Number = 3;
    r.Used = 0.9F;
    EXPECT_EQ(purchase::CellText(r, u"Used"_s), u"使用済"_s);
    r.Used = 0.6F;
    EXPECT_EQ(purchase::CellText(r, u"Used"_s), u"0.6 [L]"_s);
    // Nothing to use and nothing used: the used amount equals the content.
    r.Quantity = 0;
    r.Used = 0;
    EXPECT_EQ(purchase::CellText(r, u"Used"_s), u"使用済"_s);
    // With a content of 1 the same used amount of 0 is an untouched purchase and is shown with its
    // unit.
    r.Quantity = 1;
    EXPECT_EQ(purchase::CellText(r, u"Used"_s), u"0 [L]"_s);
}

TEST_F(PurchaseLogTest, ColumnsFromPurchaseIniPutEveryValueUnderItsCaption)
{
    purchase::PurchaseSettings settings;
    const QString ini = purchase::PurchaseSettings::PathIn(folder());
    settings.Read(ini);
    const fuellog::ShownColumns defaults = settings.Columns.Shown();
    ASSERT_FALSE(defaults.failure.has_value());
    ASSERT_EQ(defaults.columns.size(), 11);
    EXPECT_EQ(defaults.columns[5].Text, u"内容量"_s);
    EXPECT_EQ(defaults.columns[5].Align, 1);
    EXPECT_EQ(settings.Columns.LogType, 0);

    // A hand-edited file that hides and reorders columns.
    testsupport::writeCp932(ini, u"[Purchase]\nCheck=True<>False<>True\nKey=Goods<>Date<>Price\n"
                                 "Text=商品名<>購入日<>金額\nWidth=1<>2<>3\nAlign=0<>0<>1\nLogType=1\n"_s);
    // Reads into the same object again: what the file says must replace the columns held so far.
    // Date is switched off in the file, so Goods and Price remain of the three entries.
    settings.Read(ini);
    EXPECT_EQ(settings.Columns.LogType, 1);
    const fuellog::ShownColumns shown = settings.Columns.Shown();
    // Fewer entries than the eleven columns: the columns read so far, and the failure to report.
    ASSERT_EQ(shown.columns.size(), 2);
    EXPECT_TRUE(shown.failure.has_value());
    writeLog(Purchase(u"S"_s, u"添加剤"_s, u"300"_s, u"1"_s, u"0"_s));
    load();
    // The texts follow the order of the shown columns, goods before price, and the hidden date
    // leaves no gap.
    EXPECT_EQ(purchase::RowTexts(log.Record(0), shown.columns), (QStringList{u"添加剤"_s, u"1200"_s}));

    settings.Columns.Reset();
    // Set after Reset(), which would put it back to its default of 0. The value 1 differs from
    // that default, so finding it again below proves that it went through the file.
    settings.Columns.LogType = 1;
    ASSERT_TRUE(settings.Write(ini));
    // A fresh object, so that the compared values can come from the file alone and not from what
    // was set above.
    purchase::PurchaseSettings again;
    again.Read(ini);
    EXPECT_EQ(again.Columns.Key, purchase::PurchaseColumnDefaults().Key);
    EXPECT_EQ(again.Columns.LogType, 1);
}

TEST_F(PurchaseLogTest, ThumbnailFindsAnExistingFileAndReportsAMissingOne)
{
    // Which file the thumbnail loads, picture or not: the tab's tests show
    // that it shows a picture and reports a file that holds none.
    const QString photo = path(u"Data/Car/oil.jpg"_s);
    testsupport::writeBytes(photo, QByteArray("\xff\xd8\xff", 3));
    // A blank path means that the purchase has no photo, which is not the same as a photo that is
    // missing and needs no message.
    EXPECT_EQ(purchase::ThumbnailFor(u"  "_s).state, purchase::PhotoView::State::None);
    const purchase::PhotoView found = purchase::ThumbnailFor(photo);
    EXPECT_EQ(found.state, purchase::PhotoView::State::Found);
    EXPECT_EQ(found.file, photo);
    // A file that does not exist, a folder in the place of a file, and a path of another system. A
    // mere test for existence would let the folder pass.
    for (const QString& stored :
         {path(u"Data/Car/gone.jpg"_s), path(u"Data/Car"_s), u"C:\\Photo\\oil.jpg"_s}) {
        const purchase::PhotoView missing = purchase::ThumbnailFor(stored);
        EXPECT_EQ(missing.state, purchase::PhotoView::State::Missing) << stored.toStdString();
        // The message begins with the path as it is stored, so the user can see which entry to
        // correct.
        EXPECT_EQ(missing.message, stored + u"\nが存在しないのでサムネイル表示できません。"_s);
    }
}

// ---- Read ahead ------------------------------------------------------------

struct AheadCase {
    const char* name;
    // The day for which the log is read ahead. It matters because a record without a date is
    // loaded with that day.
    QDate readAheadFor;
    QString changedGoods; // written through the INI layer after the read ahead; empty for none
    QString undatedDate;  // the Date the record without one is loaded with
    QString goods;
    friend void PrintTo(const AheadCase& c, std::ostream* os) { *os << c.name; }
};

class PurchaseReadAhead : public PurchaseLogTest, public ::testing::WithParamInterface<AheadCase>
{
};

TEST_P(PurchaseReadAhead, IsTakenOnlyForTheSameDayAndTheFileAsItWasRead)
{
    const AheadCase& c = GetParam();
    // A has no date and shows which day the load used. B shows which state of the file was taken.
    writeLog(Section(u"A"_s, {{u"Goods"_s, u"フィルター"_s}}) +
             Section(u"B"_s, {{u"Date"_s, u"2009/02/01"_s}, {u"Goods"_s, u"オイル"_s}}));
    // File and day are captured by value, so the job does not depend on this fixture when it runs.
    ReadAhead::run([file = carFile(), day = c.readAheadFor] { purchase::PurchaseLog::LoadAhead(file, day); });
    // Waits until the file has been read, so the change below really comes after the read ahead
    // and not before or during it.
    ReadAhead::wait();
    if (!c.changedGoods.isEmpty()) {
        Ini_SetString(u"B"_s, u"Goods"_s, c.changedGoods, logFile());
    }
    // Asks for today in each row. The read ahead may be used only if both its day and the file
    // still match; otherwise the log has to be read again.
    ASSERT_TRUE(log.LogGetData(today));
    ASSERT_EQ(log.LogCount(), 2);
    EXPECT_EQ(log.Record(0).Date, c.undatedDate);
    EXPECT_EQ(log.Record(1).Goods, c.goods);
    ReadAhead::finish();
}

// In the last row the log was read for the 14th, so its undated record would carry 2009/03/14.
// Expecting the 15th shows that this result was dropped although the file had not changed. In the
// second row the day matches but B was changed, and the new goods must appear.
INSTANTIATE_TEST_SUITE_P(
    Loads, PurchaseReadAhead,
    ::testing::Values(AheadCase{"unchanged", {2009, 3, 15}, {}, u"2009/03/15"_s, u"オイル"_s},
                      AheadCase{
                          "fileChanged", {2009, 3, 15}, u"エレメント"_s, u"2009/03/15"_s, u"エレメント"_s},
                      // Read the day before: its undated record would carry that day.
                      AheadCase{"anotherDay", {2009, 3, 14}, {}, u"2009/03/15"_s, u"オイル"_s}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
