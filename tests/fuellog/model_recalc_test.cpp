/*
 * Runs the recalculation of a whole fuel log and checks what it leaves in the file. Each
 * file-based test writes its records as INI sections, sets the delivery odometer if it matters,
 * calls LogCalculate() and reads the keys back with stored(). The pass goes through the records by
 * date and hands each odometer on to the next record, so one record's result depends on the ones
 * before it. The failure tests fix how much of the file may have changed when a record cannot be
 * worked out or the file cannot be written.
 */
#include "model_fixture.h"
#include "support/RowName.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace fuellogtest;

namespace
{

// ---- Distances of the recalculation ------------------------------------------

struct Expect {
    // The expected values are texts, not numbers, because the way a number is written to the file
    // is part of the check.
    const char16_t* section;
    const char16_t* od;
    const char16_t* trip;
};

// One log with the distances expected after the pass. The delivery odometer serves as the previous
// reading for the earliest record, and expected may leave out records that do not matter.
struct DistanceCase {
    const char* name;
    int32_t delivery;
    QString log;
    QList<Expect> expected; // Od and Trip as written
};

void PrintTo(const DistanceCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

// Builds the keys of one record. A null argument leaves its key out altogether, which is not the
// same as writing it with an empty value or with 0.
Keys record(const QString& date, const QString& distance, const QString& od, const QString& trip)
{
    Keys keys{{u"Date"_s, date}};
    if (!distance.isNull()) {
        keys.append({u"Distance"_s, distance});
    }
    if (!od.isNull()) {
        keys.append({u"Od"_s, od});
    }
    if (!trip.isNull()) {
        keys.append({u"Trip"_s, trip});
    }
    // The amount must not be zero, or the economy division would stop the pass before the
    // distances could be compared.
    keys.append({u"Amount"_s, u"30"_s});
    keys.append({u"Price"_s, u"4000"_s});
    return keys;
}

class RecalcDistanceTest : public MileageLogTest, public ::testing::WithParamInterface<DistanceCase>
{
};

TEST_P(RecalcDistanceTest, DerivesTheDistanceThatWasNotTyped)
{
    const DistanceCase& c = GetParam();
    // Must be set before the pass, since the log fetches it through the callback installed by the
    // fixture.
    delivery = c.delivery;
    writeLog(c.log);

    ASSERT_TRUE(log.LogCalculate());
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u" / "_s).toStdString();
    for (const Expect& e : c.expected) {
        const QString section = QString::fromUtf16(e.section);
        EXPECT_EQ(stored(section, u"Od"_s), QString::fromUtf16(e.od)) << section.toStdString();
        EXPECT_EQ(stored(section, u"Trip"_s), QString::fromUtf16(e.trip)) << section.toStdString();
    }

    // A second pass finds nothing to change.
    const QByteArray once = testsupport::readBytes(logFile());
    // The pass reads back the values it wrote itself. Comparing the bytes shows that derived
    // distances, prices and added default keys all settle after one run.
    ASSERT_TRUE(log.LogCalculate());
    EXPECT_EQ(testsupport::readBytes(logFile()), once);
}

// With Distance=Od the trip is the difference to the previous odometer: 12350 - 12000 = 350. With
// Distance=Trip the odometer is the sum, 12000 + 345.6 = 12345.6, and the stored 999 is
// overwritten. Without a Distance key, a trip that is not zero is kept (480, although the
// odometers differ by 500), a zero trip is derived, and a missing odometer is built from the trip.
// With neither, the previous odometer is carried on. In InsertedEarlierRecord the file order is a,
// c, b, yet c's trip drops from 800 to 400, because b comes first by date.
INSTANTIATE_TEST_SUITE_P(
    Rows, RecalcDistanceTest,
    ::testing::Values(
        DistanceCase{"FirstRecordFromDelivery",
                     12000,
                     Section(u"a"_s, record(u"2009/03/01"_s, u"Od"_s, u"12350"_s, u"0"_s)),
                     {{u"a", u"12350", u"350"}}},
        DistanceCase{"FirstTripFromDelivery",
                     12000,
                     Section(u"a"_s, record(u"2009/03/01"_s, u"Trip"_s, u"0"_s, u"420"_s)),
                     {{u"a", u"12420", u"420"}}},
        DistanceCase{"TripTyped",
                     0,
                     Section(u"a"_s, record(u"2009/03/01"_s, u"Od"_s, u"12000"_s, u"0"_s)) +
                         Section(u"b"_s, record(u"2009/03/15"_s, u"Trip"_s, u"999"_s, u"345.6"_s)),
                     {{u"a", u"12000", u"12000"}, {u"b", u"12345.6", u"345.6"}}},
        DistanceCase{"ConverterRecordTakesTripFromOdometers",
                     0,
                     Section(u"a"_s, record(u"2004/04/01"_s, {}, u"20000"_s, u"0"_s)) +
                         Section(u"b"_s, record(u"2004/05/01"_s, {}, u"20500"_s, u"0"_s)),
                     {{u"a", u"20000", u"20000"}, {u"b", u"20500", u"500"}}},
        DistanceCase{"ConverterRecordKeepsItsTrip",
                     0,
                     Section(u"a"_s, record(u"2004/04/01"_s, {}, u"20000"_s, u"0"_s)) +
                         Section(u"b"_s, record(u"2004/05/01"_s, {}, u"20500"_s, u"480"_s)),
                     {{u"b", u"20500", u"480"}}},
        DistanceCase{"ConverterRecordWithoutOdometer",
                     0,
                     Section(u"a"_s, record(u"2004/04/01"_s, {}, u"20000"_s, u"0"_s)) +
                         Section(u"b"_s, record(u"2004/05/01"_s, {}, {}, u"420"_s)),
                     {{u"b", u"20420", u"420"}}},
        DistanceCase{"ConverterRecordWithNeither",
                     0,
                     Section(u"a"_s, record(u"2004/04/01"_s, {}, u"20000"_s, u"0"_s)) +
                         Section(u"b"_s, record(u"2004/05/01"_s, {}, u"0"_s, u"0"_s)),
                     {{u"b", u"20000", u"0"}}},
        DistanceCase{"InsertedEarlierRecord",
                     0,
                     Section(u"a"_s, record(u"2009/03/01"_s, u"Od"_s, u"12000"_s, u"0"_s)) +
                         Section(u"c"_s, record(u"2009/03/20"_s, u"Od"_s, u"12800"_s, u"800"_s)) +
                         Section(u"b"_s, record(u"2009/03/10"_s, u"Od"_s, u"12400"_s, u"0"_s)),
                     {{u"b", u"12400", u"400"}, {u"c", u"12800", u"400"}}},
        DistanceCase{"OdometerChainAfterTrip",
                     0,
                     Section(u"a"_s, record(u"2009/03/01"_s, u"Od"_s, u"12000"_s, u"0"_s)) +
                         Section(u"b"_s, record(u"2009/03/10"_s, u"Trip"_s, u"1"_s, u"400"_s)) +
                         Section(u"c"_s, record(u"2009/03/20"_s, u"Trip"_s, u"2"_s, u"300.5"_s)),
                     {{u"b", u"12400", u"400"}, {u"c", u"12700.5", u"300.5"}}},
        DistanceCase{"UnknownDistanceTextChangesNothing",
                     0,
                     Section(u"a"_s, record(u"2009/03/01"_s, u"odo"_s, u"12000"_s, u"77"_s)),
                     {{u"a", u"12000", u"77"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- What the pass writes ---------------------------------------------------------

TEST_F(MileageLogTest, WritesEconomyAndPriceAndMakesDefaultsExplicit)
{
    // The first odometer is 12000 + 412.5 = 12412.5, and the second record's trip follows from it:
    // 12772.5 - 12412.5 = 360.
    delivery = 12000;
    writeLog(Section(u"a"_s, {{u"Date"_s, u"2009/03/01"_s},
                              {u"Distance"_s, u"Trip"_s},
                              {u"Trip"_s, u"412.5"_s},
                              {u"Amount"_s, u"32.75"_s},
                              {u"Price"_s, u"4388"_s},
                              {u"Gas"_s, u"ハイオク"_s}}) +
             Section(u"b"_s, {{u"Date"_s, u"2009/03/20"_s},
                              {u"Distance"_s, u"Od"_s},
                              {u"Od"_s, u"12772.5"_s},
                              {u"Amount"_s, u"30"_s},
                              {u"UnitPrice"_s, u"135.4"_s},
                              {u"InputPrice"_s, u"Unit"_s},
                              {u"Decimal"_s, u"Fix"_s}}));
    ASSERT_TRUE(log.LogCalculate());

    EXPECT_EQ(stored(u"a"_s, u"Od"_s), u"12412.5"_s);
    EXPECT_EQ(stored(u"a"_s, u"Mileage"_s), u"12.6"_s);
    // The record has neither choice key. The pass treats that as Total and Intact and writes both
    // down, so the unit price is 4388 / 32.75 = 133.98.
    EXPECT_EQ(stored(u"a"_s, u"InputPrice"_s), u"Total"_s);
    EXPECT_EQ(stored(u"a"_s, u"Decimal"_s), u"Intact"_s);
    EXPECT_EQ(stored(u"a"_s, u"UnitPrice"_s), u"133.98"_s);
    EXPECT_EQ(stored(u"a"_s, u"Price"_s), u"4388"_s);
    EXPECT_EQ(stored(u"a"_s, u"Gas"_s), u"ハイオク"_s); // other keys untouched

    EXPECT_EQ(stored(u"b"_s, u"Trip"_s), u"360"_s);
    EXPECT_EQ(stored(u"b"_s, u"Mileage"_s), u"12"_s); // 12.0 is written as 12
    EXPECT_EQ(stored(u"b"_s, u"Price"_s), u"4062"_s); // 135.4 x 30 cut, on the stored decimals
    EXPECT_EQ(stored(u"b"_s, u"UnitPrice"_s), u"135.4"_s);

    // The arrays follow the pass, and the labels are worked out.
    ASSERT_EQ(log.LogCount(), 2);
    EXPECT_FLOAT_EQ(log.Od(0), 12412.5F);
    EXPECT_EQ(log.Price(1), 4062);
    EXPECT_EQ(log.Gas(0), u"ハイオク"_s);
    // The sum of both totals after the pass, 4388 + 4062. The second record had no Price before,
    // so the label must be worked out from the new values.
    EXPECT_EQ(log.Labels().TotalPrice, u"¥8,450"_s);
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_TRUE(testsupport::leftoverTemps(path(u"Data/Car"_s)).isEmpty());
}

TEST_F(MileageLogTest, AbsentDistanceIsWrittenBackEmpty)
{
    writeLog(Section(u"a"_s, record(u"2004/04/01"_s, {}, u"20000"_s, u"0"_s)));
    ASSERT_TRUE(log.LogCalculate());
    const QString text = testsupport::readCp932(logFile());
    // The key is added with an empty value rather than a guessed choice, so the next pass still
    // treats the record as one without a typed distance.
    EXPECT_TRUE(text.contains(u"Distance=\r\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u"\r\n"_s));
}

TEST_F(MileageLogTest, EmptyLogEndsWithoutMessage)
{
    // False here means only that there was nothing to work out. Callers cannot take it for a
    // failure, as no message comes with it, and the pass must not create the file.
    EXPECT_FALSE(log.LogCalculate());
    EXPECT_EQ(log.LogCount(), 0);
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_FALSE(QFile::exists(logFile()));
}

// ---- Failures ------------------------------------------------------------------------

TEST_F(MileageLogTest, FailedEnumerationEndsThePassWithItsMessage)
{
    // This log is not bound to a vehicle, unlike the fixture's own, so listing its records fails.
    // It still reports to the same ui.
    fuellog::MileageLog unbound;
    EXPECT_FALSE(unbound.LogCalculate());
    ASSERT_EQ(ui->messages.size(), 1U);
    EXPECT_EQ(ui->messages[0].text, u"燃費ログ再計算エラー"_s);
}

TEST_F(MileageLogTest, FailedRewriteLeavesTheWholeFileAsItWas)
{
    // Both trips are stale, so a pass that could write would change them to 12350 and 350. The
    // unchanged bytes below therefore mean something.
    writeLog(Section(u"a"_s, record(u"2009/03/01"_s, u"Od"_s, u"12350"_s, u"0"_s)) +
             Section(u"b"_s, record(u"2009/03/10"_s, u"Od"_s, u"12700"_s, u"0"_s)));
    const QByteArray before = testsupport::readBytes(logFile());
    // Reading must still work, so that the pass gets as far as the rewrite and fails there.
    ASSERT_TRUE(QFile::setPermissions(logFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));

    EXPECT_TRUE(log.LogCalculate()); // the book reloads and shows the file as it stands
    EXPECT_EQ(testsupport::readBytes(logFile()), before);
    // One message for two records shows that the failure is not reported again for each record or
    // key.
    ASSERT_EQ(ui->messages.size(), 1U); // the INI layer's message, once for the whole pass
    EXPECT_EQ(ui->messages[0].text, u"INIファイル設定エラー\n"_s + logFile() +
                                        u"\n読み取り専用か、書き込みが許可されていません。"_s);
    // Write access is given back at the end, since a read-only file cannot be deleted on Windows.
    QFile::setPermissions(logFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A record that cannot be worked out, together with the state its keys should be in afterwards.
// The test places it between two good records.
struct FailureCase {
    const char* name;
    Keys failing;
    /// Keys of the failing record written before it stopped, with their values.
    Keys writtenForIt;
    /// Keys of the failing record that must still be missing.
    QStringList notWritten;
};

void PrintTo(const FailureCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class RecalcFailureTest : public MileageLogTest, public ::testing::WithParamInterface<FailureCase>
{
};

// The failing record b stands between a and c by date as well as in the file. This shows the three
// outcomes side by side: a is finished, b is written up to the step that failed, and c is not
// reached.
TEST_P(RecalcFailureTest, StopsAtTheRecordAndKeepsTheOthers)
{
    const FailureCase& c = GetParam();
    // The trip of 1 is wrong on purpose. If the pass went on after the failure, it would replace
    // it, and the comparison at the end would fail.
    const QString third = Section(u"c"_s, record(u"2009/03/30"_s, u"Od"_s, u"13000"_s, u"1"_s));
    writeLog(Section(u"a"_s, record(u"2009/03/01"_s, u"Od"_s, u"12000"_s, u"5"_s)) +
             Section(u"b"_s, c.failing) + third);

    EXPECT_FALSE(log.LogCalculate());

    ASSERT_EQ(ui->messages.size(), 1U);
    EXPECT_EQ(ui->messages[0].text, u"燃費ログ再計算エラー"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_TRUE(errorLog().contains("cMileage.LogCalculate"));

    // The record before it is rewritten.
    EXPECT_EQ(stored(u"a"_s, u"Trip"_s), u"12000"_s);
    EXPECT_EQ(stored(u"a"_s, u"Mileage"_s), u"400"_s);
    // What was worked out for the failing record is written, the rest not.
    for (const auto& [key, value] : c.writtenForIt) {
        EXPECT_EQ(stored(u"b"_s, key), value) << key.toStdString();
    }
    for (const QString& key : c.notWritten) {
        EXPECT_EQ(stored(u"b"_s, key), u"<none>"_s) << key.toStdString();
    }
    // The later record is untouched, byte for byte.
    const QString text = testsupport::readCp932(logFile());
    // The section text is built with bare line feeds but the file holds CR LF, so it is converted
    // before the comparison.
    QString thirdCrLf = third;
    thirdCrLf.replace(u"\n"_s, u"\r\n"_s);
    EXPECT_TRUE(text.endsWith(thirdCrLf)) << text.toStdString();
}

// How much is written depends on the step that fails. Without an Amount the distances are done
// (12400 - 12000 = 400), and the economy division then stops the record. The odometer "12,4OO"
// contains letters, so its conversion fails before anything is written, even the Distance key.
// With a unit price that is not a number, the trip and the economy 400 / 40 = 10 are already
// there, the bad text stays as typed, and Decimal is not added.
INSTANTIATE_TEST_SUITE_P(
    Rows, RecalcFailureTest,
    ::testing::Values(
        FailureCase{"ZeroAmount",
                    {{u"Date"_s, u"2009/03/10"_s}, {u"Distance"_s, u"Od"_s}, {u"Od"_s, u"12400"_s}},
                    {{u"Distance"_s, u"Od"_s}, {u"Od"_s, u"12400"_s}, {u"Trip"_s, u"400"_s}},
                    {u"Mileage"_s, u"InputPrice"_s, u"Decimal"_s, u"UnitPrice"_s}},
        FailureCase{"TextInOdometer",
                    {{u"Date"_s, u"2009/03/10"_s}, {u"Od"_s, u"12,4OO"_s}, {u"Amount"_s, u"30"_s}},
                    {},
                    {u"Distance"_s, u"Trip"_s, u"Mileage"_s, u"InputPrice"_s}},
        FailureCase{"TextInUnitPrice",
                    {{u"Date"_s, u"2009/03/10"_s},
                     {u"Distance"_s, u"Od"_s},
                     {u"Od"_s, u"12400"_s},
                     {u"Amount"_s, u"40"_s},
                     {u"UnitPrice"_s, u"百三十"_s},
                     {u"InputPrice"_s, u"Unit"_s}},
                    {{u"Trip"_s, u"400"_s}, {u"Mileage"_s, u"10"_s}, {u"UnitPrice"_s, u"百三十"_s}},
                    {u"Decimal"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
