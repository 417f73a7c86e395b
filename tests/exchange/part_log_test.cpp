#include "common/XmlTree.h"
#include "exchange/PartLog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace exchange;

namespace
{

PartDefinition oilDefinition()
{
    PartDefinition d;
    d.fileName = QStringLiteral("01_EngineOil.xml");
    d.title = QStringLiteral("エンジンオイル");
    d.subCategory = QStringLiteral("エンジンオイル");
    d.rootTag = QStringLiteral("EngineOil");
    d.logFile = QStringLiteral("EngineOil_Log.xml");
    d.cycleMonth = 6;
    d.cycleKm = 5000;
    d.isExtend = true;
    d.extend = {{{}, QStringLiteral("OilAdditive"), {}, {}, QStringLiteral("オイル添加剤"), 1800},
                {{}, QStringLiteral("FlushingOil"), {}, {}, QStringLiteral("フラッシングオイル"), 1800}};
    return d;
}

class PartLogFile : public testing::Test
{
public:
    QTemporaryDir dir;
    PartDefinition def = oilDefinition();
    QString path() const { return QDir(dir.path()).filePath(def.logFile); }
    void writeLog(const QByteArray& bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray onDisk() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Makes every later save fail: a folder stands where the log goes.
    void breakSaving() const
    {
        ASSERT_TRUE(QFile::remove(path()));
        ASSERT_TRUE(QDir(dir.path()).mkdir(def.logFile));
    }
    static ExLogData exchangeAt(int od, const char* date = "2024/03/01")
    {
        ExLogData e;
        e.date = QString::fromLatin1(date);
        e.od = od;
        e.item = QStringLiteral("M<>N<>4<>L<>s<>0");
        e.price = 1500;
        e.place = QStringLiteral("店");
        e.placeCategory = QStringLiteral("ディーラー");
        e.memo = QStringLiteral("一行目<>二行目");
        e.extend = {QStringLiteral("添加剤"), QString(), QString()};
        return e;
    }
};

TEST_F(PartLogFile, NewLogIsCreatedWithTheDefinitionsCyclesAndWrittenAtOnce)
{
    const auto log = PartLog::open(def, dir.path());
    ASSERT_TRUE(log.usable());
    EXPECT_EQ(log.cycleMonth(), 6);
    EXPECT_EQ(log.cycleKm(), 5000);
    const auto doc = XmlTree::read(onDisk());
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc.root->name(), QStringLiteral("EngineOil"));
    EXPECT_EQ(doc.root->descendants(QStringLiteral("Minor")).front()->text(), QStringLiteral("1"));
    EXPECT_EQ(doc.root->descendants(QStringLiteral("KM")).front()->text(), QStringLiteral("5000"));
}

TEST_F(PartLogFile, EntriesRoundTripWithExtendsAndUnknownElements)
{
    auto log = PartLog::open(def, dir.path());
    auto a = exchangeAt(30000);
    auto b = exchangeAt(35000);
    ASSERT_TRUE(log.add(a));
    ASSERT_TRUE(log.add(b));
    EXPECT_NE(a.key, b.key);
    ASSERT_TRUE(log.setCycle(3, 3000));

    const auto again = PartLog::open(def, dir.path());
    ASSERT_EQ(again.entries().size(), 2u);
    const auto& e = again.entries()[0];
    EXPECT_EQ(e.key, a.key);
    EXPECT_EQ(e.od, 30000);
    EXPECT_EQ(e.item, a.item);
    EXPECT_EQ(e.memo, a.memo);
    EXPECT_EQ(e.extend[0], QStringLiteral("添加剤"));
    EXPECT_EQ(again.cycleKm(), 3000);
    EXPECT_EQ(again.totalPrice(), 3000);
}

TEST_F(PartLogFile, ConverterLogWithoutCycleTakesTheDefaultsAndKeepsEveryValue)
{
    writeLog(
        QStringLiteral(
            "<?xml version=\"1.0\" encoding= \"UTF-8\" ?>\r<EngineOil>\r\t<Version>\r\t\t<Major>1</Major>"
            "\r\t\t<Minor>0</Minor>\r\t</Version>\r\t<Log>\r\t\t<Key>2003/04/05 0.7055475</Key>"
            "\r\t\t<Date>2003/04/05</Date>\r\t\t<Od>12000</Od>\r\t\t<Item>不明</Item>"
            "\r\t\t<OilAdditive>未使用</OilAdditive>\r\t\t<FlushingOil>使用</FlushingOil>"
            "\r\t\t<Price>3000</Price>\r\t\t<Place>不明</Place>\r\t\t<PlaceCategory>ディーラー</"
            "PlaceCategory>"
            "\r\t\t<Memo></Memo>\r\t</Log>\r</EngineOil>")
            .toUtf8());
    const auto log = PartLog::open(def, dir.path());
    ASSERT_TRUE(log.usable());
    EXPECT_TRUE(log.warning().isEmpty());
    EXPECT_EQ(log.cycleMonth(), 6);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].extend[1], QStringLiteral("使用"));
    EXPECT_EQ(log.entries()[0].price, 3000);
    const auto doc = XmlTree::read(onDisk());
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc.root->descendants(QStringLiteral("Minor")).front()->text(), QStringLiteral("1"));
    EXPECT_EQ(doc.root->descendants(QStringLiteral("Month")).front()->text(), QStringLiteral("6"));
    EXPECT_EQ(doc.root->descendants(QStringLiteral("FlushingOil")).front()->text(), QStringLiteral("使用"));
}

TEST_F(PartLogFile, UnreadableNumberIsReportedOnceLoadsAsZeroAndTheFileStaysUntilAChange)
{
    const QByteArray bytes =
        "<EngineOil><Log><Key>a</Key><Date>2024/01/01</Date><Od>12,000km</Od><Price>x</Price>"
        "</Log><Log><Key>b</Key><Date>2024/02/01</Date><Od>15000</Od><Price>10</Price></Log>"
        "</EngineOil>";
    writeLog(bytes);
    const auto log = PartLog::open(def, dir.path());
    ASSERT_TRUE(log.usable());
    EXPECT_FALSE(log.warning().isEmpty());
    EXPECT_EQ(log.warning().count(QStringLiteral("交換パーツ")), 1);
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0].od, 0);
    EXPECT_EQ(log.entries()[1].od, 15000);
    EXPECT_EQ(onDisk(), bytes);
}

TEST_F(PartLogFile, LogThatDoesNotParseIsNeverWrittenAndTakesNoEntries)
{
    writeLog("<EngineOil><Log>");
    auto log = PartLog::open(def, dir.path());
    EXPECT_FALSE(log.usable());
    EXPECT_TRUE(log.error().startsWith(QStringLiteral("交換パーツ　01_EngineOil.xml読込エラー")));
    auto e = exchangeAt(1);
    EXPECT_FALSE(log.add(e));
    EXPECT_FALSE(log.setCycle(1, 1));
    EXPECT_FALSE(log.save());
    EXPECT_EQ(onDisk(), QByteArray("<EngineOil><Log>"));
}

TEST_F(PartLogFile, EveryChangeIsSavedAndAFailedSaveChangesNothing)
{
    auto log = PartLog::open(def, dir.path());
    auto a = exchangeAt(30000);
    auto b = exchangeAt(31000);
    ASSERT_TRUE(log.add(a));
    ASSERT_TRUE(log.add(b));
    ExLogData changed = exchangeAt(30500);
    ASSERT_TRUE(log.edit(a.key, changed));
    ASSERT_EQ(PartLog::open(def, dir.path()).entries()[0].od, 30500);
    ASSERT_TRUE(log.remove(a.key));
    {
        const auto reread = PartLog::open(def, dir.path());
        ASSERT_EQ(reread.entries().size(), 1u);
        EXPECT_EQ(reread.entries()[0].key, b.key);
    }

    breakSaving();
    auto c = exchangeAt(40000);
    EXPECT_FALSE(log.add(c));
    EXPECT_EQ(log.error(), QStringLiteral("交換パーツ　エンジンオイルログ保存エラー"));
    EXPECT_EQ(log.entries().size(), 1u);
    EXPECT_FALSE(log.edit(b.key, changed));
    EXPECT_EQ(log.entries()[0].od, 31000);
    EXPECT_FALSE(log.remove(b.key));
    EXPECT_EQ(log.entries().size(), 1u);
    EXPECT_FALSE(log.setCycle(1, 1));
    EXPECT_EQ(log.cycleKm(), 5000);
}

TEST_F(PartLogFile, EditAndRemoveFindTheEntryByKeyAndRefuseAnUnknownOne)
{
    auto log = PartLog::open(def, dir.path());
    std::vector<ExLogData> added;
    for (int od : {300, 100, 200}) {
        auto e = exchangeAt(od);
        ASSERT_TRUE(log.add(e));
        added.push_back(e);
    }
    ASSERT_TRUE(log.remove(added[1].key));
    EXPECT_EQ(log.indexOf(added[2].key), 1);
    auto again = exchangeAt(50);
    ASSERT_TRUE(log.add(again));
    EXPECT_EQ(log.indexOf(again.key), 2);
    EXPECT_FALSE(log.remove(added[1].key));
    EXPECT_EQ(log.error(), QStringLiteral("交換パーツ　エンジンオイルログ削除内部エラー"));
    EXPECT_FALSE(log.edit(QStringLiteral("nope"), again));
    EXPECT_EQ(log.entries().size(), 3u);
}

// ---------------------------------------------------------------- the file's own name

// Each delivered part's log as a Windows copy may name it: the part reads it,
// and its changes reach that file, never a second one beside it.
struct CaseRow {
    const char* name;
    const char* logFile;
    const char* root;
};

class PartLogCase : public testing::TestWithParam<CaseRow>
{
protected:
    QTemporaryDir dir;
};

TEST_P(PartLogCase, IsReadAndSavedUnderItsOwnName)
{
    PartDefinition d = oilDefinition();
    d.logFile = QString::fromLatin1(GetParam().logFile);
    d.rootTag = QString::fromLatin1(GetParam().root);
    d.isExtend = false;
    d.extend.clear();
    const QString copied = QDir(dir.path()).filePath(d.logFile.toLower());
    {
        auto made = PartLog::open(d, dir.path());
        auto e = PartLogFile::exchangeAt(1000);
        ASSERT_TRUE(made.add(e));
    }
    ASSERT_TRUE(QFile::rename(QDir(dir.path()).filePath(d.logFile), copied));

    auto log = PartLog::open(d, dir.path());
    ASSERT_TRUE(log.usable()) << log.error().toStdString();
    ASSERT_EQ(log.entries().size(), 1u);
    auto more = PartLogFile::exchangeAt(2000);
    ASSERT_TRUE(log.add(more));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{d.logFile.toLower()});
    EXPECT_EQ(PartLog::open(d, dir.path()).entries().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, PartLogCase,
    testing::Values(CaseRow{"EngineOil", "EngineOil_Log.xml", "EngineOil"},
                    CaseRow{"Battery", "Battery_Log.xml", "Battery"},
                    CaseRow{"OilFilter", "OilFilter_Log.xml", "OilFilter"},
                    CaseRow{"BrakeOil", "BrakeOil_Log.xml", "BrakeOil"},
                    CaseRow{"PsOil", "PSOil_Log.xml", "PsOil"}, CaseRow{"ATF", "ATF_Log.xml", "ATF"},
                    CaseRow{"DefOil", "DefOil_Log.xml", "DefOil"},
                    CaseRow{"AirCleaner", "AirCleaner_Log.xml", "AirCleaner"},
                    CaseRow{"LLC", "LLC_Log.xml", "LLC"}, CaseRow{"BrakePad", "BrakePad_Log.xml", "BrakePad"},
                    CaseRow{"SparkPlug", "SparkPlug_Log.xml", "SparkPlug"},
                    CaseRow{"TimingBelt", "TimingBelt_Log.xml", "TimingBelt"}),
    [](const testing::TestParamInfo<CaseRow>& info) { return std::string(info.param.name); });

// Root may write any file: the mode bits keep a read-only log as it is.
TEST_F(PartLogFile, AReadOnlyLogIsNeverReplaced)
{
    auto log = PartLog::open(def, dir.path());
    auto a = exchangeAt(30000);
    ASSERT_TRUE(log.add(a));
    const QByteArray before = onDisk();
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    auto b = exchangeAt(31000);
    EXPECT_FALSE(log.add(b));
    EXPECT_EQ(log.error(), QStringLiteral("交換パーツ　エンジンオイルログ保存エラー"));
    EXPECT_EQ(onDisk(), before);
}

} // namespace
