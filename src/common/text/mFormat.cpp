/*
 * Turns numbers and dates into text and back by fixed rules rather than by the locale. On the way
 * out, a finite value becomes a Decimal in decimalOf, is rounded there or again by
 * roundAwayFromZero, and is spelled out by plainText or formatDecimal, so pattern rounding works
 * on decimal digits and not on the binary value. On the way in, small readers share a position in
 * the text and a growing ASCII buffer, which from_chars converts at the end. ParseNumber and
 * ParseDate answer bad input with an empty optional, and the TextTo functions turn that into a
 * raised error. Val uses the same readers but stops at the first character it cannot use.
 */
#include "common/text/mFormat.h"

#include "common/failure/VbError.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

using namespace Qt::StringLiterals;

namespace mFormat
{

namespace
{

// Significant digits kept for each type. More would bring binary residue into the text: 0.1f at
// nine digits reads 0.100000001.
constexpr int kSingleDigits = 7;
constexpr int kDoubleDigits = 15;

/// A finite value as decimal digits: value = ±0.digits × 10^intDigits, the
/// digits without leading or trailing zeros (empty for zero).
struct Decimal {
    bool negative = false;
    std::string digits;
    // Position of the point relative to the digits; it may be negative or exceed their count. 1200
    // is "12" with 4, and 0.05 is "5" with -1.
    int intDigits = 0;

    bool isZero() const { return digits.empty(); }
};

/// The value rounded to `significant` digits (to_chars gives printf's "%.*e",
/// which rounds the exact binary value correctly, so this is the shortest
/// text of that many digits).
Decimal decimalOf(double value, int significant)
{
    Decimal d;
    // Catches negative zero too, which compares equal to 0.0, so its sign is dropped here.
    if (value == 0.0) {
        return d;
    }
    char buffer[64];
    // The value must be finite: the code below depends on an "e" in the text, which "inf" and
    // "nan" do not have. The precision counts digits after the point, hence one less than
    // `significant`.
    const std::to_chars_result written = std::to_chars(std::begin(buffer), std::end(buffer), value,
                                                       std::chars_format::scientific, significant - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const std::size_t e = text.find('e');
    std::size_t i = 0;
    if (text[0] == '-') {
        d.negative = true;
        i = 1;
    }
    for (; i < e; ++i) {
        if (text[i] != '.') {
            d.digits += text[i];
        }
    }
    int exponent = 0;
    const std::string_view power = text.substr(e + 1);
    // from_chars refuses a leading "+", which to_chars writes for exponents of zero and up, so it
    // is stepped over.
    std::from_chars(power.data() + (power.front() == '+' ? 1 : 0), power.data() + power.size(), exponent);
    // Scientific form has one digit before the point, Decimal has none, so the exponent grows by
    // one: 1234.5 is written 1.234500e+03 and becomes "12345" with 4.
    d.intDigits = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
    }
    return d;
}

/// Rounds to `decimals` places after the point, an exact decimal half away
/// from zero.
void roundAwayFromZero(Decimal& d, int decimals)
{
    // Number of leading digits that survive. For 2.675 at two decimals the digits are "2675" with
    // intDigits 1, so 3 are kept and the dropped "5" rounds the result up to "268".
    const int keep = d.intDigits + decimals;
    if (keep >= static_cast<int>(d.digits.size())) {
        return;
    }
    // The first digit lies at least one place beyond the rounding position, so the value is below
    // a tenth of the last unit and becomes zero. At exactly 0 the first digit still decides: 0.5
    // at no decimals becomes 1.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[static_cast<std::size_t>(i)];
        } else {
            // Every kept digit was a 9, or none was kept, so the carry makes a new leading digit.
            // 9.99 at one decimal goes from "99" to "100" with intDigits 2, which is 10.
            d.digits.insert(d.digits.begin(), '1');
            ++d.intDigits;
        }
    }
    // A carry leaves zeros at the end; removing them restores the rule that Decimal digits have no
    // trailing zeros.
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
    }
}

/// The whole part's digits ("" when below 1) and the fraction's digits, as
/// ASCII (the texts are made once, from these, for the thousands of cells a
/// list formats).
std::pair<std::string, std::string> splitDigits(const Decimal& d)
{
    if (d.isZero()) {
        return {};
    }
    const auto intDigits = static_cast<std::size_t>(std::max(d.intDigits, 0));
    // Zeros between the point and the first digit are put back: 0.05 is held as "5" with -1 and
    // gives the fraction "05".
    if (d.intDigits <= 0) {
        return {std::string(), std::string(static_cast<std::size_t>(-d.intDigits), '0') + d.digits};
    }
    // Trailing zeros that Decimal leaves out are put back: "12" with 4 gives "1200".
    if (intDigits >= d.digits.size()) {
        return {d.digits + std::string(intDigits - d.digits.size(), '0'), std::string()};
    }
    return {d.digits.substr(0, intDigits), d.digits.substr(intDigits)};
}

QString latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString plainText(const Decimal& d)
{
    if (d.isZero()) {
        return u"0"_s;
    }
    const auto [whole, fraction] = splitDigits(d);
    std::string text = d.negative ? "-" : "";
    text += whole.empty() ? "0" : whole;
    if (!fraction.empty()) {
        text += '.' + fraction;
    }
    return latin1(text);
}

// Every caller sends non-finite values here before decimalOf, which cannot take them.
QString nonFiniteText(double value)
{
    if (std::isnan(value)) {
        return u"NaN"_s;
    }
    return value < 0 ? u"-Infinity"_s : u"Infinity"_s;
}

std::string groupThousands(const std::string& whole)
{
    std::string out;
    const std::size_t n = whole.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes before a digit when the digits from there to the end are a multiple of
        // three: "1234567" gets one with six left and one with three left, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0) {
            out += ',';
        }
        out += whole[i];
    }
    return out;
}

// What parsePattern learns from a pattern. formatWith fills it by position for the named formats,
// so the order of the fields matters. minFraction must not exceed maxFraction.
struct Pattern {
    int minWhole = 0;
    bool grouping = false;
    bool point = false;
    int minFraction = 0;
    int maxFraction = 0;
};

// Counts the marks and does not keep their places: a "," anywhere before the point turns on
// grouping, and a "#" before the point changes nothing. An empty pattern, a second point, a ","
// after the point or any other character gives nothing, and formatWith then falls back to the
// plain text.
std::optional<Pattern> parsePattern(const QString& text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    Pattern p;
    for (const QChar c : text) {
        if (c == u'.') {
            if (p.point) {
                return std::nullopt;
            }
            p.point = true;
        } else if (c == u'0') {
            // A "0" after the point counts as both required and allowed, which keeps minFraction
            // at or below maxFraction.
            if (p.point) {
                ++p.minFraction;
                ++p.maxFraction;
            } else {
                ++p.minWhole;
            }
        } else if (c == u'#') {
            if (p.point) {
                ++p.maxFraction;
            }
        } else if (c == u',' && !p.point) {
            p.grouping = true;
        } else {
            return std::nullopt;
        }
    }
    return p;
}

// Takes its own copy of the Decimal because rounding changes it. `sign` is a currency mark placed
// after the minus, not the minus itself.
QString formatDecimal(Decimal d, const Pattern& p, const QString& sign = {})
{
    roundAwayFromZero(d, p.maxFraction);
    auto [whole, fraction] = splitDigits(d);
    const auto minWhole = static_cast<std::size_t>(std::max(p.minWhole, 0));
    // Padding comes before grouping so that added zeros are grouped as well: 5 in "0,000" gives
    // "0,005".
    if (whole.size() < minWhole) {
        whole.insert(0, minWhole - whole.size(), '0');
    }
    if (p.grouping) {
        whole = groupThousands(whole);
    }
    const auto maxFraction = static_cast<std::size_t>(std::max(p.maxFraction, 0));
    if (fraction.size() < maxFraction) {
        fraction.append(maxFraction - fraction.size(), '0');
    }
    // Only the optional "#" places lose their zeros: 1.5 gives "1.5" in "0.0#" but "1.50" in
    // "0.00".
    while (fraction.size() > static_cast<std::size_t>(std::max(p.minFraction, 0)) && fraction.back() == '0') {
        fraction.pop_back();
    }
    std::string rest = whole;
    // The point belongs to the pattern and stays even with no fraction left, so 5 in "#.##" gives
    // "5.". Without a "0" before the point, 0.5 gives ".5".
    if (p.point) {
        rest += '.' + fraction;
    }
    // Tested after rounding, so -0.001 in "0.00" shows "0.00" without a minus.
    QString text = (d.negative && !d.isZero()) ? u"-"_s : QString();
    return text + sign + latin1(rest);
}

/// `d` in `pattern`; the general form (the value's shortest text, which is
/// the plain text of `d`) for "General Number" and a pattern not understood.
QString formatWith(const Decimal& d, const QString& pattern)
{
    const auto named = [&pattern](QStringView name) {
        return pattern.compare(name, Qt::CaseInsensitive) == 0;
    };
    if (named(u"general number")) {
        return plainText(d);
    }
    if (named(u"fixed")) {
        return formatDecimal(d, Pattern{1, false, true, 2, 2});
    }
    if (named(u"standard")) {
        return formatDecimal(d, Pattern{1, true, true, 2, 2});
    }
    if (named(u"currency")) {
        return formatDecimal(d, Pattern{1, true, false, 0, 0}, u"\u00A5"_s);
    }
    const std::optional<Pattern> p = parsePattern(pattern);
    return p ? formatDecimal(d, *p) : plainText(d);
}

/// Full-width forms an input method types, as ASCII.
bool isWideForm(char16_t u)
{
    return (u >= 0xFF01 && u <= 0xFF5E) || u == 0x3000 || u == 0x2212;
}

// Maps character for character, so the length stays the same. The parsers depend on this step, as
// isDigit and the sign tests know only ASCII.
QString normalizeWidth(const QString& text)
{
    // Stored numbers are almost always plain ASCII: those are taken as they are.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return isWideForm(c.unicode()); })) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E) {
            // The full-width block runs in the same order as ASCII "!" to "~", so a fixed offset
            // converts it: U+FF11 becomes "1".
            out += QChar(static_cast<char16_t>(u - 0xFF01 + 0x21));
        } else if (u == 0x3000) {
            out += u' ';
        } else if (u == 0x2212) {
            out += u'-';
        } else {
            out += c;
        }
    }
    return out;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Succeeds only when the whole text is used up. from_chars ignores the locale, so "." is the
// decimal point everywhere; a value outside the range of double gives nothing.
std::optional<double> toDouble(const std::string& ascii)
{
    double value = 0;
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

/// "&H1F" / "&O17" after the sign; nothing when the digits are wrong.
std::optional<double> radixValue(const QString& digits, int base)
{
    if (digits.isEmpty() || digits.size() > (base == 16 ? 8 : 11)) {
        return std::nullopt;
    }
    bool ok = false;
    const qulonglong v = digits.toULongLong(&ok, base);
    // Eight hex digits always fit in 32 bits, but eleven octal digits can carry 33, so the value
    // needs this check as well as the length limit.
    if (!ok || v > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    return static_cast<double>(v);
}

/// The base a radix mark stands for after "&": 16 for "H", 8 for "O", else 0.
int radixBase(QChar mark)
{
    const QChar r = mark.toUpper();
    return r == u'H' ? 16 : (r == u'O' ? 8 : 0);
}

std::optional<double> withSign(double sign, std::optional<double> value)
{
    return value ? std::optional<double>(sign * *value) : std::nullopt;
}

/// A sign at `i`, passed over; true for "-".
bool readSign(const QString& t, qsizetype& i)
{
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-')) {
        return t.at(i++) == u'-';
    }
    return false;
}

/// The digits from `i` on, appended to `ascii`; gives how many there were.
int readDigits(const QString& t, qsizetype& i, std::string& ascii)
{
    int digits = 0;
    while (i < t.size() && isDigit(t.at(i))) {
        ascii += static_cast<char>(t.at(i).unicode());
        ++digits;
        ++i;
    }
    return digits;
}

/// A fraction from `i` on: the point and its digits; gives how many digits.
int readFraction(const QString& t, qsizetype& i, std::string& ascii)
{
    if (i >= t.size() || t.at(i) != u'.') {
        return 0;
    }
    ascii += '.';
    ++i;
    return readDigits(t, i, ascii);
}

/// An exponent at `i` ("E", "e", "D" or "d", a sign, digits), appended to
/// `ascii` as "e" and the rest; false when there is no exponent mark, or no
/// digits after it.
bool readExponent(const QString& t, qsizetype& i, std::string& ascii)
{
    if (i >= t.size() || !QStringView(u"eEdD").contains(t.at(i))) {
        return false;
    }
    ascii += 'e';
    ++i;
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-')) {
        ascii += static_cast<char>(t.at(i).unicode());
        ++i;
    }
    return readDigits(t, i, ascii) > 0;
}

/// The whole part's digits from `i` on, where a separator "," stands only
/// between two digits; false for one that does not.
bool readGroupedWhole(const QString& t, qsizetype& i, std::string& ascii)
{
    const qsizetype n = t.size();
    while (i < n && (isDigit(t.at(i)) || t.at(i) == u',')) {
        // Only the neighbours of a comma are checked, not groups of three: "12,34" reads as 1234,
        // while "1,,2", ",5" and "5," are refused.
        if (t.at(i) == u',') {
            if (i == 0 || !isDigit(t.at(i - 1)) || i + 1 >= n || !isDigit(t.at(i + 1))) {
                return false;
            }
        } else {
            ascii += static_cast<char>(t.at(i).unicode());
        }
        ++i;
    }
    return true;
}

/// The value of an ASCII number text, one that starts with its point included.
std::optional<double> asciiValue(std::string ascii)
{
    // The text must not be empty; both callers make sure of at least one digit first.
    if (ascii.front() == '.') {
        ascii.insert(ascii.begin(), '0');
    }
    return toDouble(ascii);
}

/// The text `t`, sign taken off, as a number: "&H1F", "&O17", or digits with
/// separators, a fraction and an exponent, and nothing else; or nothing.
std::optional<double> parseBody(const QString& t, bool negative)
{
    const double sign = negative ? -1.0 : 1.0;
    if (t.size() >= 2 && t.at(0) == u'&') {
        const int base = radixBase(t.at(1));
        return base == 0 ? std::nullopt : withSign(sign, radixValue(t.mid(2), base));
    }
    std::string ascii;
    qsizetype i = 0;
    if (!readGroupedWhole(t, i, ascii)) {
        return std::nullopt;
    }
    // Taken before readFraction adds to the same buffer. One digit on either side of the point is
    // enough, so "5." and ".5" are numbers and "." is not.
    const int wholeDigits = static_cast<int>(ascii.size());
    if (wholeDigits + readFraction(t, i, ascii) == 0) {
        return std::nullopt;
    }
    // readExponent returns false both for a missing mark and for a mark without digits. Looking
    // for the mark first separates the two: "12" is accepted, "12E" refused.
    const bool exponent = i < t.size() && QStringView(u"eEdD").contains(t.at(i));
    if ((exponent && !readExponent(t, i, ascii)) || i != t.size()) {
        return std::nullopt;
    }
    return withSign(sign, asciiValue(ascii));
}

/// Val's "&H1F" / "&O17" after the sign, at `at` (the radix mark): the
/// digits of the radix up to the first other character; 0 without them.
double lenientRadixValue(const QString& t, qsizetype at, double sign)
{
    // `at` must lie inside the text; Val checks that a character follows the "&" before calling.
    const int base = radixBase(t.at(at));
    if (base == 0) {
        return 0;
    }
    const QStringView allowed(base == 16 ? u"0123456789abcdefABCDEF" : u"01234567");
    QString digits;
    for (qsizetype j = at + 1; j < t.size() && allowed.contains(t.at(j)); ++j) {
        digits += t.at(j);
    }
    return withSign(sign, radixValue(digits, base)).value_or(0.0);
}

// Must run before the cast to int32_t, since converting a double outside the range is undefined.
// Both limits are exact as doubles, and the negated test would also catch NaN.
void checkWholeRange(double rounded)
{
    if (!(rounded >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<int32_t>::max()))) {
        Raise(vberr::Overflow);
    }
}

// `digits` is the length of the year as typed, not its size: "29" becomes 2029 and "30" becomes
// 1930, while "0029" stays 29 and ParseDate then refuses it.
int twoDigitYearWindow(int year, qsizetype digits)
{
    if (digits > 2) {
        return year;
    }
    return year < 30 ? 2000 + year : 1900 + year;
}

// Expects text already normalized and trimmed, as \d matches only ASCII digits here. The pattern
// lets through numbers like 24:00 or 8:60, which QTime::isValid then refuses. Missing seconds
// count as 0.
std::optional<QTime> parseTime(const QString& text)
{
    static const QRegularExpression re(u"^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"_s);
    const auto m = re.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(),
                  m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    if (!t.isValid()) {
        return std::nullopt;
    }
    return t;
}

} // namespace

QString SingleToText(float value)
{
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
    return plainText(decimalOf(static_cast<double>(value), kSingleDigits));
}

QString DoubleToText(double value)
{
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
    return plainText(decimalOf(value, kDoubleDigits));
}

int32_t RoundHalfEven(double value)
{
    if (std::isnan(value)) {
        Raise(vberr::Overflow);
    }
    const double below = std::floor(value);
    const double diff = value - below;
    double rounded = below;
    // floor goes towards minus infinity, so diff is the distance above the lower neighbour for
    // negatives too. -2.5 has below -3 and diff 0.5; -3 is odd, so the result is -2. 2.5 has below
    // 2, which is even, and stays 2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(below, 2.0) != 0.0)) {
        rounded = below + 1.0;
    }
    // The rounded value is tested, not the input: 2147483647.5 rounds up out of range and raises,
    // while -2147483648.5 rounds to the lowest integer and passes. Infinity arrives here unchanged
    // and raises.
    checkWholeRange(rounded);
    return static_cast<int32_t>(rounded);
}

// The fraction is dropped before the range check, so 2147483647.9 still gives 2147483647.
int32_t Truncate(double value)
{
    if (std::isnan(value)) {
        Raise(vberr::Overflow);
    }
    const double whole = std::trunc(value);
    checkWholeRange(whole);
    return static_cast<int32_t>(whole);
}

QString FormatNumber(double value, const QString& pattern)
{
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
    return formatWith(decimalOf(value, kDoubleDigits), pattern);
}

// Kept apart from the double overload because widening 2.675f gives about 2.67499995, which at 15
// digits would round down to "2.67".
QString FormatNumber(float value, const QString& pattern)
{
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
    return formatWith(decimalOf(static_cast<double>(value), kSingleDigits), pattern);
}

std::optional<double> ParseNumber(const QString& text)
{
    // Normalizing comes before trimming so that an ideographic space U+3000 counts as a blank.
    QString t = normalizeWidth(text);
    qsizetype start = 0;
    qsizetype end = t.size();
    while (start < end && isBlank(t.at(start))) {
        ++start;
    }
    while (end > start && isBlank(t.at(end - 1))) {
        --end;
    }
    t = t.mid(start, end - start);
    qsizetype signEnd = 0;
    // Takes one sign, which must touch the number: "--5" and "- 5" leave a body that parseBody
    // refuses.
    const bool negative = readSign(t, signEnd);
    t.remove(0, signEnd);
    if (t.isEmpty()) {
        return std::nullopt;
    }
    return parseBody(t, negative);
}

bool IsNumeric(const QString& text)
{
    return ParseNumber(text).has_value();
}

double TextToDouble(const QString& text)
{
    const auto v = ParseNumber(text);
    if (!v) {
        Raise(vberr::TypeMismatch);
    }
    // Reached only with a value, so this relies on Raise not returning.
    return *v;
}

float TextToSingle(const QString& text)
{
    const double v = TextToDouble(text);
    // Checked before the cast, because converting a double beyond the range of float is undefined.
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
        Raise(vberr::Overflow);
    }
    return static_cast<float>(v);
}

int32_t TextToLong(const QString& text)
{
    return RoundHalfEven(TextToDouble(text));
}

// Does not normalize width, so a full-width digit ends the number. A carriage return is not
// skipped and ends it too.
double Val(const QString& text)
{
    QString t;
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n') {
            t += c;
        }
    }
    qsizetype i = 0;
    const double sign = readSign(t, i) ? -1.0 : 1.0;
    // With nothing after the "&", the text falls through to the digit readers, which find none,
    // and the result is 0.
    if (i + 1 < t.size() && t.at(i) == u'&') {
        return lenientRadixValue(t, i + 1, sign);
    }
    std::string ascii;
    const int wholeDigits = readDigits(t, i, ascii);
    if (wholeDigits + readFraction(t, i, ascii) == 0) {
        return 0;
    }
    // An exponent without digits is no exponent: the number ends before it.
    std::string exponent;
    // readExponent appends the mark before it knows whether digits follow, so it writes to a
    // separate string; otherwise "1e" would leave a broken number in `ascii`.
    if (readExponent(t, i, exponent)) {
        ascii += exponent;
    }
    const auto v = asciiValue(ascii);
    if (!v) {
        Raise(vberr::Overflow);
    }
    return sign * *v;
}

QString ShortDate(const QDate& date)
{
    return date.isValid() ? date.toString(u"yyyy/MM/dd"_s) : QString();
}

QString TimeText(const QTime& time)
{
    return time.isValid() ? time.toString(u"H:mm:ss"_s) : QString();
}

QString LongDate(const QDate& date)
{
    if (!date.isValid()) {
        return {};
    }
    return QString::number(date.year()).rightJustified(4, u'0') + u"年"_s + QString::number(date.month()) +
           u"月"_s + QString::number(date.day()) + u"日"_s;
}

// Milliseconds are dropped. The single blank between the parts is where ParseDateTime splits the
// text again.
QString SectionName(const QDateTime& dateTime)
{
    if (!dateTime.isValid()) {
        return {};
    }
    return ShortDate(dateTime.date()) + u' ' + TimeText(dateTime.time());
}

std::optional<QDate> ParseDate(const QString& text)
{
    // The \2 repeats the first separator, so "2009/3-5" is refused.
    static const QRegularExpression numeric(u"^(\\d{1,4})([/.\\-])(\\d{1,2})\\2(\\d{1,2})$"_s);
    static const QRegularExpression japanese(u"^(\\d{1,4})年(\\d{1,2})月(\\d{1,2})日$"_s);
    const QString t = normalizeWidth(text).trimmed();
    QString year;
    QString month;
    QString day;
    if (const auto m = numeric.match(t); m.hasMatch()) {
        year = m.captured(1);
        month = m.captured(3);
        day = m.captured(4);
    } else if (const auto j = japanese.match(t); j.hasMatch()) {
        year = j.captured(1);
        month = j.captured(2);
        day = j.captured(3);
    } else {
        return std::nullopt;
    }
    const QDate date(twoDigitYearWindow(year.toInt(), year.size()), month.toInt(), day.toInt());
    // QDate refuses impossible days such as 2009/2/30. The year test drops years typed with three
    // or four digits but below 100, such as "0050", which the two-digit window leaves alone.
    if (!date.isValid() || date.year() < 100) {
        return std::nullopt;
    }
    return date;
}

std::optional<QDateTime> ParseDateTime(const QString& text)
{
    const QString t = normalizeWidth(text).trimmed();
    // Splits at the first blank; trimming the rest allows several blanks before the time. A blank
    // followed by something that is no time makes the whole text fail instead of giving the date
    // alone.
    const qsizetype blank = t.indexOf(u' ');
    const auto date = ParseDate(blank < 0 ? t : t.left(blank));
    if (!date) {
        return std::nullopt;
    }
    if (blank < 0) {
        return QDateTime(*date, QTime(0, 0));
    }
    const auto time = parseTime(t.mid(blank + 1).trimmed());
    if (!time) {
        return std::nullopt;
    }
    return QDateTime(*date, *time);
}

bool IsDate(const QString& text)
{
    // A time alone passes here although ParseDateTime gives nothing for it, so a true result does
    // not promise a date.
    return ParseDateTime(text).has_value() || parseTime(normalizeWidth(text).trimmed()).has_value();
}

bool TextToBoolean(const QString& text)
{
    // The words are compared without width normalization, while ParseNumber normalizes for itself:
    // a full-width "１" is True, but a full-width "Ｔｒｕｅ" raises.
    const QString t = text.trimmed();
    if (t.compare(u"True"_s, Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (t.compare(u"False"_s, Qt::CaseInsensitive) == 0) {
        return false;
    }
    const std::optional<double> number = ParseNumber(t);
    if (!number) {
        Raise(vberr::TypeMismatch);
    }
    return *number != 0.0;
}

} // namespace mFormat
