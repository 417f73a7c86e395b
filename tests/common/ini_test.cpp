/*
 * Exercises the INI layer from two sides: the Ini_ functions against real files in the fixture's
 * folder, and IniDocument against byte strings in memory. A typical test writes raw bytes, calls
 * the layer, then compares the file's bytes, the messages collected in ui and the entries in
 * Error.log. The layer keeps state between calls, namely a cache of parsed files, a list of places
 * whose write failures stay quiet and a count of saves that must fail, so the order of calls
 * inside a test matters. The later tests fork, start threads and take the folder's lock to prove
 * that writers neither lose each other's keys nor read stale content.
 */
#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/failure/mDebug.h"
#include "common/files/AtomicFile.h"
#include "common/files/FolderHandle.h"
#include "common/files/StoredFile.h"
#include "common/ini/IniCache.h"
#include "common/ini/IniDocument.h"
#include "common/ini/mIniFile.h"
#include "common/text/cp932.h"
#include "support/RowName.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::readBytes;
using testsupport::writeBytes;
using testsupport::writeCp932;

namespace
{

/// The first line of every message: the INI layer's own text, with the
/// file and the reason beneath it.
QStringList firstLines(const QStringList& texts)
{
    QStringList out;
    for (const QString& t : texts) {
        // Takes the part before the first line break, or the whole text when there is none.
        out << t.section(u'\n', 0, 0);
    }
    return out;
}

// Adds the file under test and a look into the log to the program folder fixture. Tests reach the
// file through ini(), so they share one name but not its content.
class IniTest : public testsupport::ProgramFolderTest
{
protected:
    QString ini() const { return path(u"Test.ini"_s); }
    // The raw bytes, not decoded text: the log is CP932 and expected text has to be encoded before
    // it is compared.
    QByteArray errorLog() const { return readBytes(path(u"Error.log"_s)); }
    // The place must be the complete call as logged, arguments included. The line break after the
    // number is part of the search, so that error 5 is not found in an entry for 52.
    bool logged(const QString& place, int number) const
    {
        const QByteArray log = errorLog();
        return log.contains(cp932::encode(u"プロシージャ名 = "_s + place + u" でエラー"_s)) &&
               log.contains(cp932::encode(u"(Number) =  "_s + QString::number(number) + u"\r\n"_s));
    }
};

// ---------------------------------------------------------------- reading

struct ReadCase {
    const char* name;
    QString content; // written as CP932 with CR LF
    QString section;
    QString key;
    // Returned when the key is missing and also when its value is empty, with trailing blanks cut
    // off, except that a default of nothing but blanks comes back as it is.
    QString defaultValue;
    QString expected;
    // Defined inside the struct, this is found only through its argument type, which is how
    // GoogleTest looks for a printer.
    friend void PrintTo(const ReadCase& c, std::ostream* os) { testsupport::PrintRowName(c, os); }
};

// WithParamInterface adds the row to a fixture that already derives from the test base class;
// TestWithParam would bring in that base a second time.
class IniRead : public IniTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(IniRead, ReadsAsThePrivateProfileFunctions)
{
    const ReadCase& c = GetParam();
    writeCp932(ini(), c.content);
    EXPECT_EQ(Ini_GetString(c.section, c.key, c.defaultValue, ini()), c.expected);
    // A missing key or an odd line is no error, so reading has to stay silent.
    EXPECT_TRUE(ui->messages.empty());
}

// The rows fix the order of the steps as well as their results. In valueEndsAtNul the quotes go
// first and the text is cut at the NUL afterwards, giving a; cutting first would leave an unpaired
// quote, which is kept. In firstDuplicateSectionWins the key B stands only in the second copy of
// the section, and the default comes back, so copies are not merged.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniRead,
    ::testing::Values(
        ReadCase{"missingKeyGivesDefault", u"[S]\nA=1\n"_s, u"S"_s, u"B"_s, u"x"_s, u"x"_s},
        ReadCase{"missingSectionGivesDefault", u"[S]\nA=1\n"_s, u"T"_s, u"A"_s, u"x"_s, u"x"_s},
        ReadCase{"emptyValueGivesDefault", u"[S]\nA=\n"_s, u"S"_s, u"A"_s, u"x"_s, u"x"_s},
        ReadCase{"emptyQuotesGiveDefault", u"[S]\nA=\"\"\n"_s, u"S"_s, u"A"_s, u"x"_s, u"x"_s},
        ReadCase{"value", u"[S]\nA=y\n"_s, u"S"_s, u"A"_s, u"x"_s, u"y"_s},
        ReadCase{"blanksAroundTrimmed", u"[S]\n  A \t=  y z \t\n"_s, u"S"_s, u"A"_s, u""_s, u"y z"_s},
        ReadCase{"enclosingQuotesRemoved", u"[S]\nA=\"  y  \"\n"_s, u"S"_s, u"A"_s, u""_s, u"  y  "_s},
        ReadCase{"singleQuotesRemovedToo", u"[S]\nA='y'\n"_s, u"S"_s, u"A"_s, u""_s, u"y"_s},
        ReadCase{"unpairedQuoteKept", u"[S]\nA=\"y\n"_s, u"S"_s, u"A"_s, u""_s, u"\"y"_s},
        ReadCase{"valueEndsAtNul", u"[S]\nA=\"a\0b\"\n"_s, u"S"_s, u"A"_s, u""_s, u"a"_s},
        ReadCase{"valueAfterFirstEquals", u"[S]\nA=b=c\n"_s, u"S"_s, u"A"_s, u""_s, u"b=c"_s},
        ReadCase{"sectionCaseIgnored", u"[Main]\nWidth=5\n"_s, u"mAIN"_s, u"width"_s, u""_s, u"5"_s},
        ReadCase{"namesTrimmedOnBothSides", u"[ Main ]\nWidth=5\n"_s, u" Main"_s, u"Width "_s, u""_s, u"5"_s},
        ReadCase{"firstDuplicateSectionWins", u"[S]\nA=1\n[T]\n[s]\nA=2\nB=3\n"_s, u"S"_s, u"B"_s, u"x"_s,
                 u"x"_s},
        ReadCase{"firstDuplicateKeyWins", u"[S]\nA=1\na=2\n"_s, u"S"_s, u"A"_s, u""_s, u"1"_s},
        ReadCase{"commentIsNoKey", u"[S]\n;A=1\n"_s, u"S"_s, u";A"_s, u"x"_s, u"x"_s},
        ReadCase{"lineWithoutEqualsReadsAsMissing", u"[S]\nA\nB=2\n"_s, u"S"_s, u"A"_s, u"x"_s, u"x"_s},
        ReadCase{"keyAfterLineWithoutEquals", u"[S]\nA\nB=2\n"_s, u"S"_s, u"B"_s, u"x"_s, u"2"_s},
        ReadCase{"loneBracketIsNoSection", u"[S]\n[\nB=2\n"_s, u"S"_s, u"B"_s, u"x"_s, u"2"_s},
        ReadCase{"headerTrailingTextIgnored", u"[S] ; note\nB=2\n"_s, u"S"_s, u"B"_s, u"x"_s, u"2"_s},
        ReadCase{"keysBeforeFirstSectionUnreachable", u"A=1\n[S]\n"_s, u""_s, u"A"_s, u"x"_s, u"x"_s},
        ReadCase{"defaultLosesTrailingBlanks", u"[S]\n"_s, u"S"_s, u"A"_s, u" x  "_s, u" x"_s},
        ReadCase{"blankDefaultComesBackUnchanged", u"[S]\n"_s, u"S"_s, u"A"_s, u"   "_s, u"   "_s},
        ReadCase{"circledDigitAndWaveDash", u"[燃費]\nメモ=①～②\n"_s, u"燃費"_s, u"メモ"_s, u""_s, u"①～②"_s},
        ReadCase{"halfwidthKana", u"[ｶﾞｿﾘﾝ]\nｷｰ=ﾚｷﾞｭﾗｰ\n"_s, u"ｶﾞｿﾘﾝ"_s, u"ｷｰ"_s, u""_s, u"ﾚｷﾞｭﾗｰ"_s},
        // ソ and 表 end in "\", ゼ in "[", ゾ in "]": none of them may be read as that character.
        ReadCase{"trailBytesInNames", u"[ソフト表ゾ]\nゼ表=ソ\\表ゾ]\n"_s, u"ソフト表ゾ"_s, u"ゼ表"_s, u""_s,
                 u"ソ\\表ゾ]"_s},
        ReadCase{"trailBracketNoHeader", u"[S]\n[ゾ\nB=2\n"_s, u"S"_s, u"B"_s, u"x"_s, u"2"_s},
        // ア is 83 41 and ヂ 83 61: folding the trail byte would make them equal.
        ReadCase{"trailLettersNotFolded", u"[ア]\nA=1\n"_s, u"ヂ"_s, u"A"_s, u"x"_s, u"x"_s},
        ReadCase{"fullwidthLettersNotFolded", u"[Ａ]\nA=1\n"_s, u"ａ"_s, u"A"_s, u"x"_s, u"x"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// Each typed reader falls back to its own default, and reading does not create the file.
TEST_F(IniTest, MissingFileReadsAsEmpty)
{
    EXPECT_EQ(Ini_GetString(u"S"_s, u"A"_s, u"d"_s, ini()), u"d"_s);
    EXPECT_EQ(Ini_GetLng(u"S"_s, u"A"_s, 7, ini()), 7);
    EXPECT_TRUE(Ini_GetBool(u"S"_s, u"A"_s, true, ini()));
    EXPECT_FALSE(QFile::exists(ini()));
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(IniTest, LinesEndInCrLfLfOrCr)
{
    // Each kind of line end appears, and LF followed by CR makes two ends with an empty line
    // between them. The last line has no end at all and still counts.
    writeBytes(ini(), "[S]\nA=1\rB=2\r\nC=3\n\r[T]\rD=4");
    EXPECT_EQ(Ini_GetString(u"S"_s, u"A"_s, {}, ini()), u"1"_s);
    EXPECT_EQ(Ini_GetString(u"S"_s, u"B"_s, {}, ini()), u"2"_s);
    EXPECT_EQ(Ini_GetString(u"S"_s, u"C"_s, {}, ini()), u"3"_s);
    EXPECT_EQ(Ini_GetString(u"T"_s, u"D"_s, {}, ini()), u"4"_s);
}

TEST_F(IniTest, LongValueIsCutAt1023BytesOnACharacterBoundary)
{
    // 1022 ASCII bytes and a two-byte character: the character would end at
    // byte 1024, so it is dropped whole rather than split.
    const QString onBoundary = QString(1022, u'x') + u"あい"_s;
    // 1021 bytes and one two-byte character make exactly 1023, so the first character fits and the
    // second is dropped.
    const QString fits = QString(1021, u'x') + u"あい"_s;
    writeCp932(ini(),
               u"[S]\nA="_s + onBoundary + u"\nB="_s + fits + u"\nC="_s + QString(1500, u'y') + u"\n"_s);
    EXPECT_EQ(Ini_GetString(u"S"_s, u"A"_s, {}, ini()), QString(1022, u'x'));
    EXPECT_EQ(Ini_GetString(u"S"_s, u"B"_s, {}, ini()), QString(1021, u'x') + u"あ"_s);
    // With one-byte characters the cut falls on byte 1023 exactly.
    EXPECT_EQ(Ini_GetString(u"S"_s, u"C"_s, {}, ini()), QString(1023, u'y'));
}

TEST_F(IniTest, DamagedBytesReadWithoutHarmToTheirNeighbours)
{
    // A lead byte before the line break, bytes that are no CP932 at all, and
    // a lead byte before "=": the line breaks and "=" still count.
    writeBytes(ini(), "[S]\r\nA=x\x83\r\nB=\xFF\xFD\r\nC\x83=3\r\nD=4\r\n");
    EXPECT_EQ(Ini_GetString(u"S"_s, u"D"_s, {}, ini()), u"4"_s);
    // What damaged bytes decode to is left open; the test asks only that something is returned and
    // that the lines around them stay readable.
    EXPECT_FALSE(Ini_GetString(u"S"_s, u"A"_s, {}, ini()).isEmpty());
    EXPECT_FALSE(Ini_GetString(u"S"_s, u"B"_s, {}, ini()).isEmpty());
    EXPECT_EQ(Ini_GetLng(u"S"_s, u"D"_s, 0, ini()), 4);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(IniTest, FileOfSeveralMegabytesWithoutLineBreaks)
{
    QByteArray bytes = "[S]\r\nA=1\r\nJunk=";
    // The repeated byte is a CP932 lead byte that is valid as a trail byte too, so the run reads
    // as two-byte characters and gives the scanner no line break for six megabytes.
    bytes.append(QByteArray(6 * 1024 * 1024, '\x83'));
    bytes.append("\r\n[T]\r\nB=2\r\n");
    writeBytes(ini(), bytes);
    EXPECT_EQ(Ini_GetString(u"T"_s, u"B"_s, {}, ini()), u"2"_s);
    // The limit is 1023 bytes, so 511 whole characters fit, which take 1022 bytes.
    EXPECT_EQ(Ini_GetString(u"S"_s, u"Junk"_s, {}, ini()).size(), 1023 / 2);
    Ini_SetString(u"S"_s, u"A"_s, u"9"_s, ini());
    // The expected file is the original with one value exchanged, so the long line has to be
    // copied through an edit and not re-encoded or shortened to what a read returns.
    bytes.replace("A=1", "A=9");
    EXPECT_EQ(readBytes(ini()), bytes);
}

// ---------------------------------------------------------------- numbers and Booleans

struct NumberCase {
    const char* name;
    QString value;
    // 0 when the value does not start with a number; the default of 77 is for a value that is
    // missing or empty.
    int32_t expected;
    friend void PrintTo(const NumberCase& c, std::ostream* os) { testsupport::PrintRowName(c, os); }
};

class IniGetLng : public IniTest, public ::testing::WithParamInterface<NumberCase>
{
};

// The default is 77, a number no row contains, so a 77 in the result can only be the default.
TEST_P(IniGetLng, TakesTheLeadingInteger)
{
    writeCp932(ini(), u"[S]\nN="_s + GetParam().value + u"\n"_s);
    EXPECT_EQ(Ini_GetLng(u"S"_s, u"N"_s, 77, ini()), GetParam().expected);
}

// Reading stops at the first character that is not part of the integer: "12.9km" gives 12, and "-
// 5" gives 0 because a blank follows the sign. 4294967297 is 2 to the power of 32 plus 1, so its
// low 32 bits leave 1.
INSTANTIATE_TEST_SUITE_P(
    Values, IniGetLng,
    ::testing::Values(NumberCase{"negative", u"-120"_s, -120}, NumberCase{"plusSign", u"+5"_s, 5},
                      NumberCase{"trailingText", u"12.9km"_s, 12}, NumberCase{"noDigits", u"abc"_s, 0},
                      NumberCase{"empty", u""_s, 77}, NumberCase{"quoted", u"\"42\""_s, 42},
                      NumberCase{"blankAfterSign", u"- 5"_s, 0}, NumberCase{"hexIsNotRead", u"0x10"_s, 0},
                      NumberCase{"int32Min", u"-2147483648"_s, INT32_MIN},
                      // Too large for 32 bits: wraps around as on Windows.
                      NumberCase{"wrapsAround", u"4294967297"_s, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct BoolCase {
    const char* name;
    QString value;
    bool expected;
    friend void PrintTo(const BoolCase& c, std::ostream* os) { testsupport::PrintRowName(c, os); }
};

class IniGetBool : public IniTest, public ::testing::WithParamInterface<BoolCase>
{
};

TEST_P(IniGetBool, ConvertsAsTheRuntime)
{
    writeCp932(ini(), u"[S]\nB="_s + GetParam().value + u"\n"_s);
    // The default is the opposite of the expected result, so a value that was not understood and
    // fell back to the default would fail the row.
    EXPECT_EQ(Ini_GetBool(u"S"_s, u"B"_s, !GetParam().expected, ini()), GetParam().expected);
    EXPECT_TRUE(ui->messages.empty());
}

// Numbers count as true unless they are zero, whatever their form: 1.5 is true, while 0.00 and the
// hexadecimal &H0 are false. The words are matched without regard to case, and blanks inside
// quotes do not matter.
INSTANTIATE_TEST_SUITE_P(
    Values, IniGetBool,
    ::testing::Values(BoolCase{"lowerTrue", u"true"_s, true}, BoolCase{"upperFalse", u"FALSE"_s, false},
                      BoolCase{"zero", u"0"_s, false}, BoolCase{"minusOne", u"-1"_s, true},
                      BoolCase{"quotedBlanks", u"\" -1 \""_s, true}, BoolCase{"fraction", u"1.5"_s, true},
                      BoolCase{"zeroFraction", u"0.00"_s, false}, BoolCase{"hexZero", u"&H0"_s, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniTest, UnreadableBooleanIsATypeMismatch)
{
    writeCp932(ini(), u"[S]\nB=yes\n"_s);
    // An unreadable value gives False and not the caller's default, which is True here to tell the
    // two apart.
    EXPECT_FALSE(Ini_GetBool(u"S"_s, u"B"_s, true, ini()));
    ASSERT_EQ(ui->messageTexts(),
              QStringList{u"INIファイル取得エラー\n"_s + ini() +
                          u"\n[S] の B の値「yes」は True か False として読めません。"_s});
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    // The log names the call with its arguments and carries 13, the number of a type mismatch.
    EXPECT_TRUE(logged(u"Ini_GetBool(S, B, True, "_s + ini() + u")"_s, 13));
    // A settings file of the program folder says it once a run.
    EXPECT_FALSE(Ini_GetBool(u"S"_s, u"B"_s, true, ini()));
    // The second read fails in the same way, but the message count stays at one.
    EXPECT_EQ(ui->messages.size(), 1u);
}

// ---------------------------------------------------------------- writing

TEST_F(IniTest, WritingCreatesFileSectionAndKey)
{
    // The file does not exist yet; the first write creates the file, the section and the key
    // together.
    Ini_SetString(u"燃費"_s, u"メモ"_s, u"①～"_s, ini());
    Ini_SetLng(u"燃費"_s, u"Od"_s, -120, ini());
    Ini_SetBool(u"Main"_s, u"Top"_s, true, ini());
    // New sections follow directly, without a blank line between them, and keys stand in the order
    // in which they were written.
    EXPECT_EQ(readBytes(ini()), cp932::encode(u"[燃費]\r\nメモ=①～\r\nOd=-120\r\n[Main]\r\nTop=True\r\n"_s));
    EXPECT_EQ(Ini_GetLng(u"燃費"_s, u"od"_s, 0, ini()), -120);
    EXPECT_TRUE(Ini_GetBool(u"MAIN"_s, u"top"_s, false, ini()));
    // A save goes through a temporary file, and none may stay behind.
    EXPECT_TRUE(testsupport::leftoverTemps(folder()).isEmpty());
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(IniTest, LineBreaksInAValueAreWrittenAsJoiner)
{
    // CR LF counts as one break and a lone CR or LF as one each, so four joiners result.
    Ini_SetString(u"S"_s, u"Memo"_s, u"a\r\nb\rc\nd\n"_s, ini());
    EXPECT_EQ(readBytes(ini()), QByteArray("[S]\r\nMemo=a<>b<>c<>d<>\r\n"));
    // Reading leaves the joiner in place; turning it back into line breaks is up to the caller.
    EXPECT_EQ(Ini_GetString(u"S"_s, u"Memo"_s, {}, ini()), u"a<>b<>c<>d<>"_s);
}

struct EditCase {
    const char* name;
    // The change under test. Some rows also check the return value inside it, so a failure there
    // is reported for the same row.
    std::function<void(const QString& file)> edit;
    // The complete file afterwards, so that a byte changed anywhere else is noticed.
    QByteArray expected;
    friend void PrintTo(const EditCase& c, std::ostream* os) { testsupport::PrintRowName(c, os); }
};

// Odd lines that must survive any edit byte for byte: LF-only and CR-only
// ends, a comment, blank lines, a lone "[", a line without "=", a header with
// trailing text, bytes that are no CP932, trail bytes equal to "[" and "\",
// and a last line without a line break.
const QByteArray kOdd = "; comment\r\n"
                        "[Main] ; trailing\n"
                        "  Width = 100 \r"
                        "NoEquals\r\n"
                        "\r\n"
                        "[\r\n"
                        "[\x83\x5B\x83\x5C]\r\n"    // [ゼソ]
                        "\x95\x5C=\x83\x5C\xFF\r\n" // 表=ソ and a stray byte
                        "\r\n"
                        "; end\r\n"
                        "[main]\r\n"
                        "Width=dup\r\n"
                        "[Last]\r\n"
                        "K=1";

class IniEdit : public IniTest, public ::testing::WithParamInterface<EditCase>
{
};

// Each row starts from the same odd file and makes one change, so the difference between kOdd and
// the expected bytes is exactly what that call may touch.
TEST_P(IniEdit, KeepsEveryOtherLineByteForByte)
{
    writeBytes(ini(), kOdd);
    GetParam().edit(ini());
    EXPECT_EQ(readBytes(ini()), GetParam().expected);
    EXPECT_TRUE(testsupport::leftoverTemps(folder()).isEmpty());
    EXPECT_TRUE(ui->messages.empty());
}

QByteArray replaced(QByteArray bytes, const QByteArray& from, const QByteArray& to)
{
    // The array is taken by value, so kOdd itself is not altered. QByteArray replaces each
    // occurrence it finds, so the bytes searched for must occur once in the file.
    return bytes.replace(from, to);
}

// A changed line is written anew as name, "=", value and CR LF: its blanks go, but the name keeps
// the spelling of the file, Width, although the caller wrote width. An unchanged value leaves the
// line with its blanks and its missing break. A new key goes right after the section's last key
// line, before the blank lines and comments that follow. Deleting a section takes each copy of it,
// with the stray lines inside, and deleting something missing counts as success.
INSTANTIATE_TEST_SUITE_P(
    Edits, IniEdit,
    ::testing::Values(
        EditCase{"changeKey", [](const QString& f) { Ini_SetString(u"MAIN"_s, u"width"_s, u"200"_s, f); },
                 replaced(kOdd, "  Width = 100 \r", "Width=200\r\n")},
        EditCase{"sameValueKeepsTheLastLineWithoutBreak",
                 [](const QString& f) { Ini_SetString(u"Last"_s, u"K"_s, u"1"_s, f); }, kOdd},
        EditCase{"sameValueKeepsTheSpelledLine",
                 [](const QString& f) { Ini_SetLng(u"Main"_s, u"Width"_s, 100, f); }, kOdd},
        EditCase{"changedLastLineGetsItsLineBreak",
                 [](const QString& f) { Ini_SetString(u"Last"_s, u"K"_s, u"2"_s, f); },
                 replaced(kOdd, "\r\nK=1", "\r\nK=2\r\n")},
        EditCase{"newKeyAfterLastKeyLine",
                 [](const QString& f) { Ini_SetString(u"ゼソ"_s, u"Height"_s, u"表"_s, f); },
                 replaced(kOdd, "\xFF\r\n", "\xFF\r\nHeight=\x95\x5C\r\n")},
        EditCase{"newKeyAfterLineWithoutBreak", [](const QString& f) { Ini_SetLng(u"Last"_s, u"N"_s, 2, f); },
                 kOdd + "\r\nN=2\r\n"},
        EditCase{"newSectionAtEnd", [](const QString& f) { Ini_SetBool(u"New"_s, u"B"_s, false, f); },
                 kOdd + "\r\n[New]\r\nB=False\r\n"},
        EditCase{"deleteKey", [](const QString& f) { EXPECT_EQ(Ini_DelKey(u"ゼソ"_s, u"表"_s, f), 1); },
                 replaced(kOdd, "\x95\x5C=\x83\x5C\xFF\r\n", "")},
        EditCase{"deleteMissingKeyLeavesFile",
                 [](const QString& f) { EXPECT_EQ(Ini_DelKey(u"Main"_s, u"Nope"_s, f), 1); }, kOdd},
        EditCase{"deleteSectionRemovesEveryCopy",
                 [](const QString& f) { EXPECT_EQ(Ini_DelSection(u"Main"_s, f), 1); },
                 QByteArray("; comment\r\n"
                            "[\x83\x5B\x83\x5C]\r\n"
                            "\x95\x5C=\x83\x5C\xFF\r\n"
                            "\r\n"
                            "; end\r\n"
                            "[Last]\r\n"
                            "K=1")},
        EditCase{"deleteMissingSectionLeavesFile",
                 [](const QString& f) { EXPECT_EQ(Ini_DelSection(u"Nope"_s, f), 1); }, kOdd}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing to delete is a success, shown by the return value 1, and it must not leave an empty file
// behind.
TEST_F(IniTest, DeletingFromAMissingFileCreatesNothing)
{
    EXPECT_EQ(Ini_DelSection(u"S"_s, ini()), 1);
    EXPECT_EQ(Ini_DelKey(u"S"_s, u"K"_s, ini()), 1);
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(IniTest, WriteIntoMissingFolderFails)
{
    // Only the file is created on demand. A folder that does not exist makes the save fail and is
    // not created either.
    const QString file = path(u"missing/Test.ini"_s);
    Ini_SetString(u"S"_s, u"K"_s, u"v"_s, file);
    EXPECT_EQ(Ini_DelSection(u"S"_s, file), 0);
    const QString reason = u"保存先のフォルダーがありません。"_s;
    // A failed write and a failed delete have headlines of their own, followed by the file and the
    // same reason.
    EXPECT_EQ(ui->messageTexts(),
              (QStringList{u"INIファイル設定エラー\n"_s + file + u"\n"_s + reason,
                           u"INIファイルセクション削除エラー\n"_s + file + u"\n"_s + reason}));
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    // A save that fails is logged under 31036, with the arguments of the call that wanted it.
    EXPECT_TRUE(logged(u"Ini_SetString(S, K, v, "_s + file + u")"_s, 31036));
    EXPECT_TRUE(logged(u"Ini_DelSection(S, "_s + file + u")"_s, 31036));
    EXPECT_TRUE(errorLog().contains(cp932::encode(reason)));
    EXPECT_FALSE(QFileInfo::exists(path(u"missing"_s)));
}

TEST_F(IniTest, FailedSaveLeavesTheOldFileIntact)
{
    writeBytes(ini(), "[S]\nK=1\n");
    // Two failures are ordered because two saves follow: the changed value here and the deletion
    // further down.
    AtomicFile::failNextSaves(2);
    Ini_SetString(u"S"_s, u"K"_s, u"2"_s, ini());
    EXPECT_EQ(readBytes(ini()), QByteArray("[S]\nK=1\n"));
    EXPECT_EQ(ui->messageTexts(),
              QStringList{u"INIファイル設定エラー\n"_s + ini() + u"\nディスクの空きが足りません。"_s});
    EXPECT_EQ(Ini_DelKey(u"S"_s, u"K"_s, ini()), 0);
    // The value 2 was not saved, so it must not have entered the cache either; a read still gives
    // what is on disk.
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, ini()), u"1"_s);
    EXPECT_TRUE(testsupport::leftoverTemps(folder()).isEmpty());
}

TEST_F(IniTest, FolderInPlaceOfTheFileReadsEmptyAndIsNeverReplaced)
{
    ASSERT_TRUE(QDir().mkpath(ini()));
    // Reading treats a folder of that name like a missing file and says nothing.
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, u"d"_s, ini()), u"d"_s);
    EXPECT_TRUE(ui->messages.empty());
    // Writing differs from reading here: since the present content could not be loaded, replacing
    // it might destroy it, so the write is refused and the reason is shown.
    Ini_SetString(u"S"_s, u"K"_s, u"v"_s, ini());
    EXPECT_EQ(ui->messageTexts(), QStringList{u"INIファイル設定エラー\n"_s + ini() +
                                              u"\nファイルを読み込めないため、上書きしませんでした。"_s});
    EXPECT_TRUE(QFileInfo(ini()).isDir());
    EXPECT_TRUE(testsupport::leftoverTemps(folder()).isEmpty());
}

TEST_F(IniTest, ReadOnlyFileIsNotReplaced)
{
    // Refused as root too, as Windows refuses an administrator.
    writeBytes(ini(), "[S]\r\nK=1\r\n");
    // The write permission is taken from the file alone. The folder stays writable, so a save by
    // rename would succeed if the layer did not look at the file's own mode first.
    ASSERT_TRUE(QFile::setPermissions(ini(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    Ini_SetString(u"S"_s, u"K"_s, u"2"_s, ini());
    EXPECT_EQ(Ini_DelKey(u"S"_s, u"K"_s, ini()), 0);
    EXPECT_EQ(readBytes(ini()), QByteArray("[S]\r\nK=1\r\n"));
    const QString reason = u"\n読み取り専用か、書き込みが許可されていません。"_s;
    EXPECT_EQ(ui->messageTexts(), (QStringList{u"INIファイル設定エラー\n"_s + ini() + reason,
                                               u"INIファイルキー削除エラー\n"_s + ini() + reason}));
    EXPECT_TRUE(logged(u"Ini_SetString(S, K, 2, "_s + ini() + u")"_s, 31036));
}

// A file no reader would open again is never written: a note or purchase
// saved into a log near the readers' bound is refused, and the log stays.
TEST_F(IniTest, AnEditPastTheReadersBoundIsRefusedAndTheFileStays)
{
    const QByteArray head = "[S]\r\nK=1\r\n; ";
    // Pads the comment so that the file ends ten bytes below the bound: the subtraction takes off
    // the head and the closing CR LF.
    const QByteArray before =
        head + QByteArray(StoredFile::kDefaultMaxBytes - 10 - head.size() - 2, 'x') + "\r\n";
    writeBytes(ini(), before);
    // Empties the cache so that the next access has to read the large file from disk.
    IniCache::clear();
    // The new line takes 207 bytes, made of five for the name and "=", 200 for the value and two
    // for the line break, where ten are free.
    Ini_SetString(u"S"_s, u"Memo"_s, QString(200, u'm'), ini());
    EXPECT_EQ(readBytes(ini()).size(), before.size());
    IniCache::clear();
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, QString(), ini()), u"1"_s) << "still read";
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->messages[0].text.contains(u"64 MB"_s)) << ui->messages[0].text.toStdString();
    // At the bound itself it is saved.
    ui->clear();
    // The value grows from one character to eleven, ten bytes more, which makes the file exactly
    // as large as the bound allows.
    Ini_SetString(u"S"_s, u"K"_s, u"12345678901"_s, ini());
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(readBytes(ini()).size(), StoredFile::kDefaultMaxBytes);
}

// ---------------------------------------------------------------- enumerations

TEST_F(IniTest, EnumKeyListsKeyNamesInFileOrder)
{
    // The three keys come from " b =1", "=v" and the two-byte name. Comment and blank lines are
    // not listed, a line starting with "=" is a key with an empty name, and the second copy of the
    // section adds nothing.
    writeBytes(ini(), "[S]\r\n; c\r\n b =1\r\n\r\n=v\r\n\x83\x5C=2\r\n[T]\r\nX=1\r\n[s]\r\nY=1\r\n");
    // Longer than the result on purpose: the old entries must all be gone afterwards, not just the
    // first three.
    QStringList keys{u"old1"_s, u"old2"_s, u"old3"_s, u"old4"_s, u"old5"_s};
    EXPECT_EQ(Ini_EnumKey(u"S"_s, keys, ini()), 3);
    EXPECT_EQ(keys, (QStringList{u"b"_s, QString(), u"ソ"_s}));
}

// Without any key the count is 0 and the caller's list keeps its old content, so callers have to
// go by the count. The section without lines, the one with just a comment and the missing one
// behave alike.
TEST_F(IniTest, EnumKeyOfMissingSectionLeavesTheArray)
{
    writeBytes(ini(), "[S]\r\n[T]\r\n; only a comment\r\n");
    QStringList keys{u"keep"_s};
    EXPECT_EQ(Ini_EnumKey(u"S"_s, keys, ini()), 0);
    EXPECT_EQ(Ini_EnumKey(u"T"_s, keys, ini()), 0);
    EXPECT_EQ(Ini_EnumKey(u"U"_s, keys, ini()), 0);
    EXPECT_EQ(keys, QStringList{u"keep"_s});
}

TEST_F(IniTest, LineOfNulBytesIsABlankLine)
{
    // Some Windows writers leave such a line at the end of a file.
    const QByteArray nuls(6, '\0');
    writeBytes(ini(), "[S]\r\nA=1\r\n" + nuls + "\r\nB=2\r\n" + nuls);
    QStringList keys;
    // The NUL lines are not counted as keys. Taken for lines without "=", they would make the
    // enumeration fail.
    EXPECT_EQ(Ini_EnumKey(u"S"_s, keys, ini()), 2);
    EXPECT_EQ(keys, (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(Ini_GetString(u"S"_s, u"B"_s, {}, ini()), u"2"_s);
    EXPECT_TRUE(ui->messages.empty());
    // A new key goes after the last key line; the NUL lines stay as they were.
    Ini_SetString(u"S"_s, u"C"_s, u"3"_s, ini());
    EXPECT_EQ(readBytes(ini()), "[S]\r\nA=1\r\n" + nuls + "\r\nB=2\r\nC=3\r\n" + nuls);
}

// A line without "=" makes the whole enumeration fail with -1, although such a line merely reads
// as missing when a value is asked for. The failure goes to the log as error 5 and no message
// appears.
TEST_F(IniTest, EnumKeyOfLineWithoutEqualsFailsSilently)
{
    writeBytes(ini(), "[S]\r\nA=1\r\nBare\r\n");
    QStringList keys;
    EXPECT_EQ(Ini_EnumKey(u"S"_s, keys, ini()), -1);
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_TRUE(logged(u"Ini_EnumKey(S, strSecKey(), "_s + ini() + u")"_s, 5));
}

TEST_F(IniTest, EnumSectionListsEverySectionPastTheOldBuffer)
{
    // 3000 names of 19 bytes: far more than the 32767 bytes Windows had.
    QByteArray bytes = "[\x83\x5B]\r\n[]\r\n";
    // The number starts at ten million so that it has eight digits in each name, and the names
    // stay equally long.
    for (int i = 0; i < 3000; ++i) {
        bytes += "[2009/03/15 " + QByteArray::number(10000000 + i) + "]\r\nDate=1\r\n";
    }
    bytes += "[\x83\x5B]\r\n";
    writeBytes(ini(), bytes);
    QStringList names{u"stale"_s};
    // 3000 generated names and the two copies of the one-character name. Copies are listed each
    // time they occur, and the header with nothing between its brackets is left out.
    EXPECT_EQ(Ini_EnumSection(names, ini()), 3002);
    ASSERT_EQ(names.size(), 3002);
    EXPECT_EQ(names.first(), u"ゼ"_s);
    // Index 0 is the one-character name, so the generated names fill 1 to 3000 and the last of
    // them ends in 2999.
    EXPECT_EQ(names[3000], u"2009/03/15 10002999"_s);
    EXPECT_EQ(names.last(), u"ゼ"_s);
}

// Unlike Ini_EnumKey, a result of 0 empties the caller's list.
TEST_F(IniTest, EnumSectionOfMissingFileEmptiesTheArray)
{
    QStringList names{u"stale"_s};
    EXPECT_EQ(Ini_EnumSection(names, ini()), 0);
    EXPECT_TRUE(names.isEmpty());
}

// ---------------------------------------------------------------- blank file name

struct BlankCase {
    const char* name;
    // Calls one function with the file name it is given and checks what it returns on failure.
    std::function<void(const QString& file)> call;
    // Compared literally with the log, so the spacing has to follow each function's own text;
    // Ini_SetBool has no blanks after its commas.
    QString place;   // "%1" stands for the file argument
    QString message; // empty: the enumerations only log
    friend void PrintTo(const BlankCase& c, std::ostream* os) { testsupport::PrintRowName(c, os); }
};

class IniBlankFile : public IniTest, public ::testing::WithParamInterface<BlankCase>
{
};

// A file name of blanks is refused before anything is read or written. The functions show the same
// kind of message, apart from the two enumerations, which only log.
TEST_P(IniBlankFile, LogsError52AndShowsItsMessage)
{
    const BlankCase& c = GetParam();
    c.call(u"  "_s);
    EXPECT_TRUE(logged(QString(c.place).replace(u"%1"_s, u"  "_s), 52)) << errorLog().toStdString();
    if (c.message.isEmpty()) {
        EXPECT_TRUE(ui->messages.empty());
    } else {
        // No file to name: the reason stands under the message.
        ASSERT_EQ(ui->messageTexts(), QStringList{c.message + u"\n"_s + StandardErrorDescription(52)});
        EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
        EXPECT_EQ(ui->messages[0].buttons, platform::MsgButtons::OK);
    }
}

// On this error the readers return an empty string, 0 or False, not the caller's default, which is
// why the rows pass defaults that differ from these. Deletions return 0 and enumerations -1, and a
// failed Ini_EnumKey leaves the list as it was.
INSTANTIATE_TEST_SUITE_P(
    Procedures, IniBlankFile,
    ::testing::Values(
        BlankCase{"GetString",
                  [](const QString& f) { EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, u"d"_s, f), QString()); },
                  u"Ini_GetString(S, K, d, %1)"_s, u"INIファイル取得エラー"_s},
        BlankCase{"GetLng", [](const QString& f) { EXPECT_EQ(Ini_GetLng(u"S"_s, u"K"_s, -5, f), 0); },
                  u"Ini_GetLng(S, K, -5, %1)"_s, u"INIファイル取得エラー"_s},
        BlankCase{"GetBool", [](const QString& f) { EXPECT_FALSE(Ini_GetBool(u"S"_s, u"K"_s, true, f)); },
                  u"Ini_GetBool(S, K, True, %1)"_s, u"INIファイル取得エラー"_s},
        BlankCase{"SetString", [](const QString& f) { Ini_SetString(u"S"_s, u"K"_s, u"v"_s, f); },
                  u"Ini_SetString(S, K, v, %1)"_s, u"INIファイル設定エラー"_s},
        BlankCase{"SetLng", [](const QString& f) { Ini_SetLng(u"S"_s, u"K"_s, 3, f); },
                  u"Ini_SetLng(S, K, 3, %1)"_s, u"INIファイル設定エラー"_s},
        BlankCase{"SetBool", [](const QString& f) { Ini_SetBool(u"S"_s, u"K"_s, false, f); },
                  u"Ini_SetBool(S,K,False,%1)"_s, u"INIファイル設定エラー"_s},
        BlankCase{"DelSection", [](const QString& f) { EXPECT_EQ(Ini_DelSection(u"S"_s, f), 0); },
                  u"Ini_DelSection(S, %1)"_s, u"INIファイルセクション削除エラー"_s},
        BlankCase{"DelKey", [](const QString& f) { EXPECT_EQ(Ini_DelKey(u"S"_s, u"K"_s, f), 0); },
                  u"Ini_DelKey(S, K, %1)"_s, u"INIファイルキー削除エラー"_s},
        BlankCase{"EnumKey",
                  [](const QString& f) {
                      QStringList keys{u"keep"_s};
                      EXPECT_EQ(Ini_EnumKey(u"S"_s, keys, f), -1);
                      EXPECT_EQ(keys, QStringList{u"keep"_s});
                  },
                  u"Ini_EnumKey(S, strSecKey(), %1)"_s, QString()},
        BlankCase{"EnumSection",
                  [](const QString& f) {
                      QStringList names;
                      EXPECT_EQ(Ini_EnumSection(names, f), -1);
                  },
                  u"Ini_EnumSection(strSecName(), %1)"_s, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniTest, BlankFileNameEntryIsByteExact)
{
    Ini_GetString(u"Main"_s, u"Width"_s, u"100"_s, u" "_s);
    // Pins a whole entry: its lines, the closing blank line and the two blanks before the number.
    // The call ends in two blanks because the file name is itself one blank. The time is a
    // literal, so the comparison needs the fixture's clock to stand still.
    EXPECT_EQ(errorLog(),
              cp932::encode(u"エラー　　フォーム名またはプロシージャ名 = Ini_GetString(Main, Width, 100,  ) "
                            u"でエラーが発生しています。\r\n"
                            u"エラー　　発生日時 = 2009/03/15 8:05:09\r\n"
                            u"エラー　　概要(Description) = ファイル名または番号が不正です。\r\n"
                            u"エラー　　番号(Number) =  52\r\n"
                            u"エラー　　(Source) = Rovana\r\n"
                            u"\r\n"_s));
}

// ---------------------------------------------------------------- freshness

void setTimes(const QString& file, const timespec& t)
{
    // The first element is the access time and the second the modification time; both get the same
    // stamp.
    const timespec times[2] = {t, t};
    // The flag 0 makes the call follow a symbolic link, so it is the target's times that are set.
    // A failed assertion leaves just this helper, not the test that called it.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
}

TEST_F(IniTest, FileRewrittenBehindTheCacheIsReadAgain)
{
    // Same size, same modification time to the nanosecond, same inode: only
    // the change time or the settle rule can tell.
    const timespec old{1237104309, 0};
    writeBytes(ini(), "[S]\r\nK=1\r\n");
    setTimes(ini(), old);
    // Read twice, so that the second read can come from the cache before the file is changed
    // underneath it.
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, ini()), u"1"_s);
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, ini()), u"1"_s);
    writeBytes(ini(), "[S]\r\nK=2\r\n");
    // Puts the old modification time back after the rewrite, which removes the most obvious sign
    // of a change.
    setTimes(ini(), old);
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, ini()), u"2"_s);

    // Replaced by rename (another program's atomic save), same size again.
    ASSERT_TRUE(AtomicFile::writeFile(ini(), "[S]\r\nK=3\r\n"));
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, ini()), u"3"_s);

    ASSERT_TRUE(QFile::remove(ini()));
    // A file that was deleted has to read as missing, not as the last content known.
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, u"gone"_s, ini()), u"gone"_s);
}

// The watched folder holds the link, while the target lies in another one, so a change of the
// target raises no event in the folder of the link.
TEST_F(IniTest, FileBehindALinkIsComparedWithTheDiskOnEveryRead)
{
    // The folder watch cannot see a link's target change: time stamps and
    // sizes must do, with the same stamps and size forced again.
    const QString real = path(u"elsewhere/Real.ini"_s);
    const timespec old{1237104309, 0};
    writeBytes(real, "[S]\r\nK=1\r\n");
    setTimes(real, old);
    ASSERT_TRUE(QFile::link(real, ini()));
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, ini()), u"1"_s);
    writeBytes(real, "[S]\r\nK=2\r\n");
    setTimes(real, old);
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, ini()), u"2"_s);
}

// The watch announces changes to the main thread alone; a read anywhere else
// must not take the missing announcement for "unchanged". SIGIO is held back
// here so that the main thread cannot have seen it yet.
TEST_F(IniTest, ReadOnAnotherThreadSeesAChangeNotYetAnnounced)
{
    // Read once on the main thread, so that the file is cached and watched before the other thread
    // starts.
    writeBytes(ini(), "[S]\r\nK=1\r\n");
    ASSERT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, ini()), u"1"_s);
    sigset_t io;
    sigemptyset(&io);
    sigaddset(&io, SIGIO);
    // Blocked before the thread is created because a new thread inherits the mask of its creator.
    // With both threads blocking it, the signal stays pending for the process.
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &io, nullptr), 0);
    QString before;
    QString after;
    std::thread([&] {
        // The first read may use the cached content; the second comes after the write and has to
        // notice the change without any announcement.
        before = Ini_GetString(u"S"_s, u"K"_s, {}, ini());
        writeBytes(ini(), "[S]\r\nK=2\r\n");
        after = Ini_GetString(u"S"_s, u"K"_s, {}, ini());
    }).join();
    // Unblocked before the results are checked, so that the pending signal is delivered and a
    // failed expectation does not leave SIGIO blocked for later tests.
    ASSERT_EQ(pthread_sigmask(SIG_UNBLOCK, &io, nullptr), 0);
    EXPECT_EQ(before, u"1"_s);
    EXPECT_EQ(after, u"2"_s);
    // The main thread has to see the new content too, now that the signal could reach it.
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, ini()), u"2"_s);
}

TEST_F(IniTest, ChildForkedWithoutExecSeesItsOwnChange)
{
    // The child shares the parent's watch, whose signals go to the parent.
    writeBytes(ini(), "[S]\r\nK=1\r\n");
    ASSERT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, ini()), u"1"_s);
    // The child inherits the cached document as well, so a stale copy is there to be returned by
    // mistake. It reports through its exit code, and leaves by _exit so that it does not run the
    // rest of the test program.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        writeBytes(ini(), "[S]\r\nK=2\r\n");
        ::_exit(Ini_GetString(u"S"_s, u"K"_s, {}, ini()) == u"2"_s ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Rules out a child ended by a signal, for which the exit status would have no meaning.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, ini()), u"2"_s);
}

TEST_F(IniTest, EveryWriteIsSeenByTheNextRead)
{
    // The values have one digit each, so the file keeps its size from write to write and the size
    // cannot give a change away.
    for (int i = 0; i < 20; ++i) {
        Ini_SetLng(u"S"_s, u"K"_s, i % 10, ini());
        ASSERT_EQ(Ini_GetLng(u"S"_s, u"K"_s, -1, ini()), i % 10);
        // The same file named another way must see it too.
        ASSERT_EQ(Ini_GetLng(u"S"_s, u"K"_s, -1, folder() + u"/./Test.ini"_s), i % 10);
    }
    QStringList keys;
    Ini_SetString(u"S"_s, u"L"_s, u"x"_s, ini());
    // Two keys, K and the new L, so the enumeration sees the write as well.
    EXPECT_EQ(Ini_EnumKey(u"S"_s, keys, ini()), 2);
    EXPECT_EQ(Ini_DelKey(u"S"_s, u"K"_s, ini()), 1);
    // The deleted key falls back to the default of -1.
    EXPECT_EQ(Ini_GetLng(u"S"_s, u"K"_s, -1, ini()), -1);
}

// Reads of one file key by key take its document from a memo of the last
// lookup: a change to that file, a write of another and a look at another
// between two reads must each be seen (or not hide the file's own content).
TEST_F(IniTest, KeyByKeyReadsSeeChangesBetweenThem)
{
    // Both files have the same section and key but different values, so a document remembered for
    // the wrong file shows at once as a wrong value.
    const QString other = path(u"Other.ini"_s);
    writeBytes(ini(), "[S]\r\nK=1\r\n");
    writeBytes(other, "[S]\r\nK=a\r\n");
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, ini()), u"1"_s);
    // Written past the layer, between two reads of the same key, so nothing but the check against
    // the disk can reveal it.
    writeBytes(ini(), "[S]\r\nK=2\r\n");
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, ini()), u"2"_s);
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, other), u"a"_s);
    // A write to the first file follows a read of the second; neither may take over the other's
    // remembered document.
    Ini_SetString(u"S"_s, u"K"_s, u"3"_s, ini());
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, other), u"a"_s);
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, ini()), u"3"_s);
    Ini_SetString(u"S"_s, u"K"_s, u"b"_s, other);
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, ini()), u"3"_s);
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, other), u"b"_s);
    ASSERT_TRUE(QFile::remove(other));
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, u"gone"_s, other), u"gone"_s);
}

// ------------------------------------------------- settings not saved

TEST_F(IniTest, QuietFolderLogsFailedSettingWritesWithoutAMessage)
{
    // Quiet applies to the INI files directly in this folder, the extension taken without regard
    // to case, as the name Other.INI below shows.
    Ini_QuietWriteFailuresIn(folder());
    AtomicFile::failNextSaves(2);
    Ini_SetString(u"S"_s, u"K"_s, u"v"_s, ini());
    // Uses up the second failure. The call still returns false, so quiet mode silences the message
    // and not the result.
    EXPECT_FALSE(Ini_SetKeys({{u"S"_s, u"K"_s, u"w"_s}}, path(u"Other.INI"_s)));
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_TRUE(logged(u"Ini_SetString(S, K, v, "_s + ini() + u")"_s, 31036));
    // Files of other kinds, and those of other folders, still say so.
    Ini_SetString(u"S"_s, u"K"_s, u"v"_s, path(u"Sub/Test.ini"_s));
    // The write to Sub fails by itself because that folder is missing; the log file needs an
    // ordered failure to get the same message.
    AtomicFile::failNextSaves(1);
    Ini_SetString(u"S"_s, u"K"_s, u"v"_s, path(u"Test.log"_s));
    EXPECT_EQ(firstLines(ui->messageTexts()),
              (QStringList{u"INIファイル設定エラー"_s, u"INIファイル設定エラー"_s}));

    // The rest of the test quiets one file instead of a folder, so the folder rule has to be
    // removed first.
    Ini_ClearQuietWriteFailures();
    Ini_QuietWriteFailures(ini());
    AtomicFile::failNextSaves(2);
    // No save is attempted, so both ordered failures are left for the two writes that follow.
    EXPECT_EQ(Ini_DelKey(u"S"_s, u"K"_s, ini()), 1); // nothing to delete: no save
    Ini_SetLng(u"S"_s, u"K"_s, 1, ini());
    Ini_SetLng(u"S"_s, u"K"_s, 1, path(u"Other.ini"_s));
    // Two messages from the first part and one for Other.ini, which is not the file that was
    // quieted.
    EXPECT_EQ(ui->messages.size(), 3u);
}

// A last line without a line break (how Notepad saves a file edited by
// hand) is a line like any other: read, and kept as it is by every write
// that leaves it alone.
struct LastLineCase {
    const char* name;
    // Kept as raw bytes, since the missing break at the end is what the row is about.
    QByteArray bytes;
    QString section;
    QString key;
    QString value; ///< what the key reads as
    friend void PrintTo(const LastLineCase& c, std::ostream* os) { testsupport::PrintRowName(c, os); }
};

class IniLastLine : public IniTest, public ::testing::WithParamInterface<LastLineCase>
{
};

// Goes through reading, writing the same value again and adding a section elsewhere, in that
// order, because each step checks the bytes the previous one left.
TEST_P(IniLastLine, IsReadAndKeptByteForByte)
{
    const LastLineCase& c = GetParam();
    writeBytes(ini(), c.bytes);
    EXPECT_EQ(Ini_FileState(ini()), IniFileState::Present);
    // The default is text that no row holds as a value, so a last line that was overlooked cannot
    // pass.
    EXPECT_EQ(Ini_GetString(c.section, c.key, u"<none>"_s, ini()), c.value);
    // Its own value written again, and a key of another section, leave it as it is.
    Ini_SetString(c.section, c.key, c.value, ini());
    // Writing a value that is already there changes nothing, so not even the missing line break is
    // added.
    EXPECT_EQ(readBytes(ini()), c.bytes);
    Ini_SetString(u"Other"_s, u"N"_s, u"1"_s, ini());
    // The new section needs a line break before it, which is added behind the old bytes, so the
    // old content is still the exact beginning of the file.
    EXPECT_TRUE(readBytes(ini()).startsWith(c.bytes));
    EXPECT_EQ(Ini_GetString(c.section, c.key, u"<none>"_s, ini()), c.value);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, IniLastLine,
    ::testing::Values(
        LastLineCase{"crLf", "[S]\r\nA=1\r\nB=2", u"S"_s, u"B"_s, u"2"_s},
        LastLineCase{"lfOnly", "[S]\nA=1\nB=2", u"S"_s, u"B"_s, u"2"_s},
        LastLineCase{"crOnly", "[S]\rA=1\rB=2", u"S"_s, u"B"_s, u"2"_s},
        // "AccessKey" added by hand, as the README advises.
        LastLineCase{"handAddedKey", "[Main]\r\nTopMost=True\r\n[CarSensorAPI]\r\nAccessKey=0123abcd",
                     u"CarSensorAPI"_s, u"AccessKey"_s, u"0123abcd"_s},
        // A value ending in a two-byte character ("燃費").
        LastLineCase{"japaneseValue", "[S]\r\nLabel=\x94\x52\x94\xEF", u"S"_s, u"Label"_s, u"燃費"_s},
        LastLineCase{"blanksAroundTheValue", "[S]\r\nA = 1 ", u"S"_s, u"A"_s, u"1"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniTest, FileStateOfMissingAndUnreadableFiles)
{
    EXPECT_EQ(Ini_FileState(ini()), IniFileState::Missing);
    // A folder of that name exists but cannot be read as a file, which gives a state different
    // from Missing.
    ASSERT_TRUE(QDir().mkpath(ini()));
    EXPECT_EQ(Ini_FileState(ini()), IniFileState::Unreadable);
    // A file that does not exist does not count as read-only.
    EXPECT_FALSE(Ini_IsReadOnly(path(u"none.ini"_s)));
}

// A settings file larger than any the program keeps is refused like any
// other oversize stored file: never read, never replaced.
TEST_F(IniTest, OversizeFileIsRefusedUnreadAndKept)
{
    // Stands in a subfolder, away from the file the other tests use.
    const QString big = path(u"Sub/Big.ini"_s);
    writeBytes(big, "[S]\r\nK=1\r\n");
    {
        QFile f(big);
        // One byte over the bound. The hole reads as zeros, and the real lines stay at the front.
        ASSERT_TRUE(f.resize(StoredFile::kDefaultMaxBytes + 1)); // sparse: costs no disk
    }
    EXPECT_EQ(Ini_FileState(big), IniFileState::TooLarge);
    // The key stands at the very front of the file, yet the default comes back: the file is
    // refused as a whole, not read up to the bound.
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, u"d"_s, big), u"d"_s);
    Ini_SetString(u"S"_s, u"K"_s, u"2"_s, big);
    // The size and the first ten bytes together show that the refused write neither shortened nor
    // replaced the file.
    EXPECT_EQ(QFileInfo(big).size(), StoredFile::kDefaultMaxBytes + 1);
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.read(10), QByteArray("[S]\r\nK=1\r\n"));
    }
    EXPECT_EQ(ui->messageTexts(),
              QStringList{u"INIファイル設定エラー\n"_s + big +
                          u"\nファイルが大きすぎる（64 MB を超える）ため、上書きしませんでした。"_s});
}

// ------------------------------------------------------------ two writers

// Each writer's key is saved into the file as it is when it writes, never
// into what another writer has since replaced.
TEST_F(IniTest, TwoProcessesWritingDistinctKeysLoseNone)
{
    constexpr int kWriters = 2;
    constexpr int kKeys = 150;
    const QByteArray head("; own comment\r\n[Head]\r\nA = 1 \r\n");
    // The head has blanks around its "=" and a comment, so it also shows whether hundreds of saves
    // leave foreign lines alone.
    writeBytes(ini(), head);
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        // Real processes have separate caches, so a writer can learn of the other's keys only from
        // the file itself.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0; i < kKeys; ++i) {
                // One section shared, one of each writer's own.
                Ini_SetLng(u"S"_s, u"W"_s + QString::number(w) + u"K"_s + QString::number(i), i, ini());
                // Two kinds of collision are covered: keys added to one shared section and
                // sections that grow side by side.
                Ini_SetLng(u"Own"_s + QString::number(w), u"K"_s + QString::number(i), i, ini());
            }
            ::_exit(ui->messages.empty() ? 0 : 1);
        }
        children.push_back(child);
    }
    // Both children have to end before the count, or keys still to be written would be taken for
    // lost.
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    // Counts instead of expecting key by key, so a failure gives one number out of 600 and not
    // hundreds of lines.
    int lost = 0;
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kKeys; ++i) {
            lost +=
                Ini_GetLng(u"S"_s, u"W"_s + QString::number(w) + u"K"_s + QString::number(i), -1, ini()) != i;
            lost += Ini_GetLng(u"Own"_s + QString::number(w), u"K"_s + QString::number(i), -1, ini()) != i;
        }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(readBytes(ini()).startsWith(head));
    EXPECT_TRUE(testsupport::leftoverTemps(folder()).isEmpty());
}

TEST_F(IniTest, WritersOnThreadsMergeTheirKeysAndTheCacheSeesThem)
{
    // Reads between the writes keep the file cached in this process.
    constexpr int kKeys = 100;
    // The key Kept is there from the start and belongs to neither writer, so it shows whether a
    // merge drops older content.
    writeBytes(ini(), "[S]\r\nKept=1\r\n");
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        writers.emplace_back([this, w] {
            for (int i = 0; i < kKeys; ++i) {
                const QString key = u"W"_s + QString::number(w) + u"K"_s + QString::number(i);
                Ini_SetLng(u"S"_s, key, i, ini());
                // The result does not matter here; the read puts the file into the cache between
                // two writes of this thread while the other thread changes it.
                Ini_GetLng(u"S"_s, u"Kept"_s, 0, ini());
            }
        });
    }
    for (std::thread& t : writers) {
        t.join();
    }
    QStringList keys;
    // The key Kept and 100 from each thread make 201; a smaller count would mean that one save
    // overwrote the other's.
    EXPECT_EQ(Ini_EnumKey(u"S"_s, keys, ini()), 1 + 2 * kKeys);
    EXPECT_EQ(Ini_GetLng(u"S"_s, u"W1K99"_s, -1, ini()), 99);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(IniTest, AWriterThatNeverLetsGoMakesTheWriteFailWithItsMessage)
{
    writeBytes(ini(), "[S]\r\nK=1\r\n");
    // The lock has to be held by another process, because the message is expected to name the
    // holder by its process number.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Holds the writers' lock of the folder until it is killed.
        const int fd = ::open(QFile::encodeName(folder()).constData(), O_RDONLY | O_DIRECTORY);
        ::flock(fd, LOCK_EX);
        ::pause();
        ::_exit(0);
    }
    // Until the child holds the lock.
    const int probe = ::open(QFile::encodeName(folder()).constData(), O_RDONLY | O_DIRECTORY);
    // Waits for the child's lock by trying to take it. A refused attempt means the child has it; a
    // successful one is given back at once, as the child would otherwise wait for the probe.
    const bool held = QTest::qWaitFor(
        [probe] {
            if (::flock(probe, LOCK_EX | LOCK_NB) != 0) {
                return true;
            }
            ::flock(probe, LOCK_UN);
            return false;
        },
        testsupport::kPatience);
    ::close(probe);
    // Checked before the write: without the child's lock the save would succeed and the test would
    // prove nothing.
    ASSERT_TRUE(held) << "the child never took the lock";
    // Waits for the layer's own time limit and then fails instead of hanging.
    Ini_SetString(u"S"_s, u"K"_s, u"2"_s, ini());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Said with what is locked and who holds it.
    ASSERT_EQ(ui->messages.size(), 1U);
    const QString said = ui->messages[0].text;
    // The message is compared in two parts because the name of the other program stands between
    // them and depends on the test binary.
    EXPECT_TRUE(said.startsWith(u"INIファイル設定エラー\n"_s + ini() + u"\n保存のためのロック「"_s +
                                folder() + u"」をほかのプログラム（"_s))
        << said.toStdString();
    EXPECT_TRUE(said.contains(u"プロセス番号 "_s + QString::number(child) + u"）が使ったまま放さないため"_s))
        << said.toStdString();
    // The write that did not get the lock has left the file untouched.
    EXPECT_EQ(readBytes(ini()), QByteArray("[S]\r\nK=1\r\n"));
}

TEST_F(IniTest, AWriterWaitingBehindOneThatSavesInALoopGetsTheLockNext)
{
    // How often the other writer has taken the lock, shared with it.
    void* shared =
        ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    // Built in place in the shared mapping, so parent and child count in the same memory; an
    // ordinary variable would be copied by the fork.
    auto* taken = new (shared) std::atomic<int>(0);
    const QByteArray dir = QFile::encodeName(folder());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Saves in a loop: takes the lock as every writer does, works a
        // little while holding it, lets go and asks again at once.
        const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
        for (;;) {
            // Asks through FolderHandle as the parent does below, so both stand in the same kind
            // of queue; giving up is reported by an exit code of its own.
            if (!FolderHandle::lockFile(fd, std::chrono::milliseconds(testsupport::kPatience))) {
                ::_exit(2);
            }
            // Counted while the lock is held, so the parent sees a number that no longer changes
            // once it has the lock itself.
            taken->fetch_add(1);
            // wait-ok: the lock is held a moment on purpose, as a save holds it.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ::flock(fd, LOCK_UN);
        }
    }
    // Bounds the wait for the child's first turn; the rounds should start only when there is a
    // competitor.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::kPatience);
    while (taken->load() == 0 && std::chrono::steady_clock::now() < until) {
        // wait-ok: the step of a bounded poll for the looping writer's first save.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    std::vector<int> overtaken;
    for (int round = 0; round < 5; ++round) {
        // Read before asking for the lock. The difference afterwards is the number of turns the
        // other writer had while this one waited.
        const int before = taken->load();
        if (!FolderHandle::lockFile(fd, std::chrono::milliseconds(testsupport::kPatience))) {
            // -1 marks a round in which the lock was not obtained. It ends the loop, and the check
            // below reports it as such.
            overtaken.push_back(-1);
            break;
        }
        // At most the save the other writer was making when this one asked,
        // and one it had just begun to ask for.
        overtaken.push_back(taken->load() - before);
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::munmap(shared, sizeof(std::atomic<int>));
    // Five entries mean that each round was played; a lock refused early would leave fewer.
    EXPECT_EQ(overtaken.size(), 5U);
    for (const int n : overtaken) {
        EXPECT_GE(n, 0) << "the lock was never had";
        EXPECT_LE(n, 2) << "the looping writer went first again and again";
    }
}

// ------------------------------------------------------------ batch writes

struct BatchCase {
    const char* name;
    QByteArray before;
    // Applied in this order. An edit without a value removes the key, and a later edit of the same
    // key sees the result of the earlier one.
    std::vector<IniDocument::Edit> edits;
};

void PrintTo(const BatchCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

// Needs no folder and no ui, because IniDocument works on bytes alone.
class IniBatch : public ::testing::TestWithParam<BatchCase>
{
};

// A batch must leave exactly the bytes that the same edits give one at a time.
TEST_P(IniBatch, GivesTheSameFileAsEditsOneAtATime)
{
    // The reference is built step by step, parsing the bytes again before each edit, so it does
    // not depend on how a batch combines its edits.
    const BatchCase& c = GetParam();
    QByteArray sequential = c.before;
    for (const IniDocument::Edit& e : c.edits) {
        const IniDocument doc = IniDocument::parse(sequential);
        const std::optional<QByteArray> next =
            e.value ? doc.withValue(e.section, e.key, *e.value) : doc.withoutKey(e.section, e.key);
        // An edit that changes nothing gives no bytes, and the text so far is kept.
        if (next) {
            sequential = *next;
        }
    }
    const std::optional<QByteArray> batch = IniDocument::parse(c.before).withEdits(c.edits);
    // A batch without effect returns nothing, which stands for the bytes it started from.
    EXPECT_EQ(batch.value_or(c.before), sequential);
    // The batch must also say correctly whether there is anything to save: a result means changed
    // bytes, and no result means equal ones.
    EXPECT_EQ(batch.has_value(), sequential != c.before);
}

// The document an edit gives (indexed from the old one where only values
// change) must read exactly as its bytes parsed afresh.
TEST_P(IniBatch, EditedDocumentReadsAsItsBytesParsed)
{
    const BatchCase& c = GetParam();
    const IniDocument before = IniDocument::parse(c.before);
    // Two ways to the same edit: afterEdits gives a document ready for reading, withEdits only its
    // bytes.
    const std::optional<IniDocument> edited = before.afterEdits(c.edits);
    const std::optional<QByteArray> bytes = before.withEdits(c.edits);
    ASSERT_EQ(edited.has_value(), bytes.has_value());
    // Neither gave a result, so there is nothing to compare.
    if (!edited) {
        return;
    }
    EXPECT_EQ(edited->bytes(), *bytes);
    const IniDocument parsed = IniDocument::parse(*bytes);
    EXPECT_EQ(edited->sectionNames(), parsed.sectionNames());
    // The edited sections are added to those found in the file, so a section that an edit named
    // but that is absent from the result is looked up too.
    QList<QByteArray> sections = parsed.sectionNames();
    for (const IniDocument::Edit& e : c.edits) {
        sections << e.section;
    }
    for (const QByteArray& section : sections) {
        const auto want = parsed.entries(section);
        const auto got = edited->entries(section);
        // An assertion and not an expectation, since the loop below uses one index for both lists.
        ASSERT_EQ(got.size(), want.size()) << section.constData();
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].name, want[i].name);
            EXPECT_EQ(got[i].hasValue, want[i].hasValue);
            // Looked up by name, so the index that finds a key is tested as well as the list of
            // entries.
            EXPECT_EQ(edited->rawValue(section, want[i].name), parsed.rawValue(section, want[i].name))
                << section.constData() << "/" << want[i].name.constData();
        }
    }
}

// In ValueMakesAHeader the line "[x" is a key without a value. Setting it to "y]" writes "[x=y]",
// which is a section header, so the key k behind it now belongs to another section. In
// RemovedLastKeyThenInserted the line y goes away, and n has to follow x, the last key line that
// remains. NothingChanges sets the value that is there and removes a key that is not, so it must
// give no result.
INSTANTIATE_TEST_SUITE_P(
    Edits, IniBatch,
    ::testing::Values(
        BatchCase{"NewFile", "", {{"A", "x", "1"}, {"A", "y", "2"}, {"B", "z", "3"}}},
        // Values only: the lines after each are moved, not parsed again.
        BatchCase{"ValuesOnly",
                  "; head\r\n[A]\r\nx=1\ny = 2 \r\n\r\n[B]\rz=3\r[a]\r\nx=dup\r\n[C]\r\nlast=9",
                  {{"A", "x", "a much longer value"}, {"B", "z", ""}, {"A", "Y", "7"}, {"C", "last", "10"}}},
        BatchCase{"ValueOfAMultiByteKey",
                  "[\x94\x52\x94\xEF]\r\n\x83\x5C=1\r\nk=2\r\n",
                  {{"\x94\x52\x94\xEF", "\x83\x5C", "\x83\x5C\x83\x5C"}}},
        BatchCase{"BareLineGetsAValue", "[A]\r\nNoEquals\r\nk=1\r\n", {{"A", "NoEquals", "v"}}},
        // A value that makes the line a header: the file is indexed anew.
        BatchCase{"ValueMakesAHeader", "[A]\r\n[x\r\nk=1\r\n", {{"A", "[x", "y]"}}},
        BatchCase{"ReplaceInsertAndRemove",
                  "; head\r\n[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n",
                  {{"A", "x", "10"}, {"A", "w", "new"}, {"B", "z", std::nullopt}, {"a", "Y", "20"}}},
        BatchCase{"LastLineWithoutBreak", "[A]\r\nx=1", {{"A", "y", "2"}, {"C", "k", "v"}}},
        BatchCase{"ReplacedLastLineWithoutBreak", "[A]\r\nx=1", {{"A", "x", "5"}, {"A", "y", "2"}}},
        BatchCase{"LaterEditOfAKeyWins", "[A]\r\nx=1\r\n", {{"A", "x", "2"}, {"A", "x", std::nullopt}}},
        BatchCase{"NothingChanges", "[A]\r\nx=1\r\n", {{"A", "x", "1"}, {"A", "gone", std::nullopt}}},
        BatchCase{"RemovedLastKeyThenInserted",
                  "[A]\r\nx=1\r\ny=2\r\n[B]\r\n",
                  {{"A", "y", std::nullopt}, {"A", "n", "3"}, {"B", "k", "4"}}},
        BatchCase{"MultiByteNames",
                  "[\x94\x52\x94\xEF]\r\n\x83\x5C=1\r\n",
                  {{"\x94\x52\x94\xEF", "\x83\x5C", "2"}, {"\x94\x52\x94\xEF", "k", "\x83\x5C"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines of every shape side by side, the record log's "Name=Value" among
// lines with blanks around their names and values, a name longer than 64 KiB
// and blanks by the hundred around an "=": each reads as its bytes say,
// before and after an edit that moves the lines behind it.
TEST(IniDocumentLines, EveryShapeReadsTheSameBeforeAndAfterAnEdit)
{
    // Longer than 65535, so a length kept in 16 bits would not hold it.
    const QByteArray longName(70000, 'n');
    const QByteArray wideGap(300, ' ');
    const QByteArray before = "; comment\r\n"
                              "\r\n"
                              "[Plain]\r\n"
                              "a=1\r\n"
                              "  lead=2\r\n"
                              "trail=3 \t\r\n"
                              "gap" +
                              wideGap + "=" + wideGap + "4\r\n" + longName +
                              "=5\n"
                              "bare\r"
                              "  bare2  \r\n"
                              "b=\r\n"
                              "[ Spaced ] tail\r\n"
                              "c=6\r\n"
                              "[" +
                              longName +
                              "]\r\n"
                              "d=7\r\n"
                              "[Last]\r\n"
                              "e=8";
    // An expected value has three forms: text, empty text for a line that ends after its "=", and
    // nothing for a line without "=" or a missing key.
    struct Expected {
        QByteArray section;
        QByteArray key;
        std::optional<QByteArray> value;
    };
    const std::vector<Expected> expected{
        {"Plain", "a", "1"},      {"Plain", "lead", "2"}, {"Plain", "trail", "3"}, {"Plain", "gap", "4"},
        {"Plain", longName, "5"}, {"Plain", "bare", {}},  {"Plain", "bare2", {}},  {"Plain", "b", ""},
        {"Spaced", "c", "6"},     {longName, "d", "7"},   {"Last", "e", "8"},      {"Plain", "c", {}},
    };
    // Runs for the untouched document and after each edit. Just the value of the changed key may
    // differ; names, order and sections must stay as they were.
    const auto check = [&](const IniDocument& doc, const QByteArray& changedKey, const QByteArray& changed) {
        for (const Expected& e : expected) {
            // The untouched document passes an empty key, which matches no row, so each row keeps
            // its own value.
            const std::optional<QByteArray> want = e.key == changedKey ? changed : e.value;
            EXPECT_EQ(doc.rawValue(e.section, e.key), want) << e.key.left(20).constData();
        }
        EXPECT_EQ(doc.sectionNames(), (QList<QByteArray>{"Plain", "Spaced", longName, "Last"}));
        std::vector<QByteArray> names;
        for (const IniDocument::Entry& entry : doc.entries("Plain")) {
            names.push_back(entry.name);
        }
        EXPECT_EQ(names,
                  (std::vector<QByteArray>{"a", "lead", "trail", "gap", longName, "bare", "bare2", "b"}));
        // A last line without a break counts as whole, before and after the edit.
        EXPECT_EQ(doc.lastLine(), IniDocument::LastLine::Whole);
    };
    const IniDocument doc = IniDocument::parse(before);
    check(doc, {}, {});
    // The four keys cover a plain line, one with leading blanks, one with the wide gap and the one
    // with the long name. The longer value moves the lines behind it each time.
    for (const QByteArray& key : {QByteArray("a"), QByteArray("lead"), QByteArray("gap"), longName}) {
        const std::optional<IniDocument> edited = doc.afterEdits({{"Plain", key, "a longer value"}});
        ASSERT_TRUE(edited.has_value());
        check(*edited, key, "a longer value");
        // The batch way and the single-value way must produce the same bytes.
        EXPECT_EQ(edited->bytes(), doc.withValue("Plain", key, "a longer value"));
        // Every byte but the edited line's is the file's own.
        EXPECT_TRUE(edited->bytes().startsWith("; comment\r\n\r\n[Plain]\r\n"));
        EXPECT_TRUE(edited->bytes().endsWith("[Last]\r\ne=8"));
    }
}

// A key line keeps the blanks around its "=" in one byte beside it while
// they fit, and is kept whole once they do not: on either side of that
// edge, and of the next one a wider field would have, the value reads as
// its bytes say, before and after an edit that moves the line.
class IniDocumentGap : public ::testing::TestWithParam<int>
{
};

// The line under test stands between two short ones and before another section, so a wrong gap
// would show in its own value or in its neighbours.
TEST_P(IniDocumentGap, ReadsTheValueAndTheLinesAroundIt)
{
    // The "=" and the blanks before and after it: `gap` bytes from the end
    // of the name to the start of the value.
    const int gap = GetParam();
    // Splits the gap around the "=", which itself takes one byte. A gap of 256 gives 127 blanks
    // before it and 128 after it.
    const QByteArray before((gap - 1) / 2, ' ');
    const QByteArray after(gap - 1 - before.size(), ' ');
    const QByteArray wide = "wide" + before + "=" + after + "value";
    const IniDocument doc = IniDocument::parse("[S]\r\na=1\r\n" + wide + "\r\nb=2\r\n[T]\r\nc=3\r\n");
    const auto check = [](const IniDocument& d, const QByteArray& a) {
        EXPECT_EQ(d.rawValue("S", "a"), a);
        EXPECT_EQ(d.rawValue("S", "wide"), QByteArray("value"));
        EXPECT_EQ(d.rawValue("S", "b"), QByteArray("2"));
        EXPECT_EQ(d.rawValue("T", "c"), QByteArray("3"));
        std::vector<QByteArray> names;
        for (const IniDocument::Entry& entry : d.entries("S")) {
            names.push_back(entry.name);
        }
        EXPECT_EQ(names, (std::vector<QByteArray>{"a", "wide", "b"}));
    };
    check(doc, "1");
    // The line before the wide one grows, so the wide line is moved without being edited, and its
    // gap has to survive byte for byte.
    const std::optional<IniDocument> moved = doc.afterEdits({{"S", "a", "a longer value"}});
    ASSERT_TRUE(moved.has_value());
    check(*moved, "a longer value");
    EXPECT_EQ(moved->bytes(), "[S]\r\na=a longer value\r\n" + wide + "\r\nb=2\r\n[T]\r\nc=3\r\n");

    // Now the wide line itself is rewritten, together with the one behind it; the section that
    // follows is the one merely moved.
    const std::optional<IniDocument> set = doc.afterEdits({{"S", "wide", "new"}, {"S", "b", "4"}});
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(set->rawValue("S", "wide"), QByteArray("new"));
    EXPECT_EQ(set->rawValue("S", "b"), QByteArray("4"));
    EXPECT_EQ(set->rawValue("T", "c"), QByteArray("3"));
}

// 255 is the largest number one byte can hold and 256 the first that does not fit; 511 and 512 are
// the same pair for nine bits.
INSTANTIATE_TEST_SUITE_P(Widths, IniDocumentGap, ::testing::Values(255, 256, 511, 512),
                         [](const auto& info) { return "Gap" + std::to_string(info.param); });

TEST_F(IniTest, SetKeysWritesAllInOneSave)
{
    writeBytes(ini(), "[R1]\r\nDate=2009/03/15\r\nOd=100\r\n");
    // Covers a changed key, a new one whose line break becomes the joiner, a removed one and a key
    // in a section that does not exist yet.
    const QList<mIniFile::IniEdit> edits{{u"R1"_s, u"Od"_s, u"120"_s},
                                         {u"R1"_s, u"Memo"_s, u"一行目\r\n二行目"_s},
                                         {u"R1"_s, u"Date"_s, std::nullopt},
                                         {u"2009/03/16 8:05:09"_s, u"Date"_s, u"2009/03/16"_s}};
    EXPECT_TRUE(Ini_SetKeys(edits, ini()));
    // Memo follows Od, the last key line left in R1, and the new section is appended at the end.
    EXPECT_EQ(readBytes(ini()), QByteArray("[R1]\r\nOd=120\r\nMemo=") + cp932::encode(u"一行目<>二行目"_s) +
                                    "\r\n[2009/03/16 8:05:09]\r\nDate=2009/03/16\r\n");
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(IniTest, SetKeysThatCannotSaveChangesNothing)
{
    writeBytes(ini(), "[R1]\r\nOd=100\r\n");
    // The write permission is taken away before the call and given back afterwards, before
    // anything is checked, so that the folder can be cleaned up after a failure as well.
    ASSERT_EQ(::chmod(QFile::encodeName(ini()).constData(), 0444), 0);
    EXPECT_FALSE(
        Ini_SetKeys(QList<mIniFile::IniEdit>{{u"R1"_s, u"Od"_s, u"1"_s}, {u"R2"_s, u"Od"_s, u"2"_s}}, ini()));
    ::chmod(QFile::encodeName(ini()).constData(), 0644);
    EXPECT_EQ(readBytes(ini()), QByteArray("[R1]\r\nOd=100\r\n"));
    // Two edits and one message: the batch is saved or refused as a whole.
    EXPECT_EQ(ui->messages.size(), 1U);
    EXPECT_TRUE(errorLog().contains("Ini_SetKeys("));
}

// ---------------------------------------------------------------- an edit under the lock

TEST_F(IniTest, EditLockedWorksOnTheFileAsItIsWithTheLockHeldAndSavesOnce)
{
    writeBytes(ini(), "; kept\r\n[S]\r\nCount=1\r\nOther = x \r\n");
    // Puts the file into the cache with a count of 1, the stale number that the callback must not
    // see.
    EXPECT_EQ(Ini_GetLng(u"S"_s, u"Count"_s, 0, ini()), 1);
    // Another writer's save since this one last read the file.
    Ini_SetString(u"S"_s, u"Count"_s, u"5"_s, ini());
    int calls = 0;
    // The callback runs after the lock is taken and returns the edits to save, so reading the old
    // value and writing the new one cannot be separated by another writer.
    EXPECT_TRUE(Ini_EditLocked(ini(), [&]() -> QList<mIniFile::IniEdit> {
        ++calls;
        // No other writer of the layer gets the folder meanwhile.
        FolderHandle other(folder());
        // A wait of zero makes this a plain question, and a refusal proves that the lock is held
        // during the callback.
        EXPECT_FALSE(other.lock(std::chrono::milliseconds(0)));
        // Reads 5 and not the 1 of the earlier read, so the saved count is 6.
        const int32_t count = Ini_GetLng(u"S"_s, u"Count"_s, 0, ini());
        return {{u"S"_s, u"Count"_s, QString::number(count + 1)}, {u"S"_s, u"Item2"_s, u"新"_s}};
    }));
    // One call only: a callback that ran twice could count up twice.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(readBytes(ini()), QByteArray("; kept\r\n[S]\r\nCount=6\r\nOther = x \r\nItem2=") +
                                    cp932::encode(u"新"_s) + "\r\n");
    FolderHandle after(folder());
    // The lock can be had again, so it was released once the save was done.
    EXPECT_TRUE(after.lock(std::chrono::milliseconds(0)));
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(IniTest, EditLockedThatDecidesNothingOrRaisesLeavesTheFile)
{
    const QByteArray before = "[S]\r\nCount=1\r\n";
    writeBytes(ini(), before);
    // An empty list means there is nothing to save and counts as success.
    EXPECT_TRUE(Ini_EditLocked(ini(), [] { return QList<mIniFile::IniEdit>(); }));
    EXPECT_EQ(readBytes(ini()), before);

    // The caller's own failure reaches the caller, not the layer's message.
    const std::optional<ErrObject> err = CatchFailure([&] {
        Ini_EditLocked(ini(), []() -> QList<mIniFile::IniEdit> { Raise(vberr::InvalidCall, u"refused"_s); });
    });
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(err->Number, vberr::InvalidCall);
    EXPECT_EQ(err->Description, u"refused"_s);
    EXPECT_EQ(readBytes(ini()), before);
    // No message either, since showing the error is left to the caller that raised it.
    EXPECT_TRUE(ui->messages.empty());
    FolderHandle after(folder());
    // The lock must also be released when the callback leaves by an exception; otherwise later
    // writers would wait for it in vain.
    EXPECT_TRUE(after.lock(std::chrono::milliseconds(0)));
}

TEST_F(IniTest, EditLockedThatCannotSaveIsSaidAsAWriteIs)
{
    writeBytes(ini(), "[S]\r\nCount=1\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(ini()).constData(), 0444), 0);
    // The callback succeeds and the save after it fails, which is reported by the return value,
    // with the usual write message, and in the log under the name of this function.
    EXPECT_FALSE(Ini_EditLocked(ini(), [] {
        return QList<mIniFile::IniEdit>{{u"S"_s, u"Count"_s, u"2"_s}};
    }));
    ::chmod(QFile::encodeName(ini()).constData(), 0644);
    EXPECT_EQ(readBytes(ini()), QByteArray("[S]\r\nCount=1\r\n"));
    EXPECT_EQ(firstLines(ui->messageTexts()), QStringList{u"INIファイル設定エラー"_s});
    EXPECT_TRUE(errorLog().contains("Ini_EditLocked("));
}

} // namespace
