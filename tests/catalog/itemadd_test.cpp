/*
 * Checks how ItemAdd registers the use of an item in the catalog INI file, and which names
 * NameProblem accepts. Before an ItemAdd test, SetUp writes a small catalog; the test then calls
 * ItemAdd and reads the stored text back, or compares the file's bytes before and after when
 * nothing may change. Two table-driven suites build on the same fixture, one for refusals without
 * a message and one for refusals that show one. NameCheck calls NameProblem directly and writes no
 * catalog. GetItemList fills the global ItemList, so tests call it after their writes and before
 * looking at that list.
 */
#include "CatalogFixture.h"

#include "common/ini/mIniFile.h"
#include "support/RowName.h"

#include <QFile>

using namespace Qt::StringLiterals;
using namespace mItemEditor;

namespace
{

QString value(const QString& section, const QString& key, const QString& file)
{
    return Ini_GetString(section, key, QString(), file);
}

class ItemAddTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        // The six [Column] flags stand in the same order as the six "<>"-separated fields of an
        // item, and 1 means a new item stores that field. K=1<>1<>0<>0<>1<>0 therefore keeps the
        // first, second and fifth: maker, name and URI. S and ガソリンスタンド are listed as
        // sub-categories but have no section yet, so their first item becomes Item1.
        writeItems(uR"([Main]
Version=1.00
Category=ショップ<>Other<>K
[Category]
ショップ=ガソリンスタンド
Other=ガソリン
K=S
[Column]
ショップ=0<>1<>0<>0<>1<>1
Other=0<>1<>0<>0<>0<>1
K=1<>1<>0<>0<>1<>0
[ガソリン]
Item1=<>レギュラー<><><><>3
)"_s);
    }
    // Reads from the file rather than from the in-memory lists, so an expectation sees what was
    // really stored.
    QString v(const QString& section, const QString& key) const { return value(section, key, itemFile()); }
};

TEST_F(ItemAddTest, FirstUseCreatesCategorySubCategoryAndItem)
{
    EXPECT_TRUE(ItemAdd(u"X"_s, u"Y"_s, u"M"_s, u"N"_s, 1.0F, u"L"_s, 0, QString(), true));
    // An unknown category gets all six flags set, which is why the item below is stored with its
    // quantity, amount and count as well.
    EXPECT_EQ(v(u"Column"_s, u"X"_s), u"1<>1<>1<>1<>1<>1"_s);
    EXPECT_EQ(v(u"Category"_s, u"X"_s), u"Y"_s);
    EXPECT_EQ(v(u"Main"_s, u"Category"_s), u"ショップ<>Other<>K<>X"_s);
    EXPECT_EQ(v(u"Y"_s, u"Item1"_s), u"M<>N<>1 [L]<>0<><>1"_s);

    // The same use again counts; nothing else changes.
    const QByteArray before = itemBytes();
    // The byte count can stay equal only because the use count goes from 1 to 2, both one digit; a
    // step from 9 to 10 would lengthen the file.
    ItemAdd(u"X"_s, u"Y"_s, u"M"_s, u"N"_s, 1.0F, u"L"_s, 0, QString(), true);
    EXPECT_EQ(v(u"Y"_s, u"Item1"_s), u"M<>N<>1 [L]<>0<><>2"_s);
    EXPECT_EQ(itemBytes().size(), before.size());

    // Another quantity is another item.
    ItemAdd(u"X"_s, u"Y"_s, u"M"_s, u"N"_s, 1.5F, u"L"_s, 0, QString(), true);
    // Quantity is part of an item's identity: 1.5 does not match the stored 1, so the use goes to
    // a new Item2 that starts at 1.
    EXPECT_EQ(v(u"Y"_s, u"Item2"_s), u"M<>N<>1.5 [L]<>0<><>1"_s);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(ItemAddTest, NewItemTakesOnlyTheFieldsItsCategoryUses)
{
    ItemAdd(u"K"_s, u"S"_s, u"M"_s, u"N"_s, 2.0F, u"個"_s, 500, u"https://x.example/"_s, true);
    // K's flags drop the quantity with its unit, the 500 and the count. The separators stay, so
    // the URI is still the fifth field.
    EXPECT_EQ(v(u"S"_s, u"Item1"_s), u"M<>N<><><>https://x.example/<>"_s);
    GetItemList(u"S"_s);
    ASSERT_EQ(ItemListCount, 1);
    EXPECT_EQ(ItemList[0].Quantity, 0.0F);
    EXPECT_EQ(ItemList[0].Unit, QString());
    EXPECT_EQ(ItemList[0].Count, 0);
    // Its next use is found by the values it reads back with.
    ItemAdd(u"K"_s, u"S"_s, u"M"_s, u"N"_s, 0.0F, QString(), 0, QString(), true);
    // The flags trim an item only when it is created. A repeated use writes the count although K's
    // count flag is 0, taking the empty field, read as 0, to 1.
    EXPECT_EQ(v(u"S"_s, u"Item1"_s), u"M<>N<><><>https://x.example/<>1"_s);
}

TEST_F(ItemAddTest, NewSubCategoryCountsItsFirstItemOnceEvenWhenUnused)
{
    ItemAdd(u"K"_s, u"T"_s, u"M"_s, u"N"_s, 0.0F, QString(), 0, QString(), false);
    // The first item of a new sub-category is stored with all its fields, whatever K's flags say:
    // quantity 0 with an empty unit becomes "0 []". Its count is 1 although the last argument is
    // false.
    EXPECT_EQ(v(u"T"_s, u"Item1"_s), u"M<>N<>0 []<>0<><>1"_s);
    EXPECT_EQ(v(u"Category"_s, u"K"_s), u"S<>T"_s);
}

TEST_F(ItemAddTest, FillUpRegistrationsAreFoundAgain)
{
    ItemAdd(u"ショップ"_s, u"ガソリンスタンド"_s, QString(), u"S"_s, 0.0F, QString(), 0, QString(), true);
    ItemAdd(u"Other"_s, u"ガソリン"_s, QString(), u"レギュラー"_s, 0.0F, QString(), 0, QString(), true);
    // The shop category uses only name, URI and count.
    EXPECT_EQ(v(u"ガソリンスタンド"_s, u"Item1"_s), u"<>S<><><><>1"_s);
    // The result is a zero-based position in the list, so 0 means the first item was found, not
    // that the search failed.
    EXPECT_EQ(ItemSearch(u"ガソリンスタンド"_s, QString(), u"S"_s, 0.0F, QString()), 0);
    EXPECT_EQ(v(u"ガソリン"_s, u"Item1"_s), u"<>レギュラー<><><><>4"_s);
}

TEST_F(ItemAddTest, QuantityWithoutStoredUnitIsNotTheSameItemAsAnEmptyUnit)
{
    testsupport::writeCp932(itemFile(),
                            u"[Main]\nCategory=K\n[Category]\nK=S\n[S]\nItem1=M<>N<>2<>0<><>1\n"_s);
    // The null unit passed here does not match a stored "2" that has no brackets, so Item1 keeps
    // its count. The new item is written as "2 []", which keeps the two forms apart in the file.
    ItemAdd(u"K"_s, u"S"_s, u"M"_s, u"N"_s, 2.0F, QString(), 0, QString(), true);
    EXPECT_EQ(v(u"S"_s, u"Item1"_s), u"M<>N<>2<>0<><>1"_s);
    EXPECT_EQ(v(u"S"_s, u"Item2"_s), u"M<>N<>2 []<>0<><>1"_s);
}

TEST_F(ItemAddTest, NumberingGapNeverMakesAWriteHitAnotherItem)
{
    // Item2 was removed in the editor; the section is not renumbered yet.
    testsupport::writeCp932(
        itemFile(),
        u"[Main]\nCategory=K\n[Category]\nK=S\n[S]\nItem1=<>A<>0 []<>0<><>1\nItem3=<>C<>0 []<>0<><>5\n"_s);
    // One more use of C lands on C's own key.
    ItemAdd(u"K"_s, u"S"_s, QString(), u"C"_s, 0.0F, QString(), 0, QString(), true);
    EXPECT_EQ(v(u"S"_s, u"Item3"_s), u"<>C<>0 []<>0<><>6"_s);
    EXPECT_EQ(v(u"S"_s, u"Item1"_s), u"<>A<>0 []<>0<><>1"_s);
    // A new item takes a free key instead of overwriting C under "Item3".
    ItemAdd(u"K"_s, u"S"_s, QString(), u"D"_s, 0.0F, QString(), 0, QString(), true);
    EXPECT_EQ(v(u"S"_s, u"Item3"_s), u"<>C<>0 []<>0<><>6"_s);
    EXPECT_EQ(v(u"S"_s, u"Item4"_s), u"<>D<>0 []<>0<><>1"_s);
}

TEST_F(ItemAddTest, LetterCaseOfAnExistingCategoryDoesNotOverwriteIt)
{
    // "other" has to resolve to the stored "Other" before anything is written. Treated as new, it
    // would be appended to the category list and its six set flags would replace Other's own.
    ItemAdd(u"other"_s, u"ガソリン"_s, QString(), u"軽油"_s, 0.0F, QString(), 0, QString(), true);
    EXPECT_EQ(v(u"Main"_s, u"Category"_s), u"ショップ<>Other<>K"_s);
    EXPECT_EQ(v(u"Category"_s, u"Other"_s), u"ガソリン"_s);
    EXPECT_EQ(v(u"Column"_s, u"Other"_s), u"0<>1<>0<>0<>0<>1"_s);
    // The new item follows the flags of the stored "Other", which keep just name and count.
    EXPECT_EQ(v(u"ガソリン"_s, u"Item2"_s), u"<>軽油<><><><>1"_s);
}

// A sub-category that is not the given category's own: registering there
// would file goods among the shops or fuel kinds. The form's record is saved
// all the same, so the registration is dropped without a word.
struct ElsewhereCase {
    // Used as the test name suffix, so it must be unique within its table and made of ASCII
    // letters, digits or underscores.
    const char* label;
    const char16_t* category;
    const char16_t* sub;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the struct. Without it a failing row would be printed as raw bytes, pointer values included.
void PrintTo(const ElsewhereCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class ItemAddElsewhere : public ItemAddTest, public ::testing::WithParamInterface<ElsewhereCase>
{
};

TEST_P(ItemAddElsewhere, RegistersNothingAndShowsNothing)
{
    const ElsewhereCase& c = GetParam();
    const QByteArray before = itemBytes();
    EXPECT_FALSE(ItemAdd(QString::fromUtf16(c.category), QString::fromUtf16(c.sub), u"M"_s, u"Goods"_s, 1.0F,
                         u"L"_s, 0, QString(), true));
    EXPECT_EQ(itemBytes(), before);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u"|"_s).toStdString();
    GetCategory();
    // SetUp puts no items under ガソリンスタンド, so a shop listed here could only come from the call that
    // had to be refused.
    QStringList shops;
    ShopList(0, shops);
    EXPECT_TRUE(shops.isEmpty()) << shops.join(u"|"_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ItemAddElsewhere,
    ::testing::Values(ElsewhereCase{"PurchaseUnderAShopKind", u"K", u"ガソリンスタンド"},
                      ElsewhereCase{"PurchaseUnderAShopKindInOtherCase", u"k", u"ガソリンスタンド"},
                      ElsewhereCase{"NewCategoryUnderAShopKind", u"燃料", u"ガソリンスタンド"},
                      ElsewhereCase{"ShopKindOfTheFuelKinds", u"ショップ", u"ガソリン"},
                      ElsewhereCase{"ShopKindNamedLikeTheShops", u"ショップ", u"ショップ"},
                      ElsewhereCase{"SubCategoryNamedLikeACategory", u"K", u"other"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ItemAddTest, OwnSubCategoryInOtherLetterCaseIsCountedThere)
{
    writeItems(u"[Main]\nCategory=K\n[Category]\nK=Oil\n[Oil]\nItem1=M<>N<>1 [L]<>0<><>1\n"_s);
    EXPECT_TRUE(ItemAdd(u"k"_s, u"oil"_s, u"M"_s, u"N"_s, 1.0F, u"L"_s, 0, QString(), true));
    // Both names are matched without regard to case and the stored spelling is kept: the use
    // raises the count in [Oil] from 1 to 2, and no second sub-category is added to K.
    EXPECT_EQ(v(u"Oil"_s, u"Item1"_s), u"M<>N<>1 [L]<>0<><>2"_s);
    EXPECT_EQ(v(u"Category"_s, u"K"_s), u"Oil"_s);
}

// The reader takes an item value through 1023 bytes: a longer one would read
// back as a damaged item and stop every lookup of its sub-category.
TEST_F(ItemAddTest, ItemTooLongToReadBackIsRefused)
{
    const QByteArray before = itemBytes();
    const QString longName(520, QChar(0x3042)); // 1040 bytes in CP932
    EXPECT_FALSE(ItemAdd(u"K"_s, u"S"_s, QString(), longName, 0.0F, QString(), 0, QString(), true));
    // The URI alone has 19 + 1000 = 1019 characters, and five separators of two bytes bring the
    // value past 1023. Category and sub-category are new here, so the length has to be checked
    // before either is created, or the bytes would differ.
    EXPECT_FALSE(ItemAdd(u"新規"_s, u"新規サブ"_s, QString(), u"N"_s, 0.0F, QString(), 0,
                         u"https://example.jp/"_s + QString(1000, u'a'), true));
    EXPECT_EQ(itemBytes(), before);
    ASSERT_EQ(ui->messages.size(), 2u);
    EXPECT_TRUE(ui->messages[0].text.contains(u"アイテムが長すぎます"_s))
        << ui->messages[0].text.toStdString();
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Exclamation);

    // What still fits, with room for its count to grow, is registered.
    const QString fits(490, QChar(0x3042));
    EXPECT_TRUE(ItemAdd(u"K"_s, u"S"_s, QString(), fits, 0.0F, QString(), 0, QString(), true));
    GetItemList(u"S"_s);
    EXPECT_EQ(ItemList.back().Name, fits);
    EXPECT_EQ(ui->messages.size(), 2u);
}

TEST_F(ItemAddTest, ObserverIsToldAroundEachRegistration)
{
    struct Recorder final : CatalogWriteObserver {
        QStringList calls;
        void beforeCatalogWrite(const QString& f) override { calls << u"before "_s + f; }
        void afterCatalogWrite(const QString& f) override { calls << u"after "_s + f; }
    } recorder;
    SetCatalogWriteObserver(&recorder);
    ItemAdd(u"Other"_s, u"ガソリン"_s, QString(), u"軽油"_s, 0.0F, QString(), 0, QString(), true);
    // Comparing the whole list also fixes number and order: one call before and one after for the
    // registration, both given the catalog's path.
    EXPECT_EQ(recorder.calls, (QStringList{u"before "_s + itemFile(), u"after "_s + itemFile()}));
}

// Names no writer may store: they would end a key or section, split a field
// or a list, or break the "[kind] name" shop text.
struct NameCase {
    // Each row spoils a single field and leaves the others acceptable, so a refusal points to the
    // rule named in the label.
    const char* label;
    const char16_t* category;
    const char16_t* sub;
    const char16_t* maker;
    const char16_t* name;
    const char16_t* unit;
};

void PrintTo(const NameCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class ItemAddRefusesName : public ItemAddTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(ItemAddRefusesName, WithAMessageAndWritesNothing)
{
    const NameCase& c = GetParam();
    const QByteArray before = itemBytes();
    EXPECT_FALSE(ItemAdd(QString::fromUtf16(c.category), QString::fromUtf16(c.sub),
                         QString::fromUtf16(c.maker), QString::fromUtf16(c.name), 1.0F,
                         QString::fromUtf16(c.unit), 0, QString(), true));
    EXPECT_EQ(itemBytes(), before);
    // Exactly one message is expected, unlike the silent refusals of ItemAddElsewhere, because
    // here the user typed something that can be corrected.
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->messages[0].text.contains(u"登録しませんでした"_s)) << ui->messages[0].text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ItemAddRefusesName,
    ::testing::Values(NameCase{"CategoryWithSeparator", u"A<>B", u"S", u"", u"N", u""},
                      NameCase{"CategoryWithEquals", u"A=B", u"S", u"", u"N", u""},
                      NameCase{"CategoryBlank", u"  ", u"S", u"", u"N", u""},
                      NameCase{"SubCategoryWithBracket", u"K", u"[S", u"", u"N", u""},
                      NameCase{"SubCategoryWithClosingBracket", u"K", u"S]", u"", u"N", u""},
                      NameCase{"SubCategoryEmpty", u"K", u"", u"", u"N", u""},
                      NameCase{"NameWithLineBreak", u"K", u"S", u"", u"N\r\nO", u""},
                      NameCase{"NameWithBracket", u"K", u"S", u"", u"[N]", u""},
                      NameCase{"BlankShop", u"ショップ", u"ガソリンスタンド", u"", u"", u""},
                      NameCase{"MakerWithSeparator", u"K", u"S", u"A<>B", u"N", u""},
                      NameCase{"UnitWithBlank", u"K", u"S", u"", u"N", u"k g"},
                      NameCase{"UnitWithBracket", u"K", u"S", u"", u"N", u"]"},
                      // The INI layer would turn these into other names or comments.
                      NameCase{"CategoryStartingWithSemicolon", u";K", u"S", u"", u"N", u""},
                      NameCase{"CategoryWithTrailingBlank", u"K ", u"S", u"", u"N", u""},
                      NameCase{"SubCategoryWithLeadingTab", u"K", u"\tS", u"", u"N", u""},
                      NameCase{"SubCategoryStartingWithSemicolon", u"K", u";S", u"", u"N", u""},
                      NameCase{"NameWithTrailingBlank", u"K", u"S", u"", u"N ", u""},
                      NameCase{"ShopWithLeadingBlank", u"ショップ", u"ガソリンスタンド", u"", u" ENEOS",
                               u""}),
    [](const auto& info) { return std::string(info.param.label); });

struct CheckCase {
    const char* label;
    NameKind kind;
    const char16_t* name;
    // Decides only whether an empty name may pass. A name of blanks alone is refused even when
    // this is false, as ItemBlanksOptional shows.
    bool required;
    bool accepted;
};

void PrintTo(const CheckCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class NameCheck : public ::testing::TestWithParam<CheckCase>
{
};

// NameProblem returns an empty string for an accepted name and an explanation otherwise, so
// emptiness is compared with the expected verdict.
TEST_P(NameCheck, AcceptsOrExplains)
{
    const CheckCase& c = GetParam();
    const QString problem = NameProblem(c.kind, QString::fromUtf16(c.name), c.required);
    EXPECT_EQ(problem.isEmpty(), c.accepted) << problem.toStdString();
}

// The rules depend on the kind: "=" is refused in a sub-category but fine in a maker or URI, and a
// blank inside is fine in a category but not in a unit. Position matters too: a semicolon is
// refused only at the start. A full-width blank may end an item name, yet a shop name made of
// nothing else counts as blank.
INSTANTIATE_TEST_SUITE_P(
    Table, NameCheck,
    ::testing::Values(
        CheckCase{"PlainCategory", NameKind::Category, u"オイル", true, true},
        CheckCase{"CategoryWithInnerBlank", NameKind::Category, u"足 回り", true, true},
        CheckCase{"CategorySeparator", NameKind::Category, u"a<>b", true, false},
        CheckCase{"LoneAngleBracketsAreFine", NameKind::Category, u"a<b>c", true, true},
        CheckCase{"SubCategoryEquals", NameKind::SubCategory, u"a=b", true, false},
        CheckCase{"SubCategoryOpeningBracket", NameKind::SubCategory, u"[a", true, false},
        CheckCase{"ItemLineFeed", NameKind::ItemName, u"a\nb", true, false},
        CheckCase{"ItemCarriageReturn", NameKind::ItemName, u"a\rb", true, false},
        CheckCase{"ItemEmptyRequired", NameKind::ItemName, u"", true, false},
        CheckCase{"ItemEmptyOptional", NameKind::ItemName, u"", false, true},
        CheckCase{"ItemBlanksOptional", NameKind::ItemName, u"   ", false, false},
        CheckCase{"ShopFullWidthBlankOnly", NameKind::Shop, u"\u3000", true, false},
        CheckCase{"UnitEmptyOptional", NameKind::Unit, u"", false, true},
        CheckCase{"UnitBlankInside", NameKind::Unit, u"k g", false, false},
        CheckCase{"UnitPlain", NameKind::Unit, u"ml", false, true},
        CheckCase{"MakerEqualsIsFine", NameKind::Maker, u"A=B", false, true},
        CheckCase{"MakerSeparator", NameKind::Maker, u"A<>B", false, false},
        CheckCase{"UriWithQuery", NameKind::URI, u"https://x.example/?a=[1]", false, true},
        CheckCase{"UriLineBreak", NameKind::URI, u"https://x\n", false, false},
        CheckCase{"CategoryLeadingSemicolon", NameKind::Category, u";オイル", true, false},
        CheckCase{"CategoryInnerSemicolonIsFine", NameKind::Category, u"オイル;2", true, true},
        CheckCase{"CategoryTrailingBlank", NameKind::Category, u"オイル ", true, false},
        CheckCase{"SubCategoryLeadingBlank", NameKind::SubCategory, u" エンジンオイル", true, false},
        CheckCase{"ItemTrailingTab", NameKind::ItemName, u"EDGE\t", true, false},
        CheckCase{"ShopLeadingSemicolon", NameKind::Shop, u";ENEOS", true, false},
        CheckCase{"UnitLeadingBlank", NameKind::Unit, u" L", false, false},
        CheckCase{"ItemFullWidthBlankAtTheEndIsKept", NameKind::ItemName, u"EDGE\u3000", true, true}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
