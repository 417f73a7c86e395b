/*
 * Checks the function that says in words why a log cannot be read as it was written, and gives an
 * empty text when nothing is wrong. One table feeds it raw bytes: whole files, files in other
 * encodings and files cut at different places. Another writes single Japanese words into a log and
 * a vehicle file in both encodings, where the two can be mistaken for each other. Smaller tests
 * cover a file without read permission and the texts that count as a whole number. Contents are
 * written as bytes, so that no text conversion changes what is being judged.
 */
#include "support/RowName.h"
#include "support/TestEnv.h"

#include "common/ini/TextDamage.h"
#include "common/text/cp932.h"
#include "fuellog/RecordLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

struct DamageRow {
    const char* name;
    /// The file's bytes; nullptr: no file; "/" alone: a folder of its name.
    const char* bytes;
    // Given apart from the bytes because some contents hold zero bytes, where a length taken from
    // the C string would stop too early.
    qsizetype size;
    /// Words of the reason; nullptr: no damage.
    const char16_t* reason;
};
void PrintTo(const DamageRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class RecordLogDamage : public testsupport::ProgramFolderTest, public ::testing::WithParamInterface<DamageRow>
{
};

TEST_P(RecordLogDamage, NamesWhatKeepsTheLogFromBeingReadAsWritten)
{
    const DamageRow& r = GetParam();
    const QString file = path(u"Note.log"_s);
    // This QByteArray ends at the first zero byte, which is enough to recognise the lone "/"; the
    // write below passes the size so that the whole content arrives.
    if (r.bytes != nullptr && QByteArray(r.bytes) == "/") {
        ASSERT_TRUE(QDir().mkpath(file));
    } else if (r.bytes != nullptr) {
        testsupport::writeBytes(file, QByteArray(r.bytes, r.size));
    }
    const QString reason = RecordLog::FileDamage(file);
    if (r.reason == nullptr) {
        EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
    } else {
        // Only some words of the reason are required, so the sentence around them can change
        // without breaking the row.
        EXPECT_TRUE(reason.contains(QString::fromUtf16(r.reason))) << reason.toStdString();
    }
}

// "[a]\r\nMemo=オイル\r\n" in code page 932 and in UTF-8.
#define SJIS "[a]\r\nMemo=\x83\x49\x83\x43\x83\x8b\r\n"
// The same three characters as above, at three bytes each instead of two. These are macros and not
// constants so that literals can be joined at compile time, as the rows do with TWO.
#define UTF8 "[a]\r\nMemo=\xe3\x82\xaa\xe3\x82\xa4\xe3\x83\xab\r\n"
// A lead byte without its second byte.
#define BROKEN "[a]\r\nMemo=\x83\r\n"
// Two records written with the same keys, and the start of a third.
#define TWO "[a]\r\nDate=2009/01/01\r\nMemo=x\r\n[b]\r\nDate=2009/01/02\r\nMemo=y\r\n"
// sizeof counts the terminating zero as well, hence the minus 1. The argument has to be a literal:
// for a pointer, sizeof would give the size of the pointer.
#define ROW(name, bytes, reason)                                                                             \
    DamageRow                                                                                                \
    {                                                                                                        \
        name, bytes, sizeof(bytes) - 1, reason                                                               \
    }

// Sizes below sizeof cut the text. For SJIS, minus 3 drops the terminating zero and the line
// break, which is still a whole file; minus 4 also drops the last byte 8B and leaves the lead byte
// 83 alone, a cut character. In the rows built on TWO, the first two records show which keys a
// record has, so a third with Date but no Memo counts as cut, while a third with both passes even
// without a final line break.
INSTANTIATE_TEST_SUITE_P(
    Rows, RecordLogDamage,
    ::testing::Values(DamageRow{"Missing", nullptr, 0, nullptr}, DamageRow{"Empty", "", 0, nullptr},
                      DamageRow{"WrittenAsTheSystemWrites", SJIS, sizeof(SJIS) - 1, nullptr},
                      DamageRow{"FolderInItsPlace", "/", 1, u"フォルダー"},
                      DamageRow{"Binary", "[a]\r\n\x00\x01\x02", 8, u"テキストではない"},
                      DamageRow{"Utf16",
                                "\xff\xfe[\x00"
                                "a\x00]\x00",
                                8, u"UTF-16"},
                      DamageRow{"Utf8", UTF8, sizeof(UTF8) - 1, u"UTF-8"},
                      DamageRow{"NoCodePage932", BROKEN, sizeof(BROKEN) - 1, u"Shift-JIS として読めない"},
                      // A last line without a line break is read as any other
                      // (Notepad saves so); a cut is said where it shows.
                      DamageRow{"LastLineWithoutLineBreak", SJIS, sizeof(SJIS) - 3, nullptr},
                      ROW("LastRecordWholeWithoutLineBreak", TWO "[c]\r\nDate=2009/01/03\r\nMemo=z", nullptr),
                      ROW("OnlyCommentAfterTheRecords", TWO "; note", nullptr),
                      DamageRow{"CutInsideACharacter", SJIS, sizeof(SJIS) - 4, u"途中で切れて"},
                      ROW("CutInsideASectionHeader", TWO "[2009/01/03 8:0", u"途中で切れて"),
                      ROW("CutBeforeTheEqualsSign", TWO "[c]\r\nDate=2009/01/03\r\nMem", u"途中で切れて"),
                      ROW("LastRecordWithoutKeysTheOthersHave", TWO "[c]\r\nDate=2009/01/03",
                          u"途中で切れて"),
                      ROW("LastRecordWithOnlyItsHeader", TWO "[c]", u"途中で切れて")),
    [](const auto& info) { return std::string(info.param.name); });

/// Words a fuel log, a vehicle file or a purchase list holds, half-width and
/// full-width, each the only text outside ASCII of its file.
struct WordRow {
    // A std::string, unlike in the other tables, because WordRows() builds half of the names at
    // run time.
    std::string name;
    const char16_t* word;
    // Decides both the encoding the files are written in and the verdict the test expects.
    bool utf8;
};
void PrintTo(const WordRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class EncodingOfAWord : public testsupport::ProgramFolderTest, public ::testing::WithParamInterface<WordRow>
{
};

// Half-width katakana in code page 932 are often valid UTF-8 as well
// ("ﾚｷﾞｭﾗｰ" is DA B7 DE AD D7 B0): code page 932 comes first, and only a
// UTF-8 file is said to be one.
TEST_P(EncodingOfAWord, IsTakenForUtf8OnlyWhenItIsUtf8)
{
    const WordRow& r = GetParam();
    const QString word = QString::fromUtf16(r.word);
    // Both records of a log get the same keys and end with a line break, so nothing but the
    // encoding can be found fault with.
    const auto record = [&word](const QString& date) -> QString {
        return u"["_s + date + u" 8:00:00]\r\nDate="_s + date + u"\r\nGas="_s + word + u"\r\n"_s;
    };
    const QString vehicle = u"[SPEC]\r\nModel=Car\r\nGasoline="_s + word + u"\r\n[PHOTO]\r\nTitle1=x\r\n"_s;
    const auto bytes = [&](const QString& text) -> QByteArray {
        return r.utf8 ? text.toUtf8() : cp932::encode(text);
    };
    // Makes sure the word survives code page 932 unchanged; otherwise the files would hold
    // something other than the word under test.
    ASSERT_EQ(cp932::decode(cp932::encode(word)), word);
    const QString log = path(u"Mileage.log"_s);
    const QString car = path(u"Car.rvd"_s);
    testsupport::writeBytes(log, bytes(record(u"2009/01/01"_s) + record(u"2009/01/02"_s)));
    testsupport::writeBytes(car, bytes(vehicle));
    // The log and the vehicle file go through different entry points and have to come to the same
    // verdict.
    for (const QString& reason :
         {RecordLog::FileDamage(log), TextDamage::Of(car, TextDamage::Layout::Sections)}) {
        if (r.utf8) {
            EXPECT_TRUE(reason.contains(u"UTF-8"_s)) << reason.toStdString();
        } else {
            EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
        }
    }
}

std::vector<WordRow> WordRows()
{
    const std::pair<const char*, const char16_t*> words[] = {
        {"HalfWidthRegular", u"ﾚｷﾞｭﾗｰ"}, {"HalfWidthHighOctane", u"ﾊｲｵｸ"},
        {"HalfWidthEneos", u"ｴﾈｵｽ"},     {"HalfWidthAutobacs", u"ｵｰﾄﾊﾞｯｸｽ"},
        {"Regular", u"レギュラー"},      {"HighOctane", u"ハイオク"},
        {"Eneos", u"エネオス"},          {"Autobacs", u"オートバックス"},
    };
    std::vector<WordRow> rows;
    for (const auto& [name, word] : words) {
        rows.push_back({name, word, false});
    }
    // The same eight words again as UTF-8, sixteen rows in all; the suffix keeps the test names
    // distinct, as googletest demands.
    for (const auto& [name, word] : words) {
        rows.push_back({std::string(name) + "InUtf8", word, true});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Words, EncodingOfAWord, ::testing::ValuesIn(WordRows()),
                         [](const auto& info) { return info.param.name; });

TEST(RecordLogDamageRights, AFileThatCannotBeOpenedSaysSo)
{
    // Permission bits do not keep root from reading, so the expected refusal would never come.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(u"Purchase.log"_s);
    // The content itself is whole, which leaves the missing permission as the only thing to
    // report.
    testsupport::writeBytes(file, SJIS);
    QFile(file).setPermissions(QFileDevice::WriteOwner);
    EXPECT_TRUE(RecordLog::FileDamage(file).contains(u"読み取れません"_s));
}

struct NumberRow {
    const char* name;
    const char16_t* stored;
    bool readable;
};
void PrintTo(const NumberRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class StoredWholeNumber : public ::testing::TestWithParam<NumberRow>
{
};

TEST_P(StoredWholeNumber, IsReadableWhenItStartsWithANumber)
{
    EXPECT_EQ(RecordLog::IsIntegerText(QString::fromUtf16(GetParam().stored)), GetParam().readable);
}

// A leading number is enough, so "12km" passes, and so does an empty text; a value fails when it
// begins with something that is no number.
INSTANTIATE_TEST_SUITE_P(Rows, StoredWholeNumber,
                         ::testing::Values(NumberRow{"Empty", u"", true}, NumberRow{"Plain", u"3000", true},
                                           NumberRow{"Negative", u"-5", true},
                                           NumberRow{"NumberThenText", u"12km", true},
                                           NumberRow{"Word", u"たくさん", false},
                                           NumberRow{"Letters", u"abc", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
