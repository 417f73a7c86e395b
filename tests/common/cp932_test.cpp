#include "common/text/cp932.h"
#include "common/ui/StoredTextEdit.h"

#include "support/RowName.h"
#include <QStringList>

#include <gtest/gtest.h>

#include <iconv.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace
{

struct CodecCase {
    const char* name;
    QString text;
    QByteArray bytes;
    friend void PrintTo(const CodecCase& c, std::ostream* os) { testsupport::PrintRowName(c, os); }
};

class Cp932RoundTrip : public ::testing::TestWithParam<CodecCase>
{
};

TEST_P(Cp932RoundTrip, EncodesAndDecodesAsWindows)
{
    const auto& c = GetParam();
    EXPECT_EQ(cp932::encode(c.text), c.bytes);
    EXPECT_EQ(cp932::decode(c.bytes), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Cp932RoundTrip,
    ::testing::Values(
        CodecCase{"ascii", u"abc=1"_s, QByteArray("abc=1")},
        CodecCase{"circledOne", u"①"_s, QByteArray("\x87\x40")},
        CodecCase{"fullwidthTilde", u"～"_s, QByteArray("\x81\x60")},
        CodecCase{"halfwidthKana", u"ｶﾞｿﾘﾝ"_s, QByteArray("\xB6\xDE\xBF\xD8\xDD")},
        // 表 and ソ have "\" and "\\" / "[" style trail bytes that a naive byte scan would misread.
        CodecCase{"trailBackslash", u"表"_s, QByteArray("\x95\x5C")},
        CodecCase{"trailBracket", u"ゼ"_s, QByteArray("\x83\x5B")},
        CodecCase{"ideographicSpace", u"　"_s, QByteArray("\x81\x40")},
        // Single bytes outside glibc's table that Windows maps one to one.
        CodecCase{"byte80", QString(QChar(0x0080)), QByteArray("\x80")},
        CodecCase{"byteA0", QString(QChar(0xF8F0)), QByteArray("\xA0")},
        CodecCase{"byteFD", QString(QChar(0xF8F1)), QByteArray("\xFD")},
        CodecCase{"byteFE", QString(QChar(0xF8F2)), QByteArray("\xFE")},
        CodecCase{"byteFF", QString(QChar(0xF8F3)), QByteArray("\xFF")},
        CodecCase{"singleBytesAmongText",
                  u"a"_s + QChar(0x0080) + u"表"_s + QChar(0xF8F3) + u"ｱ"_s + QChar(0xF8F0),
                  QByteArray("a\x80\x95\x5C\xFF\xB1\xA0")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp932, LinuxInputMethodFormsMapAsWindowsDoes)
{
    // Linux input methods type WAVE DASH and MINUS SIGN where Windows has the
    // fullwidth forms; both must land on the Windows bytes.
    EXPECT_EQ(cp932::encode(u"〜"_s), QByteArray("\x81\x60"));
    EXPECT_EQ(cp932::encode(u"−"_s), QByteArray("\x81\x7C"));
}

TEST(Cp932, UnmappableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(cp932::encode(u"a😀b"_s), QByteArray("a?b"));
    EXPECT_FALSE(cp932::canEncode(u"a😀b"_s));
    EXPECT_TRUE(cp932::canEncode(u"ガソリン①～"_s));
}

TEST(Cp932, HalfASurrogatePairCannotBeEncoded)
{
    // The text boxes refuse what canEncode refuses; encode would store "?".
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    const QStringList texts{QString(high), u"a"_s + high + u"b"_s, u"a"_s + low, QString(low) + high};
    for (const QString& text : texts) {
        EXPECT_FALSE(cp932::canEncode(text)) << text.size();
        EXPECT_EQ(cp932::encode(text).count('?'), text.count(high) + text.count(low));
    }

    // The boxes whose text is stored go by canEncode.
    StoredText::Validator validator(nullptr);
    QString typed = u"ガソリン"_s + high;
    int pos = 0;
    EXPECT_EQ(validator.validate(typed, pos), QValidator::Invalid);
    EXPECT_EQ(StoredText::FitMemo(u"メモ"_s + low + u"です"_s, 100), u"メモです"_s);
}

TEST(Cp932, WhatWouldReadBackAsAnotherCharacterIsTakenInItsStoredForm)
{
    // The yen sign and the overline are stored as 0x5C and 0x7E, which read
    // back as a backslash and a tilde.
    EXPECT_EQ(cp932::decode(cp932::encode(u"\u00A5\u203E"_s)), u"\\~"_s);
    EXPECT_FALSE(cp932::canEncode(u"\u00A5"_s));
    EXPECT_FALSE(cp932::canEncode(u"a\u203E"_s));
    // What the input methods give and Windows stores as a full-width twin stays.
    EXPECT_TRUE(cp932::canEncode(u"\u301C\u2212\u00A2\u00A3\u00AC\u2014\u2016"_s));

    StoredText::Validator validator(nullptr);
    QString typed = u"\u00A51,000\u203E"_s;
    int pos = 3;
    EXPECT_EQ(validator.validate(typed, pos), QValidator::Acceptable);
    EXPECT_EQ(typed, u"\uFFE51,000\uFFE3"_s);
    EXPECT_EQ(cp932::decode(cp932::encode(typed)), typed);
    EXPECT_EQ(StoredText::FitMemo(u"\u00A5\n\u203E"_s), u"\uFFE5\n\uFFE3"_s);
}

TEST(Cp932, InvalidBytesDecodeToReplacementWithoutLosingTheRest)
{
    const QString s = cp932::decode(QByteArray("a\x85\x40z"));
    EXPECT_TRUE(s.startsWith(u'a'));
    EXPECT_TRUE(s.endsWith(u'z'));
    EXPECT_TRUE(s.contains(QChar(0xFFFD)));
}

/// What glibc's iconv makes of the bytes when it takes them whole, as one
/// string; nothing when it refuses any of them.
std::optional<QString> iconvReads(const QByteArray& bytes)
{
    const iconv_t cd = iconv_open("UTF-8", "CP932");
    char out[64];
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* o = out;
    size_t outLeft = sizeof(out);
    const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || inLeft != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(out, o - out);
}

TEST(Cp932, EveryCodeReadsAsIconvReadsIt)
{
    // Every byte after every lead byte: what iconv takes whole reads the
    // same; what it refuses leaves the lead byte alone as U+FFFD, and the
    // second byte is read on its own.
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!cp932::isLeadByte(static_cast<unsigned char>(lead))) {
            continue;
        }
        for (int second = 0; second < 256; ++second) {
            const char bytes[] = {static_cast<char>(lead), static_cast<char>(second)};
            const QByteArray pair(bytes, 2);
            const std::optional<QString> whole = iconvReads(pair);
            const QString expected = whole && whole->size() == 1
                                         ? *whole
                                         : QChar::ReplacementCharacter + cp932::decode(pair.right(1));
            ASSERT_EQ(cp932::decode(pair), expected) << std::hex << lead << ' ' << second;
            EXPECT_EQ(cp932::decodesWhole(pair), !expected.contains(QChar::ReplacementCharacter))
                << std::hex << lead << ' ' << second;
        }
    }
    // Every single byte iconv takes reads the same (the others are the rows above).
    for (int c = 0; c < 256; ++c) {
        const QByteArray single(1, static_cast<char>(c));
        if (const std::optional<QString> read = iconvReads(single)) {
            EXPECT_EQ(cp932::decode(single), *read) << std::hex << c;
        }
    }
}

TEST(Cp932, DecodesWholeWhereNoByteIsLeftUnread)
{
    EXPECT_TRUE(cp932::decodesWhole(QByteArray()));
    EXPECT_TRUE(cp932::decodesWhole(QByteArray("[2009/01/01 8:00:00]\r\nMemo=\x83\x49\x83\x43\x83\x8b\r\n")));
    EXPECT_TRUE(cp932::decodesWhole(QByteArray("x\x80\xA0\xFD\xFE\xFF\xB1")));
    // A lead byte at the end, or before a byte that cannot follow it, after
    // a long run of ASCII.
    EXPECT_FALSE(cp932::decodesWhole(QByteArray("0123456789abcdef\x83")));
    EXPECT_FALSE(cp932::decodesWhole(QByteArray("0123456789abcdef\x83\r\n")));
    // A pair no character has.
    EXPECT_FALSE(cp932::decodesWhole(QByteArray("a\x85\x40z")));
}

TEST(Cp932, WindowsSingleBytesSurviveAReadAndWrite)
{
    // A value holding them is written back as it was read, and the text
    // boxes let them through.
    const QByteArray stored("x\x80\xA0\xFD\xFE\xFFy\x82\xA0");
    const QString text = cp932::decode(stored);
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));
    EXPECT_EQ(cp932::encode(text), stored);
    EXPECT_TRUE(cp932::canEncode(text));
    EXPECT_EQ(cp932::byteLength(text), stored.size());
    // "\x81\x80" is one character (÷), not a lead byte and 0x80.
    EXPECT_EQ(cp932::decode(QByteArray("\x81\x80")), u"÷"_s);
}

TEST(Cp932, TruncateNeverSplitsACharacter)
{
    const QByteArray bytes = cp932::encode(u"aあい"_s); // 1 + 2 + 2 bytes
    EXPECT_EQ(cp932::truncate(bytes, 4), cp932::encode(u"aあ"_s));
    EXPECT_EQ(cp932::truncate(bytes, 3), cp932::encode(u"aあ"_s));
    EXPECT_EQ(cp932::truncate(bytes, 2), QByteArray("a"));
    EXPECT_EQ(cp932::truncateText(u"あいう"_s, 5), u"あい"_s);
    EXPECT_EQ(cp932::byteLength(u"aｱあ"_s), 4);
}

} // namespace
