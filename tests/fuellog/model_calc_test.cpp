/*
 * Pins down the fuel log's arithmetic: economy from trip and amount, the price that follows from
 * the one typed, trip and odometer from each other, and the texts of the stored choices. Rows of
 * literals feed the parameterised tests, and the row's name becomes part of the test name.
 * Failures are checked by running the call in a lambda and comparing the number errorNumberOf
 * returns. Many expected values hang on how halves and binary fractions round, so changing a
 * rounding rule in MileageCalc breaks rows here.
 */
#include "model_fixture.h"

#include "common/failure/VbError.h"
#include "fuellog/MileageCalc.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Qt::StringLiterals;
using namespace fuellog;
using fuellogtest::errorNumberOf;

namespace
{

// ---- Fuel economy ---------------------------------------------------------

struct EconomyCase {
    const char* name;
    float trip;
    float amount;
    float economy;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing row is not printed as
// raw bytes.
void PrintTo(const EconomyCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class EconomyTest : public ::testing::TestWithParam<EconomyCase>
{
};

TEST_P(EconomyTest, TripOverAmountToOneDecimal)
{
    const EconomyCase& c = GetParam();
    // The tolerance is four float steps, about 0.000004 near 12, so a result off by one tenth
    // still fails.
    EXPECT_FLOAT_EQ(MileageCalc::Economy(c.trip, c.amount), c.economy);
}

// The first row works out as 412.5 / 32.75 = 12.595..., which becomes 12.6. A zero or negative
// trip is a valid input and keeps its sign; a zero amount is tested as a failure below.
INSTANTIATE_TEST_SUITE_P(Rows, EconomyTest,
                         ::testing::Values(EconomyCase{"Worked", 412.5F, 32.75F, 12.6F},
                                           EconomyCase{"Whole", 420, 30, 14},
                                           // 24.5 / 2 = 12.25 exactly: the pattern rounds away from zero
                                           EconomyCase{"HalfAwayFromZero", 24.5F, 2, 12.3F},
                                           // 12.05 is just below in binary, but its text rounds up
                                           EconomyCase{"DecimalTextRounds", 241, 20, 12.1F},
                                           EconomyCase{"NoTrip", 0, 30, 0},
                                           EconomyCase{"NegativeTrip", -35, 10, -3.5F}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EconomyFailure, ZeroAmountRaisesAsTheRuntimeDid)
{
    // A non-zero trip over zero and zero over zero are different errors: the first gives
    // kDivisionByZero, the second Overflow.
    EXPECT_EQ(errorNumberOf([] { MileageCalc::Economy(350, 0); }), MileageCalc::kDivisionByZero);
    EXPECT_EQ(errorNumberOf([] { MileageCalc::Economy(0, 0); }), vberr::Overflow);
    EXPECT_EQ(errorNumberOf([] { MileageCalc::EconomyText(350, 0); }), MileageCalc::kDivisionByZero);
}

TEST(EconomyText, FormWritesOneDecimalEvenForWholeValues)
{
    // The text form keeps the trailing zero that a float cannot carry: 420 / 30 gives "14.0".
    EXPECT_EQ(MileageCalc::EconomyText(420, 30), u"14.0"_s);
    EXPECT_EQ(MileageCalc::EconomyText(412.5, 32.75), u"12.6"_s);
}

// ---- Price pair -------------------------------------------------------------

struct PriceCase {
    const char* name;
    const char16_t* inputPrice;
    const char16_t* decimal;
    float amount;
    // The pair as it goes in. The price named by inputPrice is kept, and the other one is replaced
    // by the calculated value.
    int32_t priceIn;
    float unitIn;
    int32_t priceOut;
    float unitOut;
};

void PrintTo(const PriceCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class PricePairTest : public ::testing::TestWithParam<PriceCase>
{
};

TEST_P(PricePairTest, WorksOutTheOtherPrice)
{
    const PriceCase& c = GetParam();
    const MileageCalc::PricePair out = MileageCalc::CalculatePrice(
        QString::fromUtf16(c.inputPrice), QString::fromUtf16(c.decimal), c.amount, {c.priceIn, c.unitIn});
    EXPECT_EQ(out.Price, c.priceOut);
    EXPECT_FLOAT_EQ(out.UnitPrice, c.unitOut);
}

// The same numbers run through several rules show where they part. 4388 / 32.5 = 135.015... gives
// 135.02 for Intact and 135 for Round and Fix. 30.5 x 135.4 = 4129.7 gives 4130 for Round but 4129
// for Fix. A total is a whole number even for Intact, so 5 x 150.5 = 752.5 goes to the even 752.
// 30.1 as a single lies slightly above 30.1, so a plain 4515 / 30.1F would fall just short of 150
// and be cut to 149.
INSTANTIATE_TEST_SUITE_P(
    Rows, PricePairTest,
    ::testing::Values(
        // Total typed: the unit price from the total.
        PriceCase{"TotalIntact", u"Total", u"Intact", 32.5F, 4388, 0, 4388, 135.02F},
        PriceCase{"TotalRound", u"Total", u"Round", 32.5F, 4388, 0, 4388, 135},
        PriceCase{"TotalFix", u"Total", u"Fix", 32.5F, 4388, 0, 4388, 135},
        // 100 / 8 = 12.5: "0.00" keeps it, the whole-number rounding goes to the even 12
        PriceCase{"TotalRoundHalfToEven", u"Total", u"Round", 8, 100, 0, 100, 12},
        PriceCase{"TotalRoundHalfToEvenUp", u"Total", u"Round", 8, 108, 0, 108, 14},
        // 1001 / 8 = 125.125: the two-decimal pattern rounds the half away from zero
        PriceCase{"TotalIntactHalfAway", u"Total", u"Intact", 8, 1001, 0, 1001, 125.13F},
        PriceCase{"TotalFixCutsTowardZero", u"Total", u"Fix", 30, 4199, 0, 4199, 139},
        // Unit typed: the total from the unit price.
        PriceCase{"UnitRound", u"Unit", u"Round", 30.5F, 0, 135.4F, 4130, 135.4F},
        PriceCase{"UnitIntactWhole", u"Unit", u"Intact", 30.25F, 0, 100, 3025, 100},
        PriceCase{"UnitRoundWhole", u"Unit", u"Round", 30.25F, 0, 100, 3025, 100},
        PriceCase{"UnitFixWhole", u"Unit", u"Fix", 30.25F, 0, 100, 3025, 100},
        PriceCase{"UnitIntactHalfToEven", u"Unit", u"Intact", 5, 0, 150.5F, 752, 150.5F},
        PriceCase{"UnitRoundHalfToEvenUp", u"Unit", u"Round", 3, 0, 150.5F, 452, 150.5F},
        PriceCase{"UnitFix", u"Unit", u"Fix", 30.5F, 0, 135.4F, 4129, 135.4F},
        // 135.4 as a single is 135.39999: its product with 30 must still cut to 4062
        PriceCase{"UnitFixWorksOnTheStoredDecimals", u"Unit", u"Fix", 30, 0, 135.4F, 4062, 135.4F},
        PriceCase{"TotalFixWorksOnTheStoredDecimals", u"Total", u"Fix", 30.1F, 4515, 0, 4515, 150},
        // Unknown choices work out nothing.
        PriceCase{"UnknownInput", u"unit", u"Round", 30, 4000, 130, 4000, 130},
        PriceCase{"UnknownDecimal", u"Total", u"Ceil", 30, 4000, 130, 4000, 130},
        PriceCase{"EmptyChoice", u"", u"Intact", 30, 4000, 130, 4000, 130}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PricePairFailure, ZeroAmountWithTotalRaises)
{
    // Only the Total branch divides by the amount, so it alone can raise this error.
    EXPECT_EQ(errorNumberOf([] {
                  MileageCalc::CalculatePrice(u"Total"_s, u"Intact"_s, 0, {4388, 0});
              }),
              MileageCalc::kDivisionByZero);
    // The unit branch multiplies: a zero amount gives a zero total.
    EXPECT_EQ(MileageCalc::CalculatePrice(u"Unit"_s, u"Intact"_s, 0, {4388, 135}).Price, 0);
}

// ---- Distances ----------------------------------------------------------------

TEST(Distance, TripFromOdometerAndOdometerFromTrip)
{
    EXPECT_FLOAT_EQ(MileageCalc::TripFromOd(12350, 12000), 350);
    // The single difference would be 345.5996; the stored decimals give 345.6.
    EXPECT_EQ(MileageCalc::TripFromOd(20345.6F, 20000), 345.6F);
    EXPECT_EQ(MileageCalc::TripFromOd(12700.3F, 12345.6F), 354.7F);
    // Added as singles, these give about 12345.6992, one float step below 12345.7F.
    // EXPECT_FLOAT_EQ would accept that, so the comparison has to be exact.
    EXPECT_EQ(MileageCalc::OdFromTrip(0.1F, 12345.6F), 12345.7F);
    EXPECT_FLOAT_EQ(MileageCalc::OdFromTrip(420, 12000), 12420);
    EXPECT_FLOAT_EQ(MileageCalc::OdFromTrip(345.6F, 0), 345.6F);
}

// ---- Stored choices ---------------------------------------------------------

TEST(StoredChoices, TextsRoundTripAndOthersAreUnknown)
{
    for (const InputPrice v : {InputPrice::Unit, InputPrice::Total}) {
        EXPECT_EQ(inputPriceFromString(toString(v)), v);
    }
    for (const Decimal v : {Decimal::Intact, Decimal::Round, Decimal::Fix}) {
        EXPECT_EQ(decimalFromString(toString(v)), v);
    }
    for (const DistanceMode v : {DistanceMode::Od, DistanceMode::Trip}) {
        EXPECT_EQ(distanceFromString(toString(v)), v);
    }
    EXPECT_EQ(toString(Decimal::Fix), u"Fix"_s);
    // The match is case-sensitive, and a text that is not recognised yields an empty result
    // instead of a default choice.
    EXPECT_FALSE(inputPriceFromString(u"total"_s));
    EXPECT_FALSE(decimalFromString(QString()));
    EXPECT_FALSE(distanceFromString(u"OD"_s));
}

} // namespace
