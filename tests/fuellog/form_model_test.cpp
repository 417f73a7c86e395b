/*
 * Checks the rules behind the fill-up form without opening it: working out the second price box,
 * finding blank boxes, turning the input into log keys, naming a new section and fitting the memo.
 * BuildSave takes the form's values and a view of the loaded log and returns a plan of key edits,
 * which the caller still has to write; the save tests inspect that plan directly. One
 * parameterised test goes further: it writes the plan to a log file, runs the recalculation and
 * compares the record before and after. It has to load the log again after each write, because it
 * reads the values from the loaded records.
 */
#include "form_fixture.h"
#include "model_fixture.h"

#include "common/failure/VbError.h"
#include "common/text/cp932.h"
#include "common/text/mFormat.h"
#include "fuellog/FillUp.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;
namespace FillUp = fuellog::FillUp;

namespace
{

// ---- The worked-out price ----------------------------------------------------

struct PriceCase {
    const char* name;
    const char16_t* amount;
    const char16_t* price;
    // 0: the price is per unit and the result is the total. 1: the price is the total and the
    // result is the unit price. -1: no choice made.
    int32_t priceMode;
    // 0 keeps the result as it is, 1 rounds it, 2 cuts off the fraction, -1 means no choice made.
    int32_t calcMode;
    std::optional<const char16_t*> expected; ///< nothing: the box keeps its text
};

void PrintTo(const PriceCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class CalculatePriceTest : public ::testing::TestWithParam<PriceCase>
{
};

TEST_P(CalculatePriceTest, GivesTheSecondBox)
{
    const PriceCase& c = GetParam();
    const std::optional<QString> got = FillUp::CalculatePrice(
        QString::fromUtf16(c.amount), QString::fromUtf16(c.price), c.priceMode, c.calcMode);
    // No result and an empty result mean different things. With a mode of -1 there is no result
    // and the box is left alone; a blank, malformed or zero input gives empty text, which clears
    // it.
    if (!c.expected) {
        EXPECT_FALSE(got.has_value()) << got.value_or(QString()).toStdString();
        return;
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, QString::fromUtf16(*c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CalculatePriceTest,
    ::testing::Values(PriceCase{"UnitIntact", u"30.25", u"138.5", 0, 0, u"4189.625"},
                      PriceCase{"UnitRound", u"30.25", u"138.5", 0, 1, u"4190"},
                      PriceCase{"UnitFix", u"30.25", u"138.5", 0, 2, u"4189"},
                      PriceCase{"UnitRoundHalfToEven", u"30.5", u"137", 0, 1, u"4178"},
                      PriceCase{"UnitRoundHalfUpToEven", u"1.5", u"1", 0, 1, u"2"},
                      PriceCase{"TotalIntactFifteenDigits", u"36", u"5000", 1, 0, u"138.888888888889"},
                      PriceCase{"TotalRound", u"36", u"5000", 1, 1, u"139"},
                      PriceCase{"TotalFix", u"36", u"5000", 1, 2, u"138"},
                      PriceCase{"TrailingPointIsANumber", u"30.", u"100", 0, 0, u"3000"},
                      PriceCase{"BlankAmountEmpties", u"", u"138.5", 0, 0, u""},
                      PriceCase{"BlankPriceEmpties", u"30", u"", 1, 0, u""},
                      PriceCase{"LoneStopEmpties", u".", u"138.5", 0, 0, u""},
                      PriceCase{"TwoStopsEmpty", u"30", u"1.2.", 1, 0, u""},
                      PriceCase{"ZeroAmountInTotalModeEmpties", u"0", u"5000", 1, 0, u""},
                      PriceCase{"ZeroPriceEmpties", u"30", u"0.0", 0, 0, u""},
                      PriceCase{"NoRoundingKeeps", u"30", u"100", 0, -1, std::nullopt},
                      PriceCase{"NoPriceModeKeeps", u"30", u"100", -1, 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The checks of a save --------------------------------------------------------

TEST(FillUpMissingField, NamesTheFirstBlankBoxInScreenOrder)
{
    // Spaces alone count as blank. All three boxes are blank in this call, yet only the distance
    // message comes back; an empty string means that nothing is missing.
    EXPECT_EQ(FillUp::MissingField(u" "_s, QString(), QString()), u"走行距離を入力してください。"_s);
    EXPECT_EQ(FillUp::MissingField(u"12420"_s, u"  "_s, QString()), u"給油量を入力してください。"_s);
    EXPECT_EQ(FillUp::MissingField(u"12420"_s, u"30"_s, u" "_s), u"金額を入力してください。"_s);
    EXPECT_EQ(FillUp::MissingField(u"12420"_s, u"30"_s, u"138"_s), QString());
}

// ---- The keys of a save ------------------------------------------------------------

/// The value a plan leaves for a key (the last edit wins), "<removed>" for a
/// removal, "<none>" when the plan does not touch it.
QString planned(const FillUp::SavePlan& plan, const QString& key)
{
    QString result = u"<none>"_s;
    // The loop runs on after a match, so that a later edit of the same key overrides an earlier
    // one.
    for (const mIniFile::IniEdit& e : plan.edits) {
        if (e.key == key) {
            // An edit outside the plan's own section would change some other record of the log.
            EXPECT_EQ(e.section, plan.section);
            result = e.value.value_or(u"<removed>"_s);
        }
    }
    return result;
}

// A complete new record that the tests alter field by field. The two prices agree, as 30 x 138.5 =
// 4155. The additives stay unset, which BuildSave takes as no pick having been made.
FillUp::Input filledInput()
{
    FillUp::Input in;
    in.date = QDate(2009, 3, 15);
    in.distanceMode = 0;
    in.od = u"12420"_s;
    in.amount = u"30"_s;
    in.priceMode = 0;
    in.price0 = u"138.5"_s;
    in.price1 = u"4155"_s;
    in.calcMode = 1;
    in.gas = u"レギュラー"_s;
    in.gs = u"ShopA"_s;
    return in;
}

FillUp::LogState logOf(std::vector<float> ods, int32_t delivery)
{
    FillUp::LogState log;
    log.count = static_cast<int32_t>(ods.size());
    // The list is captured by value because the lambda outlives the parameter. An index outside
    // the list raises, so asking for a record that does not exist fails the test instead of
    // reading stray memory.
    log.od = [ods](int32_t i) {
        if (i < 0 || i >= static_cast<int32_t>(ods.size())) {
            Raise(vberr::SubscriptOutOfRange);
        }
        return ods[static_cast<size_t>(i)];
    };
    log.deliveryMile = [delivery] { return delivery; };
    return log;
}

struct DistanceCase {
    const char* name;
    std::vector<float> ods; ///< odometers of the loaded records, date order
    bool edit;
    // Position of the edited record in ods; rows that add a new record leave it at 0.
    int32_t editIndex;
    // 0: the typed text is the odometer. 1: it is the trip.
    int32_t mode;
    const char16_t* typed;
    const char16_t* od;
    const char16_t* trip;
    const char16_t* distance;
    const char16_t* mileage;
};

void PrintTo(const DistanceCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class SaveDistanceTest : public ::testing::TestWithParam<DistanceCase>
{
};

// Either way of typing has to fill both Od and Trip. The previous odometer is that of the last
// record for a new fill-up and of the record before for an edit, or the delivery odometer of 10000
// when there is none. With 12000 before it, 12420 gives a trip of 420, and a trip of 420 gives
// 12420. The amount is 30, so the economy is 420 / 30 = 14.0, kept to one decimal.
TEST_P(SaveDistanceTest, WritesOdometerTripAndEconomy)
{
    const DistanceCase& c = GetParam();
    FillUp::Input in = filledInput();
    in.edit = c.edit;
    in.editIndex = c.editIndex;
    in.editSection = u"2009/03/01 9:00:00"_s;
    in.distanceMode = c.mode;
    in.od = QString::fromUtf16(c.typed);
    const FillUp::SavePlan plan = FillUp::BuildSave(in, u"S"_s, logOf(c.ods, 10000));
    EXPECT_EQ(planned(plan, u"Od"_s), QString::fromUtf16(c.od));
    EXPECT_EQ(planned(plan, u"Trip"_s), QString::fromUtf16(c.trip));
    EXPECT_EQ(planned(plan, u"Distance"_s), QString::fromUtf16(c.distance));
    EXPECT_EQ(planned(plan, u"Mileage"_s), QString::fromUtf16(c.mileage));
    EXPECT_EQ(plan.lastDistance, c.mode);
}

// The fractional row guards against single precision leaking into the log. 12345.6F is really
// 12345.599609375, so a plain subtraction from 12500 would give 154.400390625; working from the
// number as shown gives 154.4.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveDistanceTest,
    ::testing::Values(
        DistanceCase{
            "OdometerTyped", {11500, 12000}, false, 0, 0, u"12420", u"12420", u"420", u"Od", u"14.0"},
        DistanceCase{"TripTyped", {11500, 12000}, false, 0, 1, u"420", u"12420", u"420", u"Trip", u"14.0"},
        DistanceCase{"FirstRecordFromDelivery", {}, false, 0, 0, u"10350", u"10350", u"350", u"Od", u"11.7"},
        DistanceCase{
            "EditOfPositionOne", {12000, 12420}, true, 1, 0, u"12430", u"12430", u"430", u"Od", u"14.3"},
        DistanceCase{"EditOfFirstFromDelivery",
                     {10400, 12420},
                     true,
                     0,
                     0,
                     u"10450",
                     u"10450",
                     u"450",
                     u"Od",
                     u"15.0"},
        DistanceCase{"TripFromAFractionalOdometerAsShown",
                     {12345.6F},
                     false,
                     0,
                     0,
                     u"12500",
                     u"12500",
                     u"154.4",
                     u"Od",
                     u"5.1"},
        DistanceCase{"TripWithFractionKept",
                     {12000, 12345.6F},
                     true,
                     1,
                     1,
                     u"345.6",
                     u"12345.6",
                     u"345.6",
                     u"Trip",
                     u"11.5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FillUpSave, WritesEveryKeyOfTheRecordAsTyped)
{
    FillUp::Input in = filledInput();
    // The line break is stored as <>, because an INI value has to stay on one line.
    in.memo = u"オイル交換後\n高速道路"_s;
    const FillUp::SavePlan plan = FillUp::BuildSave(in, u"2009/03/15 8:05:09"_s, logOf({12000}, 10000));
    EXPECT_EQ(plan.section, u"2009/03/15 8:05:09"_s);
    EXPECT_EQ(planned(plan, u"Date"_s), u"2009/03/15"_s);
    EXPECT_EQ(planned(plan, u"Amount"_s), u"30"_s);
    EXPECT_EQ(planned(plan, u"UnitPrice"_s), u"138.5"_s);
    EXPECT_EQ(planned(plan, u"Price"_s), u"4155"_s);
    EXPECT_EQ(planned(plan, u"InputPrice"_s), u"Unit"_s);
    EXPECT_EQ(planned(plan, u"Decimal"_s), u"Round"_s);
    EXPECT_EQ(planned(plan, u"Gas"_s), u"レギュラー"_s);
    EXPECT_EQ(planned(plan, u"GS"_s), u"ShopA"_s);
    EXPECT_EQ(planned(plan, u"Memo"_s), u"オイル交換後<>高速道路"_s);
    // Without a completed pick the additive keys stay as they are.
    EXPECT_EQ(planned(plan, u"FuelAdd1"_s), u"<none>"_s);
    // The chosen modes also come back as numbers beside the edits, apart from the words Unit and
    // Round stored in the record.
    EXPECT_EQ(plan.lastPrice, 0);
    EXPECT_EQ(plan.lastCalc, 1);
}

TEST(FillUpSave, TotalModeSwapsThePriceKeysAndABlankMemoIsRemoved)
{
    FillUp::Input in = filledInput();
    in.amount = u"36"_s;
    // In total mode the first box holds the total and the second the unit price, so the boxes go
    // to the opposite keys: price0 to Price and price1 to UnitPrice.
    in.priceMode = 1;
    in.price0 = u"5000"_s;
    in.price1 = u"138.888888888889"_s;
    in.calcMode = 0;
    // Spaces and a line break alone count as a blank memo, so the key is removed rather than
    // stored as a bare joiner.
    in.memo = u" \n "_s;
    const FillUp::SavePlan plan = FillUp::BuildSave(in, u"S"_s, logOf({12000}, 0));
    EXPECT_EQ(planned(plan, u"Price"_s), u"5000"_s);
    EXPECT_EQ(planned(plan, u"UnitPrice"_s), u"138.888888888889"_s); // as the box shows it
    EXPECT_EQ(planned(plan, u"InputPrice"_s), u"Total"_s);
    EXPECT_EQ(planned(plan, u"Decimal"_s), u"Intact"_s);
    EXPECT_EQ(planned(plan, u"Memo"_s), u"<removed>"_s);
    EXPECT_EQ(plan.lastPrice, 1);
}

struct BadCase {
    const char* name;
    const char16_t* od;
    const char16_t* amount;
    const char16_t* price;
    // The error number expected: 13 for text that is not a number, 11 for an amount of zero, by
    // which the economy would be divided.
    int32_t number;
};

void PrintTo(const BadCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class SaveRefusesTest : public ::testing::TestWithParam<BadCase>
{
};

// BuildSave only returns edits, so when it raises, the caller has no plan to write and the log
// keeps its old state.
TEST_P(SaveRefusesTest, RaisesBeforeAnythingIsWritten)
{
    FillUp::Input in = filledInput();
    in.od = QString::fromUtf16(GetParam().od);
    in.amount = QString::fromUtf16(GetParam().amount);
    in.price0 = QString::fromUtf16(GetParam().price);
    try {
        FillUp::BuildSave(in, u"S"_s, logOf({12000}, 0));
        // Reached only if BuildSave returned normally; the expectation on the number sits in the
        // handler and would otherwise be skipped silently.
        ADD_FAILURE() << "no failure";
    } catch (const VbError& e) {
        EXPECT_EQ(e.err().Number, GetParam().number);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SaveRefusesTest,
                         ::testing::Values(BadCase{"LoneStopDistance", u".", u"30", u"138", 13},
                                           BadCase{"TwoStopsAmount", u"12420", u"3.0.", u"138", 13},
                                           BadCase{"ZeroAmount", u"12420", u"0.0", u"138", 11},
                                           BadCase{"LoneStopPrice", u"12420", u"30", u".", 13}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FillUpSave, PickedAdditivesReplaceTheStoredOnesInCandidateOrder)
{
    FillUp::Input in = filledInput();
    // P2 is not ticked and takes no slot, so P3 moves up to FuelAdd2. The keys are numbered
    // without gaps, in the order of the candidates.
    in.additives = {formtest::Candidate(u"P1"_s, 100, true), formtest::Candidate(u"P2"_s, 0, false),
                    formtest::Candidate(u"P3"_s, 50, true)};
    const FillUp::SavePlan plan = FillUp::BuildSave(in, u"S"_s, logOf({12000}, 0));
    EXPECT_EQ(planned(plan, u"FuelAdd1"_s), u"メーカーP1<>添加剤P1<>100<>ml<>P1<>True"_s);
    EXPECT_EQ(planned(plan, u"FuelAdd2"_s), u"メーカーP3<>添加剤P3<>50<>ml<>P3<>True"_s);
    // The slots left over are removed explicitly; otherwise additives from an earlier save of the
    // same record would remain behind the new ones.
    for (const QString& key : {u"FuelAdd3"_s, u"FuelAdd4"_s, u"FuelAdd5"_s}) {
        EXPECT_EQ(planned(plan, key), u"<removed>"_s) << key.toStdString();
    }
}

TEST(FillUpSave, CandidatesWithNothingTickedRemoveEveryAdditive)
{
    FillUp::Input in = filledInput();
    // A list with nothing ticked is still a completed pick and clears the stored additives, unlike
    // an unset list, which leaves them alone.
    in.additives = {formtest::Candidate(u"P1"_s, 100, false, true)};
    const FillUp::SavePlan plan = FillUp::BuildSave(in, u"S"_s, logOf({12000}, 0));
    EXPECT_EQ(planned(plan, u"FuelAdd1"_s), u"<removed>"_s);
}

// ---- A saved record and the recalculation agree ---------------------------------------

struct AgreeCase {
    const char* name;
    int32_t distanceMode;
    const char16_t* typed;
    const char16_t* amount;
    int32_t priceMode;
    const char16_t* price;
    int32_t calcMode;
    const char16_t* mileage; ///< as the form writes it
    const char16_t* worked;  ///< the worked-out price as stored
    /// Where the form stores the box's unrounded text: the worked-out price
    /// as the recalculation rewrites it in its "そのまま" form (whole yen,
    /// two decimals); nullptr where it stays as stored.
    const char16_t* recalculated = nullptr;
};

void PrintTo(const AgreeCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

// The log fixture already brings GoogleTest's Test base, so the parameter comes in through
// WithParamInterface; TestWithParam would add that base a second time.
class SaveThenRecalcTest : public fuellogtest::MileageLogTest, public ::testing::WithParamInterface<AgreeCase>
{
};

// The form and the recalculation each work out trip and economy, and they have to agree, or a
// record would change its values the first time the log is recalculated. The record is saved,
// read, recalculated and read again. The worked-out price is checked separately, since its stored
// text may change form.
TEST_P(SaveThenRecalcTest, RecalculationChangesNoValueOfTheSavedRecord)
{
    const AgreeCase& c = GetParam();
    // Matches the first record, whose odometer of 12000 less its trip of 500 is 11500, so its trip
    // and the delivery odometer do not contradict each other.
    delivery = 11500;
    writeLog(fuellogtest::Section(u"p"_s, {{u"Date"_s, u"2009/03/01"_s},
                                           {u"Distance"_s, u"Od"_s},
                                           {u"Od"_s, u"12000"_s},
                                           {u"Trip"_s, u"500"_s},
                                           {u"Amount"_s, u"25"_s},
                                           {u"Price"_s, u"3500"_s}}));
    // The log has to be loaded before the save is built, because the state below takes its record
    // count and the previous odometer from the loaded records.
    ASSERT_TRUE(log.LogCalculate());
    ASSERT_TRUE(log.LogGetData());

    FillUp::Input in;
    in.date = QDate(2009, 3, 15);
    in.distanceMode = c.distanceMode;
    in.od = QString::fromUtf16(c.typed);
    in.amount = QString::fromUtf16(c.amount);
    in.priceMode = c.priceMode;
    in.price0 = QString::fromUtf16(c.price);
    // The second box is filled by the form's own rule, so what gets stored is exactly the text
    // that CalculatePrice produces for this row.
    in.price1 = FillUp::CalculatePrice(in.amount, in.price0, c.priceMode, c.calcMode).value_or(QString());
    in.calcMode = c.calcMode;
    FillUp::LogState state;
    state.count = log.LogCount();
    state.od = [this](int32_t i) { return log.Od(i); };
    state.deliveryMile = [this] { return delivery; };
    const QString s = u"2009/03/15 8:05:09"_s;
    // Only here does the plan reach the file. The log object still holds the single old record
    // until LogGetData runs again.
    ASSERT_TRUE(mIniFile::Ini_SetKeys(FillUp::BuildSave(in, s, state).edits, logFile()));
    EXPECT_EQ(stored(s, u"Mileage"_s).toStdString(), QString::fromUtf16(c.mileage).toStdString());
    EXPECT_EQ(stored(s, c.priceMode == 0 ? u"Price"_s : u"UnitPrice"_s).toStdString(),
              QString::fromUtf16(c.worked).toStdString());

    ASSERT_TRUE(log.LogGetData());
    // Stops the test if the new record was not loaded, as the lines below read position 1. Its
    // date is later than that of the first record, which has position 0.
    ASSERT_EQ(log.LogCount(), 2);
    // Every value but the worked-out price, which is compared as stored.
    const auto values = [&] {
        // Picks the price the user typed, the unit price in mode 0 and the total in mode 1.
        const QString typedPrice =
            c.priceMode == 0 ? mFormat::SingleToText(log.UnitPrice(1)) : QString::number(log.Price(1));
        return QStringList{mFormat::SingleToText(log.Od(1)), mFormat::SingleToText(log.Trip(1)),
                           mFormat::SingleToText(log.Mileage(1)), typedPrice}
            .join(u' ')
            .toStdString();
    };
    // Taken before the recalculation as plain text; the lambda reads the log afresh on each call,
    // so the later call sees the reloaded values.
    const std::string saved = values();
    ASSERT_TRUE(log.LogCalculate());
    ASSERT_TRUE(log.LogGetData());
    EXPECT_EQ(values(), saved);
    // A row without a recalculated text expects the stored price to survive unchanged. In the
    // others the unrounded text is shortened: 4189.625 to 4190 and 138.888888888889 to 138.89.
    EXPECT_EQ(stored(s, c.priceMode == 0 ? u"Price"_s : u"UnitPrice"_s).toStdString(),
              QString::fromUtf16(c.recalculated != nullptr ? c.recalculated : c.worked).toStdString());
    // The whole round must pass without a message to the user; if there was one, its text is added
    // to the failure output.
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u" / "_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveThenRecalcTest,
    ::testing::Values(
        AgreeCase{"OdometerUnitRound", 0, u"12420", u"30", 0, u"138.5", 1, u"14.0", u"4155"},
        // 24.9 km over 2 litres is 12.45: rounded up, as the recalculation does.
        AgreeCase{"EconomyOnAHalf", 0, u"12024.9", u"2", 0, u"100", 0, u"12.5", u"200"},
        AgreeCase{"TripEconomyOnAHalf", 1, u"24.9", u"2", 0, u"100", 0, u"12.5", u"200"},
        // Stored as the box shows it; the recalculation makes it whole yen.
        AgreeCase{"UnitIntactFraction", 0, u"12420", u"30.25", 0, u"138.5", 0, u"13.9", u"4189.625", u"4190"},
        AgreeCase{"UnitFix", 1, u"345.6", u"30.25", 0, u"138.5", 2, u"11.4", u"4189"},
        // Stored as the box shows it; the recalculation keeps two decimals.
        AgreeCase{"TotalIntact", 0, u"12420", u"36", 1, u"5000", 0, u"11.7", u"138.888888888889", u"138.89"},
        AgreeCase{"TotalRound", 1, u"420", u"36", 1, u"5000", 1, u"11.7", u"139"},
        AgreeCase{"TotalFix", 0, u"12420", u"36", 1, u"5000", 2, u"11.7", u"138"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Section names ------------------------------------------------------------------

TEST(FillUpSectionName, IsTheTimeOfSavingMovedOnPastTakenNames)
{
    // The hour is written without a leading zero but minutes and seconds with one, so 8:05:09 is
    // the expected form.
    const QDateTime now(QDate(2009, 3, 15), QTime(8, 5, 9));
    EXPECT_EQ(FillUp::NewSectionName(now, {}), u"2009/03/15 8:05:09"_s);
    EXPECT_EQ(FillUp::NewSectionName(now, {u"2009/03/15 8:05:09"_s}), u"2009/03/15 8:05:10"_s);
    // The name moves on one second at a time until it is free. Both :09 and :10 are taken, listed
    // in reverse, so the result is :11 whatever the order of the list.
    EXPECT_EQ(FillUp::NewSectionName(now, {u"2009/03/15 8:05:10"_s, u"2009/03/15 8:05:09"_s}),
              u"2009/03/15 8:05:11"_s);
    // The step is made on the full date and time, so one second after 23:59:59 carries into the
    // next day.
    EXPECT_EQ(
        FillUp::NewSectionName(QDateTime(QDate(2009, 3, 15), QTime(23, 59, 59)), {u"2009/03/15 23:59:59"_s}),
        u"2009/03/16 0:00:00"_s);
}

// ---- The memo --------------------------------------------------------------------------

TEST(FillUpMemo, StoredFormFitsTheReaderAndLineBreaksCountAsTheirJoiner)
{
    const QString line = QString(600, QChar(u'あ')); // 1200 bytes
    const QString fitted = FillUp::FitMemo(line);
    // The limit is 1023 bytes, but each of these characters takes two. 511 of them make 1022, and
    // the odd byte stays unused because a character is never split.
    EXPECT_EQ(cp932::byteLength(fitted), 1022);

    // 1021 bytes of text and a break (2 bytes) would be 1023: it fits; the next character not.
    const QString text = QString(1021, u'a') + u'\n' + u"b"_s;
    // The break counts as the two bytes of its stored joiner, so 1021 + 2 = 1023 fills the limit
    // exactly and the b is dropped.
    EXPECT_EQ(FillUp::FitMemo(text), QString(1021, u'a') + u'\n');
    // Confirms the count on the stored form: 1021 letters and <> are 1023 bytes. Counting the
    // break as one byte would let the stored text grow past the limit.
    EXPECT_EQ(*FillUp::MemoToStored(FillUp::FitMemo(text)), QString(1021, u'a') + u"<>"_s);

    // The emoji has no CP932 form and the tab is dropped as well, while the text around them
    // closes up.
    EXPECT_EQ(FillUp::FitMemo(u"a😀b\tc"_s), u"abc"_s);
    // Loading reverses the joiner, so a stored memo gets its line breaks back.
    EXPECT_EQ(FillUp::StoredToMemo(u"一行目<>二行目"_s), u"一行目\n二行目"_s);
}

} // namespace
