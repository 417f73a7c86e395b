/*
 * Checks the mFormat conversions between numbers, dates and text against tables of literal inputs
 * and expected results. Most groups pair a row struct with a parameterised fixture: a row reaches
 * the test body through GetParam, and its name becomes both the test's suffix and what is printed
 * when it fails. The groups rest on each other's rules, since patterns round the text that the
 * number conversion gives, and text read as a whole number rounds half to even like a double does.
 * Errors are expected as a thrown VbError whose Number is compared. The tests share no state and
 * can run in any order.
 */
#include "common/failure/VbError.h"
#include "common/text/mFormat.h"
#include "support/RowName.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace
{

// ---- Numbers as text -------------------------------------------------------

struct TextCase {
    const char* name;
    // Held as a double even for the float rows; the test narrows it just before the call.
    double value;
    // Picks the function under test. The value 16777217.0 gives "16777220" as a float and
    // "16777217" as a double.
    bool single;
    QString expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as TextCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class NumberText : public ::testing::TestWithParam<TextCase>
{
};

// A float is written with up to seven significant digits and a double with up to fifteen, trailing
// zeros dropped and without an exponent at either end of the range.
TEST_P(NumberText, ShortestFormWithoutExponent)
{
    const TextCase& c = GetParam();
    const QString text =
        c.single ? mFormat::SingleToText(static_cast<float>(c.value)) : mFormat::DoubleToText(c.value);
    EXPECT_EQ(text, c.expected);
}

// The digit limit explains the surprising rows. 16777217 has no float of its own and becomes
// 16777216, which seven digits turn into 16777220. 0.1 + 0.2 is 0.30000000000000004 and shows as
// 0.3 at fifteen digits. Sixteen nines after the point round up through every digit to 1. Negative
// zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberText,
    ::testing::Values(TextCase{"SingleTenth", 0.1, true, u"0.1"_s},
                      TextCase{"DoubleTenth", 0.1, false, u"0.1"_s},
                      TextCase{"SingleThird", 1.0 / 3.0, true, u"0.3333333"_s},
                      TextCase{"DoubleThird", 1.0 / 3.0, false, u"0.333333333333333"_s},
                      TextCase{"SingleWholeHasNoPoint", 35.0, true, u"35"_s},
                      TextCase{"SingleNegative", -12.5, true, u"-12.5"_s},
                      TextCase{"SingleNegativeZero", -0.0, true, u"0"_s},
                      TextCase{"SingleLargeRoundsToSevenDigits", 12345678.0, true, u"12345680"_s},
                      TextCase{"SingleTinyWrittenOut", 1e-7, true, u"0.0000001"_s},
                      TextCase{"SingleKeepsSevenOfSmallValue", 100000.05, true, u"100000"_s},
                      TextCase{"Single2To24Plus1", 16777217.0, true, u"16777220"_s},
                      TextCase{"Double2To24Plus1", 16777217.0, false, u"16777217"_s},
                      TextCase{"DoubleSumShownAsTyped", 0.1 + 0.2, false, u"0.3"_s},
                      TextCase{"DoubleFifteenDigits", 5000.0 / 36.0, false, u"138.888888888889"_s},
                      TextCase{"DoubleHugeWrittenOut", 1e20, false, u"100000000000000000000"_s},
                      TextCase{"DoubleSmallWrittenOut", -0.00012345, false, u"-0.00012345"_s},
                      TextCase{"SingleFuelAmount", 30.25, true, u"30.25"_s},
                      TextCase{"DoubleRoundsUpAcrossDigits", 0.9999999999999999, false, u"1"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// NaN and infinity have no digits to round, so they are checked apart from the table, one through
// each function.
TEST(NumberTextSpecial, NonFiniteValuesHaveNames)
{
    EXPECT_EQ(mFormat::DoubleToText(std::numeric_limits<double>::quiet_NaN()), u"NaN"_s);
    EXPECT_EQ(mFormat::SingleToText(-std::numeric_limits<float>::infinity()), u"-Infinity"_s);
}

// ---- Whole-number conversion: half to even ---------------------------------

struct RoundCase {
    const char* name;
    double value;
    // What RoundHalfEven gives: a tie goes to the even neighbour, so 1.5 and 2.5 both become 2.
    int32_t halfEven;
    // What Truncate gives: the fraction is cut off towards zero, so -2.5 becomes -2 and not -3.
    int32_t truncated;
};

void PrintTo(const RoundCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class WholeNumber : public ::testing::TestWithParam<RoundCase>
{
};

TEST_P(WholeNumber, HalfGoesToEvenAndFixCutsTowardsZero)
{
    EXPECT_EQ(mFormat::RoundHalfEven(GetParam().value), GetParam().halfEven);
    EXPECT_EQ(mFormat::Truncate(GetParam().value), GetParam().truncated);
}

// The products are chosen to be exact in binary. 138.5 * 30.25 is 4189.625, which rounds to 4190
// and cuts to 4189; 137 * 30.5 is 4178.5, a true tie that stays at the even 4178. 2147483647.4 is
// past the largest int32_t yet still rounds into range.
INSTANTIATE_TEST_SUITE_P(Table, WholeNumber,
                         ::testing::Values(RoundCase{"Half", 0.5, 0, 0}, RoundCase{"OneAndHalf", 1.5, 2, 1},
                                           RoundCase{"TwoAndHalf", 2.5, 2, 2},
                                           RoundCase{"MinusTwoAndHalf", -2.5, -2, -2},
                                           RoundCase{"MinusOneAndHalf", -1.5, -2, -1},
                                           RoundCase{"JustAboveHalf", 2.5000001, 3, 2},
                                           RoundCase{"UnitPriceTimesAmount", 138.5 * 30.25, 4190, 4189},
                                           RoundCase{"ExactHalfOfPrice", 137 * 30.5, 4178, 4178},
                                           RoundCase{"TotalOverAmount", 5000.0 / 36.0, 139, 138},
                                           RoundCase{"LargestLong", 2147483647.4, 2147483647, 2147483647}),
                         [](const auto& info) { return std::string(info.param.name); });

// The range is judged after rounding. 2147483647.5 is a tie whose even neighbour is 2147483648,
// one too many for int32_t, so it overflows.
TEST(WholeNumberRange, OutOfRangeRaisesOverflow)
{
    for (const double v : {2147483647.5, -2147483649.0, std::numeric_limits<double>::quiet_NaN()}) {
        try {
            mFormat::RoundHalfEven(v);
            // Reached only when the call returned instead of throwing; without it a missing error
            // would pass unnoticed.
            ADD_FAILURE() << v;
        } catch (const VbError& e) {
            EXPECT_EQ(e.err().Number, vberr::Overflow);
        }
    }
    // The same tie at the lower end lands on the even -2147483648, which still fits, so nothing is
    // raised.
    EXPECT_EQ(mFormat::RoundHalfEven(-2147483648.5), std::numeric_limits<int32_t>::min());
}

// ---- Patterns: the decimal text half away from zero -------------------------

struct PatternCase {
    const char* name;
    double value;
    // Either a digit pattern such as "#,##0" or a named format such as "Currency", whose name is
    // matched without regard to case.
    QString pattern;
    QString expected;
};

void PrintTo(const PatternCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class Pattern : public ::testing::TestWithParam<PatternCase>
{
};

// Unlike RoundHalfEven, a tie here moves away from zero: 2.5 with "0" gives 3 and -2.5 gives -3.
// The tie is looked for in the decimal text, so 2.675 counts as one although its binary value lies
// just below.
TEST_P(Pattern, RoundsTheDecimalTextHalfAwayFromZero)
{
    EXPECT_EQ(mFormat::FormatNumber(GetParam().value, GetParam().pattern), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Pattern,
    ::testing::Values(PatternCase{"HalfToWhole", 0.5, u"0"_s, u"1"_s},
                      PatternCase{"TwoAndHalf", 2.5, u"0"_s, u"3"_s},
                      PatternCase{"MinusTwoAndHalf", -2.5, u"0"_s, u"-3"_s},
                      // The double is 2.67499999999999982236431605997495353221893310546875.
                      PatternCase{"DecimalTextNotBinary", 2.675, u"0.00"_s, u"2.68"_s},
                      PatternCase{"ExactBinaryHalf", 0.125, u"0.00"_s, u"0.13"_s},
                      PatternCase{"OneDecimal", 12.25, u"0.0"_s, u"12.3"_s},
                      PatternCase{"PadsDecimals", 3.0, u"0.00"_s, u"3.00"_s},
                      PatternCase{"CarryIntoWholePart", 9.995, u"0.00"_s, u"10.00"_s},
                      PatternCase{"Thousands", 1234567.5, u"#,##0"_s, u"1,234,568"_s},
                      PatternCase{"ThousandsSmall", 999.4, u"#,##0"_s, u"999"_s},
                      PatternCase{"ThousandsNegative", -1234.0, u"#,##0"_s, u"-1,234"_s},
                      PatternCase{"RoundsToZeroWithoutSign", -0.004, u"0.00"_s, u"0.00"_s},
                      PatternCase{"BelowOneKeepsZero", 0.5, u"0.0"_s, u"0.5"_s},
                      PatternCase{"OptionalDecimals", 2.5, u"0.##"_s, u"2.5"_s},
                      PatternCase{"FixedTwoDecimalsNoSeparators", 1234.565, u"Fixed"_s, u"1234.57"_s},
                      PatternCase{"StandardSeparatorsAndDecimals", 1234.5, u"Standard"_s, u"1,234.50"_s},
                      PatternCase{"CurrencyYen", 1234567.5, u"Currency"_s, u"\u00A51,234,568"_s},
                      PatternCase{"CurrencyNegative", -1234.0, u"currency"_s, u"-\u00A51,234"_s},
                      PatternCase{"CurrencyZero", 0.0, u"Currency"_s, u"\u00A50"_s},
                      PatternCase{"GeneralNumber", 0.1 + 0.2, u"General Number"_s, u"0.3"_s},
                      PatternCase{"UnknownPatternIsGeneral", 1.5, u"0.0km"_s, u"1.5"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PatternSingle, FloatStartsFromItsSevenDigitText)
{
    // 2.675f is 2.6749999523162841796875; as typed it is 2.675.
    EXPECT_EQ(mFormat::FormatNumber(2.675f, u"0.00"_s), u"2.68"_s);
    // Widened first, the same value takes the double path: its fifteen-digit text is
    // 2.67499995231628, which is below the tie and gives 2.67. Callers holding a float must
    // therefore not cast it.
    EXPECT_EQ(mFormat::FormatNumber(static_cast<double>(2.675f), u"0.00"_s), u"2.67"_s);
    EXPECT_EQ(mFormat::FormatNumber(12.35f, u"0.0"_s), u"12.4"_s);
}

// ---- Numbers from text -------------------------------------------------------

struct ParseCase {
    const char* name;
    QString text;
    // Empty when the whole text is not a number; IsNumeric has to agree with that.
    std::optional<double> number;
    // What Val makes of the same text. It takes the number at the front and gives 0 when there is
    // none, so it has a result for every row.
    double val;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class ParseNumberTable : public ::testing::TestWithParam<ParseCase>
{
};

// One text goes through three readers, so a change to one that breaks its agreement with the
// others shows up in the row.
TEST_P(ParseNumberTable, IsNumericParseAndVal)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(mFormat::IsNumeric(c.text), c.number.has_value());
    EXPECT_EQ(mFormat::ParseNumber(c.text), c.number);
    EXPECT_DOUBLE_EQ(mFormat::Val(c.text), c.val);
}

// The strict and the lenient reader part in both directions. "1,234.5" is 1234.5 when parsed,
// while Val stops at the comma with 1; "1 2" is no number, while Val skips the blank and reads 12.
// Full-width digits are parsed to 12.5 but mean nothing to Val.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseNumberTable,
    ::testing::Values(
        ParseCase{"Plain", u"35.5"_s, 35.5, 35.5}, ParseCase{"Blanks", u"  -12 "_s, -12.0, -12.0},
        ParseCase{"PlusSign", u"+3"_s, 3.0, 3.0}, ParseCase{"LeadingPoint", u".5"_s, 0.5, 0.5},
        ParseCase{"TrailingPoint", u"5."_s, 5.0, 5.0}, ParseCase{"Thousands", u"1,234.5"_s, 1234.5, 1.0},
        ParseCase{"CommaAtStart", u",5"_s, std::nullopt, 0.0},
        ParseCase{"Exponent", u"1.5E3"_s, 1500.0, 1500.0}, ParseCase{"ExponentD", u"2d-2"_s, 0.02, 0.02},
        ParseCase{"ExponentWithoutDigits", u"1e"_s, std::nullopt, 1.0},
        ParseCase{"Hex", u"&HFF"_s, 255.0, 255.0}, ParseCase{"Octal", u"&o17"_s, 15.0, 15.0},
        ParseCase{"NegativeHex", u"-&H10"_s, -16.0, -16.0},
        ParseCase{"HexUpToAnotherCharacter", u"&H1FZ"_s, std::nullopt, 31.0},
        ParseCase{"UnknownRadix", u"&X1"_s, std::nullopt, 0.0},
        ParseCase{"ExponentSignWithoutDigits", u"2e+"_s, std::nullopt, 2.0},
        ParseCase{"GroupedWithExponent", u"1,000e2"_s, 100000.0, 1.0},
        ParseCase{"CommaBeforePoint", u"1,.5"_s, std::nullopt, 1.0},
        ParseCase{"PointOnly", u"."_s, std::nullopt, 0.0},
        ParseCase{"TwoPoints", u"1.2.3"_s, std::nullopt, 1.2}, ParseCase{"Word", u"abc"_s, std::nullopt, 0.0},
        ParseCase{"LeadingNumberOfWord", u"12km"_s, std::nullopt, 12.0},
        ParseCase{"Empty", QString(), std::nullopt, 0.0},
        ParseCase{"BlanksOnly", u"   "_s, std::nullopt, 0.0},
        ParseCase{"SignOnly", u"-"_s, std::nullopt, 0.0},
        ParseCase{"ValSkipsInnerBlanks", u"1 2"_s, std::nullopt, 12.0},
        ParseCase{"FullWidth", u"\uFF11\uFF12\uFF0E\uFF15"_s, 12.5, 0.0},
        ParseCase{"Currency", u"\u00A5100"_s, std::nullopt, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextConversion, RaisesTypeMismatchAndOverflowAsTheRuntime)
{
    EXPECT_FLOAT_EQ(mFormat::TextToSingle(u"30.25"_s), 30.25f);
    // 2.5 and 3.5 become 2 and 4: text is rounded half to even, as a double is.
    EXPECT_EQ(mFormat::TextToLong(u"2.5"_s), 2);
    EXPECT_EQ(mFormat::TextToLong(u"3.5"_s), 4);
    // Turns a call into the number of the error it raised. 0 stands for no error, so a call that
    // succeeds fails the comparison.
    const auto numberOf = [](auto call) {
        try {
            call();
        } catch (const VbError& e) {
            return e.err().Number;
        }
        return 0;
    };
    EXPECT_EQ(numberOf([] { mFormat::TextToSingle(u"1.2.3"_s); }), vberr::TypeMismatch);
    EXPECT_EQ(numberOf([] { mFormat::TextToDouble(QString()); }), vberr::TypeMismatch);
    // 1e39 is a valid number but lies above the largest float, about 3.4e38, so the error is an
    // overflow and not a type mismatch.
    EXPECT_EQ(numberOf([] { mFormat::TextToSingle(u"1e39"_s); }), vberr::Overflow);
    EXPECT_EQ(numberOf([] { mFormat::TextToLong(u"3000000000"_s); }), vberr::Overflow);
}

// The texts are compared and not the floats, because seven digits can lose the exact value:
// 12345678 is stored as "12345680" and reads back as that, but writes the same text again.
TEST(TextConversion, StoredTextReadsBackToTheSameSingle)
{
    for (const float v : {0.1f, 30.25f, 1.0f / 3.0f, 123456.7f, 1e-7f, 12345678.0f}) {
        const QString text = mFormat::SingleToText(v);
        EXPECT_EQ(mFormat::SingleToText(mFormat::TextToSingle(text)), text) << text.toStdString();
    }
}

// ---- Dates ------------------------------------------------------------------

TEST(DateText, FixedFormsRegardlessOfLocale)
{
    // Month, day, hour, minute and second all have one digit, which shows where zeros are padded:
    // the hour stays "8" while the others get two digits.
    const QDateTime at(QDate(2009, 3, 5), QTime(8, 5, 9));
    EXPECT_EQ(mFormat::ShortDate(at.date()), u"2009/03/05"_s);
    EXPECT_EQ(mFormat::TimeText(at.time()), u"8:05:09"_s);
    EXPECT_EQ(mFormat::LongDate(at.date()), u"2009年3月5日"_s);
    // A section name is the short date, one blank and the time text.
    EXPECT_EQ(mFormat::SectionName(at), u"2009/03/05 8:05:09"_s);
    EXPECT_EQ(mFormat::SectionName(QDateTime(QDate(2009, 12, 31), QTime(23, 59, 0))),
              u"2009/12/31 23:59:00"_s);
    // An invalid date gives empty text instead of an error.
    EXPECT_EQ(mFormat::ShortDate(QDate()), QString());
}

struct DateCase {
    const char* name;
    QString text;
    // What ParseDate gives: a pure date. Text with a time part yields nothing here.
    std::optional<QDate> date;
    // What IsDate gives. It is wider than ParseDate and also accepts a date with a time, or a time
    // alone.
    bool isDate;
};

void PrintTo(const DateCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class DateParse : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(DateParse, ShortDateFormsAndIsDate)
{
    EXPECT_EQ(mFormat::ParseDate(GetParam().text), GetParam().date);
    EXPECT_EQ(mFormat::IsDate(GetParam().text), GetParam().isDate);
}

// Two-digit years are put into a century: 09 becomes 2009 and 85 becomes 1985. Impossible days are
// refused rather than carried over, so 2009/2/29 gives nothing while 2008/2/29 is a date. The
// separators must match each other.
INSTANTIATE_TEST_SUITE_P(
    Table, DateParse,
    ::testing::Values(
        DateCase{"ShortUnpadded", u"2009/3/5"_s, QDate(2009, 3, 5), true},
        DateCase{"ShortPadded", u"2009/03/05"_s, QDate(2009, 3, 5), true},
        DateCase{"Iso", u"2009-03-05"_s, QDate(2009, 3, 5), true},
        DateCase{"Japanese", u"2009年3月5日"_s, QDate(2009, 3, 5), true},
        DateCase{"Blanks", u" 2009/3/5 "_s, QDate(2009, 3, 5), true},
        DateCase{"FullWidth", u"\uFF12\uFF10\uFF10\uFF19\uFF0F\uFF13\uFF0F\uFF15"_s, QDate(2009, 3, 5), true},
        DateCase{"TwoDigitYearNow", u"09/3/5"_s, QDate(2009, 3, 5), true},
        DateCase{"TwoDigitYearPast", u"85/3/5"_s, QDate(1985, 3, 5), true},
        DateCase{"MixedSeparators", u"2009/03-05"_s, std::nullopt, false},
        DateCase{"NoSuchDay", u"2009/2/29"_s, std::nullopt, false},
        DateCase{"LeapDay", u"2008/2/29"_s, QDate(2008, 2, 29), true},
        DateCase{"MonthThirteen", u"2009/13/1"_s, std::nullopt, false},
        DateCase{"SectionNameIsDateButNotShortDate", u"2009/03/15 8:05:09"_s, std::nullopt, true},
        DateCase{"TimeAlone", u"8:05"_s, std::nullopt, true},
        DateCase{"BadTime", u"2009/03/15 25:00"_s, std::nullopt, false},
        DateCase{"Word", u"today"_s, std::nullopt, false}, DateCase{"Empty", QString(), std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A section name has to be readable again, its unpadded hour included. A date without a time reads
// as midnight.
TEST(DateParseTime, SectionNameReadsBack)
{
    const QDateTime at(QDate(2009, 3, 15), QTime(8, 5, 9));
    EXPECT_EQ(mFormat::ParseDateTime(mFormat::SectionName(at)), at);
    EXPECT_EQ(mFormat::ParseDateTime(u"2009/3/15"_s), QDateTime(QDate(2009, 3, 15), QTime(0, 0)));
}

} // namespace
