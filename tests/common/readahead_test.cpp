#include "common/files/StoredFile.h"
#include "common/ini/IniCache.h"
#include "common/ini/mIniFile.h"
#include "common/startup/ReadAhead.h"
#include "common/xml/XmlTree.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace
{

// ---------------------------------------------------------------- results

TEST(ReadAheadResults, EachResultIsTakenOnceByKey)
{
    ReadAhead::Results<int> results;
    EXPECT_EQ(results.take(u"a"_s), std::nullopt) << "nothing claimed";
    ASSERT_TRUE(results.claim(u"a"_s));
    EXPECT_FALSE(results.claim(u"a"_s)) << "made once";
    results.put(u"a"_s, 7);
    EXPECT_EQ(results.take(u"b"_s), std::nullopt);
    EXPECT_EQ(results.take(u"a"_s), 7);
    EXPECT_EQ(results.take(u"a"_s), std::nullopt) << "taken once";
    ASSERT_TRUE(results.claim(u"c"_s));
    results.put(u"c"_s, std::nullopt);
    EXPECT_EQ(results.take(u"c"_s), std::nullopt) << "work that kept nothing";
}

TEST(ReadAheadResults, AReaderWaitsForWorkUnderWayAndFinishLetsGoOfWhatIsLeft)
{
    ReadAhead::Results<QString> results;
    std::atomic<bool> claimed{false};
    ReadAhead::run([&] {
        ASSERT_TRUE(results.claim(u"slow"_s));
        claimed = true;
        // wait-ok: keeps the work under way while the reader asks; a slow machine can only
        // let it finish first, which weakens the check but never fails it.
        QThread::msleep(100);
        results.put(u"slow"_s, u"made"_s);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return claimed.load(); }, testsupport::kPatience));
    EXPECT_EQ(results.take(u"slow"_s), u"made"_s);

    ASSERT_TRUE(results.claim(u"left"_s));
    results.put(u"left"_s, u"never taken"_s);
    ReadAhead::finish();
    EXPECT_EQ(results.take(u"left"_s), std::nullopt);
    // Work that puts after a finish let go of its key keeps nothing.
    ASSERT_TRUE(results.claim(u"late"_s));
    ReadAhead::finish();
    results.put(u"late"_s, u"late"_s);
    EXPECT_EQ(results.take(u"late"_s), std::nullopt);
}

TEST(ReadAheadResults, WorkThatThrowsLeavesTheRestRunning)
{
    std::atomic<int> done{0};
    ReadAhead::run([] { throw std::runtime_error("read failed"); });
    ReadAhead::run([&] { ++done; });
    ReadAhead::wait();
    EXPECT_EQ(done, 1);
}

TEST(ReadAheadResults, HeldWorkWaitsForTheForksItWasHeldFor)
{
    std::atomic<bool> ran{false};
    ReadAhead::holdUntilForks(1);
    ReadAhead::run([&] { ran = true; });
    // wait-ok: that held work does not run shows only over time; a slow machine makes the
    // check weaker, never false.
    QThread::msleep(50);
    EXPECT_FALSE(ran) << "held until the fork";
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    // The fork itself lets the work go: wait() would release it whatever the fork did.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.load(); }, testsupport::kPatience)) << "let go by the fork";
    ReadAhead::wait();
}

// ---------------------------------------------------------------- files read ahead

/// A file written, then left long enough that any later change must show in
/// its time stamps (the read ahead keeps only such a file).
class ReadAheadFile : public testsupport::ProgramFolderTest
{
protected:
    void TearDown() override
    {
        ReadAhead::finish();
        ProgramFolderTest::TearDown();
    }

    QString file() const { return path(u"Data/Car/Part_Log.xml"_s); }
    void write(const QByteArray& bytes, bool settle = true) const
    {
        QDir().mkpath(QFileInfo(file()).path());
        writeBytes(file(), bytes);
        if (settle) {
            ASSERT_TRUE(testsupport::waitUntilSettled({file()}));
        }
    }
    QString valueRead() const
    {
        const XmlTree::ReadResult r = XmlTree::readFile(file());
        return r.ok() ? r.root->text() : u"<unread>"_s;
    }
};

enum class Change { None, InPlaceSameSize, Renamed, Removed };

struct ChangeCase {
    const char* name;
    Change change;
    bool settled;
    QString expected;
    friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
};

class ReadAheadXml : public ReadAheadFile, public ::testing::WithParamInterface<ChangeCase>
{
};

TEST_P(ReadAheadXml, IsTakenOnlyForTheFileAsItWasRead)
{
    const ChangeCase& c = GetParam();
    write("<Log>old</Log>", c.settled);
    ReadAhead::run([f = file()] { XmlTree::readAhead(f); });
    ReadAhead::wait();
    switch (c.change) {
    case Change::None:
        break;
    case Change::InPlaceSameSize: {
        // The same size and, without the margin, the same time stamps.
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write("<Log>new</Log>");
        break;
    }
    case Change::Renamed:
        writeBytes(file() + u".new"_s, "<Log>new</Log>");
        ASSERT_EQ(::rename(QFile::encodeName(file() + u".new"_s).constData(),
                           QFile::encodeName(file()).constData()),
                  0);
        break;
    case Change::Removed:
        ASSERT_TRUE(QFile::remove(file()));
        break;
    }
    EXPECT_EQ(valueRead(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Changes, ReadAheadXml,
                         ::testing::Values(ChangeCase{"unchanged", Change::None, true, u"old"_s},
                                           ChangeCase{"changedInPlace", Change::InPlaceSameSize, true,
                                                      u"new"_s},
                                           ChangeCase{"changedInPlaceRightAfterItsWrite",
                                                      Change::InPlaceSameSize, false, u"new"_s},
                                           ChangeCase{"replaced", Change::Renamed, true, u"new"_s},
                                           ChangeCase{"removed", Change::Removed, true, u"<unread>"_s}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReadAheadFile, AFileWhoseNextChangeMightNotShowHasNoSignature)
{
    write("<Log>old</Log>");
    EXPECT_TRUE(StoredFile::readSteady(file()).signature.has_value());
    // Stamped later than now: a change in the next moments could carry the
    // same stamps, so nothing read now may be kept on the strength of them.
    const timespec later[2] = {{::time(nullptr) + 3600, 0}, {::time(nullptr) + 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file()).constData(), later, 0), 0);
    const StoredFile::Steady read = StoredFile::readSteady(file());
    EXPECT_TRUE(read.contents.ok());
    EXPECT_FALSE(read.signature.has_value());
    EXPECT_EQ(valueRead(), u"old"_s);
}

TEST(FileSignature, SettledOnlyASafeDistanceAfterTheLastChange)
{
    constexpr int64_t ms = 1000000;
    constexpr int64_t second = 1000 * ms;
    const auto at = [](int64_t mtime, int64_t ctime) { return FileSignature{1, 2, 3, mtime, ctime}; };
    const int64_t t = 1700000000 * second + 123 * ms;
    EXPECT_TRUE(at(t, t).settledAt(t + 100 * ms));
    EXPECT_FALSE(at(t, t).settledAt(t + 99 * ms));
    EXPECT_FALSE(at(t - second, t).settledAt(t + 50 * ms)) << "the change time counts too";
    EXPECT_FALSE(at(t, t).settledAt(t - second)) << "stamped in the future";
    // Whole seconds only: a file system that keeps no finer stamps.
    const int64_t whole = 1700000000 * second;
    EXPECT_FALSE(at(whole, whole).settledAt(whole + second));
    EXPECT_TRUE(at(whole, whole).settledAt(whole + 2 * second));
}

TEST_F(ReadAheadFile, ATreeReadAheadIsTheOneAPlainReadGives)
{
    const QByteArray log = "<?xml version=\"1.0\" encoding= \"UTF-8\" ?>\r\n<Log a=\"1\">\r\t<!-- kept -->"
                           "<Key>k1</Key>\r\t<Od>12,000</Od>\r</Log>\r\n";
    write(log);
    const XmlTree::ReadResult plain = XmlTree::readFile(file());
    ReadAhead::run([f = file()] { XmlTree::readAhead(f); });
    ReadAhead::wait();
    const XmlTree::ReadResult ahead = XmlTree::readFile(file());
    ASSERT_TRUE(ahead.ok());
    EXPECT_EQ(XmlTree::write(*ahead.root, ahead.prolog, ahead.epilog), log);
    EXPECT_EQ(XmlTree::write(*ahead.root, ahead.prolog, ahead.epilog),
              XmlTree::write(*plain.root, plain.prolog, plain.epilog));
    // Taken once: the next read is the file's own again.
    EXPECT_TRUE(XmlTree::readFile(file()).ok());
}

TEST_F(ReadAheadFile, APinnedThreadReadsTheFileAsItWasWhenPinned)
{
    const QString ini = path(u"Data/Car/Mileage.log"_s);
    QDir().mkpath(QFileInfo(ini).path());
    testsupport::writeCp932(ini, u"[s1]\nDate=2009/03/01\n"_s);
    QString pinned;
    QString unpinned;
    std::thread reader([&] {
        const IniCache::Pin pin(ini);
        // Changed by another thread after the pin: this one reads on as pinned.
        std::thread([&] { mIniFile::Ini_SetString(u"s1"_s, u"Date"_s, u"2009/04/01"_s, ini); }).join();
        pinned = mIniFile::Ini_GetString(u"s1"_s, u"Date"_s, QString(), ini);
    });
    reader.join();
    std::thread([&] { unpinned = mIniFile::Ini_GetString(u"s1"_s, u"Date"_s, QString(), ini); }).join();
    EXPECT_EQ(pinned, u"2009/03/01"_s);
    EXPECT_EQ(unpinned, u"2009/04/01"_s);
    EXPECT_EQ(mIniFile::Ini_GetString(u"s1"_s, u"Date"_s, QString(), ini), u"2009/04/01"_s);
}

} // namespace
