/*
 * Runs whole conversions, the folder check and the status line formatter against real folders on
 * disk, then compares files, backups and reported lines with what is expected. Most tests call
 * LogChange with the fixture's old folder as source and new folder as destination, a set of flags
 * that picks what to convert, and a collector that gathers the reported lines into `lines`. The
 * order they rely on is fixed: the folders are checked, the source and then the destination are
 * copied under work/Backup, and only then is each vehicle converted. Several tests prepare damage
 * first, such as links, killed runs or blocked names, and check what stays untouched.
 */
#include "ConverterFixture.h"
#include "common/files/AtomicFile.h"
#include "common/files/SaveJournal.h"
#include "common/ini/mIniFile.h"
#include "support/RowName.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <csignal>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mVantorm;
using namespace Qt::StringLiterals;

namespace
{

// The flags go by position. In the tests below the first alone converts the vehicle data file
// (Car1.rvd) and the second alone the fuel log (Mileage.log).
Kinds AllKinds()
{
    return Kinds{true, true, true, true};
}

// ---- Folders a run refuses ----------------------------------------------------

struct RefusalRow {
    const char* name;
    QString source;      // relative to the program folder
    QString destination; // relative to the program folder
    QString says;        // part of the refusal; empty: no refusal
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the same namespace
// as the row type. Without it a failing row would be printed as raw bytes.
void PrintTo(const RefusalRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class Refusals : public testsupport::ProgramFolderTest, public ::testing::WithParamInterface<RefusalRow>
{
};

TEST_P(Refusals, RefusesFoldersThatOverlap)
{
    // Every row gets the same set of folders, so a refusal can only come from how the two paths
    // relate. mkpath also creates missing parents: a/Backup/0.7x brings a/Backup, which two rows
    // use directly.
    for (const QString& f : {u"a/old"_s, u"a/new"_s, u"a/old/inner"_s, u"a/Backup/0.7x"_s, u"b"_s}) {
        QDir().mkpath(path(f));
    }
    // The first argument is the target and the second the new link, so a/link leads to a/old. The
    // two paths differ as text and are found equal only once links are resolved.
    QFile::link(path(u"a/old"_s), path(u"a/link"_s));
    const QString why = RefusalOf(path(GetParam().source), path(GetParam().destination));
    // An empty `says` needs its own branch, because contains() with an empty string is true for
    // every text and would accept a refusal.
    if (GetParam().says.isEmpty()) {
        EXPECT_EQ(why, QString());
    } else {
        EXPECT_TRUE(why.contains(GetParam().says)) << why.toStdString();
    }
}

// The inside rows use the same pair, a/old and a/old/inner, in both directions, and the expected
// text starts with whichever folder is the inner one. The backup rows depend on backups going to a
// folder named Backup beside the data folders: with destination a/new that is a/Backup, which
// collides when a/Backup is itself the source.
INSTANTIATE_TEST_SUITE_P(
    Converter, Refusals,
    ::testing::Values(
        RefusalRow{"apart", u"a/old"_s, u"a/new"_s, QString()},
        RefusalRow{"same", u"a/old"_s, u"a/old/"_s, u"同じフォルダ"_s},
        RefusalRow{"same_through_link", u"a/link"_s, u"a/old"_s, u"同じフォルダ"_s},
        RefusalRow{"destination_inside", u"a/old"_s, u"a/old/inner"_s, u"変換先データフォルダが変換元"_s},
        RefusalRow{"source_inside", u"a/old/inner"_s, u"a/old"_s, u"変換元データフォルダが変換先"_s},
        RefusalRow{"backup_inside_source", u"a/Backup"_s, u"a/new"_s, u"変換元データフォルダの中"_s},
        // A retry from an earlier run's backup: its copy goes beside it.
        RefusalRow{"source_inside_backup", u"a/Backup/0.7x"_s, u"a/new"_s, QString()},
        RefusalRow{"backup_inside_destination", u"b"_s, u"a/Backup"_s, u"変換先データフォルダの中"_s}));

TEST(ConverterStatus, LineHasMarkerTimeFourBlanksAndCrLf)
{
    // The hour has no leading zero while minutes and seconds take two digits, so QTime(8, 5, 9)
    // gives 8:05:09. An empty text still gets the marker, the time and the blanks.
    EXPECT_EQ(StatusLine(QTime(8, 5, 9), u"燃費ログ変換終了"_s), u"■8:05:09    燃費ログ変換終了\r\n"_s);
    EXPECT_EQ(StatusLine(QTime(18, 0, 0), QString()), u"■18:00:00    \r\n"_s);
}

// ---- Runs ---------------------------------------------------------------------------

TEST_F(ConverterTest, SpecOnlyRunReportsEachStepAndLeavesTheOtherTargets)
{
    // Car1 already owns a fuel log in the destination. Its kind is not selected, so the entry
    // written here has to be readable unchanged after the run.
    QDir().mkpath(newFile(u"Car1"_s));
    const QString mileage = newFile(u"Car1/Mileage.log"_s);
    testsupport::writeCp932(mileage, u"[keep]\nDate=2008/01/01\n"_s);
    const RunResult r = LogChange(oldFolder(), newFolder(), Kinds{true, false, false, false}, collector());
    ASSERT_EQ(r, RunResult::Completed);
    EXPECT_TRUE(QFile::exists(newFile(u"Car1/Car1.rvd"_s)));
    EXPECT_TRUE(QFile::exists(newFile(u"Car2/Car2.rvd"_s))); // a folder without an old data file too
    EXPECT_EQ(Ini_GetString(u"keep"_s, u"Date"_s, QString(), mileage), u"2008/01/01"_s);
    // Both copies are reported before any vehicle, source first. Index 0 holds only because no
    // interrupted backup was left behind; such a leftover is reported ahead of these lines.
    EXPECT_TRUE(lines.at(0).endsWith(u"に変換元のログをバックアップしました。"_s));
    EXPECT_TRUE(lines.at(1).endsWith(u"に変換先のログをバックアップしました。"_s));
    // indexOf gives -1 when the line is missing, so the assertion stops the test before mid() is
    // asked for a block that does not exist.
    const qsizetype start = lines.indexOf(u"Car1のログ変換開始"_s);
    ASSERT_GE(start, 0);
    // The five lines are one vehicle's whole block: start, kind started, kind finished, vehicle
    // finished and an empty separator. The fourth names the source folder by its canonical path,
    // so the expectation resolves links in the test folder's path too.
    EXPECT_EQ(lines.mid(start, 5),
              QStringList({u"Car1のログ変換開始"_s, u"愛車ファイルを変換中"_s, u"愛車ファイルの変換終了"_s,
                           QDir(oldFolder()).canonicalPath() + u"/Car1/Car1のログ変換終了"_s, QString()}));
    EXPECT_EQ(lines.last(), u"ログの変換が完了しました。"_s);
    EXPECT_TRUE(lines.filter(u"燃費再計算"_s).isEmpty()); // no fuel log converted, nothing to recalculate
}

// Folders typed in another letter case than the disk holds them: the
// source's vehicles are listed and converted into the destination's own.
TEST_F(ConverterTest, FoldersTypedInAnotherCaseAreConverted)
{
    const RunResult r =
        LogChange(path(u"WORK/OLD"_s), path(u"work/data"_s), Kinds{true, false, false, false}, collector());
    ASSERT_EQ(r, RunResult::Completed) << lines.join(u'|').toStdString();
    EXPECT_TRUE(QFile::exists(newFile(u"Car1/Car1.rvd"_s)));
    EXPECT_TRUE(QFile::exists(newFile(u"Car2/Car2.rvd"_s)));
    // Where letter case counts, a second folder named data would show up here if the typed
    // destination had been created instead of matched to the existing one.
    EXPECT_FALSE(QFileInfo::exists(path(u"work/data"_s)));
}

TEST_F(ConverterTest, FullRunConvertsEveryVehicleAndSaysWhenSomethingFailed)
{
    // WithFailures does not mean the run stopped: the files checked below belong to both vehicles
    // and to several kinds, so everything that could be converted is still written.
    const RunResult r = LogChange(oldFolder(), newFolder(), AllKinds(), collector());
    EXPECT_EQ(r, RunResult::WithFailures);
    EXPECT_TRUE(lines.last().contains(u"変換できなかった"_s));
    for (const QString& f : {u"Car1/Car1.rvd"_s, u"Car1/Mileage.log"_s, u"Car1/Note.log"_s,
                             u"Car1/EngineOil_Log.xml"_s, u"Car1/Battery_Log.xml"_s, u"Car2/LLC_Log.xml"_s}) {
        EXPECT_TRUE(QFile::exists(newFile(f))) << f.toStdString();
    }
    EXPECT_FALSE(QFile::exists(newFile(u"Car2/Mileage.log"_s)));
    // The converted fill-ups have no trips yet: the driver is told how to get them.
    EXPECT_TRUE(lines.at(lines.size() - 2).contains(u"「燃費再計算」"_s));
    // A log the source lacks is reported by name, together with the promise that the destination's
    // own log stays as it is.
    EXPECT_TRUE(
        lines.contains(u"タイミングベルトログがありません（変換先のタイミングベルトログはそのままです）"_s));
}

TEST_F(ConverterTest, BackupsAreNeverOverwritten)
{
    // The same run is made twice so that the two destination copies can be told apart. The first
    // copies an empty destination, so 1.00x has no Car1.rvd; the second copies what the first one
    // wrote.
    ASSERT_EQ(LogChange(oldFolder(), newFolder(), Kinds{true, false, false, false}, collector()),
              RunResult::Completed);
    const QString first = path(u"work/Backup/1.00x/Car1/Car1.rvd"_s);
    ASSERT_FALSE(QFile::exists(first)); // the destination was empty before the first run
    ASSERT_EQ(LogChange(oldFolder(), newFolder(), Kinds{true, false, false, false}, collector()),
              RunResult::Completed);
    // Had the second run reused 1.00x, the file would now be there. The copy has to land in "1.00x
    // (2)" instead, and the source's copies are numbered in the same way.
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(path(u"work/Backup/1.00x (2)/Car1/Car1.rvd"_s)));
    EXPECT_TRUE(QFile::exists(path(u"work/Backup/0.7x/Car1/Mileage.log"_s)));
    EXPECT_TRUE(QFile::exists(path(u"work/Backup/0.7x (2)/Car1/Mileage.log"_s)));
}

TEST_F(ConverterTest, APendingJournalIsBackedUpUnderANameNoOpeningAppliesAndTheStatusSaysSo)
{
    // Rovana was killed in a save of Car1; its journal is still in the folder.
    QDir().mkpath(newFile(u"Car1"_s));
    // The exact bytes matter: they are compared later with both the renamed copy in the backup and
    // the original in the vehicle's folder.
    const QByteArray journal = R"({"journal":2,"files":[]})";
    testsupport::writeBytes(newFile(u"Car1/Booking.journal"_s), journal);
    ASSERT_EQ(LogChange(oldFolder(), newFolder(), Kinds{true, false, false, false}, collector()),
              RunResult::Completed);
    const QString backup = path(u"work/Backup/1.00x/Car1"_s);
    EXPECT_FALSE(QFileInfo::exists(backup + u"/Booking.journal"_s));
    // The pattern asks for a further dot after "journal", so it matches only a renamed copy and
    // not the live name. The suffix is not fixed here, which is why the name is read back from the
    // folder.
    const QStringList kept = QDir(backup).entryList({u"Booking.journal.*"_s}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(testsupport::readBytes(backup + u'/' + kept.first()), journal);
    // The status has to give the full changed name exactly once, so the driver can find the copy.
    EXPECT_EQ(lines.filter(kept.first()).size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(u"適用されない名前"_s).size(), 1);
    // The vehicle's own journal stays where it is, for its own next opening.
    EXPECT_EQ(testsupport::readBytes(newFile(u"Car1/Booking.journal"_s)), journal);
}

TEST_F(ConverterTest, AFailedBackupStopsTheRunBeforeAnyConversion)
{
    // A plain file under the backup folder's name keeps folders from being created below it, so
    // the run's first writing step fails.
    testsupport::writeCp932(path(u"work/Backup"_s), u"a file where the backups would go\n"_s);
    const RunResult r = LogChange(oldFolder(), newFolder(), AllKinds(), collector());
    EXPECT_EQ(r, RunResult::BackupFailed);
    // The destination started empty, so an empty folder shows that nothing was written, and the
    // single status line shows that no vehicle was begun.
    EXPECT_TRUE(QDir(newFolder()).isEmpty());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.at(0).contains(u"ログ変換を中止します"_s));
    EXPECT_TRUE(QFile::exists(oldFile(u"Car1/Mileage.log"_s)));
}

TEST_F(ConverterTest, AFailureMidwayLeavesTheSourceTheBackupsAndTheOldTargetIntact)
{
    // A folder where the new fuel log must go: its write fails in the middle
    // of the run, after the backups and the vehicle data file.
    testsupport::writeCp932(newFile(u"Car1/Mileage.log/kept.txt"_s), u"x\n"_s);
    testsupport::writeCp932(newFile(u"Car1/Car1.rvd"_s), u"[SPEC]\nBrand=前のデータ\n"_s);
    // Both snapshots are taken before the run, since the run itself changes the destination. They
    // can be compared with the backup folders because equal trees give equal maps wherever they
    // lie.
    const QMap<QString, QByteArray> source = Snapshot(oldFolder());
    const QMap<QString, QByteArray> destination = Snapshot(newFolder());

    EXPECT_EQ(LogChange(oldFolder(), newFolder(), AllKinds(), collector()), RunResult::WithFailures);
    EXPECT_TRUE(lines.contains(u"燃費ログを書き込めませんでした（変換先の燃費ログはそのままです）"_s));
    EXPECT_TRUE(lines.last().contains(u"変換できなかった"_s));
    EXPECT_EQ(Snapshot(oldFolder()), source);
    // The backups must equal the state before the run, including the odd Mileage.log folder in the
    // destination.
    EXPECT_EQ(Snapshot(path(u"work/Backup/0.7x"_s)), source);
    EXPECT_EQ(Snapshot(path(u"work/Backup/1.00x"_s)), destination);
    EXPECT_TRUE(QFile::exists(newFile(u"Car1/Mileage.log/kept.txt"_s)));
    // The run went on with the next kinds and vehicles.
    EXPECT_EQ(Ini_GetString(u"SPEC"_s, u"Brand"_s, QString(), newFile(u"Car1/Car1.rvd"_s)), u"トヨタ"_s);
    EXPECT_TRUE(QFile::exists(newFile(u"Car1/Note.log"_s)));
    EXPECT_TRUE(QFile::exists(newFile(u"Car2/LLC_Log.xml"_s)));
    // A write that fails must also remove its temporary file, or the vehicle's folder would
    // collect halves.
    EXPECT_TRUE(testsupport::leftoverTemps(newFile(u"Car1"_s)).isEmpty());
}

// ---- Backups of linked vehicles and interrupted backups ---------------------------------

TEST_F(ConverterTest, ALinkedVehicleFolderIsBackedUpThroughItsLink)
{
    // Car1 of the destination is kept on another disk.
    testsupport::writeCp932(path(u"disk/Car1/Mileage.log"_s), u"[only]\nDate=2008/01/01\n"_s);
    // The destination's Car1 is only a link; its files lie under disk/Car1.
    ASSERT_TRUE(QFile::link(path(u"disk/Car1"_s), newFile(u"Car1"_s)));
    const QByteArray before = testsupport::readBytes(path(u"disk/Car1/Mileage.log"_s));

    LogChange(oldFolder(), newFolder(), Kinds{false, true, false, false}, collector());
    const QString copy = path(u"work/Backup/1.00x/Car1/Mileage.log"_s);
    // The backup has to be a real folder with its own files. A copied link would lead to the same
    // disk/Car1, and the conversion would then change the backup along with the original.
    EXPECT_FALSE(QFileInfo(path(u"work/Backup/1.00x/Car1"_s)).isSymLink());
    EXPECT_EQ(testsupport::readBytes(copy), before);
    // The conversion went through the link to the other disk.
    EXPECT_TRUE(QFileInfo(newFile(u"Car1"_s)).isSymLink());
    // The converted fill-up is read at its place on the other disk, which shows that the link was
    // followed and not replaced by a folder.
    EXPECT_EQ(
        Ini_GetString(u"(1) 2009/01/10 10:00:00"_s, u"Date"_s, QString(), path(u"disk/Car1/Mileage.log"_s)),
        u"2009/01/10"_s);
}

TEST_F(ConverterTest, AVehicleThatCannotBeBackedUpIsNotWrittenAndTheStatusSaysWhy)
{
    // The linked folder holds a link back to itself: it has no whole copy.
    testsupport::writeCp932(path(u"disk/Car1/Mileage.log"_s), u"[only]\nDate=2008/01/01\n"_s);
    // Following links would go Car1, Car1/again, Car1/again/again and so on without end, so this
    // vehicle cannot be copied completely.
    ASSERT_TRUE(QFile::link(path(u"disk/Car1"_s), path(u"disk/Car1/again"_s)));
    ASSERT_TRUE(QFile::link(path(u"disk/Car1"_s), newFile(u"Car1"_s)));
    const QByteArray before = testsupport::readBytes(path(u"disk/Car1/Mileage.log"_s));

    EXPECT_EQ(LogChange(oldFolder(), newFolder(), Kinds{false, true, false, false}, collector()),
              RunResult::WithFailures);
    // Without a backup the vehicle must not be written at all, so its fuel log keeps its bytes
    // although that kind was selected.
    EXPECT_EQ(testsupport::readBytes(path(u"disk/Car1/Mileage.log"_s)), before);
    EXPECT_EQ(lines.filter(u"Car1 をバックアップできませんでした"_s).size(), 1)
        << lines.join(u'\n').toStdString();
    // This single character is the part of the message that gives the loop of links as the reason.
    EXPECT_FALSE(lines.filter(u"輪"_s).isEmpty());
    EXPECT_EQ(lines.filter(u"Car1のログは変換しません"_s).size(), 1);
    // Only the vehicle without a backup is skipped; the run carries on with the next one.
    EXPECT_TRUE(lines.contains(u"Car2のログ変換開始"_s));
}

TEST_F(ConverterTest, ABackupKilledMidwayNeverLooksWholeAndIsNamedByTheNextRun)
{
    testsupport::writeCp932(newFile(u"Car1/Mileage.log"_s), u"[keep]\nDate=2008/01/01\n"_s);
    // SIGKILL allows no cleanup, which is the point here, so the run needs a process of its own.
    // The child has its own memory: the hook it sets and the lines it reports do not reach the
    // parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The run is killed while it copies the source's second file.
        int copied = 0;
        SetBackupStep([&copied](const QString&) {
            if (++copied == 2) {
                ::kill(::getpid(), SIGKILL);
            }
        });
        // Reaching _exit means the kill never happened, and the WIFSIGNALED check then fails.
        // _exit also skips destructors, so the child cannot tear down the fixture's folders while
        // the parent still uses them.
        LogChange(oldFolder(), newFolder(), Kinds{true, true, true, true}, [](const QString&) {});
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    // What was copied before the kill sits under a longer name starting with "0.7x.". The plain
    // name 0.7x must be missing, because it stands for a whole copy.
    const QStringList left = QDir(path(u"work/Backup"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    EXPECT_TRUE(left.at(0).startsWith(u"0.7x."_s));
    EXPECT_FALSE(QFile::exists(path(u"work/Backup/0.7x"_s)));
    EXPECT_EQ(Ini_GetString(u"keep"_s, u"Date"_s, QString(), newFile(u"Car1/Mileage.log"_s)),
              u"2008/01/01"_s);

    // The next run reports the leftover before anything else, then makes its own copy under 0.7x,
    // which is still free, so no "(2)" is needed.
    LogChange(oldFolder(), newFolder(), Kinds{false, true, false, false}, collector());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.at(0).startsWith(path(u"work/Backup/"_s) + left.at(0))) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(0).contains(u"途中で終わったバックアップ"_s));
    EXPECT_EQ(Snapshot(path(u"work/Backup/0.7x"_s)), Snapshot(oldFolder()));
    EXPECT_TRUE(QFile::exists(path(u"work/Backup/1.00x/Car1/Mileage.log"_s)));
}

TEST_F(ConverterTest, ABackupLeavesOutKilledSavesTemporariesSetAsideJournalsAndUnfinishedCopies)
{
    // What earlier crashes and kills left in both folders.
    const QString aside = SaveJournal::AsideName(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    const QString temp = AtomicFile::newTempName(u"Mileage.log"_s);
    ASSERT_TRUE(AtomicFile::isTempName(temp));
    // The same three leftovers go into the source and the destination, because both folders are
    // backed up and both copies have to leave them out.
    for (const QString& folder : {oldFile(u"Car1"_s), newFile(u"Car1"_s)}) {
        testsupport::writeCp932(folder + u'/' + aside, u"{}"_s);
        testsupport::writeCp932(folder + u'/' + temp, u"[half"_s);
        testsupport::writeCp932(folder + u"/Photo.incomplete-0123abcd/a.txt"_s, u"x"_s);
    }
    testsupport::writeCp932(newFile(u"Car1/Mileage.log"_s), u"[keep]\nDate=2008/01/01\n"_s);

    // Completed and WithFailures are both acceptable; only a run stopped by its backup would make
    // the checks below meaningless.
    ASSERT_NE(LogChange(oldFolder(), newFolder(), Kinds{false, true, false, false}, collector()),
              RunResult::BackupFailed);
    for (const QString& backup : {path(u"work/Backup/0.7x/Car1"_s), path(u"work/Backup/1.00x/Car1"_s)}) {
        const QStringList copied =
            QDir(backup).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // An empty listing would let the three checks below pass without proving anything. Hidden
        // entries are listed too, so a skipped name cannot merely be out of sight.
        EXPECT_FALSE(copied.isEmpty()) << backup.toStdString();
        EXPECT_FALSE(copied.contains(aside)) << copied.join(u' ').toStdString();
        EXPECT_FALSE(copied.contains(temp)) << copied.join(u' ').toStdString();
        EXPECT_FALSE(copied.contains(u"Photo.incomplete-0123abcd"_s)) << copied.join(u' ').toStdString();
    }
    EXPECT_TRUE(QFile::exists(path(u"work/Backup/1.00x/Car1/Mileage.log"_s)));
    // The journals set aside stay where the program keeps them for the driver.
    EXPECT_TRUE(QFile::exists(newFile(u"Car1/"_s + aside)));
    EXPECT_TRUE(QFile::exists(oldFile(u"Car1/"_s + aside)));
}

TEST_F(ConverterTest, OnlyTheNewestInterruptedBackupsOfEachKindAreKept)
{
    // Six runs were killed in the source's backup, one in the destination's.
    QStringList old;
    for (int i = 0; i < 6; ++i) {
        old.append(path(u"work/Backup/0.7x.incomplete-0000000"_s + QString::number(i)));
        testsupport::writeCp932(old.last() + u"/Car1/Mileage.log"_s, u"[x]\n"_s);
        // Oldest first, a minute apart.
        const timeval times[2] = {{1700000000 + i * 60, 0}, {1700000000 + i * 60, 0}};
        // The times are set after the file is written, because creating an entry inside a folder
        // updates that folder's modification time. Folder 0 is the oldest and folder 5 is 300
        // seconds newer.
        ASSERT_EQ(::utimes(QFile::encodeName(old.last()).constData(), times), 0);
    }
    const QString current = path(u"work/Backup/1.00x.incomplete-0000abcd"_s);
    QDir().mkpath(current);

    ASSERT_EQ(LogChange(oldFolder(), newFolder(), Kinds{true, false, false, false}, collector()),
              RunResult::Completed);
    for (int i = 0; i < 6; ++i) {
        // Three of the six stay: 3, 4 and 5 are kept and reported as interrupted, while 0, 1 and 2
        // are deleted and reported as deleted, each once.
        EXPECT_EQ(QFileInfo::exists(old.at(i)), i >= 3) << i;
        EXPECT_EQ(lines.filter(old.at(i) + u" は古い途中で終わったバックアップのため削除しました。"_s).size(),
                  i < 3 ? 1 : 0)
            << lines.join(u'\n').toStdString();
        EXPECT_EQ(lines.filter(old.at(i) + u" は途中で終わったバックアップです。"_s).size(), i >= 3 ? 1 : 0);
    }
    // The limit counts each kind separately. In a common count this folder, created just now,
    // would be the newest of seven and folder 3 would have been deleted.
    EXPECT_TRUE(QFileInfo::exists(current));
    EXPECT_TRUE(QFileInfo::exists(path(u"work/Backup/0.7x/Car1/Mileage.log"_s)));
}

TEST_F(ConverterTest, ARetryFromTheSourcesBackupConvertsAgain)
{
    ASSERT_EQ(LogChange(oldFolder(), newFolder(), Kinds{true, false, false, false}, collector()),
              RunResult::Completed);
    lines.clear();
    // The source now lies inside the backup folder, which the folder check allows. Its copy takes
    // the next free name beside it, so the backup being read is not overwritten.
    ASSERT_EQ(
        LogChange(path(u"work/Backup/0.7x"_s), newFolder(), Kinds{true, false, false, false}, collector()),
        RunResult::Completed);
    EXPECT_EQ(Snapshot(path(u"work/Backup/0.7x (2)"_s)), Snapshot(oldFolder()));
    EXPECT_EQ(Snapshot(path(u"work/Backup/0.7x"_s)), Snapshot(oldFolder()));
}

struct NotStartedRow {
    const char* name;
    QString source;
    QString destination;
    QString message; // shown; empty: a status line instead
};
void PrintTo(const NotStartedRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class NotStarted : public ConverterTest, public ::testing::WithParamInterface<NotStartedRow>
{
};

TEST_P(NotStarted, TouchesNeitherFolder)
{
    // Used by the no_vehicles row: the folder exists but holds nothing to convert.
    QDir().mkpath(path(u"work/empty"_s));
    const RunResult r =
        LogChange(path(GetParam().source), path(GetParam().destination), AllKinds(), collector());
    EXPECT_EQ(r, RunResult::NotStarted);
    // Each row is told to the user in exactly one way. With a message box the status stays empty;
    // the same_folder row has no message and must report a line instead.
    EXPECT_EQ(ui->messageTexts(),
              GetParam().message.isEmpty() ? QStringList() : QStringList{GetParam().message});
    EXPECT_EQ(lines.isEmpty(), !GetParam().message.isEmpty());
    // The checks come before the backups, so a run that is not started leaves no Backup folder
    // either.
    EXPECT_FALSE(QFile::exists(path(u"work/Backup"_s)));
    EXPECT_TRUE(QDir(newFolder()).isEmpty());
}

// A source that is a file counts as missing and gets the same text. The last row uses one existing
// folder for both sides, so it passes the existence checks and fails on the overlap.
INSTANTIATE_TEST_SUITE_P(
    Converter, NotStarted,
    ::testing::Values(NotStartedRow{"no_source", u"work/none"_s, u"work/Data"_s,
                                    u"変換元データフォルダが存在しません。\r\n確認してください。"_s},
                      NotStartedRow{"source_is_a_file", u"work/old/Car1/Car1.rvd"_s, u"work/Data"_s,
                                    u"変換元データフォルダが存在しません。\r\n確認してください。"_s},
                      NotStartedRow{"no_destination", u"work/old"_s, u"work/none"_s,
                                    u"変換先データフォルダが存在しません。\r\n確認してください。"_s},
                      NotStartedRow{"no_vehicles", u"work/empty"_s, u"work/Data"_s,
                                    u"変換元データフォルダにデータがありません。"_s},
                      NotStartedRow{"same_folder", u"work/Data"_s, u"work/Data"_s, QString()}));

} // namespace
