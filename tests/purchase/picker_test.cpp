/*
 * Tests the rules of the item picker without its window: which purchases are offered, how stored
 * entries mark them, how many may be ticked and which amounts fit. The fixture writes seven
 * purchases, loads the log and then fills the picker from it for one sub-category. Tests find
 * items by section, because an item's index in the picker can differ from its position in the log.
 * Refusals come back as an optional message, but no message does not prove that the input was
 * taken, since some input is dropped silently.
 */
#include "purchase_fixture.h"
#include "support/RowName.h"

#include "purchase/ItemPicker.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using purchase::ItemPicker;
using purchasetest::Purchase;

namespace
{

/// A purchase list of fuel additives (and one oil, another sub-category).
class PickerTest : public purchasetest::PurchaseLogTest
{
protected:
    void SetUp() override
    {
        PurchaseLogTest::SetUp();
        // Content is quantity × number. A has 2 and is used up, B has 0.5 of 2 left, C is
        // untouched with 0.5, D has 2 of 3 left and E 2 of 5. The used amount of F is no number.
        writeLog(Purchase(u"A"_s, u"満タン"_s, u"1"_s, u"2"_s, u"2"_s, u"2009/01/01"_s) +
                 Purchase(u"B"_s, u"半分"_s, u"1"_s, u"2"_s, u"1.5"_s, u"2009/01/02"_s) +
                 Purchase(u"C"_s, u"新品"_s, u"0.5"_s, u"1"_s, u"0"_s, u"2009/01/03"_s) +
                 purchasetest::Section(
                     u"O"_s, {{u"Date"_s, u"2009/01/04"_s}, {u"SubCategory"_s, u"エンジンオイル"_s}}) +
                 Purchase(u"D"_s, u"三本"_s, u"1"_s, u"3"_s, u"1"_s, u"2009/01/05"_s) +
                 Purchase(u"E"_s, u"五本"_s, u"1"_s, u"5"_s, u"3"_s, u"2009/01/06"_s) +
                 Purchase(u"F"_s, u"壊れ"_s, u"1"_s, u"1"_s, u"不明"_s, u"2009/01/07"_s));
        load();
        picker.Load(log, ItemPicker::kFuelAdditive);
    }

    int32_t indexOf(const QString& section) const
    {
        // The search covers every item, also those not offered as rows. The result -1 is no valid
        // index.
        for (int32_t i = 0; i < picker.ItemCount(); ++i) {
            if (picker.Item(i).Section == section) {
                return i;
            }
        }
        return -1;
    }
    QStringList rowSections() const
    {
        QStringList sections;
        // Rows() holds indexes into the picker's items, not positions in the log.
        for (const int32_t i : picker.Rows()) {
            sections << picker.Item(i).Section;
        }
        return sections;
    }

    ItemPicker picker;
};

TEST_F(PickerTest, OffersThePurchasesOfTheSubCategoryThatAreNotUsedUp)
{
    EXPECT_TRUE(picker.Readed());
    // Only the oil is left out here. A and F are items too, and it is Rows() that drops them.
    ASSERT_EQ(picker.ItemCount(), 6);
    const UsedItemRecord& d = picker.Item(indexOf(u"D"_s));
    EXPECT_EQ(d.ItemName, u"三本"_s);
    EXPECT_EQ(d.Count, 3);
    EXPECT_EQ(d.Used, 1.0F);
    EXPECT_EQ(d.Key, 4); // its position in the whole purchase list
    EXPECT_FALSE(d.Regist || d.Checked);
    // Used up (A) and unreadable (F) are not offered.
    EXPECT_EQ(rowSections(), (QStringList{u"B"_s, u"C"_s, u"D"_s, u"E"_s}));
    EXPECT_FALSE(picker.NeedsLoad(QString()));
    EXPECT_TRUE(picker.NeedsLoad(u"x"_s));
}

TEST_F(PickerTest, StoredEntriesMarkTheirPurchasesBySectionAlone)
{
    // Entries are separated by "$$" and hold maker, goods, amount, unit, section and a flag. The
    // plain word and the empty entry are passed over. The maker and goods given for E are not its
    // own, yet it is found.
    picker.MarkStored(u"別名<>別品<>1<>L<>E<>True$$plain word$$$$他<>品<>0.5<>ml<>A<>False"_s);
    const UsedItemRecord& e = picker.Item(indexOf(u"E"_s));
    EXPECT_TRUE(e.Regist && e.Checked);
    EXPECT_EQ(e.Use, 1.0F);
    // The log says 3 used. This record's own 1 is taken out of that, which leaves 2 for the
    // others.
    EXPECT_EQ(e.Used, 2.0F);
    // E and A are counted, although the entry of A ends in False.
    EXPECT_EQ(picker.CheckCount(), 2);
    // A used up purchase this record uses stays offered.
    EXPECT_TRUE(rowSections().contains(u"A"_s));
}

TEST_F(PickerTest, DamagedStoredEntryMarksNothing)
{
    // One entry has too few fields, one an amount that is no number, one a flag that is neither
    // True nor False.
    for (const QString& entry : {u"E<>1<>L"_s, u"M<>N<>x<>L<>E<>True"_s, u"M<>N<>1<>L<>E<>Yes"_s}) {
        // The good entry for D stands before the damaged one, so this shows that a late failure
        // leaves no earlier mark behind.
        EXPECT_EQ(purchasetest::errorNumberOf([&] { picker.MarkStored(u"M<>N<>1<>L<>D<>True$$"_s + entry); }),
                  vberr::TypeMismatch)
            << entry.toStdString();
        EXPECT_EQ(picker.CheckCount(), 0);
        EXPECT_FALSE(picker.Item(indexOf(u"D"_s)).Regist);
    }
}

TEST_F(PickerTest, FuelAdditivesTakeFiveTicksAndOtherSubCategoriesOne)
{
    QString text;
    for (int i = 0; i < 6; ++i) {
        text += Purchase(u"P"_s + QString::number(i), u"品"_s, u"1"_s, u"1"_s, u"0"_s);
    }
    writeLog(text);
    load();
    picker.Load(log, ItemPicker::kFuelAdditive);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_FALSE(picker.Tick(i, true).has_value());
    }
    EXPECT_EQ(picker.Tick(5, true), std::optional<QString>(u"入力可能なアイテムは５個までです。"_s));
    EXPECT_FALSE(picker.Item(5).Checked);
    EXPECT_EQ(picker.CheckCount(), 5);
    // Taking one tick back makes room for the sixth purchase.
    EXPECT_FALSE(picker.Tick(0, false).has_value());
    EXPECT_FALSE(picker.Tick(5, true).has_value());

    // The sub-category must match exactly: with a trailing blank nothing is found.
    picker.Load(log, u"燃料添加剤 "_s);
    EXPECT_EQ(picker.ItemCount(), 0);
    writeLog(purchasetest::Section(u"X"_s, {{u"SubCategory"_s, u"オイル"_s}}) +
             purchasetest::Section(u"Y"_s, {{u"SubCategory"_s, u"オイル"_s}}));
    load();
    picker.Load(log, u"オイル"_s);
    EXPECT_FALSE(picker.Tick(0, true).has_value());
    EXPECT_EQ(picker.Tick(1, true), std::optional<QString>(u"入力可能なアイテムは１個です。"_s));
    EXPECT_EQ(picker.CheckCount(), 1);
}

struct AmountCase {
    const char* name;
    const char16_t* section;
    const char16_t* typed;
    float use;    ///< Use afterwards
    bool refused; ///< the message is shown
};
void PrintTo(const AmountCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class AmountTest : public PickerTest, public ::testing::WithParamInterface<AmountCase>
{
};

TEST_P(AmountTest, KeepsTheUseWithinWhatIsLeft)
{
    const AmountCase& c = GetParam();
    const int32_t i = indexOf(QString::fromUtf16(c.section));
    // Starting from 0.25 tells an amount left alone (0.25) from one reset by a refusal (0).
    picker.SetUse(i, u"0.25"_s);
    const std::optional<QString> message = picker.SetUse(i, QString::fromUtf16(c.typed));
    EXPECT_EQ(message.has_value(), c.refused);
    if (message) {
        const UsedItemRecord& r = picker.Item(i);
        EXPECT_EQ(*message, r.Maker + u' ' + r.ItemName +
                                u"の使用済内容量と使用内容量が不正な値です。再入力してください。"_s);
    }
    EXPECT_EQ(picker.Item(i).Use, c.use);
}

// C has 0.5 left, so 0.5 fits and 0.6 does not. D has 1 × 3 with 1 used, so 2 is the most it
// takes.
INSTANTIATE_TEST_SUITE_P(Table, AmountTest,
                         ::testing::Values(AmountCase{"WholeContentAccepted", u"C", u"0.5", 0.5F, false},
                                           AmountCase{"BeyondContentRefused", u"C", u"0.6", 0, true},
                                           AmountCase{"NoNumberChangesNothing", u"C", u"abc", 0.25F, false},
                                           AmountCase{"WhatIsLeftAccepted", u"D", u"2", 2, false},
                                           AmountCase{"MoreThanIsLeftRefused", u"D", u"3", 0, true},
                                           // Rounding each amount would let 2.4 + 1 pass as 2 + 1.
                                           AmountCase{"FractionsAreNotRounded", u"D", u"2.4", 0, true},
                                           AmountCase{"NegativeRefused", u"D", u"-1", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickerTest, RefusedAmountOfABookedPurchaseKeepsTheBookedOneSilently)
{
    picker.MarkStored(u"M<>N<>1<>L<>E<>True"_s);
    const int32_t e = indexOf(u"E"_s);
    // Others use 2 of its 5.
    EXPECT_FALSE(picker.SetUse(e, u"3.5"_s).has_value()) << "no message for a booked purchase";
    EXPECT_EQ(picker.Item(e).Use, 1.0F);
    EXPECT_FALSE(picker.SetUse(e, u"3"_s).has_value());
    EXPECT_EQ(picker.Item(e).Use, 3.0F);
}

TEST_F(PickerTest, OkNeedsAnAmountForEveryTickedRow)
{
    const int32_t d = indexOf(u"D"_s);
    picker.Tick(d, true);
    // Ticking alone leaves the amount at 0, which is refused.
    EXPECT_EQ(picker.Accept(),
              std::optional<QString>(u"ワコーズ 三本の使用内容量は、1以上を入力してください。"_s));
    picker.SetUse(d, u"0.5"_s);
    EXPECT_FALSE(picker.Accept().has_value());
    EXPECT_FALSE(picker.Cancel());

    picker.CancelPick();
    EXPECT_TRUE(picker.Cancel());
    EXPECT_TRUE(picker.Item(d).Checked); // shown again by the next opening
    // Six items have the indexes 0 to 5, so 6 is the first one outside.
    EXPECT_EQ(purchasetest::errorNumberOf([&] { picker.Item(6); }), vberr::SubscriptOutOfRange);
}

} // namespace
