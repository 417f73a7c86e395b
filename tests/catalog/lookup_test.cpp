/*
 * Runs the catalogue's read side against small item files and checks the shared state the calls
 * leave behind. A lookup such as GetCategory, GetSubCategory or GetItemList fills a list and its
 * count for the test to read, and ItemSort reorders the list loaded last, so the order of calls
 * matters. Messages meant for the user collect in ui->messages, which lets a test prove that a
 * lookup stayed silent. The closing tests take single quantity fields, split them into number and
 * unit, and build the text again.
 */
#include "CatalogFixture.h"

#include "common/failure/mDebug.h"
#include "support/RowName.h"

#include <QFile>

using namespace Qt::StringLiterals;
using namespace mItemEditor;

namespace
{

// An item holds six pieces parted by <>: maker, name, quantity with unit, price, URI and count.
// The gaps are deliberate: 燃料添加剤 is listed but has no section, Other has no Column key, and some
// items leave out unit, price or count. Changing a value here shifts the expectations of several
// tests.
const QString kSmallFile = uR"([Main]
Version=1.00
Category=ショップ<>Other<>オイル

[Category]
ショップ=ガソリンスタンド<>カー用品店
Other=ガソリン
オイル=エンジンオイル<>燃料添加剤

[Column]
ショップ=0<>1<>0<>0<>1<>1
オイル=1<>1<>1<>1<>1<>1

[ガソリン]
Item1=<>レギュラー<><><><>3
Item2=<>ハイオク<><><><>7
Item3=<>軽油<><><><>

[ガソリンスタンド]
Item1=<>駅前ＳＳ<><><><>2
Item2=<>バイパス店<><><><>5

[カー用品店]
Item1=<>用品館～本店<><><><>4

[エンジンオイル]
Item1=純正<>0W-20<>4 [L]<>3980<>https://example.com/oil<>1
Item2=純正<>5W-30<>2<><><>
Item3=社外<>添加剤入り<>0 []<>0<><>0
)"_s;

// Starts each test with kSmallFile in place; a test that needs other contents calls writeItems
// again and then repeats its lookups.
class LookupTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        writeItems(kSmallFile);
    }
};

TEST_F(LookupTest, CategoriesSubCategoriesAndColumnsComeInFileOrder)
{
    GetCategory();
    EXPECT_EQ(CategoryList, (QStringList{u"ショップ"_s, u"Other"_s, u"オイル"_s}));
    EXPECT_EQ(CategoryCount, 3);

    EXPECT_EQ(GetSubCategory(u"オイル"_s), 2);
    EXPECT_EQ(SubCategoryList, (QStringList{u"エンジンオイル"_s, u"燃料添加剤"_s}));
    // An unknown category returns 0 and also empties SubCategoryList, so the two names loaded just
    // before cannot pass for its own.
    EXPECT_EQ(GetSubCategory(u"存在しない"_s), 0);
    EXPECT_TRUE(SubCategoryList.isEmpty());

    GetItemColumn(u"ショップ"_s);
    EXPECT_EQ(ItemColumn, (std::array<int32_t, 6>{0, 1, 0, 0, 1, 1}));
    // A category without a Column key uses every field.
    GetItemColumn(u"Other"_s);
    EXPECT_EQ(ItemColumn, (std::array<int32_t, 6>{1, 1, 1, 1, 1, 1}));

    EXPECT_TRUE(CategoryExists(u"Other"_s));
    EXPECT_FALSE(CategoryExists(u"other"_s)); // exact, with regard to case
    EXPECT_TRUE(SubCategoryExists(u"ショップ"_s, u"カー用品店"_s));
    // カー用品店 does exist, but under ショップ: the check is on the pair, not on the sub-category name
    // alone.
    EXPECT_FALSE(SubCategoryExists(u"Other"_s, u"カー用品店"_s));
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(LookupTest, ItemsReadEveryFieldWithTheirKeys)
{
    GetItemList(u"エンジンオイル"_s);
    ASSERT_EQ(ItemListCount, 3);
    // This refers into the shared ItemList, so it is used up before the next GetItemList refills
    // the list.
    const CatalogItem& a = ItemList[0];
    EXPECT_EQ(a.Section, u"エンジンオイル"_s);
    EXPECT_EQ(a.Key, u"Item1"_s);
    EXPECT_EQ(a.Maker, u"純正"_s);
    EXPECT_EQ(a.Name, u"0W-20"_s);
    EXPECT_EQ(a.Quantity, 4.0F);
    EXPECT_EQ(a.Unit, u"L"_s);
    EXPECT_EQ(a.Price, 3980);
    EXPECT_EQ(a.URI, u"https://example.com/oil"_s);
    EXPECT_EQ(a.Count, 1);
    // A quantity without unit means litres; empty price and count read 0.
    EXPECT_EQ(ItemList[1].Quantity, 2.0F);
    EXPECT_EQ(ItemList[1].Unit, u"L"_s);
    EXPECT_EQ(ItemList[1].Price, 0);
    EXPECT_EQ(ItemList[1].Count, 0);
    // Item3 stores "0 []": brackets with nothing between them mean no unit, unlike the bare "2" of
    // Item2, which reads as litres.
    EXPECT_EQ(ItemList[2].Unit, QString());

    GetItemList(u"カー用品店"_s);
    ASSERT_EQ(ItemListCount, 1);
    EXPECT_EQ(ItemList[0].Name, u"用品館～本店"_s); // CP932's own ～ survives
}

TEST_F(LookupTest, SubCategoryWithoutSectionIsEmptyAndSortsSilently)
{
    GetItemList(u"燃料添加剤"_s);
    EXPECT_EQ(ItemListCount, 0);
    EXPECT_TRUE(ItemList.isEmpty());
    // Sorting right after an empty lookup has to cope with a count of 0 and show no message.
    ItemSort();
    EXPECT_TRUE(ItemList.isEmpty());
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(LookupTest, FillUpFormListsFuelAndStationsMostUsedFirst)
{
    GetItemList(u"ガソリン"_s);
    ItemSort();
    // File order is レギュラー 3, ハイオク 7, 軽油 with an empty count. The empty count reads 0, so 軽油 comes
    // last behind 7 and 3.
    EXPECT_EQ(namesAndCounts(), (QStringList{u"ハイオク:7"_s, u"レギュラー:3"_s, u"軽油:0"_s}));
    GetItemList(u"ガソリンスタンド"_s);
    ItemSort();
    EXPECT_EQ(names(), (QStringList{u"バイパス店"_s, u"駅前ＳＳ"_s}));
}

TEST_F(LookupTest, ItemSearchMatchesAllFourValuesExactly)
{
    // The result is the item's position in its section, or -1 when nothing matches. Price, URI and
    // count take no part.
    EXPECT_EQ(ItemSearch(u"エンジンオイル"_s, u"純正"_s, u"0W-20"_s, 4.0F, u"L"_s), 0);
    // Item2 is stored as a bare "2", yet it is found with the unit L and missed with an empty one:
    // the comparison uses the values as read, not the stored text.
    EXPECT_EQ(ItemSearch(u"エンジンオイル"_s, u"純正"_s, u"5W-30"_s, 2.0F, u"L"_s), 1);
    EXPECT_EQ(ItemSearch(u"エンジンオイル"_s, u"純正"_s, u"5W-30"_s, 2.0F, QString()), -1);
    EXPECT_EQ(ItemSearch(u"エンジンオイル"_s, u"純正"_s, u"0w-20"_s, 4.0F, u"L"_s), -1);
    EXPECT_EQ(ItemSearch(u"エンジンオイル"_s, u"純正"_s, u"0W-20"_s, 4.5F, u"L"_s), -1);
    // Empty maker and quantity fields are matched by an empty string, 0.0F and an empty unit.
    EXPECT_EQ(ItemSearch(u"ガソリンスタンド"_s, QString(), u"駅前ＳＳ"_s, 0.0F, QString()), 0);
}

TEST_F(LookupTest, UnitsAndProtectedNamesComeFromItemEditorIniOrTheirDefaults)
{
    // No settings file has been written by this test yet, so both lists come from the built-in
    // defaults.
    GetItemUnit();
    EXPECT_EQ(UnitList, (QStringList{u"L"_s, u"ml"_s, u"錠"_s, u"個"_s, u"g"_s, u"枚"_s}));
    EXPECT_EQ(UnitCount, 6);
    GetExceptCategory();
    EXPECT_EQ(ExceptCategoryCount, 6);
    EXPECT_EQ(ExceptCategoryList.first(), u"ショップ"_s);

    testsupport::writeCp932(ItemEditorIniFile, u"[ItemFile]\nUnit=本\n[Main]\nExcept=A<><>B\n"_s);
    // The file changed between the two calls, so the second has to read it anew and replace the
    // six defaults instead of adding to them.
    GetItemUnit();
    EXPECT_EQ(UnitList, QStringList{u"本"_s});
    GetExceptCategory();
    EXPECT_EQ(ExceptCategoryList, (QStringList{u"A"_s, QString(), u"B"_s})); // empty pieces stay
}

TEST_F(LookupTest, ShopListOrdersAllShopsByUseAndKeepsTheCategoryList)
{
    GetCategory();
    QStringList entries;
    // The first argument is a position in CategoryList, so GetCategory must have run before; 0 is
    // ショップ here.
    ShopList(0, entries);
    // Shops of all kinds are merged before ordering: バイパス店 5, 用品館～本店 4, 駅前ＳＳ 2. Sorting kind by
    // kind would put both stations together.
    EXPECT_EQ(entries, (QStringList{u"[ガソリンスタンド] バイパス店"_s, u"[カー用品店] 用品館～本店"_s,
                                    u"[ガソリンスタンド] 駅前ＳＳ"_s}));
    // Callers go on using positions in CategoryList afterwards, so ShopList must leave it as it
    // found it.
    EXPECT_EQ(CategoryList.size(), 3);
    EXPECT_EQ(CategoryList[0], u"ショップ"_s);
}

// Offers just the two calls ShopList is tested with on a combo box, so no widget is needed. The
// index starts at -1, as in a combo box with nothing selected.
struct FakeCombo {
    QStringList items;
    int current = -1;
    void addItem(const QString& text) { items << text; }
    void setCurrentIndex(int i) { current = i; }
};

TEST_F(LookupTest, ShopListIntoAComboAppendsAndSelectsTheFirst)
{
    GetCategory();
    FakeCombo combo;
    combo.items << u"既存"_s;
    ShopList(0, combo);
    // One entry was there and three shops are appended, giving 4. The selected index 0 is
    // therefore the older entry, not the first shop.
    EXPECT_EQ(combo.items.size(), 4);
    EXPECT_EQ(combo.items[1], u"[ガソリンスタンド] バイパス店"_s);
    EXPECT_EQ(combo.current, 0);

    // A category whose sub-categories hold nothing adds and selects nothing, silently.
    writeItems(u"[Main]\nCategory=ショップ\n[Category]\nショップ=K1<>K2\n"_s);
    GetCategory();
    FakeCombo none;
    ShopList(0, none);
    EXPECT_TRUE(none.items.isEmpty());
    EXPECT_EQ(none.current, -1);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(LookupTest, ShopListSkipsAnEmptyFirstKind)
{
    // 空 is listed without a section. An empty first kind must not end the walk before K2 is
    // reached.
    writeItems(u"[Main]\nCategory=ショップ\n[Category]\nショップ=空<>K2\n[K2]\nItem1=<>R<><><><>2\n"_s);
    GetCategory();
    QStringList entries;
    ShopList(0, entries);
    EXPECT_EQ(entries, QStringList{u"[K2] R"_s});
}

TEST_F(LookupTest, ListsOfferOnlyTheCategorysOwnSubCategories)
{
    // Written by a program that listed a typed name under a second category:
    // goods under the shop kinds, a shop kind under the goods, a category as a kind.
    writeItems(uR"([Main]
Category=オイル<>ショップ<>Other
[Category]
オイル=エンジンオイル<>その他
ショップ=ガソリンスタンド<>エンジンオイル<>その他<>Other
Other=ガソリン<>ガソリンスタンド
[エンジンオイル]
Item1=純正<>0W-20<>4 [L]<>3980<><>9
[その他]
Item1=<>用品<><><><>1
[ガソリンスタンド]
Item1=<>駅前ＳＳ<><><><>2
)"_s);
    EXPECT_EQ(GetSubCategory(u"オイル"_s), 2);
    EXPECT_EQ(SubCategoryList, (QStringList{u"エンジンオイル"_s, u"その他"_s}));
    // ショップ lists four names, but エンジンオイル and その他 already belong to the earlier オイル, and Other is
    // itself a category, so one remains. By the same rule Other loses ガソリンスタンド to ショップ below.
    EXPECT_EQ(GetSubCategory(u"ショップ"_s), 1);
    EXPECT_EQ(SubCategoryList, QStringList{u"ガソリンスタンド"_s});
    EXPECT_EQ(GetSubCategory(u"Other"_s), 1);
    EXPECT_EQ(SubCategoryList, QStringList{u"ガソリン"_s});
    EXPECT_TRUE(SubCategoryExists(u"オイル"_s, u"その他"_s));
    EXPECT_FALSE(SubCategoryExists(u"ショップ"_s, u"その他"_s));

    GetCategory();
    QStringList shops;
    // ショップ stands second in this file, hence 1. The oil with count 9 would lead the list if the
    // raw sub-category list were used.
    ShopList(1, shops);
    EXPECT_EQ(shops, QStringList{u"[ガソリンスタンド] 駅前ＳＳ"_s});
    // The editor sees the lists as they stand, to refuse such a file.
    EXPECT_EQ(GetListedSubCategory(u"ショップ"_s), 4);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(LookupTest, UnreadableItemStopsTheListWithItsMessage)
{
    // The quantity "x [L]" of Item2 is no number, while the lines around it are well formed.
    writeItems(u"[S]\nItem1=a<>b<><><><>1\nItem2=c<>d<>x [L]<><><>1\nItem3=e<>f<><><><>1\n"_s);
    GetItemList(u"S"_s);
    // The count still covers all three keys, but reading ends at Item2, so the third entry keeps
    // its empty name although its own line is fine.
    EXPECT_EQ(ItemListCount, 3);
    EXPECT_EQ(ItemList[0].Name, u"b"_s);
    EXPECT_EQ(ItemList[2].Name, QString());
    EXPECT_EQ(ui->messageTexts(), QStringList{u"ItemEditor アイテムリスト取得エラー"_s});
    EXPECT_TRUE(testsupport::readCp932(mDebug::ErrorLogPath()).contains(u"mItemEditor.GetItemList"_s));
}

TEST_F(LookupTest, ColumnValueWithTooFewFlagsFailsAndKeepsTheRest)
{
    writeItems(u"[Column]\nA=0<>0<>0\n"_s);
    // 7 is a marker that the file does not contain, so untouched entries can be told from written
    // ones.
    ItemColumn = {7, 7, 7, 7, 7, 7};
    GetItemColumn(u"A"_s);
    // The three flags present are stored before the fourth is missed; nothing is rolled back.
    EXPECT_EQ(ItemColumn, (std::array<int32_t, 6>{0, 0, 0, 7, 7, 7}));
    EXPECT_EQ(ui->messageTexts(), QStringList{u"ItemEditor アイテムカラム取得エラー"_s});
}

TEST_F(LookupTest, MissingItemFileIsAnEmptyCatalogue)
{
    ItemFilePath = path(u"none.dat"_s);
    GetCategory();
    EXPECT_EQ(CategoryCount, 0);
    GetItemList(u"ガソリン"_s);
    EXPECT_EQ(ItemListCount, 0);
    EXPECT_TRUE(ui->messages.empty());
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(QFile::exists(ItemFilePath));
}

// Quantity fields as stored, and what they read as.
struct QuantityCase {
    const char* label;
    // Stored text of the third piece, kept as a UTF-16 literal so the table needs no QString built
    // before the tests start.
    const char16_t* field;
    float quantity;
    const char16_t* unit;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type.
void PrintTo(const QuantityCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class QuantityFieldTest : public CatalogTest, public ::testing::WithParamInterface<QuantityCase>
{
};

TEST_P(QuantityFieldTest, ReadsAsQuantityAndUnit)
{
    // The field goes between maker and name and three empty pieces, which makes the full six: "2"
    // gives "m<>n<>2<><><>".
    const CatalogItem item =
        ItemFromValue(u"S"_s, u"Item1"_s, u"m<>n<>"_s + QString::fromUtf16(GetParam().field) + u"<><><>"_s);
    // Exact comparison is fine for these rows, since 0, 1.5 and 2 have exact binary forms.
    EXPECT_EQ(item.Quantity, GetParam().quantity);
    EXPECT_EQ(item.Unit, QString::fromUtf16(GetParam().unit));
}

// The label becomes part of the test name, so it must be unique and use letters and digits.
INSTANTIATE_TEST_SUITE_P(Fields, QuantityFieldTest,
                         ::testing::Values(QuantityCase{"OnlyNumberMeansLitres", u"2", 2.0F, u"L"},
                                           QuantityCase{"UnitInBrackets", u"2 [個]", 2.0F, u"個"},
                                           QuantityCase{"EmptyBrackets", u"0 []", 0.0F, u""},
                                           QuantityCase{"EmptyField", u"", 0.0F, u""},
                                           QuantityCase{"Decimal", u"1.5 [L]", 1.5F, u"L"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ItemValueText, QuantityIsTheShortestSingleText)
{
    // Zero without a unit keeps its brackets, the form the EmptyBrackets row reads back; a bare
    // "0" would follow the rule for numbers without a unit.
    EXPECT_EQ(QuantityField(0.0F, QString()), u"0 []"_s);
    EXPECT_EQ(QuantityField(1.5F, u"L"_s), u"1.5 [L]"_s);
    // The float nearest 0.1 is slightly more than 0.1; the text must be the short form and not its
    // long decimal expansion.
    EXPECT_EQ(QuantityText(0.1F), u"0.1"_s);
}

} // namespace
