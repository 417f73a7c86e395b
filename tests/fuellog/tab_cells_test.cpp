/*
 * Checks the text that fuellog::ListCellText gives for a record and a column key. One filled
 * record is run through a table of keys, each row becoming its own named test. Two further tests
 * use a damaged additive entry and a default record. Sample() builds a new record on every call,
 * so a test can alter its own.
 */
#include "common/failure/VbError.h"
#include "fuellog/MileageList.h"
#include "fuellog/MileageLog.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace
{

/// A fill-up with a value in every field the list shows.
fuellog::MileageRecord Sample()
{
    fuellog::MileageRecord r;
    r.Section = u"2009/03/15 8:05:09"_s;
    r.Date = u"2009/03/15"_s;
    // The values tell the number formats apart: 12345.0f is expected as "12345" and 345.6f as
    // "345.6", but the mileage 12.0f as "12.00".
    r.Od = 12345.0f;
    r.Trip = 345.6f;
    r.Amount = 32.75f;
    r.Mileage = 12.0f;
    r.UnitPrice = 134.5f;
    r.Price = 4405;
    r.Gas = u"ハイオク"_s;
    r.GS = u"駅前SS"_s;
    r.Memo = u"オイル点検<>空気圧OK"_s;
    r.FuelAdd = {u"WAKO'S<>フューエルワン<>100<>ml<>p1<>True"_s, u"KURE<>パワーアップ<>50<>ml<>p2<>True"_s,
                 u"STP<>ガストリートメント<>30<>ml<>p3<>True"_s};
    return r;
}

struct Cell {
    // Becomes part of the test name, so it must be unique in the table and a valid identifier
    // part.
    const char* name;
    const char16_t* key;
    // nullopt expects no text at all, as for an unknown key; an empty QString expects a known
    // column with nothing in it, such as FuelAdd4 with three additives.
    std::optional<QString> text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Cell.
void PrintTo(const Cell& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class ListCell : public ::testing::TestWithParam<Cell>
{
};

TEST_P(ListCell, ShowsTheRecordAsTheListDoes)
{
    const Cell& c = GetParam();
    EXPECT_EQ(fuellog::ListCellText(Sample(), QString::fromUtf16(c.key)), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ListCell,
    ::testing::Values(Cell{"Date", u"Date", u"2009/03/15"_s}, Cell{"OdWhole", u"Od", u"12345"_s},
                      Cell{"TripShortest", u"Trip", u"345.6"_s}, Cell{"AmountFixed", u"Amount", u"32.75"_s},
                      Cell{"MileageFixed", u"Mileage", u"12.00"_s},
                      Cell{"UnitPriceFixed", u"UnitPrice", u"134.50"_s}, Cell{"Price", u"Price", u"4405"_s},
                      Cell{"Station", u"GS", u"駅前SS"_s}, Cell{"FuelKind", u"Gas", u"ハイオク"_s},
                      Cell{"MemoLinesRunTogether", u"Memo", u"オイル点検空気圧OK"_s},
                      Cell{"FirstAdditive", u"FuelAdd1", u"WAKO'S フューエルワン 100ml"_s},
                      Cell{"ThirdAdditive", u"FuelAdd3", u"STP ガストリートメント 30ml"_s},
                      Cell{"NoFourthAdditive", u"FuelAdd4", QString()},
                      Cell{"NoFifthAdditive", u"FuelAdd5", QString()},
                      Cell{"UnknownKeyLeavesTheCell", u"Distance", std::nullopt},
                      Cell{"KeysAreCaseSensitive", u"date", std::nullopt}),
    [](const ::testing::TestParamInfo<Cell>& info) { return std::string(info.param.name); });

TEST(ListCellFailure, AdditiveWithFewerThanFourFieldsFailsTheRow)
{
    fuellog::MileageRecord r = Sample();
    r.FuelAdd = {u"KURE<>パワーアップ<>50"_s};
    EXPECT_THROW(fuellog::ListCellText(r, u"FuelAdd1"_s), VbError);
    // A column of the damaged entry fails; the other cells stay readable.
    EXPECT_EQ(fuellog::ListCellText(r, u"Od"_s), u"12345"_s);
    // Four fields are enough: the third and fourth join without a space, giving "1L".
    EXPECT_EQ(fuellog::FuelAddCellText(u"A<>B<>1<>L"_s), u"A B 1L"_s);
}

TEST(ListCellFailure, RecordWithDefaultsShowsZeros)
{
    const fuellog::MileageRecord r;
    EXPECT_EQ(fuellog::ListCellText(r, u"Od"_s), u"0"_s);
    EXPECT_EQ(fuellog::ListCellText(r, u"Amount"_s), u"0.00"_s);
    EXPECT_EQ(fuellog::ListCellText(r, u"Price"_s), u"0"_s);
    EXPECT_EQ(fuellog::ListCellText(r, u"FuelAdd1"_s), QString());
}

} // namespace
