/*
 * Checks how a fuel log file becomes the arrays, totals and label texts of MileageLog, and how one
 * record or a derived distance is read back from it. Most tests write a log with fillUp() or
 * Section(), call LogGetData() and then compare the readers by index, where index 0 is the record
 * with the earliest date text. Shown messages are collected in ui and logged errors are read
 * through errorLog(), so a reported failure can be told from a quiet one. The last tests run
 * LoadAhead on a worker thread first and check that the next load takes its result only while the
 * file is unchanged.
 */
#include "model_fixture.h"

#include "common/failure/VbError.h"
#include "common/startup/ReadAhead.h"
#include "fuellog/RecordLog.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace fuellogtest;

namespace
{

// Builds the text of one complete record. Trip 360 and unit price 133.33 stay fixed, so expected
// values further down can rest on them. The varying values are passed as text and not as numbers,
// which lets a test store something unreadable such as "abc".
QString fillUp(const QString& name, const QString& date, const QString& od, const QString& amount = u"30"_s,
               const QString& mileage = u"12"_s, const QString& price = u"4000"_s)
{
    return Section(name, {{u"Date"_s, date},
                          {u"Od"_s, od},
                          {u"Trip"_s, u"360"_s},
                          {u"Distance"_s, u"Od"_s},
                          {u"Amount"_s, amount},
                          {u"Mileage"_s, mileage},
                          {u"UnitPrice"_s, u"133.33"_s},
                          {u"Price"_s, price},
                          {u"InputPrice"_s, u"Total"_s},
                          {u"Decimal"_s, u"Intact"_s},
                          {u"Gas"_s, u"レギュラー"_s},
                          {u"GS"_s, u"[ENEOS] 駅前店"_s}});
}

// ---- Record order -----------------------------------------------------------

struct OrderCase {
    // Also becomes the test's name in googletest, so it has to be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    QList<QPair<QString, QString>> records; // section, Date ("" for no Date key)
    // Expected sections after sorting. Its size is also the expected LogCount(), so it has to name
    // every record of the row.
    QStringList order;
};

// googletest finds this through argument-dependent lookup, so it has to stay in the namespace of
// OrderCase; otherwise a failing row is printed as raw bytes.
void PrintTo(const OrderCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class RecordOrderTest : public MileageLogTest, public ::testing::WithParamInterface<OrderCase>
{
};

TEST_P(RecordOrderTest, SectionsComeInDateTextOrder)
{
    QString text;
    for (const auto& [section, date] : GetParam().records) {
        // A record without a date gets no Date key at all, not an empty one; Od is there so that
        // the section still holds something.
        text +=
            date.isEmpty() ? Section(section, {{u"Od"_s, u"1"_s}}) : Section(section, {{u"Date"_s, date}});
    }
    writeLog(text);

    ASSERT_TRUE(log.LogGetData());
    EXPECT_EQ(log.SectionList(), GetParam().order);
    EXPECT_EQ(log.LogCount(), GetParam().order.size());
    // The shared ordering says the same.
    EXPECT_EQ(RecordLog::Load(logFile()).sections, GetParam().order);
}

// In the first row the section named 2009/03/21 carries the date 2009/03/10 and so comes before
// 2009/03/20: the Date value decides, not the section name or the place in the file. Equal dates
// keep b before a, so the sort has to be stable. A missing date sorts before every date text.
INSTANTIATE_TEST_SUITE_P(
    Rows, RecordOrderTest,
    ::testing::Values(
        OrderCase{"SavedLaterWithEarlierDate",
                  {{u"2009/03/01 9:00:00"_s, u"2009/03/01"_s},
                   {u"2009/03/20 9:00:00"_s, u"2009/03/20"_s},
                   {u"2009/03/21 9:00:00"_s, u"2009/03/10"_s}},
                  {u"2009/03/01 9:00:00"_s, u"2009/03/21 9:00:00"_s, u"2009/03/20 9:00:00"_s}},
        OrderCase{"EqualDatesKeepFileOrder",
                  {{u"b"_s, u"2009/03/10"_s}, {u"a"_s, u"2009/03/10"_s}, {u"c"_s, u"2009/03/01"_s}},
                  {u"c"_s, u"b"_s, u"a"_s}},
        OrderCase{"NoDateFirst",
                  {{u"x"_s, u"2009/03/10"_s}, {u"nodate"_s, u""_s}, {u"y"_s, u"2008/12/31"_s}},
                  {u"nodate"_s, u"y"_s, u"x"_s}},
        OrderCase{"ConverterNamesAreOnlyKeys",
                  {{u"(2) 2004/05/01"_s, u"2004/05/01"_s}, {u"(1) 2004/04/01"_s, u"2004/04/01"_s}},
                  {u"(1) 2004/04/01"_s, u"(2) 2004/05/01"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Loading ------------------------------------------------------------------

TEST_F(MileageLogTest, NewObjectAndBindingCounts)
{
    fuellog::MileageLog fresh;
    // -1 marks an object bound to no vehicle; the fixture's bound log, not loaded yet, answers 0
    // on the next line.
    EXPECT_EQ(fresh.LogCount(), -1);
    EXPECT_EQ(log.LogCount(), 0);
    EXPECT_EQ(log.FileName(), carFile());
    EXPECT_EQ(log.FilePath(), path(u"Data/Car"_s));
    EXPECT_EQ(log.LogFile(), logFile());
}

TEST_F(MileageLogTest, MissingLogIsEmptyWithEmptyLabels)
{
    EXPECT_TRUE(log.LogGetData());
    EXPECT_EQ(log.LogCount(), 0);
    EXPECT_EQ(log.Labels(), fuellog::LabelTexts{});
    EXPECT_EQ(log.TotalPrice(), 0);
    // With no records a mean has nothing to divide by, so the average raises an error while the
    // total is simply 0. The test asks for some error number, not for a certain one.
    EXPECT_NE(errorNumberOf([&] { log.AverageMileage(); }), 0);
    EXPECT_EQ(errorNumberOf([&] { log.Od(0); }), vberr::SubscriptOutOfRange);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(MileageLogTest, ArraysHoldEveryKeyWithTheReadersDefaults)
{
    // The second record leaves out Trip, Amount, Gas and GS to bring out their defaults, and its
    // FuelAdd3 is empty while FuelAdd4 is filled, so that a reader skipping gaps would count three
    // additives and not two.
    writeLog(fillUp(u"s1"_s, u"2009/03/01"_s, u"12350"_s) +
             Section(u"s2"_s, {{u"Date"_s, u"2009/03/15"_s},
                               {u"Od"_s, u"12700.5"_s},
                               {u"Price"_s, u"4388.9"_s},
                               {u"Memo"_s, u"一行目<>二行目"_s},
                               {u"FuelAdd1"_s, u"呉工業<>添加剤A<>1<>本<>sec1"_s},
                               {u"FuelAdd2"_s, u"ワコーズ<>添加剤B<>0.5<>本<>sec2"_s},
                               {u"FuelAdd3"_s, u""_s},
                               {u"FuelAdd4"_s, u"skipped<>after<>a<>gap<>x"_s}}));
    ASSERT_TRUE(log.LogGetData());
    ASSERT_EQ(log.LogCount(), 2);
    EXPECT_EQ(log.Count(), 2);

    EXPECT_EQ(log.Dates(0), u"2009/03/01"_s);
    EXPECT_FLOAT_EQ(log.Od(0), 12350);
    EXPECT_FLOAT_EQ(log.Trip(0), 360);
    EXPECT_FLOAT_EQ(log.Amount(0), 30);
    EXPECT_FLOAT_EQ(log.Mileage(0), 12);
    EXPECT_FLOAT_EQ(log.UnitPrice(0), 133.33F);
    EXPECT_EQ(log.Price(0), 4000);
    EXPECT_EQ(log.Gas(0), u"レギュラー"_s);
    EXPECT_EQ(log.GS(0), u"[ENEOS] 駅前店"_s);
    EXPECT_EQ(log.FuelCount(0), 0);
    EXPECT_EQ(log.FuelAdd(0), QString());

    // Missing keys read as their defaults; Price takes the integer part.
    EXPECT_FLOAT_EQ(log.Od(1), 12700.5F);
    EXPECT_FLOAT_EQ(log.Trip(1), 0);
    EXPECT_FLOAT_EQ(log.Amount(1), 0);
    // 4388.9 is cut to 4388; rounding would give 4389.
    EXPECT_EQ(log.Price(1), 4388);
    EXPECT_EQ(log.Gas(1), u"不明"_s);
    EXPECT_EQ(log.GS(1), u"不明"_s);
    EXPECT_EQ(log.Memo(1), u"一行目<>二行目"_s);
    // Additives stop at the first empty key.
    EXPECT_EQ(log.FuelCount(1), 2);
    // One text holds all additives of a record: $$ stands between additives, <> between the fields
    // of one additive.
    EXPECT_EQ(log.FuelAdd(1), u"呉工業<>添加剤A<>1<>本<>sec1$$ワコーズ<>添加剤B<>0.5<>本<>sec2"_s);

    // The latest fill-up by date gives the odometer the due check reads.
    EXPECT_FLOAT_EQ(log.Od(log.LogCount() - 1), 12700.5F);
    // Two records make 0 and 1 the valid indexes. One past the end and a negative index raise the
    // same error and neither shows a message.
    EXPECT_EQ(errorNumberOf([&] { log.Dates(2); }), vberr::SubscriptOutOfRange);
    EXPECT_EQ(errorNumberOf([&] { log.Price(-1); }), vberr::SubscriptOutOfRange);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(MileageLogTest, TotalsAndAveragesAreMeansOverEveryRecord)
{
    // Record b has a mileage of 0, which counts in the mean: (10 + 0 + 14) / 3 = 8. Leaving zeros
    // out would give 12.
    writeLog(fillUp(u"a"_s, u"2009/01/01"_s, u"100"_s, u"30"_s, u"10"_s, u"4000"_s) +
             fillUp(u"b"_s, u"2009/02/01"_s, u"200"_s, u"20"_s, u"0"_s, u"2701"_s) +
             fillUp(u"c"_s, u"2009/03/01"_s, u"300"_s, u"25.5"_s, u"14"_s, u"3300"_s));
    ASSERT_TRUE(log.LogGetData());
    // 4000 + 2701 + 3300 = 10001, just large enough to show the thousands separator in the label.
    EXPECT_EQ(log.TotalPrice(), 10001);
    EXPECT_FLOAT_EQ(log.AverageMileage(), 8);
    // (30 + 20 + 25.5) / 3 = 75.5 / 3 = 25.1667, which the label rounds to 25.17.
    EXPECT_FLOAT_EQ(log.AverageAmount(), 25.166666F);
    EXPECT_FLOAT_EQ(log.AverageUnit(), 133.33F);

    const fuellog::LabelTexts labels = log.Labels();
    EXPECT_EQ(labels.TotalPrice, u"¥10,001"_s);
    EXPECT_EQ(labels.AverageMile, u"8.00"_s);
    EXPECT_EQ(labels.AverageAmount, u"25.17"_s);
    // The unit price is shown in whole yen, so 133.33 becomes ¥133.
    EXPECT_EQ(labels.AverageUnit, u"¥133"_s);
}

TEST_F(MileageLogTest, DeletingTheLastRecordEmptiesTheLabels)
{
    writeLog(fillUp(u"a"_s, u"2009/01/01"_s, u"100"_s));
    ASSERT_TRUE(log.LogGetData());
    EXPECT_FALSE(log.Labels().TotalPrice.isEmpty());

    ASSERT_EQ(Ini_DelSection(u"a"_s, logFile()), 1);
    // The second load has to clear the labels that the first one filled, or the old total would
    // stand beside an empty list.
    ASSERT_TRUE(log.LogGetData());
    EXPECT_EQ(log.LogCount(), 0);
    EXPECT_EQ(log.Labels(), fuellog::LabelTexts{});
    EXPECT_TRUE(log.SectionList().isEmpty());
}

TEST_F(MileageLogTest, FailedEnumerationCountsAsAnEmptyLog)
{
    fuellog::MileageLog unbound; // no log file to enumerate
    EXPECT_TRUE(unbound.LogGetData());
    // The count stays at -1 after a load that returned true, so the return value alone does not
    // say that a log was there.
    EXPECT_EQ(unbound.LogCount(), -1);
    EXPECT_EQ(unbound.Labels(), fuellog::LabelTexts{});
    EXPECT_TRUE(ui->messages.empty()); // the enumeration only logs
}

// ---- Bad input --------------------------------------------------------------------

TEST_F(MileageLogTest, UnreadableNumbersReadAsZeroAndAreReportedOnce)
{
    // Three values in two records are unreadable: Od and Amount of b, Mileage of c. Together they
    // still have to give one message and one log entry, not three.
    writeLog(fillUp(u"a"_s, u"2009/01/01"_s, u"12000"_s) +
             fillUp(u"b"_s, u"2009/02/01"_s, u"約12400"_s, u"abc"_s) +
             fillUp(u"c"_s, u"2009/03/01"_s, u"12800"_s, u"0"_s, u"x"_s));
    EXPECT_TRUE(log.LogGetData());
    ASSERT_EQ(log.LogCount(), 3);
    EXPECT_FLOAT_EQ(log.Od(0), 12000);
    // The digits behind the leading 約 are not searched for: a value that does not start with a
    // number reads as 0, not as 12400.
    EXPECT_FLOAT_EQ(log.Od(1), 0);
    EXPECT_FLOAT_EQ(log.Amount(1), 0);
    EXPECT_FLOAT_EQ(log.Trip(1), 360); // the other values of the record are kept
    EXPECT_FLOAT_EQ(log.Od(2), 12800);
    EXPECT_FLOAT_EQ(log.Mileage(2), 0);

    ASSERT_EQ(ui->messages.size(), 1U);
    EXPECT_EQ(ui->messages[0].text, u"燃費ログ取得エラー"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    const QByteArray errors = errorLog();
    EXPECT_TRUE(errors.contains("cMileage.LogGetData"));
    EXPECT_EQ(errors.count("cMileage.LogGetData"), 1);
    // The labels are still worked out from what could be read.
    EXPECT_EQ(log.Labels().TotalPrice, u"¥12,000"_s);

    const fuellog::MileageRecord b = log.GetItem(u"b"_s);
    // The comparison includes the order: Amount comes before Od here although the file stores Od
    // first.
    EXPECT_EQ(b.Unreadable, (QStringList{u"Amount"_s, u"Od"_s}));
    EXPECT_FLOAT_EQ(b.Od, 0);
    EXPECT_EQ(ui->messages.size(), 1U); // GetItem adds no message of its own
}

TEST_F(MileageLogTest, ZeroAmountAndRepeatedDatesStillOpen)
{
    // A stored 0 is a readable number, so a zero amount and mileage may not be reported as a
    // failure. The three equal dates leave the records in file order.
    writeLog(fillUp(u"a"_s, u"2009/01/01"_s, u"100"_s, u"0"_s, u"0"_s) +
             fillUp(u"b"_s, u"2009/01/01"_s, u"200"_s) + fillUp(u"c"_s, u"2009/01/01"_s, u"300"_s));
    EXPECT_TRUE(log.LogGetData());
    EXPECT_EQ(log.SectionList(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(MileageLogTest, EveryRecordOfALargeLogIsSeen)
{
    // Beyond the Windows program's 32767-byte name buffer (about 1,600 records).
    constexpr int kRecords = 2000;
    QString text;
    for (int i = 0; i < kRecords; ++i) {
        // Consecutive days give each record its own section name and leave the file already in
        // date order, so the last record written is also the last index.
        const QDate day = QDate(2000, 1, 1).addDays(i);
        // Each section name has 10 + 8 = 18 characters. With one separator apiece, 2000 names take
        // 38,000 characters, past the buffer size above.
        text += fillUp(day.toString(u"yyyy/MM/dd"_s) + u" 8:05:09"_s, day.toString(u"yyyy/MM/dd"_s),
                       QString::number(10000 + 400 * i));
    }
    writeLog(text);
    ASSERT_TRUE(log.LogGetData());
    EXPECT_EQ(log.LogCount(), kRecords);
    EXPECT_FLOAT_EQ(log.Od(kRecords - 1), 10000 + 400 * (kRecords - 1));
}

// ---- One record -----------------------------------------------------------------

TEST_F(MileageLogTest, GetItemReadsTheRecordWithItsDefaults)
{
    writeLog(fillUp(u"a"_s, u"2009/01/01"_s, u"100"_s) +
             Section(u"b"_s, {{u"Date"_s, u"2009/02/01"_s},
                              {u"Trip"_s, u"345.6"_s},
                              {u"FuelAdd1"_s, u"m<>i<>1<>L<>s"_s},
                              {u"FuelAdd2"_s, u"m<>j<>2<>L<>t"_s}}));
    ASSERT_TRUE(log.LogGetData());

    const fuellog::MileageRecord b = log.GetItem(u"b"_s);
    EXPECT_EQ(b.Section, u"b"_s);
    // The index is the place in the arrays sorted by date, which ties the single record to the
    // readers by index.
    EXPECT_EQ(b.Index, 1);
    EXPECT_EQ(b.Date, u"2009/02/01"_s);
    EXPECT_FLOAT_EQ(b.Trip, 345.6F);
    // Record b stores none of Distance, InputPrice and Decimal, so these three values are the
    // defaults.
    EXPECT_EQ(b.Distance, u"Od"_s);
    EXPECT_EQ(b.InputPrice, u"Total"_s);
    EXPECT_EQ(b.Decimal, u"Intact"_s);
    EXPECT_EQ(b.Gas, u"不明"_s);
    EXPECT_EQ(b.GS, u"不明"_s);
    EXPECT_EQ(b.Memo, QString());
    // Here the additives are a list with one entry each, unlike log.FuelAdd(), which joins them
    // with $$.
    EXPECT_EQ(b.FuelAdd, (QStringList{u"m<>i<>1<>L<>s"_s, u"m<>j<>2<>L<>t"_s}));
    EXPECT_EQ(b.FuelCount(), 2);
    EXPECT_TRUE(b.Unreadable.isEmpty());

    EXPECT_EQ(log.GetLogIndex(u"a"_s), 0);
    EXPECT_EQ(log.GetLogIndex(u"B"_s), 0); // compared with letter case; absent gives 0
    EXPECT_EQ(log.GetItem(u"a"_s).Price, 4000);
}

// ---- Derived distance ------------------------------------------------------------

TEST_F(MileageLogTest, CalcDistanceOverTheLoadedArrays)
{
    // The odometer at delivery stands in for the previous fill-up of the first record, which has
    // none before it.
    delivery = 12000;
    writeLog(fillUp(u"a"_s, u"2009/01/01"_s, u"12350"_s) + fillUp(u"b"_s, u"2009/02/01"_s, u"12700"_s));
    ASSERT_TRUE(log.LogGetData());
    // Od gives the difference from the previous odometer: 12350 - 12000 = 350 for the first
    // record, 12700 - 12350 = 350 for the second.
    EXPECT_FLOAT_EQ(log.CalcDistance(u"Od"_s, 0), 350);
    EXPECT_FLOAT_EQ(log.CalcDistance(u"Od"_s, 1), 350);
    // Trip works the other way round and adds the stored trip to the previous odometer: 12000 +
    // 360 = 12360, then 12350 + 360 = 12710.
    EXPECT_FLOAT_EQ(log.CalcDistance(u"Trip"_s, 0), 12360);
    EXPECT_FLOAT_EQ(log.CalcDistance(u"Trip"_s, 1), 12710);
    // The kind is compared with letter case; an unknown one gives 0 without a message.
    EXPECT_FLOAT_EQ(log.CalcDistance(u"od"_s, 1), 0);
    EXPECT_TRUE(ui->messages.empty());

    // An index past the last record gives 0 as well, but this time the error is shown and logged
    // instead of being raised to the caller.
    EXPECT_FLOAT_EQ(log.CalcDistance(u"Od"_s, 2), 0);
    ASSERT_EQ(ui->messages.size(), 1U);
    EXPECT_EQ(ui->messages[0].text, u"燃費ログ 走行距離再計算エラー"_s);
    EXPECT_TRUE(errorLog().contains("cMileage.CalcDistance"));
}

} // namespace

// ---- Read ahead ------------------------------------------------------------

namespace
{

/// Reads the log ahead on a worker thread, as the opening does, and waits for it.
void readAhead(const QString& vehicleFile)
{
    // The path is captured by value because the lambda runs on another thread and may not lean on
    // the caller's reference.
    ReadAhead::run([vehicleFile] { fuellog::MileageLog::LoadAhead(vehicleFile); });
    // Waiting settles the order: the worker has finished before the test loads or changes the
    // file.
    ReadAhead::wait();
}

} // namespace

TEST_F(MileageLogTest, ALogReadAheadLoadsAndReportsAsAPlainLoad)
{
    writeLog(fillUp(u"a"_s, u"2009/01/01"_s, u"12000"_s) +
             fillUp(u"b"_s, u"2009/02/01"_s, u"約12400"_s, u"abc"_s));
    // LoadAhead is given the vehicle file, not the log; the log belonging to it is found from
    // there.
    readAhead(carFile());
    EXPECT_TRUE(log.LogGetData());
    ASSERT_EQ(log.LogCount(), 2);
    EXPECT_EQ(log.SectionList(), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_FLOAT_EQ(log.Od(0), 12000);
    EXPECT_FLOAT_EQ(log.Od(1), 0);
    // Both prices are readable, so the total is 2 x 4000 = 8,000 although Od and Amount of b are
    // not.
    EXPECT_EQ(log.Labels().TotalPrice, u"¥8,000"_s);
    // The value that could not be read is said once, by the load that takes it.
    ASSERT_EQ(ui->messages.size(), 1U);
    EXPECT_EQ(ui->messages[0].text, u"燃費ログ取得エラー"_s);
    EXPECT_EQ(errorLog().count("cMileage.LogGetData"), 1);
    ReadAhead::finish();
}

TEST_F(MileageLogTest, ALogChangedAfterItsReadAheadIsReadAsItIsNow)
{
    writeLog(fillUp(u"a"_s, u"2009/01/01"_s, u"12000"_s) + fillUp(u"b"_s, u"2009/02/01"_s, u"12400"_s));
    readAhead(carFile());
    // The log changes after the worker has read 12400. The load has to notice this and give 12500,
    // not the value read ahead.
    mIniFile::Ini_SetString(u"b"_s, u"Od"_s, u"12500"_s, logFile());
    ASSERT_TRUE(log.LogGetData());
    EXPECT_FLOAT_EQ(log.Od(1), 12500);
    // A second load reads for itself: the read ahead is taken once.
    mIniFile::Ini_SetString(u"b"_s, u"Od"_s, u"12600"_s, logFile());
    ASSERT_TRUE(log.LogGetData());
    EXPECT_FLOAT_EQ(log.Od(1), 12600);
    ReadAhead::finish();
}
