#include "cp932.h"

#include <cerrno>
#include <iconv.h>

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

// Runs iconv over the whole input. On an unconvertible sequence, appends
// `replacement` and skips `skip(input)` bytes. Returns false on a broken descriptor.
template <typename Skip>
bool convert(Converter& conv, const QByteArray& input, QByteArray& output, const QByteArray& replacement,
             Skip skip)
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
        output.append(replacement);
        const size_t n = std::min(inLeft, static_cast<size_t>(skip(static_cast<unsigned char>(*in), inLeft)));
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
    if (!convert(toCp932(), utf8, out, QByteArrayLiteral("?"),
                 [](unsigned char c, size_t) { return utf8SequenceLength(c); })) {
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
    // U+FFFD in UTF-8; a lead byte takes its trail byte along only when that
    // trail byte is not itself a line or field delimiter.
    if (!convert(fromCp932(), bytes, out, QByteArrayLiteral("\xEF\xBF\xBD"),
                 [](unsigned char, size_t) { return 1; })) {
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
        } else if (c.isSurrogate()) {
            return false;
        }
    }
    QByteArray out;
    bool ok = true;
    const QByteArray utf8 = text.toUtf8();
    convert(toCp932(), utf8, out, QByteArray(), [&ok](unsigned char c, size_t) {
        ok = false;
        return utf8SequenceLength(c);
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
