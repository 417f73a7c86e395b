/*
 * Checks how part definitions are read from XML, one file through readPartDefinition and a folder
 * through readPartDefinitions, and holds the delivered definitions against a table of expected
 * names. The tests with made-up definitions fill the template kValid, write it to a temporary
 * folder and look at the result, which carries either a definition or an error text. The refusal
 * rows change one spot of a valid text, so the error can be tied to that fault. In a folder the
 * results come in file name order, and a file that cannot be used still has its place among them.
 */
#include "common/ini/mIniFile.h"
#include "exchange/ExPart.h"
#include "exchange/PartDefinition.h"
#include "support/RowName.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace exchange;

namespace
{

// ASSERT_TRUE leaves only this helper, not the calling test, so after a failed open the caller
// goes on with the test already marked failed. The destructor of f closes the file, so its content
// is on disk before the caller reads it.
void write(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// %1 is the ExtendItemCount and %2 the ExtendHeader blocks, filled in that order because arg()
// replaces the lowest marker still left. Title and Category stand one level deeper than the other
// elements, which is what the nesting test relies on.
const QString kValid = QStringLiteral(
    "<Any><Nested><Title>エンジンオイル</Title><Category>オイル</Category></Nested>"
    "<SubCategory>エンジンオイル</SubCategory><RootTag>EngineOil</RootTag><LogFile>EngineOil_Log.xml</"
    "LogFile>"
    "<CycleMonth>6</CycleMonth><CycleKilometer>5000</CycleKilometer><HeaderCount>10</HeaderCount>"
    "<Default>False</Default><ExtendItem>True</ExtendItem><ExtendItemCount>%1</ExtendItemCount>%2</Any>");

// The tag goes into both Tag and Text, so "A" gives the text "Aの文". Category and SubCategory
// repeat element names of the part itself with other values, so a test can tell whose value was
// read.
QString header(const QString& tag, int width = 1800)
{
    return QStringLiteral("<ExtendHeader><Key>k</Key><Tag>%1</Tag><Category>ケミカル</Category>"
                          "<SubCategory>s</SubCategory><Text>%1の文</Text><Width>%2</Width></ExtendHeader>")
        .arg(tag)
        .arg(width);
}

// The folder is made anew for each test and removed with the fixture. read() overwrites the same
// p.xml, so one test can read several texts in turn.
class DefinitionFile : public testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString& name = QStringLiteral("p.xml")) const
    {
        return QDir(dir.path()).filePath(name);
    }
    DefinitionResult read(const QString& text)
    {
        write(path(), text);
        return readPartDefinition(path());
    }
};

TEST_F(DefinitionFile, TakesTheFirstElementOfEachNameWhateverTheNesting)
{
    // The headers come last in the document and bring a Category of ケミカル. The part must still
    // report オイル, the first Category in document order, while each extend item keeps its own.
    const auto r = read(
        kValid.arg(2).arg(header(QStringLiteral("OilAdditive")) + header(QStringLiteral("FlushingOil"))));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const auto& d = *r.definition;
    EXPECT_EQ(d.title, QStringLiteral("エンジンオイル"));
    EXPECT_EQ(d.category, QStringLiteral("オイル"));
    EXPECT_EQ(d.logFile, QStringLiteral("EngineOil_Log.xml"));
    EXPECT_EQ(d.cycleMonth, 6);
    EXPECT_EQ(d.cycleKm, 5000);
    ASSERT_EQ(d.loggedExtends().size(), 2u);
    EXPECT_EQ(d.extend[1].tag, QStringLiteral("FlushingOil"));
    EXPECT_EQ(d.extend[1].category, QStringLiteral("ケミカル"));
    EXPECT_EQ(d.extend[0].width, 1800);
}

TEST_F(DefinitionFile, KeepsThreeExtendItemsAtMostAndNoneLoggedWhenTheFlagIsOff)
{
    // Four headers with a matching count of 4 are no error: the definition loads and the fourth is
    // dropped.
    const auto four = read(kValid.arg(4).arg(header(QStringLiteral("A")) + header(QStringLiteral("B")) +
                                             header(QStringLiteral("C")) + header(QStringLiteral("D"))));
    ASSERT_TRUE(four.ok());
    EXPECT_EQ(four.definition->extend.size(), 3u);

    QString off = kValid.arg(2).arg(header(QStringLiteral("A")) + header(QStringLiteral("B")));
    // The closing bracket in the pattern keeps ExtendItemCount out of the replacement. With the
    // flag off both items are still read into extend, and only loggedExtends() turns out empty.
    off.replace(QStringLiteral("<ExtendItem>True"), QStringLiteral("<ExtendItem>False"));
    const auto r = read(off);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.definition->extend.size(), 2u);
    EXPECT_TRUE(r.definition->loggedExtends().empty());
}

// One way to spoil the valid text: `from` is replaced by `to`. `name` becomes the last part of the
// test's name, so it may hold only letters, digits and underscores.
struct Refusal {
    const char* name;
    const char* from;
    const char* to;
    /// What the refusal says about this row's fault.
    const char* why;
};
// GoogleTest finds this overload by argument-dependent lookup and uses it in place of a byte dump
// of the struct, so it has to stay in the namespace of the row type.
void PrintTo(const Refusal& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

// WithParamInterface is used because the base is already a test fixture; read() and the temporary
// folder come from there.
class DefinitionRefusal : public DefinitionFile, public testing::WithParamInterface<Refusal>
{
};

TEST_P(DefinitionRefusal, RefusesTheDefinition)
{
    QString text = kValid.arg(1).arg(header(QStringLiteral("OilAdditive")));
    const QString from = QString::fromUtf8(GetParam().from);
    // Without this check a row whose `from` no longer occurs in the template would leave the text
    // valid, and the failure would point at the reader instead of the row.
    ASSERT_TRUE(text.contains(from));
    text.replace(from, QString::fromUtf8(GetParam().to));
    const auto r = read(text);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains(QString::fromUtf8(GetParam().why))) << r.error.toStdString();
    // A refused file hands out no half-filled definition beside its error.
    EXPECT_FALSE(r.definition.has_value());
}

// NotWellFormed makes the closing tag a second opening one, so the root never closes. The LogFile
// rows show that a name must be a bare file name: a step up, an absolute path and a backslash are
// all refused, and the error quotes the value. TooFewExtendHeaders asks for 2 items where one
// header stands. DoctypeDeclared is refused although its entity is never used.
INSTANTIATE_TEST_SUITE_P(
    BadDefinitions, DefinitionRefusal,
    testing::Values(
        Refusal{"NotWellFormed", "</Any>", "<Any>", "XMLの形式が正しくありません"},
        Refusal{"LacksHeaderCount", "<HeaderCount>10</HeaderCount>", "", "HeaderCount がありません"},
        Refusal{"TextInNumber", "<CycleMonth>6", "<CycleMonth>six", "CycleMonth が数値ではありません"},
        Refusal{"NotABoolean", "<Default>False", "<Default>No", "Default が True/False ではありません"},
        Refusal{"LogFileWithFolder", "<LogFile>EngineOil_Log.xml", "<LogFile>../EngineOil_Log.xml",
                "LogFile はファイル名だけにしてください: ../EngineOil_Log.xml"},
        Refusal{"LogFileAbsolute", "<LogFile>EngineOil_Log.xml", "<LogFile>/tmp/x.xml",
                "LogFile はファイル名だけにしてください: /tmp/x.xml"},
        Refusal{"LogFileBackslash", "<LogFile>EngineOil_Log.xml", "<LogFile>a\\b.xml",
                "LogFile はファイル名だけにしてください: a\\b.xml"},
        Refusal{"RootTagNotAName", "<RootTag>EngineOil", "<RootTag>Engine Oil",
                "RootTag が要素名になりません: Engine Oil"},
        Refusal{"RootTagStartsWithDigit", "<RootTag>EngineOil", "<RootTag>1Oil",
                "RootTag が要素名になりません: 1Oil"},
        Refusal{"ExtendTagIsALogElement", "<Tag>OilAdditive", "<Tag>Price", "Tag が使えない名前です: Price"},
        Refusal{"TooFewExtendHeaders", "<ExtendItemCount>1", "<ExtendItemCount>2",
                "ExtendHeader が ExtendItemCount に足りません"},
        Refusal{"DoctypeDeclared", "<Any>", "<!DOCTYPE Any [<!ENTITY e \"x\">]><Any>", "文書型宣言(DTD)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The files are written out of name order, so the order of the results cannot come from their
// creation. notes.txt holds a valid definition and is still passed over, which leaves three
// results out of four files.
TEST(DefinitionFolder, ReadsInNameOrderAndRefusesASecondDefinitionOfTheSameLog)
{
    QTemporaryDir dir;
    const QString base = kValid.arg(0).arg(QString());
    write(QDir(dir.path()).filePath(QStringLiteral("02_b.xml")), base);
    QString other = base;
    // The two log names differ in case alone and count as the same log. 02_b.xml comes first by
    // name and keeps it, so 03_c.xml is refused. Title and root tag are equal in all three files
    // and do not matter here.
    other.replace(QStringLiteral("EngineOil_Log.xml"), QStringLiteral("ENGINEOIL_LOG.XML"));
    write(QDir(dir.path()).filePath(QStringLiteral("03_c.xml")), other);
    QString first = base;
    first.replace(QStringLiteral("EngineOil_Log.xml"), QStringLiteral("Other.xml"));
    write(QDir(dir.path()).filePath(QStringLiteral("01_a.xml")), first);
    write(QDir(dir.path()).filePath(QStringLiteral("notes.txt")), base);

    const auto all = readPartDefinitions(dir.path());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[0].fileName.endsWith(QStringLiteral("01_a.xml")));
    EXPECT_TRUE(all[0].ok());
    EXPECT_TRUE(all[1].ok());
    EXPECT_FALSE(all[2].ok());
}

// What is put in the place of the second definition instead of a regular file.
enum class NotADefinition { Folder, Fifo, LinkLoop };

struct NotADefinitionRow {
    const char* name;
    NotADefinition kind;
    /// Words of the reason the part is refused with.
    const char16_t* reason;
};
void PrintTo(const NotADefinitionRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class DefinitionThatIsNoFile : public testing::TestWithParam<NotADefinitionRow>
{
};

// What stands under a definition's name and cannot be read is a part that
// failed to load, with its reason, never one silently left out.
TEST_P(DefinitionThatIsNoFile, IsAPartRefusedWithItsReason)
{
    // A good definition stands before the bad one, so the test also shows that one failure does
    // not spoil its neighbour.
    QTemporaryDir dir;
    write(QDir(dir.path()).filePath(QStringLiteral("01_a.xml")), kValid.arg(0).arg(QString()));
    const QString bad = QDir(dir.path()).filePath(QStringLiteral("02_b.xml"));
    switch (GetParam().kind) {
    case NotADefinition::Folder:
        ASSERT_TRUE(QDir().mkpath(bad));
        break;
    // Opening a FIFO for reading blocks while nobody writes to it, so a reader that opened the
    // entry before looking at its kind would hang here. The wrapper ends this test when the helper
    // fails; a fatal failure inside the helper alone would not.
    case NotADefinition::Fifo:
        ASSERT_NO_FATAL_FAILURE(testsupport::makeFifo(bad));
        break;
    // The helper's second path has no .xml ending, so it does not add a third result to the two
    // expected below.
    case NotADefinition::LinkLoop:
        ASSERT_NO_FATAL_FAILURE(
            testsupport::makeLinkLoop(bad, QDir(dir.path()).filePath(QStringLiteral("loop"))));
        break;
    }
    const auto all = readPartDefinitions(dir.path());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(all[0].ok());
    EXPECT_FALSE(all[1].ok());
    // The result names the full path, while the message checked further down shows the bare file
    // name.
    EXPECT_EQ(all[1].fileName, bad);
    EXPECT_TRUE(all[1].error.contains(QString::fromUtf16(GetParam().reason))) << all[1].error.toStdString();
    // Said as a part that failed to load, with the reason beneath.
    const auto parts = loadParts(dir.path(), dir.path());
    // The same folder serves as definitions folder and as vehicle folder, so the good part looks
    // for its log there too.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].loadMessages(),
              QStringList{QStringLiteral("交換パーツ　02_b.xml読込エラー\n") + all[1].error});
}

INSTANTIATE_TEST_SUITE_P(Kinds, DefinitionThatIsNoFile,
                         testing::Values(NotADefinitionRow{"Folder", NotADefinition::Folder, u"フォルダー"},
                                         NotADefinitionRow{"Fifo", NotADefinition::Fifo,
                                                           u"普通のファイルではない"},
                                         NotADefinitionRow{"LinkLoop", NotADefinition::LinkLoop, u"循環"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Delivered {
    const char* title;
    const char* logFile;
    const char* rootTag;
};

// Reads the definitions of the source tree itself, so adding, renaming or removing one there needs
// the same change in the table below.
TEST(DeliveredDefinitions, NameTheConvertersLogsAndCategoriesOfTheDefaultItemFile)
{
    const auto all = readPartDefinitions(QStringLiteral(ROVANA_SOURCE_DIR "/resources/xml/ExchangeParts"));
    // The rows stand in the folder's file name order, because results and rows are paired by
    // index. The comparison heeds case, so PSOil_Log.xml and its root tag PsOil must keep their
    // different spellings.
    const std::vector<Delivered> expected{{"エンジンオイル", "EngineOil_Log.xml", "EngineOil"},
                                          {"オイルフィルター", "OilFilter_Log.xml", "OilFilter"},
                                          {"ミッションオイル", "ATF_Log.xml", "ATF"},
                                          {"デフオイル", "DefOil_Log.xml", "DefOil"},
                                          {"パワステオイル", "PSOil_Log.xml", "PsOil"},
                                          {"ブレーキオイル", "BrakeOil_Log.xml", "BrakeOil"},
                                          {"クーラント", "LLC_Log.xml", "LLC"},
                                          {"エアクリーナー", "AirCleaner_Log.xml", "AirCleaner"},
                                          {"スパークプラグ", "SparkPlug_Log.xml", "SparkPlug"},
                                          {"バッテリー", "Battery_Log.xml", "Battery"},
                                          {"ブレーキパッド", "BrakePad_Log.xml", "BrakePad"},
                                          {"タイミングベルト", "TimingBelt_Log.xml", "TimingBelt"}};
    // Has to stop the test on a mismatch, since the loop uses the same index for both lists.
    ASSERT_EQ(all.size(), expected.size());

    const QString dat = QStringLiteral(ROVANA_SOURCE_DIR "/resources/Default.dat");
    // The sub-categories of a category are one value joined by "<>". Splitting it makes contains()
    // compare whole names, so a mere part of a name does not pass.
    const auto subCategoriesOf = [&dat](const QString& category) {
        return mIniFile::Ini_GetString(QStringLiteral("Category"), category, QString(), dat)
            .split(QStringLiteral("<>"));
    };
    for (size_t i = 0; i < all.size(); ++i) {
        ASSERT_TRUE(all[i].ok()) << all[i].fileName.toStdString() << ": " << all[i].error.toStdString();
        const auto& d = *all[i].definition;
        EXPECT_EQ(d.title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(d.logFile, QString::fromUtf8(expected[i].logFile));
        EXPECT_EQ(d.rootTag, QString::fromUtf8(expected[i].rootTag));
        // One cycle may be zero, which switches that measure off, but with both at zero the part
        // could never become due.
        EXPECT_TRUE(d.cycleKm > 0 || d.cycleMonth > 0) << d.title.toStdString();
        EXPECT_TRUE(subCategoriesOf(d.category).contains(d.subCategory)) << d.title.toStdString();
        // For an extend item it is the text, not its sub-category, that has to be a sub-category
        // in the item file.
        for (const auto& h : d.loggedExtends())
            EXPECT_TRUE(subCategoriesOf(h.category).contains(h.text)) << h.text.toStdString();
    }
    const auto& oil = *all[0].definition;
    ASSERT_EQ(oil.loggedExtends().size(), 2u);
    EXPECT_EQ(oil.extend[0].tag, QStringLiteral("OilAdditive"));
    EXPECT_EQ(oil.extend[1].tag, QStringLiteral("FlushingOil"));
}

} // namespace
