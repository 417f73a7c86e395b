#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace fuellog
{

// The values are also the positions of the fill-up form's mode combos.

/// Which price of a fill-up was typed: Mileage.log "InputPrice".
enum class InputPrice : int32_t { Unit = 0, Total = 1 };
/// How the worked-out price is rounded: Mileage.log "Decimal".
enum class Decimal : int32_t { Intact = 0, Round = 1, Fix = 2 };
/// Which distance was typed: Mileage.log "Distance" (absent in converted records).
enum class DistanceMode : int32_t { Od = 0, Trip = 1 };

QString toString(InputPrice value);
QString toString(Decimal value);
QString toString(DistanceMode value);
/// The stored text as it stands ("Unit", "Total"; "Intact", "Round", "Fix";
/// "Od", "Trip"), compared exactly; anything else gives nothing.
std::optional<InputPrice> inputPriceFromString(const QString& text);
std::optional<Decimal> decimalFromString(const QString& text);
std::optional<DistanceMode> distanceFromString(const QString& text);

/// The arithmetic of the fuel log: distances, economy and the price pair.
///
/// Failures raise a VbError as the Windows runtime did: a division by zero
/// 11, 0 / 0 and results out of range 6.
namespace MileageCalc
{

/// Error number of a division by zero.
inline constexpr int32_t kDivisionByZero = 11;

/// The trip of a record whose odometer is known: od - previousOd (for the
/// first record previousOd is the vehicle's delivery odometer). The singles
/// enter as the decimals their texts show, so 20345.6 after 20000 gives
/// 345.6 as the fill-up form writes it, not the single difference 345.5996.
float TripFromOd(float od, double previousOd);
/// The odometer of a record whose trip is known: trip + previousOd.
float OdFromTrip(float trip, double previousOd);

/// Fuel economy of the recalculation: trip / amount in single precision,
/// formatted "0.0" (halves away from zero) and read back: 412.5 over 32.75
/// gives 12.6. An amount of 0 raises.
float Economy(float trip, float amount);

/// Fuel economy as the fill-up form writes it: the value Economy works out,
/// formatted "0.0" ("14.0"), so that a recalculation finds the same number
/// (a double quotient of the single trip would make 24.9 over 2 "12.4"
/// where the recalculation gives 12.5). An amount of 0 raises.
QString EconomyText(float trip, float amount);

/// The price pair of a record.
struct PricePair {
    int32_t Price = 0;
    float UnitPrice = 0;
};

/// The recalculation's price from the record's choices:
/// - Total typed: UnitPrice = Price / Amount in double precision; Intact
///   formatted "0.00" (halves away from zero) and read back, Round the
///   nearest whole number (half to even), Fix the whole number toward zero.
///   4388 over 32.5 gives 135.02, 135, 135.
/// - Unit typed: Price = UnitPrice x Amount in double precision; Intact and
///   Round the nearest whole number (half to even), Fix toward zero.
///   135.4 over 30.5 with Round gives 4130.
/// Amount and UnitPrice enter as the decimals their single-precision texts
/// show (as the fill-up form works from the typed texts), so 135.4 x 30 with
/// Fix is 4062, not the 4061 of the single's binary value.
/// `in` is returned unchanged when either choice is unknown (nothing is
/// worked out). An amount of 0 with Total raises.
PricePair CalculatePrice(const QString& inputPrice, const QString& decimal, float amount, PricePair in);

} // namespace MileageCalc

} // namespace fuellog
