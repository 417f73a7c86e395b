/*
 * Tests merging one item catalogue into the current one, checking a catalogue before it is opened
 * or merged, and deciding which addresses may be opened. A current file and a second file are
 * written before each fixture test; some tests then overwrite the second one. CheckItemFile
 * returns an empty string or the problem found, and ItemFileUnion the number of items added, or -1
 * when it refuses. GetItemList fills ItemList and ItemListCount, which ItemSort then reorders.
 * Messages go to a recording ui object.
 */
#include "CatalogFixture.h"

#include "common/ini/mIniFile.h"
#include "support/RowName.h"

using namespace Qt::StringLiterals;
using namespace mItemEditor;

namespace
{

// An item line has six fields parted by "<>", the second being the name and the last the count.
// The flags 0, 1, 0, 0, 1, 1 switch off the first, third and fourth fields of ショップ; オイル has no
// such row.
const QString kCurrent = uR"([Main]
Version=1.00
Category=ショップ<>オイル
[Category]
ショップ=ガソリンスタンド
オイル=エンジンオイル
[Column]
ショップ=0<>1<>0<>0<>1<>1
[ガソリンスタンド]
Item1=<>駅前<><><><>4
[エンジンオイル]
Item1=純正<>0W-20<>4 [L]<>3980<><>2
)"_s;

// Two items are already in kCurrent, with other counts (9 and 7 against 4 and 2). 港町, 5W-30 and
// 洗浄剤 are new, and the last also brings a new category.
const QString kOther = uR"([Main]
Version=1.00
Category=ショップ<>オイル<>ケミカル
[Category]
ショップ=ガソリンスタンド
オイル=エンジンオイル
ケミカル=燃料添加剤
[ガソリンスタンド]
Item1=<>駅前<><><><>9
Item2=<>港町<>0 []<>0<><>3
[エンジンオイル]
Item1=純正<>0W-20<>4 [L]<>3980<><>7
Item2=純正<>5W-30<>4 [L]<>3480<>https://x.example/<>1
[燃料添加剤]
Item1=汎用<>洗浄剤<>300 [ml]<>980<><>2
)"_s;

class UnionTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        writeItems(kCurrent);
        other = path(u"other.dat"_s);
        testsupport::writeCp932(other, kOther);
    }
    // Reads the current file, not the second one. A missing key gives an empty string, so an item
    // that was not merged shows as a mismatch.
    QString v(const QString& section, const QString& key) const
    {
        return Ini_GetString(section, key, QString(), itemFile());
    }
    QString other;
};

TEST_F(UnionTest, AddsTheMissingItemsAndReportsTheirNumber)
{
    EXPECT_EQ(ItemFileUnion(other), 3);
    EXPECT_EQ(ui->messageTexts(), QStringList{u"3件　取り込み完了！"_s});
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Information);

    // Present items keep their own counts; added ones take the current
    // file's columns (a new category uses all six) and count as unused.
    EXPECT_EQ(v(u"ガソリンスタンド"_s, u"Item1"_s), u"<>駅前<><><><>4"_s);
    // The added line had "0 []", 0 and 3 in its third, fourth and sixth fields; the first two are
    // switched off and go blank, and the count starts again at 0.
    EXPECT_EQ(v(u"ガソリンスタンド"_s, u"Item2"_s), u"<>港町<><><><>0"_s);
    EXPECT_EQ(v(u"エンジンオイル"_s, u"Item1"_s), u"純正<>0W-20<>4 [L]<>3980<><>2"_s);
    EXPECT_EQ(v(u"エンジンオイル"_s, u"Item2"_s), u"純正<>5W-30<>4 [L]<>3480<>https://x.example/<>0"_s);
    EXPECT_EQ(v(u"Main"_s, u"Category"_s), u"ショップ<>オイル<>ケミカル"_s);
    EXPECT_EQ(v(u"Category"_s, u"ケミカル"_s), u"燃料添加剤"_s);
    EXPECT_EQ(v(u"燃料添加剤"_s, u"Item1"_s), u"汎用<>洗浄剤<>300 [ml]<>980<><>0"_s);

    ui->clear();
    // Every item is present now, so a repeated merge succeeds with 0 instead of adding duplicates
    // or returning -1.
    EXPECT_EQ(ItemFileUnion(other), 0);
    EXPECT_EQ(ui->messageTexts(), QStringList{u"0件　取り込み完了！"_s});
}

TEST_F(UnionTest, IsNotReportedToTheObserverItemByItem)
{
    struct Counter final : CatalogWriteObserver {
        int calls = 0;
        void beforeCatalogWrite(const QString&) override { ++calls; }
        void afterCatalogWrite(const QString&) override { ++calls; }
    } counter;
    SetCatalogWriteObserver(&counter);
    ItemFileUnion(other);
    EXPECT_EQ(counter.calls, 0);
}

TEST_F(UnionTest, MissingSectionsAreNoProblem)
{
    // A names two subcategories that have no section of their own; they count as empty ones.
    testsupport::writeCp932(other, u"[Main]\nVersion=1.00\nCategory=A\n[Category]\nA=S1<>S2\n"_s);
    EXPECT_EQ(CheckItemFile(other), QString());
    EXPECT_EQ(ItemFileUnion(other), 0);
}

TEST_F(UnionTest, FiveThousandItemsInOneSubCategoryOpen)
{
    QString text = u"[Main]\nVersion=1.00\nCategory=A\n[Category]\nA=S\n[S]\n"_s;
    for (int i = 1; i <= 5000; ++i) {
        // The counts run from 0 to 6, so the highest is 6, while item 5000 has 5000 % 7 = 2.
        text += u"Item"_s + QString::number(i) + u"=メーカー<>商品"_s + QString::number(i) +
                u"<>1 [L]<>100<><>"_s + QString::number(i % 7) + u'\n';
    }
    testsupport::writeCp932(other, text);
    EXPECT_EQ(CheckItemFile(other), QString());
    GetItemList(u"S"_s, other);
    ASSERT_EQ(ItemListCount, 5000);
    EXPECT_EQ(ItemList.last().Name, u"商品5000"_s);
    ItemSort();
    // Sorting puts the highest count first; before it the list was in file order.
    EXPECT_EQ(ItemList.first().Count, 6);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(UnionTest, ThousandsOfItemsAreCheckedAndMerged)
{
    QString text =
        u"[Main]\nVersion=1.00\nCategory=ショップ\n[Category]\nショップ=ガソリンスタンド<>カー用品店\n"_s;
    // Two subcategories of 150 items make the 300 below. Each name contains its subcategory, so
    // none equals 駅前, the item already present.
    for (const QString& sub : {u"ガソリンスタンド"_s, u"カー用品店"_s}) {
        text += u'[' + sub + u"]\n"_s;
        for (int i = 1; i <= 150; ++i) {
            text += u"Item"_s + QString::number(i) + u"=<>"_s + sub + QString::number(i) + u"<><><><>1\n"_s;
        }
    }
    testsupport::writeCp932(other, text);
    EXPECT_EQ(CheckItemFile(other), QString());
    EXPECT_EQ(ItemFileUnion(other), 300);
    // Without a file argument the list is read from the current file, which shows the items were
    // written there.
    GetItemList(u"カー用品店"_s);
    EXPECT_EQ(ItemListCount, 150);
    EXPECT_EQ(ItemList.last().Key, u"Item150"_s);
}

// Files that must not be merged into (or opened as) the current one.
struct BadFileCase {
    const char* label;
    const char16_t* text;
    const char16_t* expect; // a piece of the message
};

void PrintTo(const BadFileCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class BadItemFile : public UnionTest, public ::testing::WithParamInterface<BadFileCase>
{
};

TEST_P(BadItemFile, IsRefusedWithAClearMessageAndTheCurrentFileStays)
{
    testsupport::writeCp932(other, QString::fromUtf16(GetParam().text));
    const QString problem = CheckItemFile(other);
    EXPECT_TRUE(problem.contains(QString::fromUtf16(GetParam().expect))) << problem.toStdString();

    const QByteArray before = itemBytes();
    EXPECT_EQ(ItemFileUnion(other), -1);
    EXPECT_EQ(itemBytes(), before);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, problem);
}

// Names are compared without regard to case: Oil and OIL clash, and so do the keys Item1 and
// item1. Names must also be unique across categories and subcategories, because both A=S with B=S
// and A=B with a category B are refused. The three NotANumber rows each spoil one field of a line
// that otherwise has all six.
INSTANTIATE_TEST_SUITE_P(
    Table, BadItemFile,
    ::testing::Values(
        BadFileCase{"DuplicateCategory", u"[Main]\nCategory=A<>B<>A\n", u"名前「A」が重複"},
        BadFileCase{"SubCategoryUnderTwoCategories", u"[Main]\nCategory=A<>B\n[Category]\nA=S\nB=S\n",
                    u"名前「S」が重複"},
        BadFileCase{"SubCategoryNamedLikeACategory", u"[Main]\nCategory=A<>B\n[Category]\nA=B\n",
                    u"名前「B」"},
        BadFileCase{"CaseOnlyDifference", u"[Main]\nCategory=Oil<>OIL\n", u"大文字と小文字"},
        BadFileCase{"CountNotANumber",
                    u"[Main]\nCategory=A\n[Category]\nA=S\n[S]\nItem1=m<>n<>1 [L]<>0<><>abc\n",
                    u"Item1 が読み取れません"},
        BadFileCase{"PriceNotANumber",
                    u"[Main]\nCategory=A\n[Category]\nA=S\n[S]\nItem1=m<>n<>1 [L]<>安い<><>1\n",
                    u"Item1 が読み取れません"},
        BadFileCase{"QuantityNotANumber",
                    u"[Main]\nCategory=A\n[Category]\nA=S\n[S]\nItem1=m<>n<>x [L]<>0<><>1\n",
                    u"Item1 が読み取れません"},
        BadFileCase{"TooFewFields", u"[Main]\nCategory=A\n[Category]\nA=S\n[S]\nItem1=m<>n<>1 [L]\n",
                    u"Item1 が読み取れません"},
        BadFileCase{"DuplicateKey",
                    u"[Main]\nCategory=A\n[Category]\nA=S\n[S]\nItem1=<>a<><><><>\nitem1=<>b<><><><>\n",
                    u"2つあります"},
        BadFileCase{"LineWithoutEquals", u"[Main]\nCategory=A\n[Category]\nA=S\n[S]\nItem1\n",
                    u"「=」のない行"},
        BadFileCase{"NameWithBracket", u"[Main]\nCategory=A\n[Category]\nA=S[1]\n", u"使えません"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UnionTest, ItemNameTheNameCheckRefusesStopsTheWholeMerge)
{
    // Item1 would be acceptable alone, so the unchanged bytes below show that nothing is merged
    // when a later item fails.
    testsupport::writeCp932(
        other, u"[Main]\nCategory=A\n[Category]\nA=S\n[S]\nItem1=<>ok<><><><>\nItem2=<>[限定]品<><><><>\n"_s);
    EXPECT_EQ(CheckItemFile(other), QString()); // it can still be opened
    const QByteArray before = itemBytes();
    EXPECT_EQ(ItemFileUnion(other), -1);
    EXPECT_EQ(itemBytes(), before);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->messages[0].text.contains(u"Item2"_s)) << ui->messages[0].text.toStdString();
}

TEST(OpenableUri, OnlyWebAddresses)
{
    // Spaces around the address are ignored and the scheme may be in either case, but a scheme
    // without a host is refused.
    EXPECT_TRUE(IsOpenableUri(u" https://example.com/a?b=1 "_s));
    EXPECT_TRUE(IsOpenableUri(u"HTTP://example.com"_s));
    EXPECT_FALSE(IsOpenableUri(u"file:///etc/passwd"_s));
    EXPECT_FALSE(IsOpenableUri(u"/usr/bin/xterm"_s));
    EXPECT_FALSE(IsOpenableUri(u"javascript:alert(1)"_s));
    EXPECT_FALSE(IsOpenableUri(u"https://"_s));
    EXPECT_FALSE(IsOpenableUri(QString()));
}

TEST_F(UnionTest, FileThatIsNotThereOrAFolderIsRefused)
{
    EXPECT_TRUE(CheckItemFile(path(u"none.dat"_s)).contains(u"見つかりません"_s));
    EXPECT_TRUE(CheckItemFile(folder()).contains(u"見つかりません"_s));
}

} // namespace
