/*
 * Pins the order of items sorted by use count, including which of several equally used ones comes
 * first. Short tables written as letter plus count fix the exact result, while long generated
 * lists check that counts never rise and that no item is lost or doubled. The remaining tests run
 * ItemCount_AllReset on a whole file, inspect the rewritten lines and, in one case, load and sort
 * the zeroed items.
 */
#include "CatalogFixture.h"
#include "support/RowName.h"

#include <functional>
#include <random>

using namespace Qt::StringLiterals;
using namespace mItemEditor;

namespace
{

QList<CatalogItem> itemsFrom(const QString& text)
{
    // "A2 B5 C2": name followed by its use count.
    QList<CatalogItem> out;
    for (const QString& token : text.split(u' ', Qt::SkipEmptyParts)) {
        CatalogItem it;
        // The name is exactly one character and the rest is the count, so "A12" would be A with
        // 12; a name of two letters would spoil the number.
        it.Name = token.left(1);
        it.Count = token.mid(1).toInt();
        out << it;
    }
    return out;
}

struct SortCase {
    const char* label;
    const char16_t* input;
    // Names only, parted by single spaces, as the joined result is compared as one text.
    const char16_t* expected;
};

void PrintTo(const SortCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class ItemSortTieOrder : public CatalogTest, public ::testing::WithParamInterface<SortCase>
{
};

// The combo boxes preselect the first entry, so which of several equally
// used items comes first is visible to users: the order below is kept.
TEST_P(ItemSortTieOrder, GivesTheCatalogueOrder)
{
    ItemList = itemsFrom(QString::fromUtf16(GetParam().input));
    // ItemSort works on the shared list and its count. Since GetItemList is not used here, both
    // have to be set, and they must agree.
    ItemListCount = static_cast<int32_t>(ItemList.size());
    ItemSort();
    EXPECT_EQ(names().join(u' '), QString::fromUtf16(GetParam().expected));
    EXPECT_TRUE(ui->messages.empty());
}

// The tie order is not that of a stable sort: A0 B0 C0 gives A C B, though two tied items keep
// their order. Replacing the algorithm with std::stable_sort would give A B C and fail the first
// row.
INSTANTIATE_TEST_SUITE_P(Table, ItemSortTieOrder,
                         ::testing::Values(SortCase{"ThreeUnused", u"A0 B0 C0", u"A C B"},
                                           SortCase{"TwoTiedBelowTheTop", u"A2 B5 C2 D0", u"B A C D"},
                                           SortCase{"ThreeTiedAtTheTop", u"A3 B1 C3 D0 E3", u"A C E B D"},
                                           SortCase{"TwoUnusedKeepFileOrder", u"A0 B0", u"A B"},
                                           SortCase{"AlreadyMostUsedFirst", u"A3 B2 C1", u"A B C"},
                                           SortCase{"Single", u"A4", u"A"}),
                         [](const auto& info) { return std::string(info.param.label); });

QStringList namesOf(const QList<CatalogItem>& items)
{
    QStringList out;
    for (const auto& it : items) {
        out << it.Name;
    }
    return out;
}

// The tie order itself is pinned by the table above; on long lists the sort
// must still put every item exactly once, most used first, also on inputs
// that drive a quicksort to its deepest recursion (already ordered ones).
TEST_F(CatalogTest, LongListsComeOutMostUsedFirstWithEveryItemOnce)
{
    struct Input {
        const char* label;
        // Gives the count for a position; std::function is needed because some of the lambdas
        // capture the generator.
        std::function<int(int)> count;
    };
    // A fixed seed repeats the same lists from run to run, so a failure can be reproduced.
    std::mt19937 gen(4);
    std::uniform_int_distribution<int> few(0, 3);
    std::uniform_int_distribution<int> many(0, 100000);
    const Input inputs[] = {
        {"AllUnused", [](int) { return 0; }},
        {"FewDistinct", [&](int) { return few(gen); }},
        {"ManyDistinct", [&](int) { return many(gen); }},
        {"Ascending", [](int i) { return i; }},
        {"Descending", [](int i) { return 5000 - i; }},
    };
    for (const Input& input : inputs) {
        QList<CatalogItem> items;
        for (int i = 0; i < 5000; ++i) {
            CatalogItem it;
            // The position serves as a unique name, which makes a lost or doubled item visible
            // even when all counts are equal.
            it.Name = QString::number(i);
            it.Count = input.count(i);
            items << it;
        }
        QList<CatalogItem> sorted = items;
        SortItemsByUse(sorted);
        ASSERT_EQ(sorted.size(), items.size()) << input.label;
        QStringList before = namesOf(items);
        QStringList after = namesOf(sorted);
        // Both name lists are put in the same text order, so equality means the same items
        // regardless of where the sort placed them.
        before.sort();
        after.sort();
        EXPECT_EQ(after, before) << input.label;
        for (qsizetype i = 1; i < sorted.size(); ++i) {
            // Stops at the first pair out of order instead of reporting thousands of them.
            ASSERT_GE(sorted[i - 1].Count, sorted[i].Count) << input.label << " at " << i;
        }
    }
}

TEST_F(CatalogTest, CountResetWritesEveryItemInFullFormAndTiesSortAsACB)
{
    writeItems(uR"([Main]
Category=K
[Category]
K=S<>T
[S]
Item1=m<>A<>2<><>u<>5
Item2=m<>B<><>10<><>1
Item3=m<>C<>1.5 [ml]<>3<><>
[T]
Item1=<>X<>0 []<>0<><>4
[Orphan]
Item1=<>Y<><><><>9
)"_s);
    ItemCount_AllReset();
    const QString text = itemText();
    // The line is written out in full: "2" becomes "2 [L]", the empty price becomes 0, and the
    // count goes from 5 to 0.
    EXPECT_TRUE(text.contains(u"Item1=m<>A<>2 [L]<>0<>u<>0\r\n"_s)) << text.toStdString();
    // An empty quantity becomes "0 []" without litres, and the price of 10 is kept.
    EXPECT_TRUE(text.contains(u"Item2=m<>B<>0 []<>10<><>0\r\n"_s));
    EXPECT_TRUE(text.contains(u"Item3=m<>C<>1.5 [ml]<>3<><>0\r\n"_s));
    EXPECT_TRUE(text.contains(u"Item1=<>X<>0 []<>0<><>0\r\n"_s));
    // The reset reaches sections through the category lists, so this one keeps its short form and
    // its 9.
    EXPECT_TRUE(text.contains(u"Item1=<>Y<><><><>9\r\n"_s)); // no category lists it
    GetItemList(u"S"_s);
    ItemSort();
    // All three counts are now 0, so the order follows the tie rule for three items and not the
    // former counts 5, 1 and none.
    EXPECT_EQ(names(), (QStringList{u"A"_s, u"C"_s, u"B"_s}));
}

TEST_F(CatalogTest, CountResetRewritesItemsUnderTheirOwnKeys)
{
    // Item2 was removed in the editor and not yet renumbered.
    writeItems(
        u"[Main]\nCategory=K\n[Category]\nK=S\n[S]\nItem1=<>A<>0 []<>0<><>2\nItem3=<>C<>0 []<>0<><>3\n"_s);
    ItemCount_AllReset();
    const QString text = itemText();
    // C stays under Item3. Numbering by list position would write it as Item2 and leave the old
    // Item3 line behind as a second copy.
    EXPECT_TRUE(text.contains(u"Item1=<>A<>0 []<>0<><>0\r\nItem3=<>C<>0 []<>0<><>0\r\n"_s))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"Item2"_s));
}

} // namespace
