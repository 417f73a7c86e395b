#include "common/text/cp932.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <optional>

namespace
{

/// One iconv descriptor per direction, reset before each conversion.
class Converter
{
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid()) {
            iconv_close(m_cd);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return m_cd; }

private:
    iconv_t m_cd;
};

Converter& toCp932()
{
    thread_local Converter c("CP932", "UTF-8");
    return c;
}

Converter& fromCp932()
{
    thread_local Converter c("UTF-8", "CP932");
    return c;
}

// Length of the UTF-8 sequence starting with this byte (1 for a stray byte).
int utf8SequenceLength(unsigned char c)
{
    if (c < 0x80) {
        return 1;
    }
    if ((c & 0xE0) == 0xC0) {
        return 2;
    }
    if ((c & 0xF0) == 0xE0) {
        return 3;
    }
    if ((c & 0xF8) == 0xF0) {
        return 4;
    }
    return 1;
}

// What stands for an unconvertible sequence, and how many input bytes it takes.
struct Substitute {
    QByteArray text;
    size_t skip = 1;
};

// Runs iconv over the whole input. On an unconvertible sequence, appends what
// `substitute(in, inLeft)` gives and skips its bytes. Returns false on a
// broken descriptor.
template <typename F> bool convert(Converter& conv, const QByteArray& input, QByteArray& output, F substitute)
{
    if (!conv.valid()) {
        return false;
    }
    iconv(conv.handle(), nullptr, nullptr, nullptr, nullptr);
    output.clear();
    output.reserve(input.size() * 2 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char buffer[4096];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof(buffer);
        const size_t rc = iconv(conv.handle(), &in, &inLeft, &out, &outLeft);
        output.append(buffer, static_cast<qsizetype>(sizeof(buffer) - outLeft));
        if (rc != static_cast<size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            continue;
        }
        // EILSEQ or EINVAL (an incomplete sequence at the end): substitute and skip.
        const Substitute sub = substitute(static_cast<const char*>(in), inLeft);
        output.append(sub.text);
        const size_t n = std::min(inLeft, std::max<size_t>(sub.skip, 1));
        in += n;
        inLeft -= n;
        iconv(conv.handle(), nullptr, nullptr, nullptr, nullptr);
    }
    char* out = buffer;
    size_t outLeft = sizeof(buffer);
    iconv(conv.handle(), nullptr, nullptr, &out, &outLeft);
    output.append(buffer, static_cast<qsizetype>(sizeof(buffer) - outLeft));
    return true;
}

// The single bytes that glibc's CP932 leaves out and Windows maps (to
// U+0080 and to code points of the private use area), in UTF-8.
struct SingleByte {
    unsigned char byte;
    const char* utf8;
};
constexpr SingleByte kWindowsSingleBytes[] = {
    {0x80, "\xC2\x80"},     // U+0080
    {0xA0, "\xEF\xA3\xB0"}, // U+F8F0
    {0xFD, "\xEF\xA3\xB1"}, // U+F8F1
    {0xFE, "\xEF\xA3\xB2"}, // U+F8F2
    {0xFF, "\xEF\xA3\xB3"}, // U+F8F3
};

// The Windows mapping of a CP932 byte that iconv refused, or U+FFFD.
Substitute decodedSingleByte(const char* in, size_t)
{
    const auto c = static_cast<unsigned char>(*in);
    for (const SingleByte& s : kWindowsSingleBytes) {
        if (s.byte == c) {
            return Substitute{QByteArray(s.utf8), 1};
        }
    }
    return Substitute{QByteArrayLiteral("\xEF\xBF\xBD"), 1};
}

// The byte of a character iconv refused that Windows writes as one byte;
// nothing for any other character.
std::optional<Substitute> encodedSingleByte(const char* in, size_t inLeft)
{
    for (const SingleByte& s : kWindowsSingleBytes) {
        const size_t n = std::strlen(s.utf8);
        if (inLeft >= n && std::memcmp(in, s.utf8, n) == 0) {
            return Substitute{QByteArray(1, static_cast<char>(s.byte)), n};
        }
    }
    return std::nullopt;
}

constexpr int kLeadBytes = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);

int leadIndex(unsigned char c)
{
    return c <= 0x9F ? c - 0x81 : c - 0xE0 + (0x9F - 0x81 + 1);
}

/// The trail bytes a two-byte character of Shift-JIS can have.
bool canBeTrail(int c)
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

/// CP932 as glibc's iconv reads it, held in tables made once from iconv
/// itself, so that a value is decoded with no iconv call and no second pass
/// from UTF-8. iconv gives every code of CP932 as one character of the
/// basic plane; should it ever give anything else, `usable` stays false and
/// decode() goes through iconv.
struct DecodeTables {
    bool usable = false;
    /// What each byte that is no lead byte reads as.
    char16_t single[256] = {};
    /// What a lead byte and the byte after it read as; 0 when iconv refuses them.
    char16_t pair[kLeadBytes][256] = {};
};

/// Runs `in`, codes of `width` bytes laid end to end, through iconv (CP932 to
/// UTF-32LE) and hands `found` each code's position and character; a code
/// iconv refuses is skipped. False when iconv gives other than one character
/// per code.
template <typename F> bool decodeEach(iconv_t cd, const QByteArray& in, qsizetype width, F found)
{
    char* p = const_cast<char*>(in.constData());
    size_t left = static_cast<size_t>(in.size());
    char out[4 * 256];
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (left > 0) {
        char* o = out;
        size_t outLeft = sizeof(out);
        const char* start = p;
        const size_t rc = iconv(cd, &p, &left, &o, &outLeft);
        const qsizetype taken = (p - start) / width;
        if ((p - start) % width != 0 || o - out != taken * 4) {
            return false;
        }
        const qsizetype first = (start - in.constData()) / width;
        for (qsizetype k = 0; k < taken; ++k) {
            const auto* u = reinterpret_cast<const unsigned char*>(out + 4 * k);
            found(first + k, static_cast<char32_t>(u[0] | u[1] << 8 | u[2] << 16 | u[3] << 24));
        }
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            p += width;
            left -= static_cast<size_t>(width);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return true;
}

/// The single bytes: iconv's, and Windows' own for those iconv refuses.
bool fillSingles(iconv_t cd, DecodeTables& t)
{
    QByteArray bytes;
    for (int c = 0; c < 256; ++c) {
        if (!cp932::isLeadByte(static_cast<unsigned char>(c))) {
            t.single[c] = u'\xFFFD';
            bytes.append(static_cast<char>(c));
        }
    }
    for (const SingleByte& s : kWindowsSingleBytes) {
        t.single[s.byte] = static_cast<char16_t>(QString::fromUtf8(s.utf8).at(0).unicode());
    }
    bool plain = true;
    const bool ok = decodeEach(cd, bytes, 1, [&](qsizetype k, char32_t u) {
        plain = plain && u <= 0xFFFF;
        t.single[static_cast<unsigned char>(bytes.at(k))] = static_cast<char16_t>(u);
    });
    // decodesWhole() takes ASCII eight bytes at a time, unlooked-up.
    return ok && plain && std::none_of(t.single, t.single + 0x80, [](char16_t u) { return u == u'\xFFFD'; });
}

/// The pairs of each lead byte with every byte that can follow it as a trail.
bool fillPairs(iconv_t cd, DecodeTables& t)
{
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!cp932::isLeadByte(static_cast<unsigned char>(lead))) {
            continue;
        }
        QByteArray codes;
        for (int trail = 0; trail < 256; ++trail) {
            if (canBeTrail(trail)) {
                codes.append(static_cast<char>(lead)).append(static_cast<char>(trail));
            }
        }
        char16_t* row = t.pair[leadIndex(static_cast<unsigned char>(lead))];
        bool plain = true;
        const bool ok = decodeEach(cd, codes, 2, [&](qsizetype k, char32_t u) {
            plain = plain && u != 0 && u <= 0xFFFF;
            row[static_cast<unsigned char>(codes.at(2 * k + 1))] = static_cast<char16_t>(u);
        });
        if (!ok || !plain) {
            return false;
        }
    }
    return true;
}

const DecodeTables& decodeTables()
{
    static const DecodeTables tables = [] {
        DecodeTables t;
        const iconv_t cd = iconv_open("UTF-32LE", "CP932");
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            return t;
        }
        t.usable = fillSingles(cd, t) && fillPairs(cd, t);
        iconv_close(cd);
        return t;
    }();
    return tables;
}

/// The yen sign and the overline, which CP932 stores as the ASCII bytes
/// 0x5C and 0x7E: they read back as a backslash and a tilde, another
/// character altogether. (The input methods' 〜, − and the like are stored as
/// their full-width twins, as Windows stores them, and read back so.)
bool readsBackAsAscii(QChar c)
{
    return c == QChar(0x00A5) || c == QChar(0x203E);
}

/// decode() through iconv, for when the tables cannot be made.
QString decodeThroughIconv(const QByteArray& bytes)
{
    QByteArray out;
    // A refused byte stands alone (U+FFFD unless Windows maps it), so a lead
    // byte never takes a line or field delimiter along as its trail byte.
    if (!convert(fromCp932(), bytes, out, decodedSingleByte)) {
        return QString::fromLatin1(bytes);
    }
    return QString::fromUtf8(out);
}

} // namespace

namespace cp932
{

QByteArray encode(const QString& text)
{
    if (text.isEmpty()) {
        return {};
    }
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    const auto substitute = [](const char* in, size_t inLeft) {
        return encodedSingleByte(in, inLeft)
            .value_or(Substitute{QByteArrayLiteral("?"),
                                 static_cast<size_t>(utf8SequenceLength(static_cast<unsigned char>(*in)))});
    };
    if (!convert(toCp932(), utf8, out, substitute)) {
        return text.toLatin1();
    }
    return out;
}

QString decode(const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        return {};
    }
    const DecodeTables& t = decodeTables();
    if (!t.usable) {
        return decodeThroughIconv(bytes);
    }
    // Every byte or pair gives one character, so the text is never longer.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (!isLeadByte(c)) {
            *out++ = t.single[c];
            ++i;
            continue;
        }
        // A refused pair's lead byte stands alone (as U+FFFD), so it never
        // takes a line or field delimiter along as its trail byte.
        const char16_t u = i + 1 < n ? t.pair[leadIndex(c)][p[i + 1]] : 0;
        *out++ = u != 0 ? u : u'\xFFFD';
        i += u != 0 ? 2 : 1;
    }
    text.truncate(out - reinterpret_cast<const char16_t*>(text.constData()));
    return text;
}

bool decodesWhole(const QByteArray& bytes)
{
    const DecodeTables& t = decodeTables();
    if (!t.usable) {
        return !decodeThroughIconv(bytes).contains(QChar::ReplacementCharacter);
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        // Text is mostly ASCII: eight bytes at a time while it is.
        uint64_t word = 0;
        if (i + 8 <= n && (std::memcpy(&word, p + i, sizeof word), (word & 0x8080808080808080ULL) == 0)) {
            i += 8;
            continue;
        }
        const unsigned char c = p[i];
        if (!isLeadByte(c)) {
            if (t.single[c] == u'\xFFFD') {
                return false;
            }
            ++i;
            continue;
        }
        if (i + 1 >= n || t.pair[leadIndex(c)][p[i + 1]] == 0) {
            return false;
        }
        i += 2;
    }
    return true;
}

bool canEncode(const QString& text)
{
    if (text.isEmpty()) {
        return true;
    }
    // The UTF-8 form turns a half of a surrogate pair into "?", which CP932
    // holds: the text itself must be whole first.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate() || readsBackAsAscii(c)) {
            return false;
        }
    }
    QByteArray out;
    bool ok = true;
    const QByteArray utf8 = text.toUtf8();
    convert(toCp932(), utf8, out, [&ok](const char* in, size_t inLeft) {
        if (std::optional<Substitute> single = encodedSingleByte(in, inLeft)) {
            return *single;
        }
        ok = false;
        return Substitute{QByteArray(),
                          static_cast<size_t>(utf8SequenceLength(static_cast<unsigned char>(*in)))};
    });
    return ok;
}

qsizetype byteLength(const QString& text)
{
    return encode(text).size();
}

QByteArray truncate(const QByteArray& bytes, qsizetype maxBytes)
{
    if (maxBytes <= 0) {
        return {};
    }
    if (bytes.size() <= maxBytes) {
        return bytes;
    }
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype width =
            (isLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size()) ? 2 : 1;
        if (i + width > maxBytes) {
            break;
        }
        i += width;
    }
    return bytes.left(i);
}

QString truncateText(const QString& text, qsizetype maxBytes)
{
    const QByteArray bytes = encode(text);
    if (bytes.size() <= maxBytes) {
        return text;
    }
    return decode(truncate(bytes, maxBytes));
}

} // namespace cp932
