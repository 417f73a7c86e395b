#include "ShellTestEnv.h"
#include "support/ChildProcesses.h"
#include "support/RowName.h"

#include "common/files/ProgramFolder.h"
#include "common/ini/mIniFile.h"
#include "shell/InstanceLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace shelltest;
namespace mr = mRovana;

namespace
{

// As root, the starts run as this user: permission bits bind it as they
// bind a driver (root writes into a read-only folder and reads every file).
constexpr uid_t kDriver = 65534;

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

/// In a child: becomes the driver when the test runs as root.
bool becomeDriver()
{
    return !runsAsRoot() ||
           (::setgroups(0, nullptr) == 0 && ::setgid(kDriver) == 0 && ::setuid(kDriver) == 0);
}

/// Children that wait for each other: each arrives once it has tried its
/// start, so that none that won ends (and lets go) before all have tried.
class SharedBarrier
{
public:
    explicit SharedBarrier(unsigned count)
    {
        void* memory = ::mmap(nullptr, sizeof(pthread_barrier_t), PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            return;
        }
        m_barrier = static_cast<pthread_barrier_t*>(memory);
        pthread_barrierattr_t attributes;
        pthread_barrierattr_init(&attributes);
        pthread_barrierattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
        pthread_barrier_init(m_barrier, &attributes, count);
        pthread_barrierattr_destroy(&attributes);
    }
    ~SharedBarrier()
    {
        if (m_barrier != nullptr) {
            pthread_barrier_destroy(m_barrier);
            ::munmap(m_barrier, sizeof(pthread_barrier_t));
        }
    }
    SharedBarrier(const SharedBarrier&) = delete;
    SharedBarrier& operator=(const SharedBarrier&) = delete;
    bool ready() const { return m_barrier != nullptr; }
    void arrive() { pthread_barrier_wait(m_barrier); }

private:
    pthread_barrier_t* m_barrier = nullptr;
};

class InstanceLockTest : public ShellFolderTest
{
protected:
    void TearDown() override
    {
        // A read-only folder is emptied all the same.
        ::chmod(QFile::encodeName(folder()).constData(), 0700);
        ShellFolderTest::TearDown();
    }

    QString lockPath() const { return path(u"Rovana.lock"_s); }

    /// What the install script (scripts/check-running.sh) finds: true when
    /// no Rovana runs from the folder.
    bool freeForTheScripts() const
    {
        QProcess probe;
        probe.start(u"bash"_s, {QStringLiteral(ROVANA_SOURCE_DIR "/scripts/check-running.sh"), folder()});
        const bool ended = probe.waitForFinished(testsupport::kPatience);
        EXPECT_TRUE(ended && probe.exitStatus() == QProcess::NormalExit &&
                    (probe.exitCode() == 0 || probe.exitCode() == 1))
            << probe.readAllStandardError().toStdString();
        return ended && probe.exitCode() == 0;
    }

    /// A second Rovana of the same program folder: a child process that
    /// takes the lock as start-up does and keeps running until killed; run
    /// by the driver (becomeDriver) when asked.
    pid_t startOtherInstance(bool asDriver = false) const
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
            const bool asked = !asDriver || becomeDriver();
            const char taken = asked && lock.take() == shell::InstanceLockResult::Taken ? 'y' : 'n';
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

// A tool started from Rovana outlives it; whether Rovana closed or was
// killed (the lock file left behind), the tool holds nothing of the lock.
enum class HolderEnd { Closes, IsKilled };
struct ToolCase {
    const char* name;
    HolderEnd end;
};
void PrintTo(const ToolCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class ToolOfAnEndedInstance : public InstanceLockTest, public ::testing::WithParamInterface<ToolCase>
{
};

TEST_P(ToolOfAnEndedInstance, KeepsNoStartOut)
{
    int told[2];
    int end[2];
    ASSERT_EQ(::pipe(told), 0);
    ASSERT_EQ(::pipe(end), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(told[0]);
        ::close(end[1]);
        qint64 tool = 0;
        if (mr::ClaimInstance()) {
            // Started as the tool manager starts a tool.
            QProcess process;
            process.setProgram(u"sleep"_s);
            process.setArguments({u"infinity"_s});
            if (!process.startDetached(&tool)) {
                tool = 0;
            }
        }
        [[maybe_unused]] const ssize_t n = ::write(told[1], &tool, sizeof tool);
        char go = 0;
        // Returns when the test closes its end (or when killed first).
        [[maybe_unused]] const ssize_t r = ::read(end[0], &go, 1);
        mr::ReleaseInstanceLock();
        ::_exit(0);
    }
    ::close(told[1]);
    ::close(end[0]);
    qint64 tool = 0;
    const bool started = ::read(told[0], &tool, sizeof tool) == static_cast<ssize_t>(sizeof tool) && tool > 0;
    ::close(told[0]);
    if (GetParam().end == HolderEnd::IsKilled) {
        ::kill(holder, SIGKILL);
    }
    ::close(end[1]);
    ::waitpid(holder, nullptr, 0);
    ASSERT_TRUE(started);
    const auto toolPid = static_cast<pid_t>(tool);
    EXPECT_EQ(::kill(toolPid, 0), 0) << "the tool runs on";
    EXPECT_EQ(QFile::exists(lockPath()), GetParam().end == HolderEnd::IsKilled);

    EXPECT_TRUE(freeForTheScripts());
    EXPECT_TRUE(mr::ClaimInstance());
    EXPECT_TRUE(ui->messages.empty()) << ui->messages.front().text.toStdString();
    ::kill(toolPid, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Ends, ToolOfAnEndedInstance,
                         ::testing::Values(ToolCase{"closes", HolderEnd::Closes},
                                           ToolCase{"isKilled", HolderEnd::IsKilled}),
                         [](const ::testing::TestParamInfo<ToolCase>& info) { return info.param.name; });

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

TEST_F(InstanceLockTest, TheLockOfAnEarlierBuildIsHonoured)
{
    // An earlier build locked the file alone (a QLockFile, then a flock).
    QLockFile running(lockPath());
    ASSERT_TRUE(running.tryLock(0));
    EXPECT_FALSE(freeForTheScripts());
    EXPECT_FALSE(mr::ClaimInstance());
    EXPECT_EQ(ui->messageTexts(), QStringList{u"すでに起動しています"_s});
    // Refused, it holds nothing of the folder's lock.
    running.unlock();
    EXPECT_TRUE(freeForTheScripts());
    ui->clear();
    EXPECT_TRUE(mr::ClaimInstance());
    EXPECT_TRUE(ui->messages.empty());
}

// ---- Every state of the program folder ------------------------------------

void makeNothing(const QString&) {}

void makeLeftOver(const QString& lock)
{
    testsupport::writeBytes(lock, "4242\nRovana\nother-pc\n");
}

void makeFifo(const QString& lock)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0644), 0);
}

void makeFolder(const QString& lock)
{
    ASSERT_TRUE(QDir().mkpath(lock));
}

void makeDanglingLink(const QString& lock)
{
    ASSERT_TRUE(QFile::link(u"gone"_s, lock));
}

void makeLoopingLink(const QString& lock)
{
    ASSERT_TRUE(QFile::link(lock, lock));
}

void makeSocketFile(const QString& lock)
{
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(lock);
    ASSERT_LT(static_cast<size_t>(native.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
    ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(s);
}

struct FolderState {
    const char* name;
    /// Puts "Rovana.lock" in its state.
    void (*make)(const QString& lock);
    /// The lock file's mode afterwards (kAsMade: as made).
    int fileMode;
    bool readOnlyFolder;
    /// What the start that wins says of the folder, and why the lock file
    /// cannot serve, beneath their names; none when nothing.
    const char16_t* folderSays;
    const char16_t* fileSays;
    /// Afterwards "Rovana.lock" is the program's own file (a link replaced);
    /// otherwise it is as it was made.
    bool madeTheProgramsOwn;
};
void PrintTo(const FolderState& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

constexpr int kAsMade = -1;
constexpr const char16_t* kReadOnly = u"は読み取り専用です。設定は保存されません。";

const FolderState kFolderStates[] = {
    {"noLockFile", makeNothing, kAsMade, false, nullptr, nullptr, true},
    {"leftOver", makeLeftOver, kAsMade, false, nullptr, nullptr, true},
    {"readOnlyLockFile", makeLeftOver, 0444, false, nullptr, nullptr, false},
    {"unreadableLockFile", makeLeftOver, 0, false, nullptr, u"を読み取る権限がない", false},
    {"fifo", makeFifo, kAsMade, false, nullptr, u"は名前付きパイプ（FIFO）の", false},
    {"folder", makeFolder, kAsMade, false, nullptr, u"はフォルダの", false},
    {"socket", makeSocketFile, kAsMade, false, nullptr, u"は通常のファイルでない", false},
    {"danglingLink", makeDanglingLink, kAsMade, false, nullptr, nullptr, true},
    {"loopingLink", makeLoopingLink, kAsMade, false, nullptr, nullptr, true},
    {"readOnlyFolder", makeNothing, kAsMade, true, kReadOnly, nullptr, false},
    {"readOnlyFolderWithALeftOver", makeLeftOver, kAsMade, true, kReadOnly, nullptr, false},
    {"readOnlyFolderWithALink", makeDanglingLink, kAsMade, true, kReadOnly, u"はシンボリックリンクの", false},
    {"readOnlyFolderWithAFifo", makeFifo, kAsMade, true, kReadOnly, u"は名前付きパイプ（FIFO）の", false},
};

class InFolderState : public InstanceLockTest, public ::testing::WithParamInterface<FolderState>
{
protected:
    void SetUp() override
    {
        InstanceLockTest::SetUp();
        const FolderState& state = GetParam();
        state.make(lockPath());
        const QByteArray lock = QFile::encodeName(lockPath());
        const QByteArray at = QFile::encodeName(folder());
        if (runsAsRoot()) {
            // The driver's own folder, reached through folders anybody may enter.
            for (QString up = QFileInfo(folder()).absolutePath(); up != u"/"_s;
                 up = QFileInfo(up).absolutePath()) {
                struct stat st = {};
                if (::stat(QFile::encodeName(up).constData(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) {
                    GTEST_SKIP() << up.toStdString() << " is closed to the user the starts run as";
                }
            }
            ASSERT_EQ(::chown(at.constData(), kDriver, kDriver), 0);
            struct stat st = {};
            if (::lstat(lock.constData(), &st) == 0) {
                ASSERT_EQ(::lchown(lock.constData(), kDriver, kDriver), 0);
            }
        }
        if (state.fileMode != kAsMade) {
            ASSERT_EQ(::chmod(lock.constData(), static_cast<mode_t>(state.fileMode)), 0);
        }
        if (state.readOnlyFolder) {
            ASSERT_EQ(::chmod(at.constData(), 0555), 0);
        }
        ::lstat(lock.constData(), &m_made);
    }

    /// What the start that wins says.
    QStringList expectedNotice() const
    {
        QStringList parts;
        if (GetParam().folderSays != nullptr) {
            parts << u"プログラムフォルダ\n"_s + ProgramFolder() + u'\n' +
                         QString::fromUtf16(GetParam().folderSays);
        }
        if (GetParam().fileSays != nullptr) {
            parts << u"ロックファイル\n"_s + lockPath() + u'\n' + QString::fromUtf16(GetParam().fileSays) +
                         u"ため使えません。Rovana の二重起動は、このファイルを使わずに防ぎます。"_s;
        }
        return parts.isEmpty() ? QStringList() : QStringList{parts.join(u"\n\n"_s)};
    }

    struct stat m_made = {};
};

/// What a start said, and whether it took the settings files' failed
/// writes as said ("quiet" first, then its messages).
QStringList saidIn(const std::string& report)
{
    return QString::fromStdString(report).split(u'\x1e', Qt::SkipEmptyParts);
}

TEST_P(InFolderState, OfTwentyStartsAtOnceOneRunsAndSaysWhatIsTrue)
{
    constexpr int kStarts = 20;
    SharedBarrier tried(kStarts);
    ASSERT_TRUE(tried.ready());
    const std::vector<testsupport::ChildEnd> ends = testsupport::RunTogether(
        kStarts,
        [&](int, std::string& report) {
            const bool driver = becomeDriver();
            const bool runs = driver && mr::ClaimInstance();
            if (mIniFile::Ini_WriteFailuresQuiet(ProgramFolder() + u"/Rovana.ini"_s)) {
                report += "quiet\x1e";
            }
            for (const QString& text : ui->messageTexts()) {
                report += text.toStdString() + '\x1e';
            }
            // Held until every start has tried.
            tried.arrive();
            if (!driver) {
                report = "could not become the driver";
                return 4;
            }
            return runs ? 0 : 1;
        },
        std::chrono::seconds(2 * testsupport::kPatience / 1000));

    int running = 0;
    for (const testsupport::ChildEnd& end : ends) {
        ASSERT_FALSE(end.timedOut);
        if (end.exitCode == 0) {
            ++running;
            // In a folder that takes no writes, said once for every settings file.
            const QStringList quiet = GetParam().readOnlyFolder ? QStringList{u"quiet"_s} : QStringList();
            EXPECT_EQ(saidIn(end.report), quiet + expectedNotice());
        } else {
            EXPECT_EQ(end.exitCode, 1) << end.report;
            EXPECT_EQ(saidIn(end.report), QStringList{u"すでに起動しています"_s});
        }
    }
    EXPECT_EQ(running, 1);

    // All ended: free again, and what was not the program's is as it was.
    EXPECT_TRUE(freeForTheScripts());
    struct stat now = {};
    const bool there = ::lstat(QFile::encodeName(lockPath()).constData(), &now) == 0;
    if (GetParam().madeTheProgramsOwn) {
        ASSERT_TRUE(there);
        EXPECT_TRUE(S_ISREG(now.st_mode));
    } else if (m_made.st_ino != 0) {
        ASSERT_TRUE(there);
        EXPECT_EQ(now.st_ino, m_made.st_ino);
        EXPECT_EQ(now.st_mode, m_made.st_mode);
    } else {
        EXPECT_FALSE(there);
    }
}

TEST_P(InFolderState, TheScriptsSeeTheStartThatRuns)
{
    ASSERT_TRUE(freeForTheScripts());
    const pid_t other = startOtherInstance(true);
    ASSERT_GT(other, 0);
    EXPECT_FALSE(freeForTheScripts());
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    EXPECT_TRUE(freeForTheScripts());
}

INSTANTIATE_TEST_SUITE_P(States, InFolderState, ::testing::ValuesIn(kFolderStates),
                         [](const ::testing::TestParamInfo<FolderState>& info) { return info.param.name; });

} // namespace
