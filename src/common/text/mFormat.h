#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>

/// The one place where numbers and dates become text and back, fixed
/// regardless of the Linux locale so that stored logs read the same as the
/// Windows program wrote them.
///
/// Rounding follows two rules that callers must not mix up:
/// - whole-number conversion (RoundHalfEven, TextToLong, the price choice
///   "四捨五入") sends an exact binary half to the even neighbour;
/// - FormatNumber rounds the value's decimal text (its shortest form below)
///   half away from zero, so 2.675 shown as "0.00" is "2.68" although the
///   double lies just below 2.675.
namespace mFormat
{

/// Shortest text with at most 7 significant digits, "." as separator, no
/// thousands separators, no point for whole values: 0.1f gives "0.1",
/// 1.0f/3 "0.3333333", 12345678.0f "12345680". The Windows program switched
/// to exponent form for large and tiny values ("1.234568E+07", "1E-07");
/// this text never does, so they are written out in full ("12345680",
/// "0.0000001"), which every reader here and the Windows program accept. Negative zero gives "0"; NaN and
/// infinities give "NaN", "Infinity", "-Infinity".
QString SingleToText(float value);

/// As SingleToText with at most 15 significant digits: 1.0/3 gives
/// "0.333333333333333", 16777217 "16777217", 0.1 + 0.2 "0.3".
QString DoubleToText(double value);

/// Whole-number conversion: the nearest 32-bit integer, an exact half to
/// the even neighbour (0.5 → 0, 1.5 → 2, 2.5 → 2, -2.5 → -2). A value
/// outside the 32-bit range, or NaN, raises 6 (overflow).
int32_t RoundHalfEven(double value);

/// Fix: the integer part, towards zero. Out of range raises 6 (overflow).
int32_t Truncate(double value);

/// The value as text through a pattern, its decimal text rounded half away
/// from zero. Patterns are built of "0" (a digit always shown), "#" (a digit
/// shown when significant), "," in the whole part (thousands separators)
/// and one "." ("0", "0.0", "0.00", "#,##0", "#,##0.00", "#.##").
/// Named formats, letter case ignored: "General Number" (DoubleToText),
/// "Fixed" ("0.00"), "Standard" ("#,##0.00"), "Currency" ("¥" U+00A5,
/// thousands separators, no decimals, "-¥1,235" for negatives). A value
/// that rounds to zero shows no minus sign. Any other pattern gives the
/// General Number text.
QString FormatNumber(double value, const QString& pattern);
/// As above, starting from the single-precision text (7 digits), so a float
/// shows as the number the user typed: 2.675f as "0.00" gives "2.68".
QString FormatNumber(float value, const QString& pattern);

/// Whether the text is a number as the Windows number conversion takes it:
/// blanks around it, an optional sign, digits with "," between digits of
/// the whole part, at most one ".", at least one digit, and an optional
/// exponent ("E" or "D", optional sign, digits); or "&H" with hex digits or
/// "&O" with octal digits. Full-width digits, signs, point and comma (as a
/// Japanese input method types them) count as their ASCII forms. Blank text
/// is no number. Currency signs and parentheses are not accepted.
bool IsNumeric(const QString& text);

/// The number of a text that IsNumeric accepts, else nothing (also when it
/// does not fit a double).
std::optional<double> ParseNumber(const QString& text);

/// Conversions that raise as the Windows runtime did: 13 (type mismatch)
/// for a text that is no number, 6 (overflow) for one out of range.
/// TextToLong rounds half to even ("2.5" gives 2).
double TextToDouble(const QString& text);
float TextToSingle(const QString& text);
int32_t TextToLong(const QString& text);
/// Text to Boolean as the runtime converts it: "True"/"False" in any letter
/// case, or any number (0 is False); anything else raises 13.
bool TextToBoolean(const QString& text);

/// Val: the number at the start of the text, 0 when there is none. Blanks,
/// tabs and line feeds are skipped anywhere ("1 2" gives 12); a sign, the
/// digits, one ".", an exponent ("E"/"D") and "&H"/"&O" are read; reading
/// stops at the first other character (a "," too).
double Val(const QString& text);

/// "yyyy/MM/dd", "H:mm:ss", "yyyy年M月d日" and the record section name
/// "yyyy/MM/dd H:mm:ss". An invalid date or time gives the empty text.
QString ShortDate(const QDate& date);
QString TimeText(const QTime& time);
QString LongDate(const QDate& date);
QString SectionName(const QDateTime& dateTime);

/// A date typed or stored as year, month, day: "2009/3/5", "2009/03/05",
/// "2009-03-05", "2009.3.5", "2009年3月5日", with blanks around it and
/// full-width digits as an input method types them. A
/// two-digit year is 1930-2029, as in the Windows program. An impossible
/// date ("2009/2/30") gives nothing. A time after the date is not accepted
/// here (see ParseDateTime).
std::optional<QDate> ParseDate(const QString& text);

/// A date with an optional time after a blank ("2009/03/15 8:05:09",
/// "2009/3/15 8:05"); the time defaults to 0:00:00.
std::optional<QDateTime> ParseDateTime(const QString& text);

/// The date test of the input forms, for the forms this program reads: a date (ParseDateTime) or
/// a time alone ("8:05", "8:05:09").
bool IsDate(const QString& text);

} // namespace mFormat
