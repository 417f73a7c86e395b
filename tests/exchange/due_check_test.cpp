#include "exchange/DueCheck.h"
#include "exchange/ExPart.h"
#include "support/RowName.h"
#include "support/SlotTicker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace exchange;

namespace
{

struct DueCase {
    const char* name;
    int32_t cycleKm;
    int32_t cycleMonth;
    int64_t current;
    int64_t lastOd;
    QDate lastDate;
    QDate today;
    QString expected; // empty: not due
};
void PrintTo(const DueCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class DueMessage : public testing::TestWithParam<DueCase>
{
};

TEST_P(DueMessage, GivesTheTickerText)
{
    const auto& c = GetParam();
    const auto m = dueMessage(QStringLiteral("エンジンオイル"), c.cycleKm, c.cycleMonth, c.current,
                              {c.lastOd, c.lastDate}, c.today);
    EXPECT_EQ(m.value_or(QString()), c.expected);
}

const QDate kJan31(2024, 1, 31);

INSTANTIATE_TEST_SUITE_P(
    WorkedCases, DueMessage,
    testing::Values(
        DueCase{"DistanceEqualIsNotDue", 5000, 0, 35000, 30000, kJan31, kJan31, {}},
        DueCase{"DistanceOneKmOverIsDue", 5000, 0, 35001, 30000, kJan31, kJan31,
                QStringLiteral("エンジンオイルの交換時期です。(前回の交換から5001ｋｍ経過)")},
        DueCase{"NoDistanceCycleIgnoresDistance", 0, 6, 999999, 0, kJan31, QDate(2024, 2, 1), {}},
        DueCase{"SixMonthsDayBeforeIsNotDue", 0, 6, 0, 0, kJan31, QDate(2024, 7, 30), {}},
        DueCase{"SixMonthsSameDayIsDue", 0, 6, 0, 0, kJan31, QDate(2024, 7, 31),
                QStringLiteral("エンジンオイルの交換時期です。(前回の交換日　2024/01/31)")},
        DueCase{"SevenMonthsIsDue", 0, 6, 0, 0, kJan31, QDate(2024, 8, 1),
                QStringLiteral("エンジンオイルの交換時期です。(前回の交換日　2024/01/31)")},
        DueCase{"OneMonthFromAug31NotDueSep30", 0, 1, 0, 0, QDate(2024, 8, 31), QDate(2024, 9, 30), {}},
        DueCase{"OneMonthFromAug31DueOct1", 0, 1, 0, 0, QDate(2024, 8, 31), QDate(2024, 10, 1),
                QStringLiteral("エンジンオイルの交換時期です。(前回の交換日　2024/08/31)")},
        DueCase{"FutureDateIsNotDue", 0, 1, 0, 0, QDate(2025, 3, 1), QDate(2024, 3, 1), {}},
        DueCase{"DistanceGoesFirst", 5000, 1, 40000, 30000, QDate(2020, 1, 1), QDate(2024, 1, 1),
                QStringLiteral("エンジンオイルの交換時期です。(前回の交換から10000ｋｍ経過)")},
        DueCase{"CycleNearLongRangeDoesNotWrap", 2147483647, 0, 2147483647, 2147483000, kJan31, kJan31, {}}),
    [](const auto& info) { return std::string(info.param.name); });

ExLogData entry(const char* date, int32_t od)
{
    ExLogData e;
    e.date = QString::fromLatin1(date);
    e.od = od;
    return e;
}

TEST(LastExchange, GreatestOdometerFirstOfEqualsAndDeliveryWithoutEntries)
{
    VehicleReading v{std::nullopt, 1200, QStringLiteral("2020/04/01"), QDate(2024, 1, 1)};
    const auto none = lastExchange({}, v);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->od, 1200);
    EXPECT_EQ(none->date, QDate(2020, 4, 1));

    const auto last = lastExchange({entry("2023/01/01", 9000), entry("2023/05/01", 12000),
                                    entry("2023/09/01", 12000), entry("2023/12/01", 500)},
                                   v);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->od, 12000);
    EXPECT_EQ(last->date, QDate(2023, 5, 1));

    EXPECT_FALSE(lastExchange({entry("not a date", 1)}, v));
}

TEST(VehicleReading, FuelLogOdometerRoundsHalvesToEvenAndDeliveryStandsInWithoutIt)
{
    VehicleReading v{std::nullopt, 700, {}, {}};
    EXPECT_EQ(v.currentOdometer(), 700);
    v.lastFuelOd = 1000.5f;
    EXPECT_EQ(v.currentOdometer(), 1000);
    v.lastFuelOd = 1001.5f;
    EXPECT_EQ(v.currentOdometer(), 1002);
}

TEST(DueSlot, KeepsItsSlotWhileDueAndEmptiesItWhenNoLongerDue)
{
    testsupport::SlotTicker ticker;
    ticker.ItemAdd(QStringLiteral("other"));
    DueSlot slot;
    VehicleReading v{30000.0f, 0, QStringLiteral("2024/01/01"), QDate(2024, 2, 1)};
    const std::vector<ExLogData> log{entry("2024/01/01", 20000)};
    ASSERT_TRUE(slot.check(ticker, QStringLiteral("P"), 5000, 0, log, v));
    EXPECT_EQ(slot.tickerIndex(), 1);
    v.lastFuelOd = 31000.0f;
    ASSERT_TRUE(slot.check(ticker, QStringLiteral("P"), 5000, 0, log, v));
    EXPECT_EQ(slot.tickerIndex(), 1);
    EXPECT_EQ(ticker.slots.value(1), QStringLiteral("Pの交換時期です。(前回の交換から11000ｋｍ経過)"));
    v.lastFuelOd = 21000.0f;
    ASSERT_TRUE(slot.check(ticker, QStringLiteral("P"), 5000, 0, log, v));
    EXPECT_EQ(slot.tickerIndex(), -1);
    EXPECT_EQ(ticker.slots, (QStringList{QStringLiteral("other"), QString()}));
}

TEST(DueSlot, BothCyclesZeroReadsNothingAndBadDatesLeaveTheTickerAlone)
{
    testsupport::SlotTicker ticker;
    DueSlot slot;
    VehicleReading v{std::nullopt, 0, QStringLiteral("garbage"), QDate(2024, 1, 1)};
    EXPECT_TRUE(slot.check(ticker, QStringLiteral("P"), 0, 0, {}, v));
    EXPECT_FALSE(slot.check(ticker, QStringLiteral("P"), 1000, 1, {}, v));
    EXPECT_TRUE(ticker.calls.isEmpty());
}

void writeDefinition(const QString& folder, const QString& name, const QString& log, int km)
{
    QFile f(QDir(folder).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral(
                "<D><Title>%1</Title><Category>c</Category><SubCategory>s</SubCategory>"
                "<RootTag>R</RootTag><LogFile>%2</LogFile><CycleMonth>0</CycleMonth>"
                "<CycleKilometer>%3</CycleKilometer><HeaderCount>0</HeaderCount><Default>True</Default>"
                "<ExtendItem>False</ExtendItem><ExtendItemCount>0</ExtendItemCount></D>")
                .arg(name, log)
                .arg(km)
                .toUtf8());
}

TEST(RecheckAll, EmptiesEverySlotBeforeArrangingThenChecksInOrderWithTheTickerStopped)
{
    QTemporaryDir defs, vehicle;
    writeDefinition(defs.path(), QStringLiteral("a.xml"), QStringLiteral("a.xml"), 100);
    writeDefinition(defs.path(), QStringLiteral("b.xml"), QStringLiteral("b.xml"), 0);
    writeDefinition(defs.path(), QStringLiteral("c.xml"), QStringLiteral("c.xml"), 100);
    auto parts = loadParts(defs.path(), vehicle.path());
    ASSERT_EQ(parts.size(), 3u);
    testsupport::SlotTicker ticker;
    const VehicleReading v{500.0f, 0, QStringLiteral("2024/01/01"), QDate(2024, 1, 2)};
    for (auto& p : parts)
        EXPECT_TRUE(p.cycleCheck(ticker, v).isEmpty());
    EXPECT_EQ(parts[0].tickerIndex(), 0);
    EXPECT_EQ(parts[2].tickerIndex(), 1);

    ticker.calls.clear();
    EXPECT_TRUE(recheckAll(parts, ticker, v).isEmpty());
    EXPECT_EQ(ticker.calls,
              (QStringList{QStringLiteral("stop"), QStringLiteral("remove 0"), QStringLiteral("remove 1"),
                           QStringLiteral("arrange"),
                           QStringLiteral("add a.xmlの交換時期です。(前回の交換から500ｋｍ経過)"),
                           QStringLiteral("add c.xmlの交換時期です。(前回の交換から500ｋｍ経過)"),
                           QStringLiteral("start")}));
    EXPECT_EQ(ticker.slots.size(), 2);
}

TEST(RecheckAll, TickerRunsAgainAfterAFailedCheck)
{
    QTemporaryDir defs, vehicle;
    writeDefinition(defs.path(), QStringLiteral("a.xml"), QStringLiteral("a.xml"), 100);
    auto parts = loadParts(defs.path(), vehicle.path());
    testsupport::SlotTicker ticker;
    const auto errors = recheckAll(parts, ticker, {std::nullopt, 0, QStringLiteral("x"), QDate(2024, 1, 1)});
    EXPECT_EQ(errors, QStringList{QStringLiteral("交換パーツ　a.xml交換サイクルチェックエラー")});
    EXPECT_TRUE(ticker.run);
}

} // namespace
