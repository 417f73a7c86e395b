/*
 * Checks when a part is due for exchange and what the ticker then says. lastExchange picks the
 * exchange to measure from, out of the log or, without entries, from the delivery data; dueMessage
 * compares it with the cycles; DueSlot::check covers the whole path and keeps one ticker slot up
 * to date. The current day is passed in with the reading, so results do not depend on the clock.
 * SlotTicker records slots and calls, which lets a test see that nothing was touched.
 */
#include "exchange/DueCheck.h"
#include "support/RowName.h"
#include "support/SlotTicker.h"

#include <gtest/gtest.h>

using namespace exchange;

namespace
{

// One call of dueMessage: the two cycles, where zero switches a measure off, the current odometer,
// the last exchange, and today.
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
    // No message is read as an empty text, so a row with an empty `expected` asks for "not due".
    EXPECT_EQ(m.value_or(QString()), c.expected);
}

const QDate kJan31(2024, 1, 31);

// Distance must exceed the cycle: 35000 - 30000 is exactly 5000 and not due, 35001 gives 5001 and
// is. Months are due on the day itself: six from January 31 fall on July 31. The day is not pulled
// back to a shorter month's end, so one month from August 31 is due on October 1, not September
// 30. When both are overdue the distance text wins. In the last row only 647 km were driven, but
// last odometer plus cycle would overflow 32 bits.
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

// Sets only the two fields the check measures from; the rest keep their defaults.
ExLogData entry(const char* date, int32_t od)
{
    ExLogData e;
    e.date = QString::fromLatin1(date);
    e.od = od;
    return e;
}

TEST(LastExchange, GreatestOdometerFirstOfEqualsAndDeliveryWithoutEntries)
{
    // The order is: odometer of the last fuel entry, odometer at delivery, purchase date as text,
    // today.
    VehicleReading v{std::nullopt, 1200, QStringLiteral("2020/04/01"), QDate(2024, 1, 1)};
    const auto none = lastExchange({}, v);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->od, 1200);
    EXPECT_EQ(none->date, QDate(2020, 4, 1));

    // The greatest odometer decides, not the latest date: 12000 beats the 500 of December. Two
    // entries share 12000, and the first in the list wins, so the date is 2023/05/01.
    const auto last = lastExchange({entry("2023/01/01", 9000), entry("2023/05/01", 12000),
                                    entry("2023/09/01", 12000), entry("2023/12/01", 500)},
                                   v);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->od, 12000);
    EXPECT_EQ(last->date, QDate(2023, 5, 1));

    // An entry whose date cannot be read yields no result at all; the delivery data does not step
    // in for it.
    EXPECT_FALSE(lastExchange({entry("not a date", 1)}, v));
}

TEST(LastExchange, ReadsDatesAsEveryReaderOfTheProgramDoes)
{
    // A purchase date or a log date in any form the program takes as a date
    // measures the cycle; only a text that is no date fails the check.
    for (const char* text : {"2020/04/01", "2020/4/1", "2020-04-01", "2020.4.1", " 2020/04/01 "}) {
        const VehicleReading v{std::nullopt, 0, QString::fromLatin1(text), QDate(2024, 1, 1)};
        const auto none = lastExchange({}, v);
        ASSERT_TRUE(none) << text;
        EXPECT_EQ(none->date, QDate(2020, 4, 1)) << text;
        const auto logged = lastExchange({entry(text, 5)}, v);
        ASSERT_TRUE(logged) << text;
        EXPECT_EQ(logged->date, QDate(2020, 4, 1)) << text;
    }
    const VehicleReading japanese{std::nullopt, 0, QStringLiteral("2020年4月1日"), QDate(2024, 1, 1)};
    ASSERT_TRUE(lastExchange({}, japanese));

    testsupport::SlotTicker ticker;
    DueSlot slot;
    const VehicleReading dashed{std::nullopt, 0, QStringLiteral("2020-04-01"), QDate(2024, 1, 1)};
    // From April 2020 to January 2024 is 45 months, well past the cycle of 6. The message writes
    // the date with slashes although it was typed with dashes.
    ASSERT_EQ(slot.check(ticker, QStringLiteral("P"), 0, 6, {}, dashed), CheckOutcome::Checked);
    EXPECT_EQ(ticker.slots, QStringList{QStringLiteral("Pの交換時期です。(前回の交換日　2020/04/01)")});
}

TEST(VehicleReading, FuelLogOdometerRoundsHalvesToEvenAndDeliveryStandsInWithoutIt)
{
    VehicleReading v{std::nullopt, 700, {}, {}};
    EXPECT_EQ(v.currentOdometer(), 700);
    // 1000.5 and 1001.5 are exact in a float, so both are true halves: one goes down to 1000, the
    // other up to 1002. Rounding halves upwards would give 1001 for the first.
    v.lastFuelOd = 1000.5f;
    EXPECT_EQ(v.currentOdometer(), 1000);
    v.lastFuelOd = 1001.5f;
    EXPECT_EQ(v.currentOdometer(), 1002);
}

TEST(DueSlot, KeepsItsSlotWhileDueAndEmptiesItWhenNoLongerDue)
{
    testsupport::SlotTicker ticker;
    // Takes index 0, so the part's own slot has to be 1, and later steps can show that a foreign
    // slot is left alone.
    ticker.ItemAdd(QStringLiteral("other"));
    DueSlot slot;
    VehicleReading v{30000.0f, 0, QStringLiteral("2024/01/01"), QDate(2024, 2, 1)};
    const std::vector<ExLogData> log{entry("2024/01/01", 20000)};
    ASSERT_EQ(slot.check(ticker, QStringLiteral("P"), 5000, 0, log, v), CheckOutcome::Checked);
    EXPECT_EQ(slot.tickerIndex(), 1);
    // 31000 - 20000 is 11000, still over the cycle of 5000: the text changes in place and no
    // second slot is added.
    v.lastFuelOd = 31000.0f;
    ASSERT_EQ(slot.check(ticker, QStringLiteral("P"), 5000, 0, log, v), CheckOutcome::Checked);
    EXPECT_EQ(slot.tickerIndex(), 1);
    EXPECT_EQ(ticker.slots.value(1), QStringLiteral("Pの交換時期です。(前回の交換から11000ｋｍ経過)"));
    // Only 1000 km since the exchange. The slot's text is emptied but the slot stays in the list,
    // so the indexes other users hold remain right, and -1 marks that the part has none.
    v.lastFuelOd = 21000.0f;
    ASSERT_EQ(slot.check(ticker, QStringLiteral("P"), 5000, 0, log, v), CheckOutcome::Checked);
    EXPECT_EQ(slot.tickerIndex(), -1);
    EXPECT_EQ(ticker.slots, (QStringList{QStringLiteral("other"), QString()}));
}

TEST(DueSlot, BothCyclesZeroReadsNothingAndALogDateThatIsNoDateLeavesTheTickerAlone)
{
    testsupport::SlotTicker ticker;
    DueSlot slot;
    VehicleReading v{50000.0f, 0, QStringLiteral("garbage"), QDate(2024, 1, 1)};
    // With both cycles at zero the answer comes before the purchase date is looked at, so even
    // "garbage" is no failure.
    EXPECT_EQ(slot.check(ticker, QStringLiteral("P"), 0, 0, {}, v), CheckOutcome::Checked);
    // 49999 km would be far over the cycle of 1000, but an unreadable log date stops the check
    // before distance is judged, and the ticker gets no call.
    EXPECT_EQ(slot.check(ticker, QStringLiteral("P"), 1000, 1, {entry("not a date", 1)}, v),
              CheckOutcome::LogDateUnreadable);
    EXPECT_TRUE(ticker.calls.isEmpty());
}

TEST(DueSlot, APurchaseDateThatIsNoDateIsNeverTakenForToday)
{
    // A part without entries is measured from the delivery: by distance as
    // ever, and not by months, which cannot be counted from such a text.
    testsupport::SlotTicker ticker;
    DueSlot slot;
    VehicleReading v{std::nullopt, 10000, QStringLiteral("H21/03/15"), QDate(2024, 1, 1)};
    const auto last = lastExchange({}, v);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->od, 10000);
    // Unlike an unreadable log date, this one still gives a result: the odometer stays usable and
    // only the date is invalid.
    EXPECT_FALSE(last->date.isValid());
    EXPECT_FALSE(dueMessage(QStringLiteral("P"), 0, 1, 10000, *last, v.today));

    // Without a fuel entry the current odometer is the delivery's 10000, so the distance is 0 and
    // nothing is shown; the outcome reports the date because a month cycle is set.
    EXPECT_EQ(slot.check(ticker, QStringLiteral("P"), 5000, 6, {}, v), CheckOutcome::PurchaseDateUnreadable);
    EXPECT_TRUE(ticker.slots.isEmpty());
    // 15001 - 10000 is 5001, due by distance. The message appears although the outcome still
    // reports the unreadable date.
    v.lastFuelOd = 15001.0f;
    EXPECT_EQ(slot.check(ticker, QStringLiteral("P"), 5000, 6, {}, v), CheckOutcome::PurchaseDateUnreadable);
    EXPECT_EQ(ticker.slots, QStringList{QStringLiteral("Pの交換時期です。(前回の交換から5001ｋｍ経過)")});
    // Without a month cycle the date plays no part.
    EXPECT_EQ(slot.check(ticker, QStringLiteral("P"), 5000, 0, {}, v), CheckOutcome::Checked);
    // With an entry its own date counts, not the purchase date.
    EXPECT_EQ(slot.check(ticker, QStringLiteral("P"), 0, 6, {entry("2023/12/01", 14000)}, v),
              CheckOutcome::Checked);
}

} // namespace
