/*
 * Checks what a failure leaves behind: the bytes appended to Error.log in the program folder and
 * the message recorded by the fixture's `ui`. Some tests write an entry directly, others raise
 * inside Trap or call a reporter, which must both log and show. Each test works in the fixture's
 * program folder, so a log it did not write itself is absent at the start. Expected entries carry
 * one fixed date and time and are compared as cp932 bytes, so wording, blanks and line ends all
 * count.
 */
#include "common/failure/NamedFailure.h"
#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/failure/mDebug.h"
#include "common/files/ProgramFolder.h"
#include "common/ini/TextDamage.h"
#include "common/text/cp932.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <cerrno>
#include <functional>

using namespace Qt::StringLiterals;
using testsupport::readBytes;

namespace
{

class ErrorLogTest : public testsupport::ProgramFolderTest
{
};

// The whole entry for error 52, ending in an empty line that parts it from the next. Two blanks
// stand before a number without a sign, and the hour has no leading zero (8:05:09).
const QByteArray kEntry52 = cp932::encode(
    u"エラー　　フォーム名またはプロシージャ名 = cMileage.LogDelete でエラーが発生しています。\r\n"
    u"エラー　　発生日時 = 2009/03/15 8:05:09\r\n"
    u"エラー　　概要(Description) = ファイル名または番号が不正です。\r\n"
    u"エラー　　番号(Number) =  52\r\n"
    u"エラー　　(Source) = Rovana\r\n"
    u"\r\n"_s);

TEST_F(ErrorLogTest, FirstFailureCreatesTheLogWithAByteExactEntry)
{
    // The description is looked up, not spelled out, so this also ties
    // StandardErrorDescription(52) to the third line of kEntry52.
    WriteErrorLog(u"cMileage.LogDelete"_s, ErrObject{52, StandardErrorDescription(52), u"Rovana"_s});
    EXPECT_EQ(readBytes(path(u"Error.log"_s)), kEntry52);
}

TEST_F(ErrorLogTest, NegativeNumberStandsOneBlankAfterTheEqualsSign)
{
    // The minus sign takes the place of the second blank: "= -2147467259" here, but "=  52" in
    // kEntry52.
    WriteErrorLog(u"p"_s, ErrObject{-2147467259, u"d"_s, u"s"_s});
    EXPECT_TRUE(readBytes(path(u"Error.log"_s)).contains("(Number) = -2147467259\r\n"));
}

TEST_F(ErrorLogTest, LogOverTheLimitStartsAfreshAndOneAtTheLimitGrows)
{
    const QString log = path(u"Error.log"_s);
    // One byte over the limit. Equality with kEntry52 alone shows that no tail of the old log is
    // kept.
    testsupport::writeBytes(log, QByteArray(300001, 'x'));
    WriteErrorLog(u"cMileage.LogDelete"_s, ErrObject{52, StandardErrorDescription(52), u"Rovana"_s});
    EXPECT_EQ(readBytes(log), kEntry52);

    // Exactly at the limit the entry is still appended. The size is judged before writing, so the
    // finished log may exceed 300000 bytes by that entry.
    testsupport::writeBytes(log, QByteArray(300000, 'x'));
    WriteErrorLog(u"cMileage.LogDelete"_s, ErrObject{52, StandardErrorDescription(52), u"Rovana"_s});
    EXPECT_EQ(readBytes(log).size(), 300000 + kEntry52.size());
}

// Ways a log cannot be written that stop root too (permission bits do not).
struct UnwritableCase {
    const char* name;
    /// Makes the log unwritable below `root`; returns the program folder to use.
    std::function<QString(const QString& root)> block;
    /// Makes it writable again.
    std::function<void(const QString& root)> unblock;
    // Lets a failing test print the row's name; the std::function members have no readable form.
    friend void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }
};

class UnwritableLog : public ErrorLogTest, public ::testing::WithParamInterface<UnwritableCase>
{
};

TEST_P(UnwritableLog, IsDroppedSilentlyAndTheNextEntryAfterItIsWritten)
{
    const UnwritableCase& c = GetParam();
    const QString root = path(u"root"_s);
    ASSERT_TRUE(QDir().mkpath(root));
    // Blocking comes first because it decides which path serves as the program folder.
    const QString program = c.block(root);
    SetProgramFolder(program);
    // Taken after blocking, so the obstacle itself is part of the list and a later difference can
    // come only from the logging calls.
    const QStringList before = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    WriteErrorLog(u"p"_s, ErrObject{1, u"d"_s, u"s"_s});
    // The caller goes on: the trap still shows its message and returns.
    EXPECT_FALSE(Trap(u"cMileage.LogDelete"_s, u"燃費ログ削除エラー"_s, [] { Raise(vberr::BadFileName); }));
    // Just the message from Trap: the direct WriteErrorLog call before it must add none.
    EXPECT_EQ(ui->messageTexts(), QStringList{u"燃費ログ削除エラー"_s});
    // Asks for a file, not for mere existence, because in one case Error.log stands there as a
    // folder.
    EXPECT_FALSE(QFileInfo(program + u"/Error.log"_s).isFile());
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);

    // A failed write must not switch logging off. The exact match below also shows that the two
    // dropped entries are not kept and written later.
    c.unblock(root);
    WriteErrorLog(u"cMileage.LogDelete"_s, ErrObject{52, StandardErrorDescription(52), u"Rovana"_s});
    EXPECT_EQ(readBytes(program + u"/Error.log"_s), kEntry52);
}

// The row name becomes part of the test name, so it must be unique here and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableLog,
    ::testing::Values(UnwritableCase{"programFolderIsAFile",
                                     // A QString, not the string builder "+" makes: that would
                                     // refer to the literal after the return.
                                     [](const QString& root) -> QString {
                                         // With a plain file named App, the path App/Error.log
                                         // cannot be created by any user.
                                         testsupport::writeBytes(root + u"/App"_s, "not a folder");
                                         return root + u"/App"_s;
                                     },
                                     [](const QString& root) {
                                         // The file has to go first, since mkpath cannot make a
                                         // folder where a file stands.
                                         QFile::remove(root + u"/App"_s);
                                         QDir().mkpath(root + u"/App"_s);
                                     }},
                      UnwritableCase{
                          "logIsAFolder",
                          [](const QString& root) {
                              // The inner folder keeps Error.log from being empty, so it cannot be
                              // removed as an empty folder or replaced by a rename.
                              QDir().mkpath(root + u"/Error.log/inside"_s);
                              return root;
                          },
                          [](const QString& root) { QDir(root + u"/Error.log"_s).removeRecursively(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ErrorLogTest, TrapLogsShowsOneCriticalMessageAndReturns)
{
    // Raise is given just the number; the description and source in the logged entry have to be
    // filled in from it.
    const bool ok = Trap(u"cMileage.LogDelete"_s, u"燃費ログ削除エラー"_s, [] { Raise(vberr::BadFileName); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(readBytes(path(u"Error.log"_s)), kEntry52);
    // Asserted, not expected, because the next lines index the first message.
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"燃費ログ削除エラー"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(ui->messages[0].buttons, platform::MsgButtons::OK);
    EXPECT_EQ(ui->messages[0].title, u"Rovana"_s);
}

// A failure concerning one file: what a reader found damaged (its reason
// alone, the file named in the log) and what a write raised (logged as
// raised), each logged and shown byte for byte as the driver has them.
struct NamedCase {
    const char* name;
    // Calls the reporter under test. The owner is passed on only in the row that expects an owned
    // message.
    std::function<void(QObject* owner)> report;
    QString description; // logged
    // Must not be negative: the expected entry puts two blanks before it.
    int number;
    QString shown;
    // True when the message must belong to the given owner, false when its owner must be null.
    bool owned;
    friend void PrintTo(const NamedCase& c, std::ostream* os) { *os << c.name; }
};

// A refused save names its file by the whole path, however the file was
// given: with several vehicles, "Mileage.log" alone says not which.
TEST(SaveFailure, NamesTheFileByItsWholePathAndTheReasonBeneath)
{
    const QString reason = NamedFailure::SaveReason(EACCES);
    // A relative path is resolved against the current directory, and "Car/../Car" folds to "Car".
    EXPECT_EQ(NamedFailure::SaveFailure(u"Data/Car/../Car/Mileage.log"_s, reason),
              QDir::current().absoluteFilePath(u"Data/Car/Mileage.log"_s) + u'\n' + reason);
    EXPECT_EQ(NamedFailure::SaveFailure(u"/v/Car/./Mileage.log"_s, reason),
              u"/v/Car/Mileage.log\n"_s + reason);
    // Without a file there is no path line and no line break, just the reason.
    EXPECT_EQ(NamedFailure::SaveFailure(QString(), reason), reason);
}

class NamedReport : public ErrorLogTest, public ::testing::WithParamInterface<NamedCase>
{
};

TEST_P(NamedReport, LogsOneEntryAndShowsOneCriticalMessageWithTheFileBeneath)
{
    QObject owner;
    GetParam().report(&owner);
    // Built from the row, so rows differ in description and number but share procedure name, time
    // and source.
    const QString entry =
        u"エラー　　フォーム名またはプロシージャ名 = cSpec.GetSpecData でエラーが発生しています。\r\n"
        u"エラー　　発生日時 = 2009/03/15 8:05:09\r\n"
        u"エラー　　概要(Description) = "_s +
        GetParam().description + u"\r\nエラー　　番号(Number) =  "_s + QString::number(GetParam().number) +
        u"\r\nエラー　　(Source) = Rovana\r\n\r\n"_s;
    EXPECT_EQ(readBytes(path(u"Error.log"_s)), cp932::encode(entry));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, GetParam().shown);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(ui->messages[0].buttons, platform::MsgButtons::OK);
    EXPECT_EQ(ui->messages[0].title, u"Rovana"_s);
    EXPECT_EQ(ui->messages[0].owner, GetParam().owned ? &owner : nullptr);
}

// Damage is logged under number 0 with the file in brackets after the reason, and the brackets
// stay, empty, when there is no file. A raised error keeps its own number and description in the
// log, and its file appears only in the message. Shown text runs heading, file, reason, one per
// line, and the file line is left out when there is no file.
INSTANTIATE_TEST_SUITE_P(
    Reporters, NamedReport,
    ::testing::Values(NamedCase{"damage",
                                [](QObject* owner) {
                                    TextDamage::Report(u"cSpec.GetSpecData"_s, u"愛車情報取得エラー"_s,
                                                       u"/v/Car.rvd"_s, TextDamage::EmptyReason(), owner);
                                },
                                TextDamage::EmptyReason() + u" (/v/Car.rvd)"_s, 0,
                                u"愛車情報取得エラー\n/v/Car.rvd\n"_s + TextDamage::EmptyReason(), true},
                      NamedCase{"damageOfNoFile",
                                [](QObject*) {
                                    TextDamage::Report(u"cSpec.GetSpecData"_s, u"愛車情報取得エラー"_s,
                                                       QString(), TextDamage::EmptyReason());
                                },
                                TextDamage::EmptyReason() + u" ()"_s, 0,
                                u"愛車情報取得エラー\n"_s + TextDamage::EmptyReason(), false},
                      NamedCase{"raised",
                                [](QObject*) {
                                    NamedFailure::Report(
                                        u"cSpec.GetSpecData"_s, u"INIファイル設定エラー"_s, u"/v/Car.rvd"_s,
                                        ErrObject{75, StandardErrorDescription(75), u"Rovana"_s});
                                },
                                StandardErrorDescription(75), 75,
                                u"INIファイル設定エラー\n/v/Car.rvd\n"_s + StandardErrorDescription(75),
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
