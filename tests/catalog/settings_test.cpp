/*
 * Checks how the settings and the item file are found at start-up, what is written back, and that
 * the shipped template can be used. GetItemEditorSetting fills the shared paths and options that
 * later lookups, the window calls and SetItemEditorSetting rely on, so it runs first. A missing
 * user file is copied from Default.dat in the program folder if there is one; an existing file is
 * kept, even when damaged. The template tests point the same lookups straight at the Default.dat
 * of the source tree.
 */
#include "CatalogFixture.h"

#include "common/desktop/mFunction.h"
#include "common/files/ProgramFolder.h"
#include "common/ini/mIniFile.h"
#include "common/text/cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace mItemEditor;

namespace
{

// The folder comes from a macro the build must define, so the tests use the real template and not
// a copy that could drift from it.
QString templateSource()
{
    return QStringLiteral(ROVANA_SOURCE_DIR) + u"/resources/Default.dat"_s;
}

// The unit is 15 to a pixel: 1280 x 15 = 19200 and 960 x 15 = 14400.
const QSize kScreen(19200, 14400); // 1280 x 960 pixels

class SettingsTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        // Both paths are emptied so that the values found later can only come from
        // GetItemEditorSetting.
        ItemEditorIniFile.clear();
        ItemFilePath.clear();
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
    }
    QString dataFolder() const { return path(u"Data"_s); }
    // QFile::copy refuses to overwrite, so this works once per folder. It must run before
    // GetItemEditorSetting, which looks for the template.
    void installTemplate(const QString& programFolder) const
    {
        ASSERT_TRUE(QFile::copy(templateSource(), programFolder + u"/Default.dat"_s));
    }
    // The path expected when no file name is stored: the logon name with ".dat" in the data
    // folder.
    QString userFile() const { return dataFolder() + u'/' + GetLogonUserName() + u".dat"_s; }
};

TEST_F(SettingsTest, NewUserGetsACopyOfTheTemplateAndTheDefaults)
{
    installTemplate(folder());
    QString logon;
    GetItemEditorSetting(dataFolder(), kScreen, logon);

    EXPECT_EQ(ItemEditorIniFile, path(u"ItemEditor.ini"_s));
    EXPECT_EQ(logon, GetLogonUserName());
    EXPECT_EQ(ItemFilePath, userFile());
    // Compared as bytes, so the copy must not pass through the INI layer and come out in another
    // layout.
    EXPECT_EQ(testsupport::readBytes(ItemFilePath), testsupport::readBytes(templateSource()));
    EXPECT_EQ(OptionDoubleClick, 0);
    EXPECT_EQ(OptionBrowser, 0);

    const ItemEditorWindowSetting w = GetItemEditorWindowSetting();
    EXPECT_FALSE(w.EditorMaximized);
    // With no stored place the window is centred: half of the width 10530 is 5265, so left is 9600
    // - 5265 = 4335. Half of the height 6200 is 3100, so top is 7200 - 3100 = 4100.
    EXPECT_EQ(w.EditorLeft, 19200 / 2 - 5265);
    EXPECT_EQ(w.EditorTop, 14400 / 2 - 3100);
    EXPECT_EQ(w.EditorWidth, 10530);
    EXPECT_EQ(w.EditorHeight, 6200);
    EXPECT_TRUE(w.EditorTopMost);
    EXPECT_FALSE(QFile::exists(ItemEditorIniFile)); // nothing is written at start-up

    // The new user's fill-up form finds the fuel kinds at once.
    GetItemList(u"ガソリン"_s);
    ItemSort();
    // The template lists レギュラー, ハイオク, 軽油. Three items with equal counts come out as first, third,
    // second, so the change of order is expected.
    EXPECT_EQ(names(), (QStringList{u"レギュラー"_s, u"軽油"_s, u"ハイオク"_s}));
    GetItemList(u"ガソリンスタンド"_s);
    EXPECT_EQ(ItemListCount, 0);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(SettingsTest, ExistingUserFileIsNeverOverwritten)
{
    installTemplate(folder());
    // The template is installed as well, so a start-up that copied it regardless would replace
    // this content.
    testsupport::writeCp932(userFile(), u"[Main]\nCategory=Mine\n"_s);
    QString logon;
    GetItemEditorSetting(dataFolder(), kScreen, logon);
    // The helper writes line breaks as CR LF, hence the difference from the text passed in.
    EXPECT_EQ(testsupport::readCp932(ItemFilePath), u"[Main]\r\nCategory=Mine\r\n"_s);
}

/// An item file that cannot be read as it was written, or not at all.
enum class ItemFileDamage { Nul, Utf8, Empty, Folder, Fifo, Unreadable, TooLarge, LinkLoop };

struct ItemFileRow {
    // Used as the test's name and in failure output, so it must be unique.
    const char* name;
    ItemFileDamage damage;
    /// Words of the reason said beneath the file.
    const char16_t* reason;
};
void PrintTo(const ItemFileRow& row, std::ostream* os)
{
    *os << row.name;
}

class DamagedItemFile : public SettingsTest, public ::testing::WithParamInterface<ItemFileRow>
{
protected:
    // Puts one kind of damage at the user file's path. SetUp has made the data folder, but the
    // file must not exist yet.
    void writeDamaged() const
    {
        switch (GetParam().damage) {
        case ItemFileDamage::Nul:
            // The length is given because the text holds a NUL, at which a plain literal would
            // end: 8 bytes for the first line and 14 for the second make 22.
            testsupport::writeBytes(userFile(), QByteArray("[Main]\r\nCategory=A\0B\r\n", 22));
            break;
        case ItemFileDamage::Utf8:
            // Raw bytes are written directly, since the CP932 writer would convert the text and
            // undo the damage.
            testsupport::writeBytes(
                userFile(), "[Main]\r\nCategory=\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\x83\xE3\x83\x97\r\n");
            break;
        case ItemFileDamage::Empty:
            testsupport::writeBytes(userFile(), QByteArray());
            break;
        case ItemFileDamage::Folder:
            ASSERT_TRUE(QDir().mkpath(userFile()));
            break;
        case ItemFileDamage::Fifo:
            // A fatal failure inside a helper leaves only that helper; this wrapper makes
            // writeDamaged return as well.
            ASSERT_NO_FATAL_FAILURE(testsupport::makeFifo(userFile()));
            break;
        case ItemFileDamage::Unreadable:
            ASSERT_NO_FATAL_FAILURE(testsupport::makeUnreadable(userFile()));
            break;
        // The braces are needed: without them the next case label would jump over the
        // initialisation of big.
        case ItemFileDamage::TooLarge: {
            QFile big(userFile());
            ASSERT_TRUE(big.open(QIODevice::WriteOnly));
            ASSERT_TRUE(big.resize(65LL * 1024 * 1024)); // sparse: no disk taken
            break;
        }
        case ItemFileDamage::LinkLoop:
            ASSERT_NO_FATAL_FAILURE(testsupport::makeLinkLoop(userFile(), dataFolder() + u"/loop.dat"_s));
            break;
        }
    }
    /// What stands at the item file's place.
    QByteArray state() const
    {
        const QFileInfo info(userFile());
        // Links come first, because the later questions follow the link, and a loop would end up
        // as "special" without its target.
        if (info.isSymLink()) {
            return "link to " + QFile::encodeName(info.symLinkTarget());
        }
        if (info.isDir()) {
            return "folder";
        }
        if (!info.isFile()) {
            return "special";
        }
        // Above 1024 bytes only the size is compared, so the 65 MiB file is not read into memory.
        return info.size() > 1024 ? "size " + QByteArray::number(info.size())
                                  : testsupport::readBytes(userFile());
    }
};

// Said once at start, with the file and the reason, and left as it is; the
// catalogue goes on with what can be read.
TEST_P(DamagedItemFile, IsSaidOnceAndKept)
{
    // With the template at hand, a start-up that replaced the damaged file would be noticed by the
    // comparison of state().
    installTemplate(folder());
    writeDamaged();
    const QByteArray before = state();
    QString logon;
    GetItemEditorSetting(dataFolder(), kScreen, logon);
    const QStringList said = ui->messageTexts();
    ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
    // The message has a heading, the full path and then the reason, each starting a new line.
    EXPECT_TRUE(said[0].startsWith(u"アイテムファイル\n"_s + userFile() + u'\n')) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QString::fromUtf16(GetParam().reason))) << said[0].toStdString();
    // A later lookup meets the same damage, and the message count must stay at 1.
    GetItemList(u"ガソリン"_s);
    EXPECT_EQ(ui->messageTexts().size(), 1) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(state(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedItemFile,
    ::testing::Values(ItemFileRow{"Nul", ItemFileDamage::Nul, u"テキストではないデータ"},
                      ItemFileRow{"Utf8", ItemFileDamage::Utf8, u"UTF-8"},
                      ItemFileRow{"Empty", ItemFileDamage::Empty, u"空です"},
                      ItemFileRow{"Folder", ItemFileDamage::Folder, u"フォルダー"},
                      ItemFileRow{"Fifo", ItemFileDamage::Fifo, u"普通のファイルではない"},
                      ItemFileRow{"Unreadable", ItemFileDamage::Unreadable, u"読み取れません"},
                      ItemFileRow{"TooLarge", ItemFileDamage::TooLarge, u"大きすぎる"},
                      ItemFileRow{"LinkLoop", ItemFileDamage::LinkLoop, u"循環"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, StoredFileNameIsRelativeToTheProgramFolder)
{
    // One level deeper than usual, so that the stored "..\Other" leads from Prog/App to
    // Prog/Other.
    const QString program = path(u"Prog/App"_s);
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(QDir().mkpath(path(u"Prog/Other"_s)));
    // Must come before GetItemEditorSetting, since both ItemEditor.ini and Default.dat are looked
    // for in the program folder.
    SetProgramFolder(program);
    installTemplate(program);
    testsupport::writeCp932(
        program + u"/ItemEditor.ini"_s,
        u"[ItemFile]\nFileName=..\\Other\\cars.dat\n[Option]\nDoubleClick=1\nBrowser=1\n"_s);
    // A marker: the logon name is filled in only when the user's own file is chosen, and a stored
    // file name leaves it alone.
    QString logon = u"untouched"_s;
    GetItemEditorSetting(dataFolder(), kScreen, logon);
    EXPECT_EQ(ItemFilePath, path(u"Prog/Other/cars.dat"_s));
    // The file did not exist, so the template is copied to a stored location too, not just to the
    // user's default one.
    EXPECT_TRUE(QFile::exists(ItemFilePath));
    EXPECT_EQ(logon, u"untouched"_s);
    EXPECT_EQ(OptionDoubleClick, 1);
    EXPECT_EQ(OptionBrowser, 1);

    // Written back at exit in the same stored form.
    OptionDoubleClick = 0;
    SetItemEditorSetting();
    // The absolute path in memory goes back as a relative one with backslashes, so the folder tree
    // can be moved as a whole.
    EXPECT_EQ(Ini_GetString(u"ItemFile"_s, u"FileName"_s, QString(), ItemEditorIniFile),
              u"..\\Other\\cars.dat"_s);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(Ini_GetLng(u"Option"_s, u"DoubleClick"_s, -1, ItemEditorIniFile), 0);
    EXPECT_EQ(Ini_GetLng(u"Option"_s, u"Browser"_s, -1, ItemEditorIniFile), 1);
}

TEST_F(SettingsTest, WindowsAbsoluteFileNameFallsBackToTheUserFile)
{
    installTemplate(folder());
    // A path with a drive letter cannot be followed here, so the stored name is passed over and
    // the user file is created from the template.
    testsupport::writeCp932(path(u"ItemEditor.ini"_s), u"[ItemFile]\nFileName=C:\\Cars\\items.dat\n"_s);
    QString logon;
    GetItemEditorSetting(dataFolder(), kScreen, logon);
    EXPECT_EQ(ItemFilePath, userFile());
    EXPECT_TRUE(QFile::exists(ItemFilePath));
}

TEST_F(SettingsTest, WithoutTemplateTheCatalogueStartsEmptyAndTheFirstUseCreatesTheFile)
{
    QString logon;
    GetItemEditorSetting(dataFolder(), kScreen, logon);
    EXPECT_EQ(ItemFilePath, userFile());
    // Start-up does not create an empty file when there is no template to copy.
    EXPECT_FALSE(QFile::exists(ItemFilePath));
    GetCategory();
    EXPECT_EQ(CategoryCount, 0);

    // One call has to create the file, the category, the sub-category and the item, which then
    // stands with a count of 1.
    ItemAdd(u"ショップ"_s, u"ガソリンスタンド"_s, QString(), u"S"_s, 0.0F, QString(), 0, QString(), true);
    EXPECT_TRUE(QFile::exists(ItemFilePath));
    // The version line comes with the template, so a file begun this way has none.
    EXPECT_EQ(Ini_GetString(u"Main"_s, u"Version"_s, QString(), ItemFilePath), QString());
    GetItemList(u"ガソリンスタンド"_s);
    EXPECT_EQ(namesAndCounts(), QStringList{u"S:1"_s});
}

TEST_F(SettingsTest, WindowPlaceRoundTrips)
{
    QString logon;
    GetItemEditorSetting(dataFolder(), kScreen, logon);
    // The members are set by position, and height stands before width: 7000 is the height, 12000
    // the width. The negative left edge must survive, as a window may reach past the screen.
    const ItemEditorWindowSetting in{true, -120, 300, 7000, 12000, false};
    SetItemEditorWindowSetting(in);
    const ItemEditorWindowSetting out = GetItemEditorWindowSetting();
    EXPECT_EQ(out.EditorMaximized, true);
    EXPECT_EQ(out.EditorLeft, -120);
    EXPECT_EQ(out.EditorTop, 300);
    EXPECT_EQ(out.EditorHeight, 7000);
    EXPECT_EQ(out.EditorWidth, 12000);
    EXPECT_EQ(out.EditorTopMost, false);
    // The flag is stored as the word "True", not as a number.
    EXPECT_EQ(Ini_GetString(u"Window"_s, u"MAXIMIZE"_s, QString(), ItemEditorIniFile), u"True"_s);
}

// The template itself: every name the other record books look up, in a
// form the program reads and writes.
class TemplateTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        // The lookups now read the file in the source tree, so tests of this class must not call
        // anything that writes.
        ItemFilePath = templateSource();
    }
    // Returns a copy, which stays valid when the next lookup refills SubCategoryList.
    QStringList subs(const QString& category)
    {
        GetSubCategory(category);
        return SubCategoryList;
    }
    QStringList allSubs()
    {
        QStringList out;
        GetCategory();
        // Looping over a copy keeps the walk independent of what the lookups inside do to the
        // shared lists.
        const QStringList categories = CategoryList;
        for (const QString& c : categories) {
            out += subs(c);
        }
        return out;
    }
};

TEST_F(TemplateTest, IsCp932WithCrLfAndVersionOnePointZeroZero)
{
    const QByteArray bytes = testsupport::readBytes(templateSource());
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    // U+FFFD is the Unicode replacement character, which would mark bytes that have no reading in
    // CP932.
    EXPECT_FALSE(cp932::decode(bytes).contains(QChar(0xFFFD)));
    // An empty string means that the check found nothing to report.
    EXPECT_EQ(CheckItemFile(templateSource()), QString());
    EXPECT_EQ(Ini_GetString(u"Main"_s, u"Version"_s, QString(), templateSource()), u"1.00"_s);
}

TEST_F(TemplateTest, HoldsWhatTheRecordBooksLookUp)
{
    EXPECT_EQ(subs(u"ショップ"_s),
              (QStringList{u"ガソリンスタンド"_s, u"カー用品店"_s, u"ディーラー"_s, u"その他"_s}));
    EXPECT_EQ(subs(u"Other"_s), QStringList{u"ガソリン"_s});
    GetItemList(u"ガソリン"_s);
    // No ItemSort here, so this is the order in the file, unlike the new user's sorted form.
    EXPECT_EQ(names(), (QStringList{u"レギュラー"_s, u"ハイオク"_s, u"軽油"_s}));
    EXPECT_FALSE(subs(u"整備ノート"_s).isEmpty());

    const QStringList all = allSubs();
    for (const QString& part : {u"燃料添加剤"_s, u"エンジンオイル"_s, u"オイルフィルター"_s, u"タイヤ"_s,
                                u"バッテリー"_s, u"ワイパー"_s, u"ブレーキオイル"_s, u"クーラント"_s}) {
        EXPECT_TRUE(all.contains(part)) << part.toStdString();
    }
    // Every protected name is there for the editor to protect.
    GetExceptCategory();
    GetCategory();
    // The const view keeps the range loop from detaching the shared Qt list.
    for (const QString& name : std::as_const(ExceptCategoryList)) {
        // A protected name may be of either kind, so both lists are searched.
        EXPECT_TRUE(CategoryList.contains(name) || all.contains(name)) << name.toStdString();
    }
}

TEST_F(TemplateTest, EveryNameAndItemPassesTheNameCheck)
{
    GetCategory();
    const QStringList categories = CategoryList;
    for (const QString& c : categories) {
        EXPECT_EQ(NameProblem(NameKind::Category, c), QString());
        for (const QString& s : subs(c)) {
            EXPECT_EQ(NameProblem(NameKind::SubCategory, s), QString());
            GetItemList(s);
            for (const CatalogItem& it : std::as_const(ItemList)) {
                // Applies the check to the values as read, so a template item that the program
                // itself would refuse shows up here.
                EXPECT_EQ(ItemProblem(c, s, it.Maker, it.Name, it.Unit, it.URI), QString());
            }
        }
    }
    EXPECT_TRUE(ui->messages.empty());
}

} // namespace
