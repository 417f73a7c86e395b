// A save that changes two files at once: both change or neither, and the
// journal a killed save leaves is finished at the next opening only when it
// is the folder's own and its files are still in their before or after state.

#include "common/files/AtomicFile.h"
#include "common/files/SaveJournal.h"
#include "common/files/SaveNotice.h"
#include "common/files/StoredFile.h"
#include "common/ini/mIniFile.h"
#include "support/RowName.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::leftoverTemps;
using testsupport::readBytes;
using testsupport::writeBytes;
using State = SaveJournal::Recovery::State;

namespace
{

const QByteArray kPurchaseBefore = "[P1]\r\nGoods=A\r\nUsed=0\r\n";
const QByteArray kPurchaseAfter = "[P1]\r\nGoods=A\r\nUsed=4\r\n";
const QByteArray kLogBefore = "<Log/>";
const QByteArray kLogAfter = "<Log><Item>P1</Item></Log>";

class SaveJournalTest : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        writeBytes(purchase(), kPurchaseBefore);
        writeBytes(log(), kLogBefore);
    }
    QString purchase() const { return path(u"Purchase.log"_s); }
    QString log() const { return path(u"EngineOil_Log.xml"_s); }
    QString journal() const { return path(SaveJournal::kFileName); }

    /// What a save of a new entry booking 4 of P1 changes.
    SaveJournal::Transaction entrySave() const
    {
        SaveJournal::Transaction tx(folder());
        tx.EditIni(purchase(), {{u"P1"_s, u"Used"_s, u"4"_s}});
        tx.Replace(log(), kLogAfter);
        return tx;
    }

    /// The journal that save writes, made by hand: this folder's, Purchase.log
    /// and the log each from their before to their after content.
    /// `purchaseBefore`: what the journal says Purchase.log held before.
    QByteArray entryJournal(const QString& folderPath,
                            const QByteArray& purchaseBefore = kPurchaseBefore) const
    {
        const auto file = [](const QString& name, const QByteArray& before, const QByteArray& after) {
            return QJsonObject{
                {u"file"_s, name},
                {u"before"_s,
                 QString::fromLatin1(QCryptographicHash::hash(before, QCryptographicHash::Sha256).toHex())},
                {u"content"_s, QString::fromLatin1(after.toBase64())}};
        };
        const QJsonArray files{file(u"Purchase.log"_s, purchaseBefore, kPurchaseAfter),
                               file(u"EngineOil_Log.xml"_s, kLogBefore, kLogAfter)};
        return QJsonDocument(QJsonObject{{u"journal"_s, 2},
                                         {u"folder"_s, folderPath},
                                         {u"id"_s, folderPath == canonical() ? identity() : u"1:1"_s},
                                         {u"files"_s, files}})
            .toJson(QJsonDocument::Compact);
    }
    QString canonical() const { return QFileInfo(folder()).canonicalFilePath(); }
    QString identity() const
    {
        struct stat st = {};
        ::stat(QFile::encodeName(folder()).constData(), &st);
        return QString::number(st.st_dev) + u':' + QString::number(st.st_ino);
    }
    /// The names of the journals set aside in the folder.
    QStringList keptJournals() const
    {
        return QDir(folder()).entryList({SaveJournal::kFileName + u".*"_s}, QDir::AllEntries | QDir::System);
    }
};

TEST_F(SaveJournalTest, CommitWritesBothFilesAndLeavesNoJournal)
{
    SaveJournal::Transaction tx = entrySave();
    ASSERT_TRUE(tx.Commit());
    EXPECT_EQ(readBytes(purchase()), kPurchaseAfter);
    EXPECT_EQ(readBytes(log()), kLogAfter);
    EXPECT_FALSE(QFileInfo::exists(journal()));
    EXPECT_TRUE(leftoverTemps(folder()).isEmpty());
    EXPECT_EQ(SaveJournal::Finish(folder()).state, State::None);
}

TEST_F(SaveJournalTest, FailedSecondFilePutsTheFirstBack)
{
    // The journal and Purchase.log are written; the log's save fails as on a full disk.
    AtomicFile::failNextSaves(1, 2);
    SaveJournal::Transaction tx = entrySave();
    EXPECT_FALSE(tx.Commit());
    EXPECT_TRUE(tx.error().contains(u"EngineOil_Log.xml"_s)) << tx.error().toStdString();
    EXPECT_EQ(readBytes(purchase()), kPurchaseBefore);
    EXPECT_EQ(readBytes(log()), kLogBefore);
    EXPECT_FALSE(QFileInfo::exists(journal()));
    EXPECT_TRUE(leftoverTemps(folder()).isEmpty());
    EXPECT_EQ(mIniFile::Ini_GetString(u"P1"_s, u"Used"_s, {}, purchase()), u"0"_s);
}

// A change worked out from a file's content sees it as it is when the save
// holds the folder, after another writer's save; refusing it writes nothing.
TEST_F(SaveJournalTest, ARewriteIsMadeFromTheFileAsItIsUnderTheLockAndMayRefuseTheSave)
{
    SaveJournal::Transaction tx(folder());
    tx.EditIni(purchase(), {{u"P1"_s, u"Used"_s, u"4"_s}});
    std::optional<QByteArray> seen;
    tx.Rewrite(log(), [&](const std::optional<QByteArray>& before, QString&) {
        seen = before;
        return std::optional<QByteArray>(before.value_or(QByteArray()) + "<!-- mine -->");
    });
    writeBytes(log(), "<Log><Item>theirs</Item></Log>");
    ASSERT_TRUE(tx.Commit()) << tx.error().toStdString();
    EXPECT_EQ(seen, QByteArray("<Log><Item>theirs</Item></Log>"));
    EXPECT_EQ(readBytes(log()), QByteArray("<Log><Item>theirs</Item></Log><!-- mine -->"));
    EXPECT_EQ(readBytes(purchase()), kPurchaseAfter);

    SaveJournal::Transaction refused(folder());
    refused.EditIni(purchase(), {{u"P1"_s, u"Used"_s, u"8"_s}});
    refused.Rewrite(log(), [](const std::optional<QByteArray>&, QString& error) {
        error = u"changed since"_s;
        return std::optional<QByteArray>();
    });
    EXPECT_FALSE(refused.Commit());
    EXPECT_EQ(refused.error(), u"changed since"_s);
    EXPECT_EQ(readBytes(purchase()), kPurchaseAfter);
    EXPECT_EQ(readBytes(log()), QByteArray("<Log><Item>theirs</Item></Log><!-- mine -->"));
    EXPECT_FALSE(QFileInfo::exists(journal()));
}

TEST_F(SaveJournalTest, AnOwnJournalIsFinishedFromWhereverTheKillLeftItAndOnlyOnce)
{
    // Killed after Purchase.log was replaced, before the log was.
    writeBytes(purchase(), kPurchaseAfter);
    writeBytes(journal(), entryJournal(canonical()));

    const SaveJournal::Recovery first = SaveJournal::Finish(folder());
    EXPECT_EQ(first.state, State::Finished);
    EXPECT_EQ(first.files, (QStringList{u"Purchase.log"_s, u"EngineOil_Log.xml"_s}));
    EXPECT_TRUE(first.Message().contains(u"Purchase.log"_s));
    EXPECT_EQ(readBytes(purchase()), kPurchaseAfter);
    EXPECT_EQ(readBytes(log()), kLogAfter);
    EXPECT_FALSE(QFileInfo::exists(journal()));
    EXPECT_EQ(SaveJournal::Finish(folder()).state, State::None);

    // Killed after both were replaced, before the journal was removed: nothing to write.
    writeBytes(journal(), entryJournal(canonical()));
    EXPECT_EQ(SaveJournal::Finish(folder()).state, State::Finished);
    EXPECT_EQ(readBytes(purchase()), kPurchaseAfter);
    EXPECT_EQ(readBytes(log()), kLogAfter);
    EXPECT_TRUE(leftoverTemps(folder()).isEmpty());
}

TEST_F(SaveJournalTest, AJournalOfTheFolderMovedElsewhereIsStillItsOwn)
{
    // The data folder was renamed: the path differs, the folder is the same.
    writeBytes(journal(), entryJournal(canonical()).replace(canonical().toUtf8(), "/moved/away"));
    EXPECT_EQ(SaveJournal::Finish(folder()).state, State::Finished);
    EXPECT_EQ(readBytes(log()), kLogAfter);
}

TEST_F(SaveJournalTest, ASaveOverAnOwnJournalFinishesItAndIsRefusedOnce)
{
    writeBytes(journal(), entryJournal(canonical()));
    SaveJournal::Transaction tx(folder());
    tx.EditIni(purchase(), {{u"P1"_s, u"Used"_s, u"7"_s}});
    tx.Replace(log(), "<Log/><!-- later -->");
    EXPECT_FALSE(tx.Commit());
    EXPECT_TRUE(tx.error().contains(u"もう一度保存してください"_s)) << tx.error().toStdString();
    // The older save is complete; this one, worked out before it, wrote nothing.
    EXPECT_EQ(readBytes(purchase()), kPurchaseAfter);
    EXPECT_EQ(readBytes(log()), kLogAfter);
    EXPECT_FALSE(QFileInfo::exists(journal()));
    EXPECT_TRUE(tx.Commit());
    EXPECT_EQ(mIniFile::Ini_GetString(u"P1"_s, u"Used"_s, {}, purchase()), u"7"_s);
    EXPECT_TRUE(tx.notice().isEmpty()) << tx.notice().toStdString();
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(SaveJournalTest, ASaveOverAnotherFoldersJournalSetsItAsideSaysSoOnceAndSaves)
{
    // Another vehicle's, whose purchase list this folder never held.
    const QByteArray foreign = entryJournal(u"/data/OtherCar"_s, "[P1]\r\nUsed=99\r\n");
    writeBytes(journal(), foreign);
    SaveJournal::Transaction tx = entrySave();
    ASSERT_TRUE(tx.Commit()) << tx.error().toStdString();
    EXPECT_EQ(readBytes(purchase()), kPurchaseAfter);
    EXPECT_EQ(readBytes(log()), kLogAfter);
    EXPECT_FALSE(QFileInfo::exists(journal()));
    ASSERT_EQ(keptJournals().size(), 1);
    EXPECT_EQ(readBytes(path(keptJournals().first())), foreign);
    // The notice is the window's to show: storage shows nothing.
    EXPECT_TRUE(tx.notice().contains(keptJournals().first())) << tx.notice().toStdString();
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(SaveJournal::Finish(folder()).state, State::None);
}

TEST_F(SaveJournalTest, TheNoticeOfASaveThatRaisesUnderTheLockIsStillHandedUpAndToldAfterIt)
{
    writeBytes(journal(), entryJournal(u"/data/OtherCar"_s, "[P1]\r\nUsed=99\r\n"));
    SaveJournal::Transaction tx = entrySave();
    tx.EditIniWith(purchase(), [&]() -> QList<mIniFile::IniEdit> {
        // Worked out after the journal was set aside: nothing is said yet.
        EXPECT_TRUE(ui->messages.empty());
        throw std::runtime_error("refused");
    });
    EXPECT_THROW(SaveTellingNotice([&](QString& notice) {
                     const SaveJournal::NoticeTo told(tx, notice);
                     return tx.Commit();
                 }),
                 std::runtime_error);
    EXPECT_EQ(readBytes(purchase()), kPurchaseBefore);
    ASSERT_EQ(keptJournals().size(), 1);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, tx.notice());
    EXPECT_TRUE(tx.notice().contains(keptJournals().first())) << tx.notice().toStdString();
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Exclamation);

    // A later commit has nothing more to tell.
    SaveJournal::Transaction next = entrySave();
    ASSERT_TRUE(next.Commit()) << next.error().toStdString();
    EXPECT_TRUE(next.notice().isEmpty()) << next.notice().toStdString();
}

TEST_F(SaveJournalTest, ASaveMeetingAFolderLockKeptByAnotherProgramSaysWhoKeepsItAndChangesNothing)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const QByteArray dir = QFile::encodeName(folder());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Keeps the folder's write lock until it is killed.
        const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
        const char held = ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &held, 1);
        for (;;) {
            ::pause();
        }
    }
    ::close(ready[1]);
    char held = 'n';
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    SaveJournal::Transaction tx = entrySave();
    const bool saved = tx.Commit();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_EQ(held, 'y');
    EXPECT_FALSE(saved);
    EXPECT_TRUE(tx.error().startsWith(u"保存のためのロック「"_s + folder() + u"」をほかのプログラム（"_s))
        << tx.error().toStdString();
    EXPECT_TRUE(tx.error().contains(u"プロセス番号 "_s + QString::number(child) + u"）"_s))
        << tx.error().toStdString();
    EXPECT_EQ(readBytes(purchase()), kPurchaseBefore);
    EXPECT_EQ(readBytes(log()), kLogBefore);
    EXPECT_FALSE(QFileInfo::exists(journal()));
}

TEST_F(SaveJournalTest, AJournalASaveHoldsIsLeftAloneAndNoCrashIsSaid)
{
    const QByteArray text = entryJournal(canonical());
    writeBytes(journal(), text);
    // Another program's save is writing it: it holds the journal's lock.
    const int fd = ::open(QFile::encodeName(journal()).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const SaveJournal::Recovery r = SaveJournal::Finish(folder());
    ::close(fd);
    EXPECT_EQ(r.state, State::Busy);
    EXPECT_TRUE(r.Message().isEmpty());
    EXPECT_EQ(readBytes(journal()), text);
    EXPECT_EQ(readBytes(purchase()), kPurchaseBefore);
    EXPECT_EQ(readBytes(log()), kLogBefore);
    EXPECT_TRUE(keptJournals().isEmpty());
}

TEST_F(SaveJournalTest, AnOpeningThatCannotWriteKeepsAnOwnJournalForTheNextAndASaveSetsItAside)
{
    writeBytes(journal(), entryJournal(canonical()));
    AtomicFile::failNextSaves(1);
    const SaveJournal::Recovery r = SaveJournal::Finish(folder());
    EXPECT_EQ(r.state, State::Failed);
    EXPECT_FALSE(r.Message().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(journal()));

    // A save that cannot finish it either never waits for it: it goes on.
    AtomicFile::failNextSaves(1);
    SaveJournal::Transaction tx(folder());
    tx.EditIni(purchase(), {{u"P1"_s, u"Used"_s, u"9"_s}});
    tx.Replace(log(), "<Log><Item>9</Item></Log>");
    ASSERT_TRUE(tx.Commit()) << tx.error().toStdString();
    EXPECT_EQ(mIniFile::Ini_GetString(u"P1"_s, u"Used"_s, {}, purchase()), u"9"_s);
    EXPECT_EQ(keptJournals().size(), 1);
    EXPECT_FALSE(tx.notice().isEmpty());
}

TEST_F(SaveJournalTest, ASaveOfOneFileNeedsNoJournalAndAnUnchangedFileIsNotWritten)
{
    SaveJournal::Transaction tx(folder());
    tx.EditIni(purchase(), {{u"P1"_s, u"Used"_s, u"0"_s}});
    tx.Replace(log(), kLogAfter);
    struct stat before = {};
    ::stat(QFile::encodeName(purchase()).constData(), &before);
    ASSERT_TRUE(tx.Commit());
    struct stat after = {};
    ::stat(QFile::encodeName(purchase()).constData(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(readBytes(log()), kLogAfter);
    EXPECT_FALSE(QFileInfo::exists(journal()));
}

TEST_F(SaveJournalTest, ASaveThroughTheDriversLinkWritesItsTargetAndOneToNothingIsRefused)
{
    // The driver keeps Purchase.log on another disk.
    QDir().mkpath(path(u"disk"_s));
    writeBytes(path(u"disk/Purchase.log"_s), kPurchaseBefore);
    QFile::remove(purchase());
    ASSERT_TRUE(QFile::link(path(u"disk/Purchase.log"_s), purchase()));
    SaveJournal::Transaction tx = entrySave();
    ASSERT_TRUE(tx.Commit()) << tx.error().toStdString();
    EXPECT_TRUE(QFileInfo(purchase()).isSymLink());
    EXPECT_EQ(readBytes(path(u"disk/Purchase.log"_s)), kPurchaseAfter);

    QFile::remove(path(u"disk/Purchase.log"_s));
    writeBytes(log(), kLogBefore);
    SaveJournal::Transaction dangling = entrySave();
    EXPECT_FALSE(dangling.Commit());
    EXPECT_TRUE(dangling.error().contains(u"Purchase.log"_s)) << dangling.error().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(u"disk/Purchase.log"_s)));
    EXPECT_EQ(readBytes(log()), kLogBefore);
}

// No save writes a file larger than every reader takes: none could open it
// again. A file at the bound is saved; one byte more, whether replaced whole
// beside another file, grown by its keys or saved alone, refuses the whole
// save before anything is written.
struct BoundRow {
    const char* name;
    /// The log's new size, replaced whole; 0: its small new content.
    qint64 logBytes;
    /// Purchase.log's size before its key grows it by a byte; 0: as it is.
    qint64 purchaseBytes;
    /// Purchase.log is not part of the save.
    bool logAlone;
    bool saved;
    friend void PrintTo(const BoundRow& row, std::ostream* os) { testsupport::PrintRowName(row, os); }
};

class SaveJournalBound : public SaveJournalTest, public ::testing::WithParamInterface<BoundRow>
{
};

TEST_P(SaveJournalBound, RefusesASaveWhoseFileWouldPassTheReadersBoundAndWritesNothing)
{
    const BoundRow& row = GetParam();
    QByteArray purchaseBefore = kPurchaseBefore;
    if (row.purchaseBytes > 0) {
        // Lines before the first record, which the save keeps as they are.
        const QByteArray line = "; " + QByteArray(8 * 1024, 'x') + "\r\n";
        const qint64 room = row.purchaseBytes - kPurchaseBefore.size();
        QByteArray pad;
        pad.reserve(room);
        while (room - pad.size() >= 2 * line.size()) {
            pad += line;
        }
        pad += "; " + QByteArray(room - pad.size() - 4, 'x') + "\r\n";
        purchaseBefore = pad + kPurchaseBefore;
        ASSERT_EQ(purchaseBefore.size(), row.purchaseBytes);
        writeBytes(purchase(), purchaseBefore);
    }
    const QByteArray logAfter = row.logBytes > 0 ? QByteArray(row.logBytes, 'x') : kLogAfter;
    SaveJournal::Transaction tx(folder());
    if (!row.logAlone) {
        tx.EditIni(purchase(), {{u"P1"_s, u"Used"_s, u"40"_s}});
    }
    tx.Replace(log(), logAfter);
    const bool saved = tx.Commit();
    EXPECT_EQ(saved, row.saved) << tx.error().toStdString();
    if (row.saved) {
        EXPECT_EQ(StoredFile::read(log()).bytes, logAfter);
    } else {
        // Named by its whole path: the driver finds it among the vehicles.
        const QString named = u"「"_s + (row.purchaseBytes > 0 ? purchase() : log()) + u"」"_s;
        EXPECT_TRUE(tx.error().startsWith(named) && tx.error().contains(u"64 MB"_s))
            << tx.error().toStdString();
        EXPECT_EQ(readBytes(log()), kLogBefore);
        EXPECT_EQ(readBytes(purchase()), purchaseBefore);
    }
    EXPECT_FALSE(QFileInfo::exists(journal()));
    EXPECT_TRUE(leftoverTemps(folder()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SaveJournalBound,
    ::testing::Values(BoundRow{"OneFileSavedAloneAtTheBound", StoredFile::kDefaultMaxBytes, 0, true, true},
                      BoundRow{"WholeFileJustPastIt", StoredFile::kDefaultMaxBytes + 1, 0, false, false},
                      BoundRow{"KeysThatTakeAFileJustPastIt", 0, StoredFile::kDefaultMaxBytes, false, false},
                      BoundRow{"OneFileSavedAloneJustPastIt", StoredFile::kDefaultMaxBytes + 1, 0, true,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
