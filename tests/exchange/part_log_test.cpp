/*
 * Checks PartLog, the XML record of one part's exchanges, against real files in a temporary
 * folder. A typical test puts bytes on disk or lets PartLog::open create the log, changes it
 * through add, edit, remove or setCycle, and then compares the raw bytes or what another open
 * reads. Bytes are compared because a change has to leave whatever else stands in the file alone,
 * down to line ends and unknown elements. PartLogFile supplies the folder, the definition and a
 * sample entry, and the table-driven fixtures run one test body over many layouts, changes,
 * encodings and file names. Refused changes are expected to leave both the file and the loaded
 * entries as they were, with the reason in error().
 */
#include "common/xml/XmlTree.h"
#include "exchange/PartLog.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

using namespace exchange;

namespace
{

// The numbers here are repeated literally in the assertions below: a log without its own cycle
// must report 6 months and 5000 km. Changing them means changing those expectations too.
PartDefinition oilDefinition()
{
    PartDefinition d;
    d.fileName = QStringLiteral("01_EngineOil.xml");
    d.title = QStringLiteral("エンジンオイル");
    d.subCategory = QStringLiteral("エンジンオイル");
    // The name of the root element in a newly created log. It is not demanded when reading: the
    // LogCase tables use a root of "r" and still expect a usable log.
    d.rootTag = QStringLiteral("EngineOil");
    d.logFile = QStringLiteral("EngineOil_Log.xml");
    d.cycleMonth = 6;
    d.cycleKm = 5000;
    d.isExtend = true;
    // The order fixes the index in ExLogData::extend: extend[0] is the OilAdditive element and
    // extend[1] is FlushingOil, both when loading and when writing.
    d.extend = {{{}, QStringLiteral("OilAdditive"), {}, {}, QStringLiteral("オイル添加剤"), 1800},
                {{}, QStringLiteral("FlushingOil"), {}, {}, QStringLiteral("フラッシングオイル"), 1800}};
    return d;
}

// GoogleTest builds a new fixture object for each test, so each starts with an empty folder of its
// own, which QTemporaryDir deletes again when the fixture goes. The members are public because
// PartLogCase calls exchangeAt without deriving from this class.
class PartLogFile : public testing::Test
{
public:
    QTemporaryDir dir;
    PartDefinition def = oilDefinition();
    QString path() const { return QDir(dir.path()).filePath(def.logFile); }
    // Replaces the whole file, since WriteOnly truncates. The QFile closes at the end of the
    // function, so the bytes are on disk before the caller opens the log. The function must return
    // void for ASSERT_TRUE, and a failure there leaves this helper, not the calling test.
    void writeLog(const QByteArray& bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Reads without the Text flag, so CR, LF and CR LF arrive as they are stored and can be
    // compared exactly. A file that cannot be opened gives an empty array, the same as an empty
    // file. A link is followed to its target.
    QByteArray onDisk() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Makes every later save fail: a folder stands where the log goes.
    void breakSaving() const
    {
        // The log must already exist as a file, or this assertion fails. Call it after the first
        // open or add.
        ASSERT_TRUE(QFile::remove(path()));
        ASSERT_TRUE(QDir(dir.path()).mkdir(def.logFile));
    }
    // Builds a sample entry without a key: PartLog::add takes the entry by reference and fills the
    // key in, so tests read e.key only after adding. It is static so that other fixtures can use
    // it.
    static ExLogData exchangeAt(int od, const char* date = "2024/03/01")
    {
        ExLogData e;
        e.date = QString::fromLatin1(date);
        e.od = od;
        // The "<>" inside the text has to be escaped in the XML and come back unchanged, which the
        // round trip and the layout test check.
        e.item = QStringLiteral("M<>N<>4<>L<>s<>0");
        e.price = 1500;
        e.place = QStringLiteral("店");
        e.placeCategory = QStringLiteral("ディーラー");
        e.memo = QStringLiteral("一行目<>二行目");
        // Three values although the oil definition has two extend elements. Only the first two
        // have an element to go to; the written entry ends after FlushingOil.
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
    // Parses the file itself and not the log object, which shows that open wrote the new log
    // without any change having been made.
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
    // Both entries have the same date, so the keys have to differ by something other than the date
    // of the exchange.
    EXPECT_NE(a.key, b.key);
    // Months first, then kilometres. It is saved at once like an entry, so the second open below
    // must see it without any call to save.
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
    // The sum of two entries at 1500 each. That it equals the 3000 km set above is a coincidence
    // of the numbers.
    EXPECT_EQ(again.totalPrice(), 3000);
}

TEST_F(PartLogFile, ConverterLogWithoutCycleTakesTheDefaultsAndKeepsEveryValue)
{
    // A log with Minor 0, no Cycle and bare CR line ends. The extend elements stand before Price
    // here, while PartLog writes them after Memo, so loading has to go by element name and not by
    // position.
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
    // Reads the file again after a mere opening: raising Minor from 0 to 1 and adding the
    // definition's cycle are saved by open itself.
    const auto doc = XmlTree::read(onDisk());
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc.root->descendants(QStringLiteral("Minor")).front()->text(), QStringLiteral("1"));
    EXPECT_EQ(doc.root->descendants(QStringLiteral("Month")).front()->text(), QStringLiteral("6"));
    EXPECT_EQ(doc.root->descendants(QStringLiteral("FlushingOil")).front()->text(), QStringLiteral("使用"));
}

TEST_F(PartLogFile, UnreadableNumberIsReportedOnceLoadsAsZeroAndTheFileStaysUntilAChange)
{
    // Minor 1 with a complete Cycle needs no update, so opening has no reason of its own to write.
    // Both Od and Price of the first entry are no numbers.
    const QByteArray bytes =
        "<EngineOil><Version><Major>1</Major><Minor>1</Minor></Version><Cycle><Month>6</Month><KM>5000</KM>"
        "</Cycle><Log><Key>a</Key><Date>2024/01/01</Date><Od>12,000km</Od><Price>x</Price>"
        "</Log><Log><Key>b</Key><Date>2024/02/01</Date><Od>15000</Od><Price>10</Price></Log>"
        "</EngineOil>";
    writeLog(bytes);
    const auto log = PartLog::open(def, dir.path());
    ASSERT_TRUE(log.usable());
    EXPECT_FALSE(log.warning().isEmpty());
    // Counts the heading in the text: two unreadable values in one entry still give one report,
    // not one for each value.
    EXPECT_EQ(log.warning().count(QStringLiteral("交換パーツ")), 1);
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0].od, 0);
    EXPECT_EQ(log.entries()[1].od, 15000);
    // If the zero that stands in for the unreadable number were written back, "12,000km" would be
    // lost from the file, so opening must leave the bytes alone.
    EXPECT_EQ(onDisk(), bytes);
}

// ---- A log comes back as it went ------------------------------------------------------

/// A log as another writer (or a hand) left it: a comment, attributes, a
/// namespace, an element the program does not know with children, a second
/// Memo, entries inside another element, numbers that do not read, entries
/// without a Key or sharing one, CR LF line ends.
const QByteArray kForeignLog =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<!-- kept by hand -->\r\n"
    "<EngineOil xmlns:x=\"urn:x\" owner='me'>\r\n"
    "  <Version><Major>1</Major><Minor>1</Minor></Version>\r\n"
    "  <Cycle><Month>6</Month><KM>5000</KM></Cycle>\r\n"
    "  <x:Note x:by=\"me\"><x:Line>a &amp; b</x:Line></x:Note>\r\n"
    "  <Log id=\"1\"><Key>k1</Key><Date>2024/01/10</Date><Od>12,000</Od><Item>不明</Item>"
    "<Price>3,000円</Price><Place>店</Place><PlaceCategory>その他</PlaceCategory><Memo>一</Memo>"
    "<Memo>二つ目</Memo><OilAdditive/><Extra><Deep>x</Deep></Extra></Log>\r\n"
    "  <Log><Date>2024/02/10</Date><Od>13000</Od><Item>不明</Item><Price>100</Price>"
    "<Place>店</Place><PlaceCategory>その他</PlaceCategory><Memo><![CDATA[<b>]]></Memo></Log>\r\n"
    "  <Log><Key>dup</Key><Date>2024/03/10</Date><Od>14000</Od><Item>不明</Item><Price>200</Price>"
    "<Place>店</Place><PlaceCategory>その他</PlaceCategory><Memo>m3</Memo></Log>\r\n"
    "  <Log><Key>dup</Key><Date>2024/04/10</Date><Od>15000</Od><Item>不明</Item><Price>300</Price>"
    "<Place>店</Place><PlaceCategory>その他</PlaceCategory><Memo>m4</Memo></Log>\r\n"
    "  <Archive><Log><Key>old</Key><Date>2001/01/01</Date><Od>1</Od></Log></Archive>\r\n"
    "</EngineOil>\r\n";

TEST_F(PartLogFile, OpenedAndReleasedWithoutAChangeTheFileIsNotWritten)
{
    writeLog(kForeignLog);
    // The time stamp can reveal a rewrite with identical bytes, which comparing the content alone
    // would miss.
    const QDateTime written = QFileInfo(path()).lastModified();
    for (int opening = 0; opening < 2; ++opening) {
        auto log = PartLog::open(def, dir.path());
        ASSERT_TRUE(log.usable()) << log.error().toStdString();
        ASSERT_EQ(log.entries().size(), 4u); // the Log inside Archive is no entry
        // "12,000" with its comma does not read as a number, so the entry shows 0 while the file
        // keeps the text.
        EXPECT_EQ(log.entries()[0].od, 0);
        // The entry has two Memo elements; the first one supplies the value and the second stays
        // in the file untouched.
        EXPECT_EQ(log.entries()[0].memo, QStringLiteral("一"));
        EXPECT_EQ(log.entries()[1].memo, QStringLiteral("<b>"));
        EXPECT_TRUE(log.release());
        EXPECT_EQ(onDisk(), kForeignLog);
    }
    EXPECT_EQ(QFileInfo(path()).lastModified(), written);
}

// Edits go value by value: edit compares the given entry with the loaded one and rewrites the text
// of just those elements that differ. Writing every field would turn "12,000" into "0" and drop
// what the entry cannot represent.
TEST_F(PartLogFile, AnEditChangesOnlyTheValuesOfThatEntry)
{
    writeLog(kForeignLog);
    auto log = PartLog::open(def, dir.path());
    ASSERT_EQ(log.entries().size(), 4u);
    ExLogData changed = log.entries()[2];
    changed.memo = QStringLiteral("新しい & メモ");
    changed.od = 14000; // as it was: its text stays
    ASSERT_TRUE(log.edit(changed.key, changed));
    // Starting from the original bytes and replacing one element makes the comparison cover the
    // comment, the namespace, the CDATA section and the line ends as well.
    QByteArray expected = kForeignLog;
    expected.replace("<Memo>m3</Memo>", "<Memo>新しい &amp; メモ</Memo>");
    EXPECT_EQ(onDisk(), expected);

    // The entry with the unreadable numbers: the odometer the driver typed
    // is saved, the price left as it was read stays as it is written.
    ExLogData first = log.entries()[0];
    first.od = 12000;
    // Filling a value whose element is self-closed turns it into a start and an end tag in the
    // same place, without adding a second element.
    first.extend[0] = QStringLiteral("添加剤");
    ASSERT_TRUE(log.edit(first.key, first));
    expected.replace("<Od>12,000</Od>", "<Od>12000</Od>")
        .replace("<OilAdditive/>", "<OilAdditive>添加剤</OilAdditive>");
    EXPECT_EQ(onDisk(), expected);
    EXPECT_EQ(PartLog::open(def, dir.path()).entries()[0].od, 12000);
}

TEST_F(PartLogFile, EntriesWithoutOrSharingAKeyAreToldApart)
{
    writeLog(kForeignLog);
    auto log = PartLog::open(def, dir.path());
    ASSERT_EQ(log.entries().size(), 4u);
    // A set drops duplicates, so a size of 4 proves that the entry without a Key and the two that
    // share "dup" each got a distinct key in memory.
    QSet<QString> keys;
    for (const auto& e : log.entries()) {
        keys.insert(e.key);
    }
    EXPECT_EQ(keys.size(), 4);
    EXPECT_FALSE(log.entries()[1].key.isEmpty());

    // The second of the two "dup" entries is the one removed.
    const QString second = log.entries()[3].key;
    ASSERT_TRUE(log.remove(second));
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries()[2].memo, QStringLiteral("m3"));
    QByteArray expected = kForeignLog;
    // Removing the entry takes the line break and indentation before it as well, so no blank line
    // is left behind.
    expected.replace(
        "\r\n  <Log><Key>dup</Key><Date>2024/04/10</Date><Od>15000</Od><Item>不明</Item><Price>300</"
        "Price><Place>店</Place><PlaceCategory>その他</PlaceCategory><Memo>m4</Memo></Log>",
        "");
    EXPECT_EQ(onDisk(), expected);

    // The entry without a Key is edited, and keeps having none.
    ExLogData keyless = log.entries()[1];
    // The key used here exists in memory only. The expected bytes differ in the price alone, so
    // the made-up key must not reach the file when the entry is saved.
    keyless.price = 150;
    ASSERT_TRUE(log.edit(keyless.key, keyless));
    expected.replace("<Price>100</Price>", "<Price>150</Price>");
    EXPECT_EQ(onDisk(), expected);
}

TEST_F(PartLogFile, AnEntryAddedAndRemovedAgainLeavesTheFileAsItWas)
{
    writeLog(kForeignLog);
    auto log = PartLog::open(def, dir.path());
    auto e = exchangeAt(20000);
    ASSERT_TRUE(log.add(e));
    // sizeof counts the terminating zero, hence the minus one: the end tag and CR LF are 14 bytes.
    // Everything before the end tag has to be unchanged, with the new entry inserted right in
    // front of it.
    EXPECT_TRUE(onDisk().startsWith(kForeignLog.chopped(sizeof("</EngineOil>\r\n") - 1)));
    // The new entry uses the program's own layout of CR and tabs, even though the lines around it
    // end in CR LF.
    EXPECT_TRUE(onDisk().contains("\r\t<Log>\r\t\t<Key>"));
    ASSERT_TRUE(log.remove(e.key));
    // Removal has to take exactly the white space that add brought in, no more and no less, or
    // repeated changes would slowly alter the file.
    EXPECT_EQ(onDisk(), kForeignLog);
}

TEST_F(PartLogFile, ANewLogIsWrittenInTheLogLayout)
{
    auto log = PartLog::open(def, dir.path());
    // The exact bytes of an empty log, including the blank after "encoding=", the bare CR line
    // ends inside the root and CR LF outside it.
    EXPECT_EQ(onDisk(), QByteArray("<?xml version=\"1.0\" encoding= \"UTF-8\" ?>\r\n<EngineOil>"
                                   "\r\t<Version>\r\t\t<Major>1</Major>\r\t\t<Minor>1</Minor>\r\t</Version>\r"
                                   "\r\t<Cycle>\r\t\t<Month>6</Month>\r\t\t<KM>5000</KM>\r\t</Cycle>\r"
                                   "</EngineOil>\r\n"));
    auto e = exchangeAt(100);
    ASSERT_TRUE(log.add(e));
    // The extend elements follow Memo in the order of the definition, and an empty value is
    // written as a start and an end tag. The text "<>" becomes "&lt;&gt;". The entry sits directly
    // before the root's end tag, with one CR between them.
    const QByteArray entry =
        "\r\t<Log>\r\t\t<Key>" + e.key.toUtf8() +
        "</Key>\r\t\t<Date>2024/03/01</Date>\r\t\t<Od>100</Od>\r\t\t<Item>M&lt;&gt;N&lt;&gt;"
        "4&lt;&gt;L&lt;&gt;s&lt;&gt;0</Item>\r\t\t<Price>1500</Price>\r\t\t<Place>店</Place>"
        "\r\t\t<PlaceCategory>ディーラー</PlaceCategory>\r\t\t<Memo>一行目&lt;&gt;二行目"
        "</Memo>\r\t\t<OilAdditive>添加剤</OilAdditive>\r\t\t<FlushingOil></FlushingOil>"
        "\r\t</Log>\r</EngineOil>";
    EXPECT_TRUE(onDisk().contains(entry)) << onDisk().toStdString();
}

// ---- Two writers of one log -------------------------------------------------------------

// Two programs (or a program and a copy on a share) with the same log open:
// each change is made to the file as it is then, and each log shows the
// other's entries after its own next change.
TEST_F(PartLogFile, WhatAnotherWriterSavedSinceTheOpeningStays)
{
    // Both objects start from an empty log, so whatever one of them later shows of the other's
    // entries can only have come from reading the file again during its own change.
    auto first = PartLog::open(def, dir.path());
    auto second = PartLog::open(def, dir.path());
    auto a = exchangeAt(30000);
    auto b = exchangeAt(31000);
    ASSERT_TRUE(first.add(a));
    ASSERT_TRUE(second.add(b));
    ASSERT_EQ(second.entries().size(), 2u);
    // The entry already in the file comes first and the one just added goes behind it.
    EXPECT_EQ(second.entries()[0].key, a.key);

    ExLogData changed = a;
    changed.memo = QStringLiteral("first's edit");
    ASSERT_TRUE(first.edit(a.key, changed)) << first.error().toStdString();
    EXPECT_EQ(first.entries().size(), 2u);
    ASSERT_TRUE(second.remove(b.key));
    ASSERT_TRUE(first.setCycle(3, 3000));
    // The entry the second removed is not brought back by the first's save.
    const auto onDiskNow = PartLog::open(def, dir.path());
    ASSERT_EQ(onDiskNow.entries().size(), 1u);
    EXPECT_EQ(onDiskNow.entries()[0].memo, QStringLiteral("first's edit"));
    EXPECT_EQ(onDiskNow.cycleKm(), 3000);
    // setCycle touches no entry, yet it refreshes the list too: the entry that the second writer
    // removed is gone here as well.
    EXPECT_EQ(first.entries().size(), 1u);
    // Removing what the other removed already leaves it removed.
    ASSERT_TRUE(second.remove(a.key));
    // The first log still lists this key, so the request is valid, and the file is already in the
    // state asked for. That counts as success, unlike removing a key the log does not list.
    EXPECT_TRUE(first.remove(a.key));
    EXPECT_TRUE(PartLog::open(def, dir.path()).entries().empty());
}

TEST_F(PartLogFile, AnEditOfAValueAnotherWriterChangedSinceIsRefusedAndKeepsTheirs)
{
    auto first = PartLog::open(def, dir.path());
    auto a = exchangeAt(30000);
    ASSERT_TRUE(first.add(a));
    auto second = PartLog::open(def, dir.path());
    ExLogData theirs = second.entries()[0];
    theirs.memo = QStringLiteral("theirs");
    ASSERT_TRUE(second.edit(theirs.key, theirs));

    // Another value of the same entry is the first's to change.
    ExLogData price = a;
    // This copy still holds the old memo. Since the memo equals what the first log last loaded, it
    // is not taken as a change, and only the price is written over the other writer's version.
    price.price = 2000;
    ASSERT_TRUE(first.edit(a.key, price)) << first.error().toStdString();
    // A successful edit also loads what others wrote, so from here on "theirs" is the memo against
    // which the first log compares.
    EXPECT_EQ(first.entries()[0].memo, QStringLiteral("theirs"));
    // A value a third writer changed since the first's last change is not
    // the first's to change: refused, and the file keeps the third's.
    auto third = PartLog::open(def, dir.path());
    ExLogData again = third.entries()[0];
    again.memo = QStringLiteral("third");
    ASSERT_TRUE(third.edit(again.key, again));
    const QByteArray thirds = onDisk();
    // Three versions of the memo now exist: "theirs" as loaded here, "third" in the file and
    // "mine" as requested. A value is refused when the file no longer holds what was loaded and
    // the request wants to change it.
    ExLogData mine = first.entries()[0];
    mine.memo = QStringLiteral("mine");
    EXPECT_FALSE(first.edit(a.key, mine));
    EXPECT_TRUE(first.error().contains(QStringLiteral("ほかのプログラムで変更された")))
        << first.error().toStdString();
    EXPECT_EQ(onDisk(), thirds);
    // A refusal does not refresh the entries: the first log keeps the memo it had, not the third
    // writer's.
    EXPECT_EQ(first.entries()[0].memo, QStringLiteral("theirs"));

    // An entry another writer removed is not edited back into the file.
    ASSERT_TRUE(third.remove(again.key));
    // Unlike a removal, an edit cannot succeed on an entry that is gone, because saving it would
    // bring the entry back.
    EXPECT_FALSE(first.edit(a.key, price));
    EXPECT_TRUE(first.error().contains(QStringLiteral("削除された"))) << first.error().toStdString();
    EXPECT_TRUE(PartLog::open(def, dir.path()).entries().empty());
}

// A log another writer left unreadable is never replaced by a change.
TEST_F(PartLogFile, ALogAnotherWriterLeftUnreadableIsNotReplaced)
{
    auto log = PartLog::open(def, dir.path());
    // Overwrites the valid log that open has just created. The object is still usable from that
    // opening, so it is add's own reading of the file that has to notice the damage.
    writeLog("<EngineOil><Log>");
    auto a = exchangeAt(30000);
    EXPECT_FALSE(log.add(a));
    EXPECT_TRUE(log.error().startsWith(QStringLiteral("交換パーツ　エンジンオイルログ保存エラー\n")))
        << log.error().toStdString();
    EXPECT_EQ(onDisk(), QByteArray("<EngineOil><Log>"));
    EXPECT_TRUE(log.entries().empty());
}

// A log near its reader's bound: an entry that would take it past is
// refused with the reason, and the log, which still reads, stays.
TEST_F(PartLogFile, AnEntryThatWouldTakeTheLogPastTheReadersBoundIsRefused)
{
    auto log = PartLog::open(def, dir.path());
    auto first = exchangeAt(10000);
    ASSERT_TRUE(log.add(first));
    QByteArray bytes = onDisk();
    // The last "<" begins the root's end tag, so the padding goes inside the root, behind the
    // entry.
    const qsizetype at = bytes.lastIndexOf('<');
    const QByteArray comment = "<!-- ";
    // The comment's opening and closing take 10 bytes and the filler is the limit minus 50, minus
    // the present size, minus 9. The file thus ends 49 bytes under the limit: it still reads, but
    // no entry with its tags and values fits.
    bytes.insert(at,
                 comment + QByteArray(XmlTree::Limits().maxBytes - 50 - bytes.size() - 9, 'x') + " -->\n");
    writeLog(bytes);
    // Opens again so that the object knows the padded file. The assertion that follows makes sure
    // that the later refusal comes from the new entry and not from a file that is already too
    // large.
    log = PartLog::open(def, dir.path());
    ASSERT_EQ(log.entries().size(), 1U) << "the log near the bound reads";
    auto a = exchangeAt(30000);
    EXPECT_FALSE(log.add(a));
    EXPECT_TRUE(log.refusal().contains(QStringLiteral("8 MB"))) << log.refusal().toStdString();
    EXPECT_EQ(onDisk(), bytes);
}

// A log as another writer laid it out, an entry added at one opening and
// removed at a later one: every other byte stays.
struct LayoutCase {
    // Becomes part of the generated test's name, so it must be unique within the table and consist
    // of letters, digits and underscores.
    const char* name;
    QByteArray log;
    // GoogleTest finds this through the argument type and prints the name; without it, a failure
    // would print the contents of the struct.
    friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

class PartLogLayout : public PartLogFile, public testing::WithParamInterface<LayoutCase>
{
};

TEST_P(PartLogLayout, AnEntryAddedAndRemovedAtLaterOpeningsLeavesEveryOtherByte)
{
    writeLog(GetParam().log);
    // Kept outside the inner block, because the log that assigned the key is gone when the entry
    // is removed.
    QString key;
    {
        auto log = PartLog::open(def, dir.path());
        ASSERT_TRUE(log.usable()) << log.error().toStdString();
        // The layouts are all at Minor 1 with a full cycle, so opening must not write. Checking it
        // here separates a write by open from a fault of add or remove.
        ASSERT_EQ(onDisk(), GetParam().log) << "the opening wrote";
        auto e = exchangeAt(40000);
        ASSERT_TRUE(log.add(e));
        key = e.key;
        ASSERT_TRUE(log.release());
    }
    // A new object knows nothing of how the entry was inserted. It must tell from the bytes alone
    // which white space belongs to the entry.
    auto log = PartLog::open(def, dir.path());
    ASSERT_TRUE(log.remove(key));
    EXPECT_EQ(onDisk(), GetParam().log) << onDisk().toStdString();
}

// These are macros and not constants because adjacent string literals are joined at compile time,
// which lets the tables below build each log in one expression.
#define HEAD "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
#define VERSION "<Version><Major>1</Major><Minor>1</Minor></Version>"
#define CYCLE "<Cycle><Month>6</Month><KM>5000</KM></Cycle>"
// The argument must be a string literal, since it is joined with the literals beside it.
#define ENTRY(k) "<Log><Key>" k "</Key><Date>2024/01/10</Date><Od>1</Od></Log>"

INSTANTIATE_TEST_SUITE_P(
    Layouts, PartLogLayout,
    testing::Values(
        // Written by a program that keeps no blanks of what it read.
        LayoutCase{"noBlanks", HEAD "<EngineOil>" VERSION CYCLE ENTRY("a") ENTRY("b") "</EngineOil>"},
        LayoutCase{"crLfIndented", HEAD "\r\n<EngineOil>\r\n  " VERSION "\r\n  " CYCLE
                                        "\r\n  " ENTRY("a") "\r\n  " ENTRY("b") "\r\n</EngineOil>\r\n"},
        LayoutCase{"lfTabs",
                   HEAD "\n<EngineOil>\n\t" VERSION "\n\t" CYCLE "\n\t" ENTRY("a") "\n</EngineOil>\n"},
        LayoutCase{"crLfWithoutEntries",
                   HEAD "\r\n<EngineOil>\r\n\t" VERSION "\r\n\t" CYCLE "\r\n</EngineOil>\r\n"},
        LayoutCase{"blankLineBeforeTheEnd",
                   HEAD "<EngineOil>\r\n" VERSION CYCLE ENTRY("a") "\r\n\r\n</EngineOil>"},
        // The program's own layout.
        LayoutCase{"programsOwn", "<?xml version=\"1.0\" encoding= \"UTF-8\" ?>\r\n<EngineOil>"
                                  "\r\t<Version>\r\t\t<Major>1</Major>\r\t\t<Minor>1</Minor>\r\t</Version>\r"
                                  "\r\t<Cycle>\r\t\t<Month>6</Month>\r\t\t<KM>5000</KM>\r\t</Cycle>\r"
                                  "\r\t<Log>\r\t\t<Key>a</Key>\r\t</Log>\r</EngineOil>\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// An entry of another writer's CR LF lines: its line goes, the others stay.
TEST_F(PartLogFile, RemovingAnEntryOfAnotherWritersLinesTakesItsLineAlone)
{
    const QByteArray log =
        HEAD "\r\n<EngineOil>\r\n  " VERSION CYCLE
             "\r\n  " ENTRY("a") "\r\n  " ENTRY("b") "\r\n  " ENTRY("c") "\r\n</EngineOil>\r\n";
    // Takes the first, the middle and the last entry in turn, each time from a freshly written
    // file, because the neighbours of the removed line differ.
    for (const char* key : {"a", "b", "c"}) {
        writeLog(log);
        auto opened = PartLog::open(def, dir.path());
        ASSERT_TRUE(opened.remove(QString::fromLatin1(key)));
        QByteArray expected = log;
        // The line is described as its indentation, the entry and the CR LF behind it. Cutting the
        // CR LF and indentation before the entry instead would leave the same bytes.
        const QByteArray line =
            QByteArray("  <Log><Key>") + key + "</Key><Date>2024/01/10</Date><Od>1</Od></Log>\r\n";
        expected.replace(line, QByteArray());
        EXPECT_EQ(onDisk(), expected) << key;
    }
}

#undef HEAD
#undef VERSION
#undef CYCLE
#undef ENTRY

// A log and what the program does with it: opened (and released), or its
// first entry edited, unchanged or with a new memo.
struct LogCase {
    // Open makes no change at all. EditUnchanged hands the loaded entry back as it is, which has
    // to succeed without writing. EditMemo changes one value and so forces a save.
    enum class Action { Open, EditUnchanged, EditMemo };
    const char* name;
    QByteArray before;
    /// The file afterwards; empty: as it was.
    QByteArray after;
    // The cycle that the log object has to report after opening, whether it came from the file or
    // from the definition's defaults. Zero counts as a value, not as absent.
    int32_t month;
    int32_t km;
    Action action;
    friend void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }
};

class PartLogChange : public PartLogFile, public testing::WithParamInterface<LogCase>
{
};

TEST_P(PartLogChange, OnlyWhatTheProgramChangesIsWritten)
{
    const LogCase& c = GetParam();
    writeLog(c.before);
    auto log = PartLog::open(def, dir.path());
    ASSERT_TRUE(log.usable()) << log.error().toStdString();
    EXPECT_EQ(log.cycleMonth(), c.month);
    EXPECT_EQ(log.cycleKm(), c.km);
    if (c.action != LogCase::Action::Open) {
        ASSERT_FALSE(log.entries().empty());
        // A copy of the loaded entry, so values that did not read are handed back as they were
        // loaded and have to count as unchanged.
        ExLogData e = log.entries().front();
        if (c.action == LogCase::Action::EditMemo) {
            e.memo = QStringLiteral("メモ");
        }
        ASSERT_TRUE(log.edit(e.key, e)) << log.error().toStdString();
    }
    ASSERT_TRUE(log.release());
    // Compared after release, so a write held back until then would show as well. An empty "after"
    // stands for the bytes from before.
    EXPECT_EQ(onDisk(), c.after.isEmpty() ? c.before : c.after) << onDisk().toStdString();
}

#define CURRENT "<Version><Major>1</Major><Minor>1</Minor></Version>"
#define CYCLE "<Cycle><Month>6</Month><KM>5000</KM></Cycle>"
constexpr auto kOpen = LogCase::Action::Open;

// Only what is absent gets filled in. In "monthOnly" the file's month 3 stays and KM 5000 is
// added; in "kmOnly" 700 stays and Month 6 is added. Neither has a Version, and none is created. A
// Cycle with zeros is complete and stays. "converted" has Minor raised in place and the new Cycle
// put behind the last entry. A version above 1.1 is not written at opening, even if the cycle has
// to come from the defaults.
INSTANTIATE_TEST_SUITE_P(
    Logs, PartLogChange,
    testing::Values(
        // The converter's log: Minor 0 and no Cycle.
        LogCase{"converted",
                "<r>\r\t<Version>\r\t\t<Major>1</Major>\r\t\t<Minor>0</Minor>\r\t</Version>\r"
                "\t<Log><Key>a</Key></Log>\r</r>",
                "<r>\r\t<Version>\r\t\t<Major>1</Major>\r\t\t<Minor>1</Minor>\r\t</Version>\r"
                "\t<Log><Key>a</Key></Log>\r\r\t<Cycle>\r\t\t<Month>6</Month>\r\t\t<KM>5000</KM>\r\t"
                "</Cycle>\r</r>",
                6, 5000, kOpen},
        LogCase{"monthOnly", "<r><Cycle><Month>3</Month></Cycle></r>",
                "<r><Cycle><Month>3</Month>\t<KM>5000</KM>\r\t</Cycle></r>", 3, 5000, kOpen},
        LogCase{"kmOnly", "<r><Cycle>\r\t\t<KM>700</KM>\r\t</Cycle></r>",
                "<r><Cycle>\r\t\t<KM>700</KM>\r\t\t<Month>6</Month>\r\t</Cycle></r>", 6, 700, kOpen},
        LogCase{"current", "<r>" CURRENT "<Cycle><Month>0</Month><KM>0</KM></Cycle></r>", {}, 0, 0, kOpen},
        // An element of an entry is the entry's own, not the cycle's or the version's.
        LogCase{"kmInAnEntryBeforeTheCycle",
                "<r>" CURRENT "<Log><Key>a</Key><KM>999</KM></Log>" CYCLE "</r>",
                {},
                6,
                5000,
                kOpen},
        LogCase{"majorInAnEntryBeforeTheVersion",
                "<r><Log><Key>a</Key><Major>0</Major></Log>" CURRENT CYCLE "</r>",
                {},
                6,
                5000,
                kOpen},
        // A newer log is read as far as it is understood and keeps its version.
        LogCase{"newerVersionIsKept",
                "<r><Version><Major>2</Major><Minor>0</Minor></Version>" CYCLE
                "<Log><Key>a</Key><Next/></Log></r>",
                {},
                6,
                5000,
                kOpen},
        LogCase{"newerVersionWithoutCycleIsNotWrittenAtOpening",
                "<r><Version><Major>1</Major><Minor>2</Minor></Version></r>",
                {},
                6,
                5000,
                kOpen},
        LogCase{"minorWithLeadingZeroReadsAsCurrent",
                "<r><Version><Major>1</Major><Minor>01</Minor></Version>" CYCLE "</r>",
                {},
                6,
                5000,
                kOpen},
        // An unchanged field is not written: no Od or Price appears.
        LogCase{"unchangedEditOfAnEntryWithoutOdAndPrice",
                "<r>" CURRENT CYCLE "<Log><Key>a</Key><Date>2024/01/01</Date><Item>x</Item></Log></r>",
                {},
                6,
                5000,
                LogCase::Action::EditUnchanged},
        LogCase{"unchangedEditKeepsANumberThatIsNoNumber",
                "<r>" CURRENT CYCLE "<Log><Key>a</Key><Date>2024/01/01</Date><Od>12km</Od></Log></r>",
                {},
                6,
                5000,
                LogCase::Action::EditUnchanged},
        // The declaration says what the bytes are once the log is written.
        LogCase{"declaredEncodingThatIsNotUtf8",
                "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<r>" CURRENT CYCLE
                "<Log><Key>a</Key><Memo>m</Memo></Log></r>\r\n",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r>" CURRENT CYCLE
                "<Log><Key>a</Key><Memo>\xe3\x83\xa1\xe3\x83\xa2</Memo></Log></r>\r\n",
                6, 5000, LogCase::Action::EditMemo},
        LogCase{"declaredEncodingIsLeftAloneWithoutAChange",
                "<?xml version='1.0' encoding='windows-1252'?><r>" CURRENT CYCLE "</r>",
                {},
                6,
                5000,
                kOpen}),
    [](const auto& info) { return std::string(info.param.name); });

#undef CURRENT
#undef CYCLE

// "モービル1" in the encodings a log copied from elsewhere may hold.
#define MOBIL_CP932                                                                                          \
    "\x83\x82\x81\x5b\x83\x72\x83\x8b"                                                                       \
    "1"
// The final "1" is a literal of its own because a hex escape takes in all hex digits that follow:
// "\xeb1" would be read as one value too large for a char.
#define MOBIL_EUC                                                                                            \
    "\xa5\xe2\xa1\xbc\xa5\xd3\xa5\xeb"                                                                       \
    "1"
// An escape sequence switches to two-byte characters and another switches back to ASCII before the
// "1", so all bytes are below 0x80, unlike those of the two encodings above.
#define MOBIL_JIS                                                                                            \
    "\x1b$B%b!<%S%k\x1b(B"                                                                                   \
    "1"

struct EncodingCase {
    const char* name;
    // Goes into the XML declaration as written, and a refusal has to repeat it in its error text.
    const char* encoding;
    // Raw bytes that are inserted between the Memo tags without conversion, so they need not match
    // the declared encoding.
    const char* memo;
    /// Read, its memo "モービル1"; else refused with the encoding named.
    bool reads;
};
void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

class PartLogEncoding : public PartLogFile, public testing::WithParamInterface<EncodingCase>
{
};

// A log whose bytes are not what its declaration says is refused with the
// reason and left as it is, never read with characters replaced and saved.
TEST_P(PartLogEncoding, IsReadAsDeclaredOrRefusedAndLeftAsItIs)
{
    const EncodingCase& c = GetParam();
    // Minor 0, as the converter writes it: a log that reads is brought up to date at once.
    const QByteArray bytes = QByteArray("<?xml version=\"1.0\" encoding=\"") + c.encoding +
                             "\"?>\r\n<EngineOil><Version><Major>1</Major><Minor>0</Minor></Version>"
                             "<Log><Key>a</Key><Date>2024/01/01</Date><Memo>" +
                             c.memo + "</Memo></Log></EngineOil>\r\n";
    writeLog(bytes);
    {
        auto log = PartLog::open(def, dir.path());
        if (c.reads) {
            ASSERT_TRUE(log.usable()) << log.error().toStdString();
            ASSERT_EQ(log.entries().size(), 1u);
            EXPECT_EQ(log.entries()[0].memo, QStringLiteral("モービル1"));
            // Leaves before the byte comparison at the end: this log was at Minor 0, so opening
            // has already rewritten it and its bytes differ from those written above.
            return;
        }
        EXPECT_FALSE(log.usable());
        EXPECT_TRUE(log.error().startsWith(QStringLiteral("交換パーツ　01_EngineOil.xml読込エラー\n")))
            << log.error().toStdString();
        EXPECT_TRUE(log.error().contains(QString::fromLatin1(c.encoding))) << log.error().toStdString();
        // A log refused at opening must also refuse changes, since a save would replace bytes that
        // were never understood.
        auto e = exchangeAt(1);
        EXPECT_FALSE(log.add(e));
    }
    EXPECT_EQ(onDisk(), bytes);
}

// The first three rows declare 7-bit encodings over bytes with the high bit set, and the fourth
// names an encoding nobody knows; all four are refused. In the others the bytes fit the
// declaration. Shift_JIS and Windows-31J have to read the same bytes to the same text.
INSTANTIATE_TEST_SUITE_P(Declarations, PartLogEncoding,
                         testing::Values(EncodingCase{"AsciiOverCp932", "US-ASCII", MOBIL_CP932, false},
                                         EncodingCase{"Utf7OverCp932", "UTF-7", MOBIL_CP932, false},
                                         EncodingCase{"Iso2022JpOverCp932", "ISO-2022-JP", MOBIL_CP932,
                                                      false},
                                         EncodingCase{"UnknownEncoding", "X-ROVANA-NONE", MOBIL_CP932, false},
                                         EncodingCase{"Iso2022Jp", "ISO-2022-JP", MOBIL_JIS, true},
                                         EncodingCase{"EucJp", "EUC-JP", MOBIL_EUC, true},
                                         EncodingCase{"ShiftJis", "Shift_JIS", MOBIL_CP932, true},
                                         EncodingCase{"Windows31J", "Windows-31J", MOBIL_CP932, true}),
                         [](const auto& info) { return std::string(info.param.name); });

#undef MOBIL_CP932
#undef MOBIL_EUC
#undef MOBIL_JIS

// The damage is there before the opening, so the object is unusable from the start. Every way of
// changing the log, and a plain save, has to return false and leave the broken bytes for someone
// to repair.
TEST_F(PartLogFile, LogThatDoesNotParseIsNeverWrittenAndTakesNoEntries)
{
    writeLog("<EngineOil><Log>");
    auto log = PartLog::open(def, dir.path());
    EXPECT_FALSE(log.usable());
    // A reading error names the definition's own file, while saving errors name the part's log by
    // its title text.
    EXPECT_TRUE(log.error().startsWith(QStringLiteral("交換パーツ　01_EngineOil.xml読込エラー")));
    auto e = exchangeAt(1);
    EXPECT_FALSE(log.add(e));
    EXPECT_FALSE(log.setCycle(1, 1));
    EXPECT_FALSE(log.save());
    EXPECT_EQ(onDisk(), QByteArray("<EngineOil><Log>"));
}

// A log that is a link leading round in a circle names no file: the part is
// refused with the reason, and nothing is saved through the link.
TEST_F(PartLogFile, LinkLoopIsRefusedWithItsReasonAndNothingIsSaved)
{
    // A fatal assertion inside the helper would end only the helper. This wrapper stops the test
    // as well if the links could not be made.
    ASSERT_NO_FATAL_FAILURE(
        testsupport::makeLinkLoop(path(), QDir(dir.path()).filePath(QStringLiteral("Loop.xml"))));
    auto log = PartLog::open(def, dir.path());
    EXPECT_FALSE(log.usable());
    EXPECT_EQ(log.error(),
              QStringLiteral("交換パーツ　01_EngineOil.xml読込エラー\n"
                             "シンボリックリンクが循環しているため、行き先のファイルがありません。"));
    auto e = exchangeAt(1);
    EXPECT_FALSE(log.add(e));
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    // Hidden files are counted and links are left out, so zero means that not even a temporary
    // file of an attempted save was left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks).size(), 0)
        << QDir(dir.path())
               .entryList(QDir::AllEntries | QDir::Hidden | QDir::System)
               .join(u' ')
               .toStdString();
}

TEST_F(PartLogFile, EveryChangeIsSavedAndAFailedSaveChangesNothing)
{
    auto log = PartLog::open(def, dir.path());
    auto a = exchangeAt(30000);
    auto b = exchangeAt(31000);
    ASSERT_TRUE(log.add(a));
    ASSERT_TRUE(log.add(b));
    // This entry has no key of its own. The first argument of edit decides which entry is meant,
    // and the removal by a.key further down shows that the entry keeps its key.
    ExLogData changed = exchangeAt(30500);
    ASSERT_TRUE(log.edit(a.key, changed));
    ASSERT_EQ(PartLog::open(def, dir.path()).entries()[0].od, 30500);
    ASSERT_TRUE(log.remove(a.key));
    {
        const auto reread = PartLog::open(def, dir.path());
        ASSERT_EQ(reread.entries().size(), 1u);
        EXPECT_EQ(reread.entries()[0].key, b.key);
    }

    // From here on the log's path is a folder. Every change has to fail and leave the entries and
    // the cycle in memory at the last saved state, so that the object never shows something the
    // file does not hold.
    breakSaving();
    auto c = exchangeAt(40000);
    EXPECT_FALSE(log.add(c));
    // Three parts, one to a line: what failed, the full path and the reason. refusal() gives the
    // last two without the heading.
    EXPECT_EQ(log.error(),
              QStringLiteral("交換パーツ　エンジンオイルログ保存エラー\n") + path() +
                  QStringLiteral("\nファイルの代わりに同じ名前のフォルダーがあるため読み込めません。"));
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
    // The odometer values are out of order on purpose. Entries keep the order of adding: once 100
    // is removed, 200 stands at index 1 behind 300, and 50 goes to index 2. Sorting by odometer
    // would give other positions.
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
    // This log has already dropped the key itself, so the key is unknown and the call fails.
    // Removing an entry that the log still lists but another writer took out succeeds instead.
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
    // The spelling in the definition. It may differ in case from the root element, as with
    // "PSOil_Log.xml" and "PsOil", so neither can be derived from the other.
    const char* logFile;
    const char* root;
};

// Stands apart from PartLogFile because that fixture's path always comes from the oil definition,
// whereas here the log's name changes with each row.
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
    // The extend elements belong to the oil definition, so they are taken out before it serves for
    // the other parts.
    d.extend.clear();
    // The same name in lower case, for example "engineoil_log.xml". On a file system that
    // distinguishes case, this is a different file from the one the definition names.
    const QString copied = QDir(dir.path()).filePath(d.logFile.toLower());
    {
        auto made = PartLog::open(d, dir.path());
        auto e = PartLogFile::exchangeAt(1000);
        ASSERT_TRUE(made.add(e));
    }
    // The log is created under its defined name and renamed afterwards, so its content is known to
    // be valid and only the name differs.
    ASSERT_TRUE(QFile::rename(QDir(dir.path()).filePath(d.logFile), copied));

    auto log = PartLog::open(d, dir.path());
    ASSERT_TRUE(log.usable()) << log.error().toStdString();
    ASSERT_EQ(log.entries().size(), 1u);
    auto more = PartLogFile::exchangeAt(2000);
    ASSERT_TRUE(log.add(more));
    // The exact list matters: a second file under the defined name would split the log in two,
    // with later entries in one file and earlier ones in the other.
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
    // Takes away write permission only after the first entry is saved. The file still reads, so
    // the refusal has to come from the permission and not from loading.
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    auto b = exchangeAt(31000);
    EXPECT_FALSE(log.add(b));
    EXPECT_EQ(log.error(), QStringLiteral("交換パーツ　エンジンオイルログ保存エラー\n") + path() +
                               QStringLiteral("\n読み取り専用か、書き込みが許可されていません。"));
    // What a form shows beneath its own text: the file and the reason alone.
    EXPECT_EQ(log.refusal(), path() + QStringLiteral("\n読み取り専用か、書き込みが許可されていません。"));
    EXPECT_EQ(onDisk(), before);
}

// A vehicle folder restored from an archive keeps its links.
TEST_F(PartLogFile, ALogThatIsALinkToNothingIsNeverCreatedThroughIt)
{
    // A second temporary folder, so that a file created through the link would appear outside the
    // log's own folder.
    QTemporaryDir outside;
    const QString target = QDir(outside.path()).filePath(QStringLiteral("planted.xml"));
    ASSERT_TRUE(QFile::link(target, path()));
    auto log = PartLog::open(def, dir.path());
    // Opening normally creates a log that does not exist. Here the path is a link whose target is
    // absent, and creating the log would put a file wherever the link points.
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(log.error().contains(QStringLiteral("リンク"))) << log.error().toStdString();
    // Nothing is waiting to be saved, so release succeeds, and it must not create the target
    // either.
    EXPECT_TRUE(log.release());
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    // A save of the driver's own through it is refused too.
    auto a = exchangeAt(30000);
    EXPECT_FALSE(log.add(a));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(PartLogFile, ALinkedOlderLogIsBroughtUpToDateOnlyWithTheDriversNextChange)
{
    // A link is saved through to a file of the vehicle's own folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("older")));
    // The target lies in a subfolder of the log's folder, in contrast to the test before, where
    // the link leads outside and to nothing.
    const QString target = QDir(dir.path()).filePath(QStringLiteral("older/") + def.logFile);
    // Minor 0 and no Cycle: as a plain file this log would be updated by the opening itself.
    // Behind a link the update has to wait.
    const QByteArray older = "<EngineOil><Version><Major>1</Major><Minor>0</Minor></Version></EngineOil>";
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(older);
    }
    ASSERT_TRUE(QFile::link(target, path()));
    auto log = PartLog::open(def, dir.path());
    ASSERT_TRUE(log.usable());
    EXPECT_TRUE(log.error().isEmpty()) << log.error().toStdString();
    // The default cycle is already in effect in memory, although the file does not contain it yet.
    EXPECT_EQ(log.cycleKm(), 5000);
    EXPECT_TRUE(log.release());
    EXPECT_EQ(onDisk(), older);
    auto a = exchangeAt(30000);
    // The waiting update is written together with the entry: the same save brings Minor 1 and the
    // Cycle into the target.
    ASSERT_TRUE(log.add(a));
    // The save has to go through to the target. Replacing the link with a new file would leave the
    // old log behind, unchanged.
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_TRUE(onDisk().contains("<Minor>1</Minor>"));
    EXPECT_TRUE(onDisk().contains("<KM>5000</KM>"));
}

TEST(PartLogKey, TheRandomPartIsSingleTextWithoutAnExponent)
{
    // The single-digit hour shows the format: the hour has no leading zero, while month, day,
    // minutes and seconds have two digits, giving "2009/03/15 8:05:09".
    const QDateTime at(QDate(2009, 3, 15), QTime(8, 5, 9));
    EXPECT_EQ(exchange::EntryKey(at, 0.25), QStringLiteral("2009/03/15 8:05:09 0.25"));
    // The usual short form of this number would be 1.5e-05; the key has to spell out the zeros
    // instead.
    EXPECT_EQ(exchange::EntryKey(at, 1.5e-5), QStringLiteral("2009/03/15 8:05:09 0.000015"));
    // Nine digits are rounded to seven significant ones, so 0.123456789 becomes 0.1234568.
    EXPECT_EQ(exchange::EntryKey(at, 0.123456789), QStringLiteral("2009/03/15 8:05:09 0.1234568"));
}

} // namespace
