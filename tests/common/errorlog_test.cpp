#include "common/ProgramFolder.h"
#include "common/Trap.h"
#include "common/cp932.h"
#include "common/mDebug.h"
#include "support/TestEnv.h"

#include <QFile>

using namespace Qt::StringLiterals;
using testsupport::readBytes;

namespace
{

class ErrorLogTest : public testsupport::ProgramFolderTest
{
};

const QByteArray kEntry52 = cp932::encode(
    u"エラー　　フォーム名またはプロシージャ名 = cMileage.LogDelete でエラーが発生しています。\r\n"
    u"エラー　　発生日時 = 2009/03/15 8:05:09\r\n"
    u"エラー　　概要(Description) = ファイル名または番号が不正です。\r\n"
    u"エラー　　番号(Number) =  52\r\n"
    u"エラー　　(Source) = Rovana\r\n"
    u"\r\n"_s);

TEST_F(ErrorLogTest, FirstFailureCreatesTheLogWithAByteExactEntry)
{
    WriteErrorLog(u"cMileage.LogDelete"_s, ErrObject{52, StandardErrorDescription(52), u"Rovana"_s});
    EXPECT_EQ(readBytes(path(u"Error.log"_s)), kEntry52);
}

TEST_F(ErrorLogTest, NegativeNumberStandsOneBlankAfterTheEqualsSign)
{
    WriteErrorLog(u"p"_s, ErrObject{-2147467259, u"d"_s, u"s"_s});
    EXPECT_TRUE(readBytes(path(u"Error.log"_s)).contains("(Number) = -2147467259\r\n"));
}

TEST_F(ErrorLogTest, LogOverTheLimitStartsAfreshAndOneAtTheLimitGrows)
{
    const QString log = path(u"Error.log"_s);
    testsupport::writeBytes(log, QByteArray(300001, 'x'));
    WriteErrorLog(u"cMileage.LogDelete"_s, ErrObject{52, StandardErrorDescription(52), u"Rovana"_s});
    EXPECT_EQ(readBytes(log), kEntry52);

    testsupport::writeBytes(log, QByteArray(300000, 'x'));
    WriteErrorLog(u"cMileage.LogDelete"_s, ErrObject{52, StandardErrorDescription(52), u"Rovana"_s});
    EXPECT_EQ(readBytes(log).size(), 300000 + kEntry52.size());
}

TEST_F(ErrorLogTest, UnwritableLogIsDroppedSilently)
{
    SetProgramFolder(path(u"missing/folder"_s));
    WriteErrorLog(u"p"_s, ErrObject{1, u"d"_s, u"s"_s});
    SUCCEED();
}

TEST_F(ErrorLogTest, TrapLogsShowsOneCriticalMessageAndReturns)
{
    const bool ok = Trap(u"cMileage.LogDelete"_s, u"燃費ログ削除エラー"_s, [] { Raise(vberr::BadFileName); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(readBytes(path(u"Error.log"_s)), kEntry52);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"燃費ログ削除エラー"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(ui->messages[0].buttons, platform::MsgButtons::OK);
    EXPECT_EQ(ui->messages[0].title, u"Rovana"_s);
}

} // namespace
