// A save that changes two files at once: both change or neither, and the
// journal a killed save leaves is finished at the next opening.

#include "common/SaveJournal.h"
#include "common/mIniFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::leftoverTemps;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace
{

class SaveJournalTest : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        writeBytes(purchase(), "[P1]\r\nGoods=A\r\nUsed=0\r\n");
        writeBytes(log(), "<Log/>");
    }
    QString purchase() const { return path(u"Purchase.log"_s); }
    QString log() const { return path(u"EngineOil_Log.xml"_s); }
    QString journal() const { return path(SaveJournal::kFileName); }

    /// What a save of a new entry booking 4 of P1 changes.
    SaveJournal::Transaction entrySave() const
    {
        SaveJournal::Transaction tx(folder());
        tx.EditIni(purchase(), {{u"P1"_s, u"Used"_s, u"4"_s}});
        tx.Replace(log(), "<Log><Item>P1</Item></Log>");
        return tx;
    }
};

TEST_F(SaveJournalTest, CommitWritesBothFilesAndLeavesNoJournal)
{
    SaveJournal::Transaction tx = entrySave();
    ASSERT_TRUE(tx.Commit());
    EXPECT_EQ(readBytes(purchase()), QByteArray("[P1]\r\nGoods=A\r\nUsed=4\r\n"));
    EXPECT_EQ(readBytes(log()), QByteArray("<Log><Item>P1</Item></Log>"));
    EXPECT_FALSE(QFileInfo::exists(journal()));
    EXPECT_TRUE(leftoverTemps(folder()).isEmpty());
    EXPECT_EQ(SaveJournal::Finish(folder()).state, SaveJournal::Recovery::State::None);
}

TEST_F(SaveJournalTest, FailedSecondFilePutsTheFirstBack)
{
    // A folder stands where the log goes: its save fails after Purchase.log was replaced.
    QFile::remove(log());
    QDir().mkpath(log());
    SaveJournal::Transaction tx = entrySave();
    EXPECT_FALSE(tx.Commit());
    EXPECT_FALSE(tx.error().isEmpty());
    EXPECT_EQ(readBytes(purchase()), QByteArray("[P1]\r\nGoods=A\r\nUsed=0\r\n"));
    EXPECT_FALSE(QFileInfo::exists(journal()));
    EXPECT_TRUE(leftoverTemps(folder()).isEmpty());
    EXPECT_EQ(mIniFile::Ini_GetString(u"P1"_s, u"Used"_s, {}, purchase()), u"0"_s);
}

TEST_F(SaveJournalTest, JournalOfAKilledSaveIsFinishedOnceAndTwiceChangesNothing)
{
    // A save killed after its journal and Purchase.log were written.
    const QByteArray text =
        R"({"journal":1,"files":[)"
        R"({"file":"Purchase.log","ini":[["P1","Used","4"],["P1","Memo",null]]},)"
        R"({"file":"EngineOil_Log.xml","content":"PExvZz48SXRlbT5QMTwvSXRlbT48L0xvZz4="}]})";
    writeBytes(purchase(), "[P1]\r\nGoods=A\r\nUsed=4\r\nMemo=x\r\n");
    writeBytes(journal(), text);

    const SaveJournal::Recovery first = SaveJournal::Finish(folder());
    EXPECT_EQ(first.state, SaveJournal::Recovery::State::Finished);
    EXPECT_EQ(first.files, (QStringList{u"Purchase.log"_s, u"EngineOil_Log.xml"_s}));
    EXPECT_TRUE(first.Message().contains(u"Purchase.log"_s));
    EXPECT_EQ(readBytes(purchase()), QByteArray("[P1]\r\nGoods=A\r\nUsed=4\r\n"));
    EXPECT_EQ(readBytes(log()), QByteArray("<Log><Item>P1</Item></Log>"));
    EXPECT_FALSE(QFileInfo::exists(journal()));
    EXPECT_EQ(SaveJournal::Finish(folder()).state, SaveJournal::Recovery::State::None);

    // The same journal over files that already hold it: nothing changes.
    writeBytes(journal(), text);
    EXPECT_EQ(SaveJournal::Finish(folder()).state, SaveJournal::Recovery::State::Finished);
    EXPECT_EQ(readBytes(purchase()), QByteArray("[P1]\r\nGoods=A\r\nUsed=4\r\n"));
}

TEST_F(SaveJournalTest, ASaveOverAnUnfinishedJournalFinishesItAndIsRefused)
{
    writeBytes(journal(), R"({"journal":1,"files":[{"file":"Purchase.log","ini":[["P1","Used","7"]]},)"
                          R"({"file":"EngineOil_Log.xml","content":""}]})");
    SaveJournal::Transaction tx = entrySave();
    EXPECT_FALSE(tx.Commit());
    EXPECT_FALSE(tx.error().isEmpty());
    // The older save is complete; this one, worked out before it, wrote nothing.
    EXPECT_EQ(mIniFile::Ini_GetString(u"P1"_s, u"Used"_s, {}, purchase()), u"7"_s);
    EXPECT_EQ(readBytes(log()), QByteArray());
    EXPECT_FALSE(QFileInfo::exists(journal()));
    EXPECT_TRUE(tx.Commit());
    EXPECT_EQ(mIniFile::Ini_GetString(u"P1"_s, u"Used"_s, {}, purchase()), u"4"_s);
}

TEST_F(SaveJournalTest, UnreadableJournalWritesNothingAndStays)
{
    const QList<QByteArray> damaged = {
        "{\"journal\":1,\"files\":[{\"file\":\"Purch", // cut short
        R"({"journal":1,"files":[{"file":"../Outside.log","ini":[["S","K","V"]]}]})",
        R"({"journal":1,"files":[{"file":"/tmp/Abs.log","ini":[["S","K","V"]]}]})",
        R"({"journal":1,"files":[{"file":"Purchase.log","ini":[["S","K"]]}]})",
        R"({"journal":2,"files":[]})",
    };
    for (const QByteArray& text : damaged) {
        writeBytes(journal(), text);
        const SaveJournal::Recovery r = SaveJournal::Finish(folder());
        EXPECT_EQ(r.state, SaveJournal::Recovery::State::Damaged) << text.toStdString();
        EXPECT_FALSE(r.Message().isEmpty());
        EXPECT_EQ(readBytes(journal()), text);
    }
    EXPECT_EQ(readBytes(purchase()), QByteArray("[P1]\r\nGoods=A\r\nUsed=0\r\n"));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder()).dir().filePath(u"Outside.log"_s)));
}

} // namespace
