#include "fuellog/MileageCalc.h"

#include "common/failure/VbError.h"
#include "common/text/mFormat.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace fuellog
{

QString toString(InputPrice value)
{
    switch (value) {
    case InputPrice::Unit:
        return u"Unit"_s;
    case InputPrice::Total:
        return u"Total"_s;
    }
    return QString();
}

QString toString(Decimal value)
{
    switch (value) {
    case Decimal::Intact:
        return u"Intact"_s;
    case Decimal::Round:
        return u"Round"_s;
    case Decimal::Fix:
        return u"Fix"_s;
    }
    return QString();
}

QString toString(DistanceMode value)
{
    switch (value) {
    case DistanceMode::Od:
        return u"Od"_s;
    case DistanceMode::Trip:
        return u"Trip"_s;
    }
    return QString();
}

std::optional<InputPrice> inputPriceFromString(const QString& text)
{
    for (const InputPrice v : {InputPrice::Unit, InputPrice::Total}) {
        if (text == toString(v)) {
            return v;
        }
    }
    return std::nullopt;
}

std::optional<Decimal> decimalFromString(const QString& text)
{
    for (const Decimal v : {Decimal::Intact, Decimal::Round, Decimal::Fix}) {
        if (text == toString(v)) {
            return v;
        }
    }
    return std::nullopt;
}

std::optional<DistanceMode> distanceFromString(const QString& text)
{
    for (const DistanceMode v : {DistanceMode::Od, DistanceMode::Trip}) {
        if (text == toString(v)) {
            return v;
        }
    }
    return std::nullopt;
}

namespace MileageCalc
{

namespace
{

// The runtime raised on a zero divisor instead of giving an infinity:
// 0 / 0 is an overflow, anything else over 0 a division by zero.
void requireDivisor(double dividend, double divisor)
{
    if (divisor == 0.0) {
        Raise(dividend == 0.0 ? vberr::Overflow : kDivisionByZero);
    }
}

// Storing a value that single precision cannot hold overflows.
float toSingle(double value)
{
    const auto f = static_cast<float>(value);
    if (!std::isfinite(f)) {
        Raise(vberr::Overflow);
    }
    return f;
}

// A stored number as the decimal it was typed as. Working on the single's
// binary value would make 135.4 x 30 come out as 4061.9998 and cut to 4061,
// where the fill-up form, which works from the typed texts, wrote 4062.
double asStored(float value)
{
    return mFormat::ParseNumber(mFormat::SingleToText(value)).value_or(static_cast<double>(value));
}

} // namespace

namespace
{

// The previous odometer is a single of the log or the delivery odometer (a
// Long); a single is taken as its decimal, like every stored number.
double previousAsStored(double previousOd)
{
    const auto single = static_cast<float>(previousOd);
    return static_cast<double>(single) == previousOd ? asStored(single) : previousOd;
}

} // namespace

float TripFromOd(float od, double previousOd)
{
    return toSingle(asStored(od) - previousAsStored(previousOd));
}

float OdFromTrip(float trip, double previousOd)
{
    return toSingle(asStored(trip) + previousAsStored(previousOd));
}

float Economy(float trip, float amount)
{
    requireDivisor(trip, amount);
    const float economy = toSingle(trip / amount);
    return mFormat::TextToSingle(mFormat::FormatNumber(economy, u"0.0"_s));
}

QString EconomyText(float trip, float amount)
{
    return mFormat::FormatNumber(Economy(trip, amount), u"0.0"_s);
}

PricePair CalculatePrice(const QString& inputPrice, const QString& decimal, float amount, PricePair in)
{
    const std::optional<InputPrice> input = inputPriceFromString(inputPrice);
    const std::optional<Decimal> rounding = decimalFromString(decimal);
    if (!input || !rounding) {
        return in;
    }
    PricePair out = in;
    switch (*input) {
    case InputPrice::Total: {
        requireDivisor(in.Price, amount);
        const double unit = static_cast<double>(in.Price) / asStored(amount);
        switch (*rounding) {
        case Decimal::Intact:
            out.UnitPrice = mFormat::TextToSingle(mFormat::FormatNumber(unit, u"0.00"_s));
            break;
        case Decimal::Round:
            out.UnitPrice = static_cast<float>(mFormat::RoundHalfEven(unit));
            break;
        case Decimal::Fix:
            out.UnitPrice = static_cast<float>(mFormat::Truncate(unit));
            break;
        }
        break;
    }
    case InputPrice::Unit: {
        const double total = asStored(in.UnitPrice) * asStored(amount);
        switch (*rounding) {
        case Decimal::Intact:
        case Decimal::Round:
            out.Price = mFormat::RoundHalfEven(total);
            break;
        case Decimal::Fix:
            out.Price = mFormat::Truncate(total);
            break;
        }
        break;
    }
    }
    return out;
}

} // namespace MileageCalc

} // namespace fuellog
