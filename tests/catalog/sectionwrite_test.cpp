/*
 * Exercises the calls that change the structure of the item file: writing back a sub-category's
 * items, and renaming or adding categories and sub-categories. Each test starts from the file
 * written in SetUp, makes its change, then reads keys back through the INI layer or compares raw
 * bytes. A category is spread over the Main list, the Category section and the Column section, so
 * a rename must keep the three in step. A refused change returns false, shows a message and leaves
 * the file byte for byte as it was.
 */
#include "CatalogFixture.h"

#include "common/ini/mIniFile.h"
#include "support/RowName.h"

using namespace Qt::StringLiterals;
using namespace mItemEditor;

namespace
{

class SectionWriteTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        // S1 has a gap at Item2, which shows renumbering, and S2 is listed without a section of
        // its own.
        writeItems(uR"([Main]
Category=A<>B
[Category]
A=S1<>S2
B=T
[Column]
A=1<>1<>1<>1<>1<>1
B=0<>1<>0<>0<>0<>1
[S1]
Item1=m<>one<>1 [L]<>0<><>1
Item3=m<>three<>1 [L]<>0<><>3
[T]
Item1=<>t<><><><>2
)"_s);
    }
    // A missing key reads as an empty string, so tests use an empty result to show that a key is
    // gone.
    QString v(const QString& section, const QString& key) const
    {
        return Ini_GetString(section, key, QString(), itemFile());
    }
    QStringList keys(const QString& section) const
    {
        QStringList k;
        Ini_EnumKey(section, k, itemFile());
        return k;
    }
};

TEST_F(SectionWriteTest, FlushRenumbersTheSectionInListOrder)
{
    // The items are handed over in reverse order and numbered by position, so "three" moves from
    // Item3 to Item1. The old Item3 key must vanish, or the item would be listed twice.
    EXPECT_TRUE(WriteSubCategoryItems(u"S1"_s, {u"m<>three<>1 [L]<>0<><>3"_s, u"m<>one<>1 [L]<>0<><>1"_s}));
    EXPECT_EQ(keys(u"S1"_s), (QStringList{u"Item1"_s, u"Item2"_s}));
    EXPECT_EQ(v(u"S1"_s, u"Item1"_s), u"m<>three<>1 [L]<>0<><>3"_s);
    EXPECT_EQ(v(u"S1"_s, u"Item3"_s), QString());

    EXPECT_TRUE(WriteSubCategoryItems(u"S1"_s, {}));
    // An empty list removes the section header too, not just its keys.
    EXPECT_FALSE(itemText().contains(u"[S1]"_s));
}

TEST_F(SectionWriteTest, FlushRefusesAValueThatWouldBreakTheFile)
{
    const QByteArray before = itemBytes();
    // A line break inside a value would split one item over two lines of the file.
    EXPECT_FALSE(WriteSubCategoryItems(u"S1"_s, {u"m<>a\r\nb<>1 [L]<>0<><>1"_s}));
    // Two pieces instead of six cannot be read back as an item.
    EXPECT_FALSE(WriteSubCategoryItems(u"S1"_s, {u"m<>a"_s}));
    EXPECT_EQ(itemBytes(), before);
    EXPECT_EQ(ui->messages.size(), 2u);
}

TEST_F(SectionWriteTest, SubCategoryRenameMovesItemsAndKeepsItsPlace)
{
    // The items come from the caller, not from the old section. The new name takes the old one's
    // position, so S1<>S2 becomes S9<>S2.
    EXPECT_TRUE(RenameSubCategory(u"A"_s, u"S1"_s, u"S9"_s, {u"m<>one<>1 [L]<>0<><>1"_s}));
    EXPECT_EQ(v(u"Category"_s, u"A"_s), u"S9<>S2"_s);
    EXPECT_EQ(v(u"S9"_s, u"Item1"_s), u"m<>one<>1 [L]<>0<><>1"_s);
    EXPECT_FALSE(itemText().contains(u"[S1]"_s));
}

TEST_F(SectionWriteTest, CaseOnlyRenamesKeepTheItems)
{
    // The INI layer ignores ASCII case, so [S1] and [s1] are the same section to it. A rename that
    // wrote the new section and then deleted the old one would lose the items.
    EXPECT_TRUE(RenameSubCategory(u"A"_s, u"S1"_s, u"s1"_s,
                                  {u"m<>one<>1 [L]<>0<><>1"_s, u"m<>three<>1 [L]<>0<><>3"_s}));
    EXPECT_EQ(v(u"Category"_s, u"A"_s), u"s1<>S2"_s);
    EXPECT_EQ(keys(u"s1"_s), (QStringList{u"Item1"_s, u"Item2"_s}));

    EXPECT_TRUE(RenameCategory(u"B"_s, u"b"_s, u"0<>1<>0<>0<>0<>1"_s));
    EXPECT_EQ(v(u"Main"_s, u"Category"_s), u"A<>b"_s);
    EXPECT_EQ(v(u"Category"_s, u"b"_s), u"T"_s);
    // Reading key b would also match a leftover "B=T", so the raw text has to prove the new
    // spelling.
    EXPECT_TRUE(itemText().contains(u"\r\nb=T\r\n"_s)) << itemText().toStdString();
    EXPECT_EQ(v(u"T"_s, u"Item1"_s), u"<>t<><><><>2"_s);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(SectionWriteTest, CategoryRenameKeepsPlaceSubCategoriesAndSetsFlags)
{
    // The name changes in all three places, the sub-categories travel with it, and the flags are
    // replaced by those passed in.
    EXPECT_TRUE(RenameCategory(u"A"_s, u"C"_s, u"1<>1<>0<>0<>1<>0"_s));
    EXPECT_EQ(v(u"Main"_s, u"Category"_s), u"C<>B"_s);
    EXPECT_EQ(v(u"Category"_s, u"C"_s), u"S1<>S2"_s);
    EXPECT_EQ(v(u"Column"_s, u"C"_s), u"1<>1<>0<>0<>1<>0"_s);
    EXPECT_EQ(v(u"Category"_s, u"A"_s), QString());
    EXPECT_EQ(v(u"Column"_s, u"A"_s), QString());
}

struct RefusalCase {
    const char* label;
    int op; // 0 sub-category rename, 1 category rename, 2 category add, 3 sub-category add
    const char16_t* name;
    // A fragment of the expected message; the test looks for it anywhere in the text.
    const char16_t* message;
};

void PrintTo(const RefusalCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class StructureRefusal : public SectionWriteTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(StructureRefusal, ShowsItsMessageAndWritesNothing)
{
    const RefusalCase& c = GetParam();
    const QString name = QString::fromUtf16(c.name);
    // Taken before the call, so even a partial write, or a rewrite that changes the layout, would
    // show.
    const QByteArray before = itemBytes();
    bool ok = true;
    switch (c.op) {
    case 0:
        ok = RenameSubCategory(u"A"_s, u"S1"_s, name, {u"m<>one<>1 [L]<>0<><>1"_s});
        break;
    case 1:
        ok = RenameCategory(u"A"_s, name, u"1<>1<>1<>1<>1<>1"_s);
        break;
    case 2:
        ok = AddCategory(name, u"1<>1<>1<>1<>1<>1"_s);
        break;
    default:
        ok = AddSubCategory(u"A"_s, name);
        break;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(itemBytes(), before);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->messages[0].text.contains(QString::fromUtf16(c.message)))
        << ui->messages[0].text.toStdString();
}

// Categories and sub-categories share one set of names, compared without regard to ASCII case: "b"
// clashes with category B and "t" with sub-category T. Adding a name that differs in case only
// gets its own message, whereas renaming an entry to another case of itself is accepted above.
INSTANTIATE_TEST_SUITE_P(
    Table, StructureRefusal,
    ::testing::Values(
        RefusalCase{"SubRenameToOtherCategorysSub", 0, u"T", u"サブカテゴリー名が重複しています"},
        RefusalCase{"SubRenameToACategory", 0, u"b", u"サブカテゴリー名が重複しています"},
        RefusalCase{"SubRenameWithBracket", 0, u"S[1]", u"使えません"},
        RefusalCase{"CategoryRenameToACategory", 1, u"B", u"このカテゴリー名は、他で使用されています"},
        RefusalCase{"CategoryRenameToASub", 1, u"t", u"このカテゴリー名は、他で使用されています"},
        RefusalCase{"CategoryRenameWithEquals", 1, u"A=B", u"使えません"},
        RefusalCase{"CategoryAddExisting", 2, u"B", u"カテゴリー名が重複しています"},
        RefusalCase{"CategoryAddCaseOnly", 2, u"a", u"大文字と小文字"},
        RefusalCase{"CategoryAddLikeASub", 2, u"S2", u"すでにサブカテゴリー「S2」として"},
        RefusalCase{"CategoryAddBlank", 2, u" ", u"入力されていません"},
        RefusalCase{"SubAddLikeACategory", 3, u"B",
                    u"すでにカテゴリーとして存在していますので追加できません。"},
        RefusalCase{"SubAddUnderAnother", 3, u"T", u"すでにカテゴリー[B] に存在しています。"},
        RefusalCase{"SubAddCaseOnly", 3, u"s2", u"大文字と小文字"},
        RefusalCase{"SubAddLineBreak", 3, u"X\nY", u"使えません"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SectionWriteTest, AddsAppendAtTheEnd)
{
    EXPECT_TRUE(AddCategory(u"C"_s, u"1<>1<>0<>0<>1<>0"_s));
    EXPECT_EQ(v(u"Main"_s, u"Category"_s), u"A<>B<>C"_s);
    EXPECT_EQ(v(u"Column"_s, u"C"_s), u"1<>1<>0<>0<>1<>0"_s);
    // A category without sub-categories must not leave an empty "C=" line; its Column line does
    // not match, since flags follow the equals sign.
    EXPECT_FALSE(itemText().contains(u"\r\nC="_s + u"\r\n"_s));
    EXPECT_TRUE(AddSubCategory(u"C"_s, u"U"_s));
    EXPECT_EQ(v(u"Category"_s, u"C"_s), u"U"_s);
    // The answer is the spelling in the file, so "u" yields "U". The second argument names an
    // entry to leave out, which lets a rename ignore itself.
    EXPECT_EQ(NameInUse(u"u"_s), u"U"_s);
    EXPECT_EQ(NameInUse(u"U"_s, u"U"_s), QString());
    // The INI layer folds ASCII letters only: full-width ones are other names.
    testsupport::writeCp932(itemFile(), u"[Main]\nCategory=ＯＩＬ\n"_s);
    EXPECT_EQ(NameInUse(u"ｏｉｌ"_s), QString());
    EXPECT_TRUE(AddCategory(u"ｏｉｌ"_s, u"1<>1<>1<>1<>1<>1"_s));
}

// A category or sub-category list is one value read through 1023 bytes: a
// write that would make it longer is refused, so no name is cut off.
TEST_F(SectionWriteTest, ListsThatWouldNotReadBackWholeAreRefused)
{
    // 73 names take 1010 of the 1023 bytes.
    QStringList many;
    // カテゴリー takes 10 bytes in CP932. Ten names with one digit make 110, 63 with two digits 756,
    // and 72 separators of two bytes 144: 1010 together.
    for (int i = 0; i < 73; ++i) {
        many << u"カテゴリー"_s + QString::number(i);
    }
    testsupport::writeCp932(itemFile(), u"[Main]\nCategory="_s + many.join(u"<>"_s) + u"\n"_s);
    GetCategory();
    ASSERT_EQ(CategoryCount, 73);
    const QByteArray before = itemBytes();
    // Eight two-byte characters and a separator add 18 bytes: 1028, over the limit of 1023.
    EXPECT_FALSE(AddCategory(u"追加カテゴリー名"_s, u"1<>1<>1<>1<>1<>1"_s));
    // The old name takes 11 bytes and the new one 26, so the list would grow to 1025.
    EXPECT_FALSE(RenameCategory(many[1], u"とても長い名前のカテゴリー"_s, u"1<>1<>1<>1<>1<>1"_s));
    // ItemAdd would create the category on the way, so it has to obey the same limit: 16 bytes and
    // a separator again give 1028.
    EXPECT_FALSE(
        ItemAdd(u"新しいカテゴリー"_s, u"新サブ"_s, QString(), u"N"_s, 0.0F, QString(), 0, QString(), true));
    EXPECT_EQ(itemBytes(), before);
    ASSERT_EQ(ui->messages.size(), 3u);
    EXPECT_TRUE(ui->messages[0].text.startsWith(u"カテゴリーの一覧が"_s))
        << ui->messages[0].text.toStdString();
    // A short rename still fits.
    EXPECT_TRUE(RenameCategory(many[1], u"K1"_s, u"1<>1<>1<>1<>1<>1"_s));
}

} // namespace
