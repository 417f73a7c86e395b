#include "ShellTestEnv.h"
#include "support/RowName.h"

#include "common/files/ProgramFolder.h"
#include "shell/InstanceLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>

#include <csignal>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace shelltest;
namespace mr = mRovana;

namespace
{

class InstanceLockTest : public ShellFolderTest
{
protected:
    QString lockPath() const { return path(u"Rovana.lock"_s); }

    /// What util-linux `flock` (the install script's test) finds: true
    /// when the lock is free.
    bool freeForTheScripts() const
    {
        QProcess probe;
        probe.start(u"flock"_s, {u"-n"_s, lockPath(), u"true"_s});
        return probe.waitForFinished(testsupport::kPatience) && probe.exitStatus() == QProcess::NormalExit &&
               probe.exitCode() == 0;
    }

    /// A second Rovana of the same program folder: a child process that
    /// takes the lock as start-up does and keeps running until killed.
    pid_t startOtherInstance() const
    {
        int ready[2];
        if (::pipe(ready) != 0) {
            return -1;
        }
        const QString at = lockPath();
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            shell::InstanceLock lock(at);
            const char taken = lock.take() == shell::InstanceLockResult::Taken ? 'y' : 'n';
            [[maybe_unused]] const ssize_t n = ::write(ready[1], &taken, 1);
            for (;;) {
                ::pause();
            }
        }
        ::close(ready[1]);
        char taken = 'n';
        const bool told = child > 0 && ::read(ready[0], &taken, 1) == 1;
        ::close(ready[0]);
        if (!told || taken != 'y') {
            if (child > 0) {
                ::kill(child, SIGKILL);
                ::waitpid(child, nullptr, 0);
            }
            return -1;
        }
        return child;
    }
};

struct LeftOverCase {
    const char* name;
    QByteArray content;
    bool justWritten; ///< as fresh as a lock another instance is writing
    bool readOnly = false;
};
void PrintTo(const LeftOverCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class LeftOverLock : public InstanceLockTest, public ::testing::WithParamInterface<LeftOverCase>
{
};

// Whatever a lock file says, only a live process holding it stops a start.
TEST_P(LeftOverLock, IsTakenOverWithoutAWord)
{
    testsupport::writeBytes(lockPath(), GetParam().content);
    if (!GetParam().justWritten) {
        QFile file(lockPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    if (GetParam().readOnly) {
        ASSERT_TRUE(
            QFile::setPermissions(lockPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    EXPECT_TRUE(mr::ClaimInstance());
    EXPECT_TRUE(ui->messages.empty()) << ui->messages.front().text.toStdString();

    // Held now: a second start is refused, and the lock goes with the program.
    shell::InstanceLock second(lockPath());
    EXPECT_EQ(second.take(), shell::InstanceLockResult::Running);
    EXPECT_FALSE(freeForTheScripts());
    mr::ReleaseInstanceLock();
    EXPECT_FALSE(QFile::exists(lockPath()));
    EXPECT_TRUE(freeForTheScripts());
}

const QByteArray kAlive = QByteArray::number(static_cast<qint64>(::getpid()));

INSTANTIATE_TEST_SUITE_P(
    Files, LeftOverLock,
    ::testing::Values(
        LeftOverCase{"empty", QByteArray(), false}, LeftOverCase{"emptyJustNow", QByteArray(), true},
        LeftOverCase{"notAProcessId", QByteArrayLiteral("Rovana\n"), false},
        LeftOverCase{"cutShortByAFullDisk", QByteArrayLiteral("12"), false},
        LeftOverCase{"ofAnEndedProcess", QByteArrayLiteral("2147483646\nRovana\n\n"), false},
        // A backup taken while Rovana ran, restored here: its process id
        // names some live process of this machine.
        LeftOverCase{"ofAnotherHostJustNow", kAlive + "\nRovana\nother-pc\n", true},
        LeftOverCase{"ofAnotherHost", kAlive + "\nRovana\nother-pc\n", false},
        // Another machine of the same host name, or this one before a rename.
        LeftOverCase{"ofAnotherMachine",
                     QByteArray("1\nRovana\n") + QSysInfo::machineHostName().toUtf8() + '\n', false},
        LeftOverCase{"ofAnEndedProcessOfThisHost",
                     "2147483646\nRovana\n" + QSysInfo::machineHostName().toUtf8() + '\n', true},
        // Restored from a backup that kept the file read-only.
        LeftOverCase{"readOnlyFromABackup", kAlive + "\nRovana\nother-pc\n", false, true}),
    [](const ::testing::TestParamInfo<LeftOverCase>& info) { return info.param.name; });

TEST_F(InstanceLockTest, ALiveInstanceOfTheFolderRefusesTheStartUntilItEnds)
{
    const pid_t other = startOtherInstance();
    ASSERT_GT(other, 0);
    EXPECT_FALSE(freeForTheScripts());
    EXPECT_FALSE(mr::ClaimInstance());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"すでに起動しています"_s);
    EXPECT_EQ(ui->messages[0].title, u"Rovana"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Information);

    // Killed, it leaves its file behind, naming a process that has ended.
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    ASSERT_TRUE(QFile::exists(lockPath()));
    EXPECT_TRUE(testsupport::readBytes(lockPath()).startsWith(QByteArray(QByteArray::number(other) + '\n')));
    ui->clear();
    EXPECT_TRUE(mr::ClaimInstance());
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(InstanceLockTest, AToolStartedWhileTheLockIsHeldDoesNotKeepIt)
{
    std::optional<shell::InstanceLock> first(std::in_place, lockPath());
    ASSERT_EQ(first->take(), shell::InstanceLockResult::Taken);
    QProcess tool;
    tool.start(u"cat"_s, {});
    ASSERT_TRUE(tool.waitForStarted(testsupport::kPatience));
    // The program ends; the tool it started runs on.
    first.reset();
    shell::InstanceLock next(lockPath());
    EXPECT_EQ(next.take(), shell::InstanceLockResult::Taken);
    tool.closeWriteChannel();
    EXPECT_TRUE(tool.waitForFinished(testsupport::kPatience));
}

TEST_F(InstanceLockTest, ALinkInPlaceOfTheFileIsNeverWrittenThrough)
{
    const QString elsewhere = path(u"elsewhere.txt"_s);
    testsupport::writeBytes(elsewhere, "kept");
    ASSERT_TRUE(QFile::link(elsewhere, lockPath()));
    shell::InstanceLock lock(lockPath());
    EXPECT_EQ(lock.take(), shell::InstanceLockResult::Taken);
    EXPECT_EQ(testsupport::readBytes(elsewhere), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo(lockPath()).isSymLink());
}

TEST_F(InstanceLockTest, ALockTheFolderCannotTakeSaysSoAndStartUpGoesOn)
{
    // A lock that can be neither made nor removed, as in a read-only folder
    // (permission bits stop no write of root's, a folder in the way does).
    ASSERT_TRUE(QDir().mkpath(lockPath()));
    EXPECT_TRUE(mr::ClaimInstance());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text,
              u"プログラムフォルダ\n"_s + ProgramFolder() + u"\nに書き込めません。設定は保存されません。"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Exclamation);
}

TEST_F(InstanceLockTest, ALockThatCannotBeMadeIsNotTakenForARunningInstance)
{
    testsupport::writeBytes(path(u"file"_s), "x");
    shell::InstanceLock inAFile(path(u"file/Rovana.lock"_s));
    EXPECT_EQ(inAFile.take(), shell::InstanceLockResult::FolderNotWritable);
    // The lock of an earlier build of the program (a QLockFile) is honoured.
    QLockFile running(lockPath());
    ASSERT_TRUE(running.tryLock(0));
    shell::InstanceLock second(lockPath());
    EXPECT_EQ(second.take(), shell::InstanceLockResult::Running);
}

} // namespace
