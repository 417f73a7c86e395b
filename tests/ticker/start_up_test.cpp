// Start-up runs: the first message, the hand-over file of "/T" scripts, and
// the bounded waits that give up quietly.
#include "ProcessState.h"
#include "common/failure/VbError.h"
#include "common/text/cp932.h"
#include "support/Poll.h"
#include "support/SlotTicker.h"
#include "support/TestEnv.h"
#include "ticker/ToolStartUp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace
{

class StartUp : public ::testing::Test
{
protected:
    tools::StartUpJob script(const QByteArray& body, const QString& option = u"/T"_s)
    {
        const QString path = dir.filePath(u"s.js"_s);
        testsupport::writeBytes(path, body);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return {path, dir.path(), u"js"_s, option, u"確認中"_s};
    }
    void run(const tools::StartUpJob& job)
    {
        tools::runStartUp(
            job, [this] { return gone ? nullptr : &ticker; }, bounds, alive);
    }
    QString handOver() const { return dir.filePath(u"ticker.txt"_s); }
    /// Runs `action` while the run waits for the tool: once the tool is
    /// under way, before it goes on past kHeldScript.
    void whileTheToolRuns(std::function<void()> action)
    {
        // What a tool stopped in its wait left.
        QFile::remove(dir.filePath(u"started"_s));
        QFile::remove(dir.filePath(u"go"_s));
        testsupport::whenTrue(
            guard, [this] { return QFile::exists(dir.filePath(u"started"_s)); },
            [this, action = std::move(action)] {
                action();
                testsupport::writeBytes(dir.filePath(u"go"_s), "");
            });
    }
    /// The start of a script that waits for whileTheToolRuns to act.
    static constexpr const char* kHeldScript =
        "#!/bin/sh\ntouch started\nwhile [ ! -e go ]; do sleep 0.01; done\n";

    QTemporaryDir dir;
    QObject guard; // no look of this test reaches a later one
    testsupport::SlotTicker ticker;
    bool gone = false;
    // A run that is to finish has all the time it needs; one that is to give
    // up is given its own bounds.
    tools::StartUpBounds bounds{testsupport::kPatience, testsupport::kPatience, 20};
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

TEST_F(StartUp, HandOverLinesReplaceTheFirstMessageAndTheFileGoes)
{
    ticker.ItemAdd(u"other"_s);
    const QByteArray lines = cp932::encode(u"燃費は"_s) + "\r\n" + cp932::encode(u"良好です"_s) + "\r\n";
    testsupport::writeBytes(dir.filePath(u"lines.txt"_s), lines);
    run(script("#!/bin/sh\ncp lines.txt ticker.txt\n"));
    EXPECT_EQ(ticker.slots, (QStringList{u"other"_s, u"燃費は良好です"_s}));
    EXPECT_FALSE(QFile::exists(handOver()));
}

TEST_F(StartUp, OnlyExactSlashTRunsTheScript)
{
    for (const QString& option : {QString(), u"/t"_s, u"T"_s}) {
        ticker.slots.clear();
        run(script("#!/bin/sh\necho ran > ticker.txt\n", option));
        EXPECT_EQ(ticker.slots, QStringList{u"確認中"_s}) << option.toStdString();
        EXPECT_FALSE(QFile::exists(handOver()));
    }
}

TEST_F(StartUp, EmptyHandOverKeepsTheFirstMessage)
{
    run(script("#!/bin/sh\nprintf '\\r\\n\\r\\n' > ticker.txt\n"));
    EXPECT_EQ(ticker.slots, QStringList{u"確認中"_s});
    EXPECT_FALSE(QFile::exists(handOver()));
}

TEST_F(StartUp, LeftoverFileIsReadAtOnce)
{
    testsupport::writeBytes(handOver(), "\xEF\xBB\xBF" + u"前回の結果"_s.toUtf8());
    run(script("#!/bin/sh\nexit 0\n"));
    EXPECT_EQ(ticker.slots, QStringList{u"前回の結果"_s});
}

// A Windows script writes "TICKER.TXT": that is the hand-over file, read
// and removed under its own name. A FIFO of the name is never opened: the
// wait gives up at its bound with the first message in place.
TEST_F(StartUp, HandOverInAnotherCaseIsReadAndAFifoIsNone)
{
    run(script("#!/bin/sh\necho upper > TICKER.TXT\n"));
    EXPECT_EQ(ticker.slots, QStringList{u"upper"_s});
    EXPECT_TRUE(QDir(dir.path()).entryList({u"ticker.txt"_s}, QDir::Files | QDir::System).isEmpty());

    ticker.slots.clear();
    bounds = {testsupport::kPatience, 300, 20};
    ASSERT_EQ(::mkfifo(QFile::encodeName(handOver()).constData(), 0644), 0);
    run(script("#!/bin/sh\nexit 0\n"));
    EXPECT_EQ(ticker.slots, QStringList{u"確認中"_s});
}

// A read-only hand-over file is read but kept, as Windows keeps it; the run
// reports that it could not remove it.
TEST_F(StartUp, ReadOnlyHandOverIsKept)
{
    testsupport::writeBytes(handOver(), "kept");
    ASSERT_TRUE(QFile::setPermissions(handOver(), QFileDevice::ReadOwner));
    EXPECT_THROW(run(script("#!/bin/sh\nexit 0\n")), VbError);
    EXPECT_EQ(ticker.slots, QStringList{u"kept"_s});
    EXPECT_TRUE(QFile::exists(handOver()));
}

TEST_F(StartUp, FileWrittenAfterTheScriptEndedIsWaitedFor)
{
    run(script("#!/bin/sh\n(sleep 0.3; echo late > ticker.txt) &\n"));
    EXPECT_EQ(ticker.slots, QStringList{u"late"_s});
}

TEST_F(StartUp, WaitsPastTheirBoundsGiveUpQuietly)
{
    bounds = {300, 300, 20};
    run(script("#!/bin/sh\nsleep 20\necho never > ticker.txt\n"));
    EXPECT_EQ(ticker.slots, QStringList{u"確認中"_s});
    ticker.slots.clear();
    run(script("#!/bin/sh\nexit 0\n"));
    EXPECT_EQ(ticker.slots, QStringList{u"確認中"_s});
}

TEST_F(StartUp, GivingUpStopsWhatTheToolStartedToo)
{
    bounds = {300, 300, 20};
    run(script("#!/bin/sh\nsleep 30 &\necho $! > child.pid\nwait\n"));
    EXPECT_EQ(ticker.slots, QStringList{u"確認中"_s});
    const qint64 child = testsupport::readBytes(dir.filePath(u"child.pid"_s)).trimmed().toLongLong();
    ASSERT_GT(child, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tickertest::running(child); }, testsupport::kPatience))
        << "the tool's own child is stopped";
}

TEST_F(StartUp, ClearedTickerIsNotOverwritten)
{
    whileTheToolRuns([this] {
        ticker.ItemClear();
        ticker.ItemAdd(u"新しい車両"_s);
    });
    run(script(QByteArray(kHeldScript) + "echo done > ticker.txt\n"));
    EXPECT_EQ(ticker.slots, QStringList{u"新しい車両"_s});
    EXPECT_FALSE(QFile::exists(handOver()));
}

TEST_F(StartUp, ReopenedVehicleKeepsTheNewRunsFirstMessage)
{
    // The vehicle opened again: the same tool placed the same first message
    // in the same slot of the cleared list; that slot is the new run's.
    whileTheToolRuns([this] {
        ticker.ItemClear();
        ticker.ItemAdd(u"確認中"_s);
    });
    run(script(QByteArray(kHeldScript) + "echo old > ticker.txt\n"));
    EXPECT_EQ(ticker.slots, QStringList{u"確認中"_s});

    // A compaction renumbers slots just as well: the run's own message moved
    // down, and its old number now names another's.
    ticker.slots = {QString(), u"他の通知"_s};
    whileTheToolRuns([this] {
        ticker.ItemArrangement();
        ticker.ItemAdd(u"確認中"_s);
    });
    run(script(QByteArray(kHeldScript) + "echo old > ticker.txt\n"));
    EXPECT_EQ(ticker.slots, (QStringList{u"他の通知"_s, u"確認中"_s, u"確認中"_s}));
}

TEST_F(StartUp, ReleasedManagerOrWindowEndsTheRunQuietly)
{
    whileTheToolRuns([this] { *alive = false; });
    run(script(QByteArray(kHeldScript) + "echo done > ticker.txt\n"));
    EXPECT_EQ(ticker.slots, QStringList{u"確認中"_s});

    *alive = true;
    ticker.slots.clear();
    QFile::remove(handOver()); // what the tool may have left after the run ended
    whileTheToolRuns([this] { gone = true; });
    EXPECT_NO_THROW(run(script(QByteArray(kHeldScript) + "echo done > ticker.txt\n")));
    EXPECT_EQ(ticker.slots, QStringList{u"確認中"_s});
    EXPECT_TRUE(QFile::exists(handOver())) << "left for the next run, not taken without a ticker";
}

TEST_F(StartUp, ToolsThatCannotRunFailAndPlaceNothing)
{
    // Without its interpreter a script fails whatever its option, as an
    // HTML application does: both are reported, and neither places a message.
    for (const QString& option : {u"/T"_s, QString()}) {
        EXPECT_THROW(run(script("// no interpreter line\n", option)), VbError) << option.toStdString();
    }
    tools::StartUpJob hta = script("#!/bin/sh\n", QString());
    hta.FileType = u"hta"_s;
    EXPECT_THROW(run(hta), VbError);
    EXPECT_TRUE(ticker.slots.isEmpty());
}

} // namespace
