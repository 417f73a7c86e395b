#include "cp932.h"

#include <algorithm>
#include <cerrno>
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

/// The yen sign and the overline, which CP932 stores as the ASCII bytes
/// 0x5C and 0x7E: they read back as a backslash and a tilde, another
/// character altogether. (The input methods' 〜, − and the like are stored as
/// their full-width twins, as Windows stores them, and read back so.)
bool readsBackAsAscii(QChar c)
{
    return c == QChar(0x00A5) || c == QChar(0x203E);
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
    QByteArray out;
    // A refused byte stands alone (U+FFFD unless Windows maps it), so a lead
    // byte never takes a line or field delimiter along as its trail byte.
    if (!convert(fromCp932(), bytes, out, decodedSingleByte)) {
        return QString::fromLatin1(bytes);
    }
    return QString::fromUtf8(out);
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
