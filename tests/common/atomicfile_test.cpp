/*
 * Tests saves that either replace a whole file or leave the old one as it was, using real files,
 * symbolic links, pipes and child processes on a POSIX system. writeFile and save go through a
 * link to its target, within limits; writeFileNoFollow refuses a link, and writeOwnFile puts a
 * plain file in its place. The tests look at the bytes on disk, the links, errno and the
 * temporaries left in the folder. Ini_SetString and Ini_GetString serve as callers: the first
 * saves through links, and a read can clear away what a killed save left behind.
 */
#include "common/files/AtomicFile.h"
#include "common/ini/mIniFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using namespace Qt::StringLiterals;
using testsupport::leftoverTemps;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace
{

class AtomicFileTest : public testsupport::ProgramFolderTest
{
protected:
    /// A folder no file of this process has been opened in yet.
    QString freshFolder(const QString& name) const
    {
        const QString f = path(name);
        QDir().mkpath(f);
        return f;
    }

    // The target is stored as given, so a relative one is resolved from the folder of the link,
    // not from the working folder. A failed assertion ends only this helper, not the test that
    // calls it.
    static void link(const QString& target, const QString& linkPath)
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(linkPath).constData()),
                  0);
    }

    /// Runs `body` in a child process and waits for it; the child's exit status.
    template <typename F> static int inChild(F&& body)
    {
        // The child works on a copy of the memory, and _exit skips destructors and exit handlers,
        // so it cannot tear down the fixture or its folder while the parent still uses them.
        const pid_t pid = ::fork();
        if (pid == 0) {
            body();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
};

// ---------------------------------------------------------------- links

TEST_F(AtomicFileTest, SaveThroughALinkReplacesItsTargetAndKeepsTheLink)
{
    const QString real = path(u"elsewhere/Real.ini"_s);
    writeBytes(real, "[S]\r\nK=1\r\n");
    QDir().mkpath(path(u"app"_s));
    // A relative link to a link: the chain ends at the real file.
    link(u"../elsewhere/Real.ini"_s, path(u"app/Middle.ini"_s));
    link(u"Middle.ini"_s, path(u"app/Rovana.ini"_s));

    // Three paths lead to the same bytes here: Rovana.ini points to Middle.ini, which points to
    // Real.ini in another folder.
    Ini_SetString(u"S"_s, u"K"_s, u"2"_s, path(u"app/Rovana.ini"_s));
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_TRUE(QFileInfo(path(u"app/Rovana.ini"_s)).isSymLink());
    EXPECT_TRUE(QFileInfo(path(u"app/Middle.ini"_s)).isSymLink());
    EXPECT_EQ(readBytes(real), QByteArray("[S]\r\nK=2\r\n"));
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, {}, path(u"app/Rovana.ini"_s)), u"2"_s);
    EXPECT_TRUE(leftoverTemps(path(u"app"_s)).isEmpty());
    EXPECT_TRUE(leftoverTemps(path(u"elsewhere"_s)).isEmpty());
}

// A folder restored from an archive keeps its links: one to nothing must
// never become a way to create a file elsewhere.
TEST_F(AtomicFileTest, LinkToNothingCreatesNothingAndALoopSavesNothing)
{
    QDir().mkpath(path(u"elsewhere"_s));
    // The target's folder exists and only the file is missing, so nothing but the save's own
    // refusal keeps New.log from being created.
    link(path(u"elsewhere/New.log"_s), path(u"New.log"_s));
    EXPECT_FALSE(AtomicFile::writeFile(path(u"New.log"_s), "new"));
    EXPECT_TRUE(QFileInfo(path(u"New.log"_s)).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(path(u"elsewhere/New.log"_s)));
    EXPECT_FALSE(AtomicFile::writeFileNoFollow(path(u"New.log"_s), "new"));
    EXPECT_FALSE(QFileInfo::exists(path(u"elsewhere/New.log"_s)));

    link(u"B.ini"_s, path(u"A.ini"_s));
    link(u"A.ini"_s, path(u"B.ini"_s));
    // A.ini and B.ini point at each other, so there is no final file to save to.
    EXPECT_FALSE(AtomicFile::writeFile(path(u"A.ini"_s), "x"));
    EXPECT_TRUE(QFileInfo(path(u"A.ini"_s)).isSymLink());
    EXPECT_TRUE(leftoverTemps(folder()).isEmpty());
}

TEST_F(AtomicFileTest, AWriteOfTheProgramsOwnReplacesAFileButNeverGoesThroughALink)
{
    writeBytes(path(u"Own.xml"_s), "old");
    ASSERT_TRUE(QFile::setPermissions(path(u"Own.xml"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(AtomicFile::writeFileNoFollow(path(u"Own.xml"_s), "new"));
    EXPECT_EQ(readBytes(path(u"Own.xml"_s)), QByteArray("new"));
    // The file was readable by its owner only; the replacement must not gain the group bit.
    EXPECT_EQ(QFileInfo(path(u"Own.xml"_s)).permissions() & QFileDevice::ReadGroup, 0);

    QDir().mkpath(path(u"elsewhere"_s));
    writeBytes(path(u"elsewhere/Real.xml"_s), "real");
    link(path(u"elsewhere/Real.xml"_s), path(u"Linked.xml"_s));
    // Cleared first so that the value read afterwards comes from this call.
    errno = 0;
    EXPECT_FALSE(AtomicFile::writeFileNoFollow(path(u"Linked.xml"_s), "new"));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(readBytes(path(u"elsewhere/Real.xml"_s)), QByteArray("real"));
    EXPECT_TRUE(QFileInfo(path(u"Linked.xml"_s)).isSymLink());
    EXPECT_TRUE(leftoverTemps(folder()).isEmpty());
}

// A link is saved through only to a file of the program folder or below the
// link's own folder (a vehicle folder kept outside the program folder).
TEST_F(AtomicFileTest, ALinkIsFollowedOnlyIntoTheProgramFolderOrItsOwnFolder)
{
    const QTemporaryDir away;
    ASSERT_TRUE(away.isValid());
    const QString car = away.path() + u"/Data/Car"_s;
    writeBytes(car + u"/old/Mileage.log"_s, "mine");
    writeBytes(away.path() + u"/Data/Other/Mileage.log"_s, "other");
    writeBytes(path(u"Skin/Mine.ini"_s), "skin");
    link(u"old/Mileage.log"_s, car + u"/Mileage.log"_s);
    // These two leave the link's folder: the first lands beside it, in Data/Other, and is refused,
    // while the second lands in the program folder and is allowed. old/Mileage.log above stays
    // below Data/Car.
    link(u"../Other/Mileage.log"_s, car + u"/Exchange.log"_s);
    link(path(u"Skin/Mine.ini"_s), car + u"/Note.log"_s);

    EXPECT_TRUE(AtomicFile::writeFile(car + u"/Mileage.log"_s, "saved"));
    EXPECT_EQ(readBytes(car + u"/old/Mileage.log"_s), QByteArray("saved"));
    EXPECT_TRUE(AtomicFile::writeFile(car + u"/Note.log"_s, "saved"));
    EXPECT_EQ(readBytes(path(u"Skin/Mine.ini"_s)), QByteArray("saved"));

    errno = 0;
    // saveTarget gives the refusal as an empty path and sets EXDEV, and writeFile reports the same
    // errno.
    EXPECT_TRUE(AtomicFile::saveTarget(car + u"/Exchange.log"_s).isEmpty());
    EXPECT_EQ(errno, EXDEV);
    EXPECT_FALSE(AtomicFile::writeFile(car + u"/Exchange.log"_s, "saved"));
    EXPECT_EQ(errno, EXDEV);
    EXPECT_EQ(readBytes(away.path() + u"/Data/Other/Mileage.log"_s), QByteArray("other"));
    EXPECT_TRUE(QFileInfo(car + u"/Exchange.log"_s).isSymLink());
    EXPECT_TRUE(leftoverTemps(car).isEmpty());
}

TEST_F(AtomicFileTest, AFileOfTheProgramsOwnReplacesALinkInItsPlace)
{
    QDir().mkpath(path(u"Data"_s));
    writeBytes(path(u"Data/Car/Mileage.log"_s), "log");
    link(u"Car/Mileage.log"_s, path(u"Data/spec.html"_s));
    // spec.html links to an existing log and Note.html to nothing; in both cases the link itself
    // must be replaced by a plain file.
    link(path(u"Data/none.html"_s), path(u"Data/Note.html"_s));

    EXPECT_TRUE(AtomicFile::writeOwnFile(path(u"Data/spec.html"_s), "page"));
    EXPECT_TRUE(AtomicFile::writeOwnFile(path(u"Data/Note.html"_s), "page"));
    for (const QString& page : {u"Data/spec.html"_s, u"Data/Note.html"_s}) {
        EXPECT_FALSE(QFileInfo(path(page)).isSymLink()) << page.toStdString();
        EXPECT_EQ(readBytes(path(page)), QByteArray("page"));
    }
    EXPECT_EQ(readBytes(path(u"Data/Car/Mileage.log"_s)), QByteArray("log"));
    EXPECT_FALSE(QFileInfo::exists(path(u"Data/none.html"_s)));

    // A folder in the way is not removed; the write fails and the folder stays.
    QDir().mkpath(path(u"Data/Purchase.html"_s));
    EXPECT_FALSE(AtomicFile::writeOwnFile(path(u"Data/Purchase.html"_s), "page"));
    EXPECT_TRUE(QFileInfo(path(u"Data/Purchase.html"_s)).isDir());
    EXPECT_TRUE(leftoverTemps(path(u"Data"_s)).isEmpty());
}

// ---------------------------------------------------------------- two writers

TEST_F(AtomicFileTest, TwoWritersOfOneFileBothSucceed)
{
    const QString file = path(u"Mileage.ini"_s);
    writeBytes(file, "old");
    bool inner = false;
    // The second save starts and ends while the first one is writing.
    const bool outer = AtomicFile::save(file, [&](QIODevice& dev) {
        dev.write("first ");
        // This replaces the file with "second" while the outer save is still open. The outer one
        // finishes last, so its "first " plus "writer" is what remains.
        inner = AtomicFile::writeFile(file, "second");
        return dev.write("writer") == 6;
    });
    EXPECT_TRUE(inner);
    EXPECT_TRUE(outer);
    EXPECT_EQ(readBytes(file), QByteArray("first writer"));
    EXPECT_TRUE(leftoverTemps(folder()).isEmpty());
}

// ---------------------------------------------------------------- every way

// The saves through a path and the writes in a file's own folder share one
// rewrite: each keeps the old file's mode, and each that fails leaves the
// old bytes and no temporary behind.
TEST_F(AtomicFileTest, EveryWayOfSavingKeepsTheModeAndAFailedOneLeavesTheOldFile)
{
    using Write = bool (*)(const QString&, const QByteArray&);
    const struct {
        const char* name;
        Write write;
    } ways[] = {
        {"writeFile", &AtomicFile::writeFile},
        {"writeFileNoFollow", &AtomicFile::writeFileNoFollow},
        {"writeOwnFile", &AtomicFile::writeOwnFile},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const QString file = path(QString::fromLatin1(way.name) + u".dat"_s);
        writeBytes(file, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);

        // Only the next save fails, as on a full disk, so the second write below goes through.
        AtomicFile::failNextSaves(1);
        errno = 0;
        EXPECT_FALSE(way.write(file, "lost"));
        EXPECT_EQ(errno, ENOSPC);
        EXPECT_EQ(readBytes(file), QByteArray("old"));
        EXPECT_TRUE(leftoverTemps(folder()).isEmpty());

        ASSERT_TRUE(way.write(file, "new"));
        EXPECT_EQ(readBytes(file), QByteArray("new"));
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        // The mask 07777 drops the file type from st_mode and leaves the permission bits.
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_TRUE(leftoverTemps(folder()).isEmpty());
    }
}

// ---------------------------------------------------------------- leftovers

TEST_F(AtomicFileTest, LeftoverOfAKilledSaveGoesWhenItsFolderIsNextOpened)
{
    const QString vehicle = freshFolder(u"Data/Alpha"_s);
    const QString rvd = vehicle + u"/Alpha.rvd"_s;
    writeBytes(rvd, "[SPEC]\r\nBrand=Old\r\n");
    const int status = inChild([&] {
        // SIGKILL cannot be caught, so the save dies after a partial write with no chance to clean
        // up, and its temporary stays.
        AtomicFile::save(rvd, [](QIODevice& dev) {
            dev.write("[SPEC]\r\nBra");
            ::raise(SIGKILL);
            return true;
        });
    });
    // Proves the child died of the signal; had save returned, inChild would have ended it with
    // status 0.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(leftoverTemps(vehicle).size(), 1);
    // Names that only look like ours are someone else's.
    const QStringList strangers{u"Alpha.rvd.tmp"_s, u".Alpha.rvd.rovana-1-x.tmp"_s, u"notes.txt"_s};
    // The second name has the rovana part and a process id, but "x" where the temporaries named in
    // the last test have 16 hex digits.
    for (const QString& name : strangers) {
        writeBytes(vehicle + u'/' + name, "keep");
    }

    // Reading a key from a file in the folder starts the clean-up. The half line "Bra" never
    // reached Alpha.rvd, which still says Old.
    EXPECT_EQ(Ini_GetString(u"SPEC"_s, u"Brand"_s, {}, rvd), u"Old"_s);
    EXPECT_TRUE(leftoverTemps(vehicle).isEmpty());
    for (const QString& name : strangers) {
        EXPECT_EQ(readBytes(vehicle + u'/' + name), QByteArray("keep")) << name.toStdString();
    }
}

TEST_F(AtomicFileTest, SaveAnotherProcessIsWritingIsLeftAlone)
{
    const QString data = freshFolder(u"Data"_s);
    const QString file = data + u"/Purchase.log"_s;
    // The child reports on started that its save is under way and then waits on release, so the
    // parent can look at the folder in the middle of the save.
    int started[2];
    int release[2];
    ASSERT_EQ(::pipe(started), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const bool ok = AtomicFile::save(file, [&](QIODevice& dev) {
            char c = 0;
            const bool wrote = dev.write("child") == 5;
            // The read blocks until the parent writes its byte, which keeps the save unfinished
            // and its temporary in place.
            return wrote && ::write(started[1], "s", 1) == 1 && ::read(release[0], &c, 1) == 1;
        });
        ::_exit(ok ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(started[0], &c, 1), 1);
    ASSERT_EQ(leftoverTemps(data).size(), 1);
    AtomicFile::removeLeftovers(data);
    // A read in the same folder could clean up as well; it must spare the running save too.
    // Other.ini does not exist, hence the default.
    EXPECT_EQ(Ini_GetString(u"S"_s, u"K"_s, u"none"_s, data + u"/Other.ini"_s), u"none"_s);
    EXPECT_EQ(leftoverTemps(data).size(), 1);

    // Lets the child finish; exit status 0 then means its save returned true.
    ASSERT_EQ(::write(release[1], "r", 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (const int fd : {started[0], started[1], release[0], release[1]}) {
        ::close(fd);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readBytes(file), QByteArray("child"));
    EXPECT_TRUE(leftoverTemps(data).isEmpty());
}

TEST_F(AtomicFileTest, UnlockedLeftoverOfARunningProcessGoesOnlyOnceItIsOld)
{
    // Process 1 always runs: its id in the name says nothing of who wrote it,
    // and a file nobody holds locked for a minute is no save in progress.
    const QString data = freshFolder(u"Data"_s);
    const QString young = data + u"/.Note.log.rovana-1-00000000000000aa.tmp"_s;
    const QString old = data + u"/.Note.log.rovana-1-00000000000000bb.tmp"_s;
    writeBytes(young, "half");
    writeBytes(old, "half");
    // 120 seconds is past the one-minute limit, while the young file has the time of its creation.
    // Both name process 1, so the age is what decides.
    const time_t then = ::time(nullptr) - 120;
    const struct utimbuf times {
        then, then
    };
    ASSERT_EQ(::utime(QFile::encodeName(old).constData(), &times), 0);

    AtomicFile::removeLeftovers(data);
    EXPECT_TRUE(QFile::exists(young));
    EXPECT_FALSE(QFile::exists(old));
}

} // namespace
