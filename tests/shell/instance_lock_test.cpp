#include "ShellTestEnv.h"
#include "support/RowName.h"

#include "common/ProgramFolder.h"
#include "shell/InstanceLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>

using namespace Qt::StringLiterals;
using namespace shelltest;
namespace mr = mRovana;

namespace
{

class InstanceLockTest : public ShellFolderTest
{
};

struct LeftOverCase {
    const char* name;
    QByteArray content;
    bool justWritten; ///< as fresh as a lock another instance is writing
};
void PrintTo(const LeftOverCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class LeftOverLock : public InstanceLockTest, public ::testing::WithParamInterface<LeftOverCase>
{
};

TEST_P(LeftOverLock, IsTakenOverWithoutAWord)
{
    const QString lockPath = path(u"Rovana.lock"_s);
    testsupport::writeBytes(lockPath, GetParam().content);
    if (!GetParam().justWritten) {
        QFile file(lockPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    EXPECT_TRUE(mr::ClaimInstance());
    EXPECT_TRUE(ui->messages.empty()) << ui->messages.front().text.toStdString();

    // Held now: a second start is refused, and the lock goes with the program.
    QLockFile second(lockPath);
    EXPECT_FALSE(second.tryLock(0));
    mr::ReleaseInstanceLock();
    EXPECT_FALSE(QFile::exists(lockPath));
}

INSTANTIATE_TEST_SUITE_P(
    Files, LeftOverLock,
    ::testing::Values(LeftOverCase{"empty", QByteArray(), false},
                      LeftOverCase{"emptyJustNow", QByteArray(), true},
                      LeftOverCase{"notAProcessId", QByteArrayLiteral("Rovana\n"), false},
                      LeftOverCase{"cutShortByAFullDisk", QByteArrayLiteral("12"), false},
                      LeftOverCase{"ofAnEndedProcess", QByteArrayLiteral("2147483646\nRovana\n\n"), false}),
    [](const ::testing::TestParamInfo<LeftOverCase>& info) { return info.param.name; });

TEST_F(InstanceLockTest, ALockTheFolderCannotTakeSaysSoAndStartUpGoesOn)
{
    // A lock that can be neither made nor removed, as in a read-only folder
    // (permission bits stop no write of root's, a folder in the way does).
    ASSERT_TRUE(QDir().mkpath(path(u"Rovana.lock"_s)));
    EXPECT_TRUE(mr::ClaimInstance());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text,
              u"プログラムフォルダ\n"_s + ProgramFolder() + u"\nに書き込めません。設定は保存されません。"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Exclamation);
}

TEST_F(InstanceLockTest, ALockThatCannotBeMadeIsNotTakenForARunningInstance)
{
    testsupport::writeBytes(path(u"file"_s), "x");
    QLockFile inAFile(path(u"file/Rovana.lock"_s));
    EXPECT_EQ(shell::TakeInstanceLock(inAFile), shell::InstanceLockResult::FolderNotWritable);
    QLockFile running(path(u"Rovana.lock"_s));
    ASSERT_TRUE(running.tryLock(0));
    QLockFile second(path(u"Rovana.lock"_s));
    EXPECT_EQ(shell::TakeInstanceLock(second), shell::InstanceLockResult::Running);
}

} // namespace
