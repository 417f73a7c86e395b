/*
 * Exercises the way from the purchase form's input to the files: the check of the boxes, the
 * building of the INI edits, the splitting of the shop text and the whole save. The tests start
 * from one valid input and change the boxes they are about, so a refusal can be traced to that
 * change. The save tests run against a real log and a real item file and hand the same SaveState
 * to repeated saves, which is how a retry finds the section it wrote before. They read results
 * back from the file as well as from the log in memory, because a save must leave the two equal.
 */
#include "purchase_fixture.h"
#include "support/RowName.h"

#include "catalog/mItemEditor.h"
#include "purchase/PurchaseForm.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace Form = purchase::Form;
using Form::Field;

namespace
{

// A valid input that passes the check as it stands. Quantity 300 times number 2 gives a content of
// 600, the upper limit for the used amount that the table's messages quote.
Form::Input filledInput()
{
    Form::Input in;
    in.date = QDate(2009, 3, 15);
    in.category = u"ケミカル"_s;
    in.subCategory = u"燃料添加剤"_s;
    in.maker = u"ワコーズ"_s;
    in.goods = u"フューエルワン"_s;
    in.quantity = u"300"_s;
    in.unit = u"ml"_s;
    // The kind in brackets before the name is the form SplitShop takes apart. Without it the
    // purchase is saved but the shop is not registered.
    in.place = u"[カー用品] オートバックス"_s;
    in.price = u"2480"_s;
    in.number = u"2"_s;
    in.used = u"0"_s;
    in.memo = u"一行目\n二行目"_s;
    return in;
}

// ---- The checks, in screen order ---------------------------------------------------------

struct CheckCase {
    const char* name;
    // A pointer to member, so a row can choose which box of the valid input it overwrites and one
    // test body serves all boxes.
    QString Form::Input::*box;
    const char16_t* text;
    // Compared only when a refusal is expected. In the rows that pass it is a filler.
    Field field;
    const char16_t* message; ///< nullptr: the check passes
    bool selectOnly = false;
};
void PrintTo(const CheckCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class FormCheckTest : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(FormCheckTest, RefusesWithTheMessageOfTheFirstFailingBox)
{
    const CheckCase& c = GetParam();
    Form::Input in = filledInput();
    // Overwrites a single box and leaves the rest valid, so no earlier box can be the one that is
    // refused.
    in.*c.box = QString::fromUtf16(c.text);
    const std::optional<Form::Refusal> refusal = Form::Check(in);
    if (!c.message) {
        // The streamed text is evaluated only if the expectation fails, that is when a refusal
        // exists, so reading through the optional here does not touch an empty one.
        EXPECT_FALSE(refusal.has_value()) << refusal->message.toStdString();
        return;
    }
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->message, QString::fromUtf16(c.message));
    EXPECT_EQ(refusal->field, c.field);
    EXPECT_EQ(refusal->selectOnly, c.selectOnly);
    // Nothing is built for a refused input.
    EXPECT_THROW(Form::BuildSave(in, u"S"_s), VbError);
}

using I = Form::Input;
// Rows sit in pairs around the limits: used 600 passes and 600.5 does not, price 2147483647 passes
// and longer numbers do not. Blank includes a space and the full-width space. "00" is a readable
// number with the value zero, so it gets the message about at least 1 and not the one about the
// format, and it is the one row with `selectOnly` set.
INSTANTIATE_TEST_SUITE_P(
    Table, FormCheckTest,
    ::testing::Values(
        CheckCase{"BlankCategory", &I::category, u" ", Field::Category, u"カテゴリーを入力してください。"},
        CheckCase{"BlankSubCategory", &I::subCategory, u"", Field::SubCategory,
                  u"サブカテゴリーを入力してください。"},
        CheckCase{"BlankGoods", &I::goods, u"　", Field::Goods, u"商品名を入力してください。"},
        CheckCase{"BlankMakerPasses", &I::maker, u"", Field::Category, nullptr},
        CheckCase{"BlankQuantity", &I::quantity, u"", Field::Quantity, u"内容量を入力してください。"},
        CheckCase{"QuantityNoNumber", &I::quantity, u"1.2.3", Field::Quantity,
                  u"内容量は0以上の数値で入力してください。"},
        CheckCase{"BlankPlace", &I::place, u"", Field::Place, u"購入店を入力してください。"},
        CheckCase{"BlankPrice", &I::price, u"", Field::Price, u"金額を入力してください。"},
        CheckCase{"PriceBeyondLong", &I::price, u"99999999999", Field::Price,
                  u"金額は0から2147483647までの整数で入力してください。"},
        // Beyond every integer type: refused before any conversion (the
        // sanitizer build reports a conversion that comes first).
        CheckCase{"PriceOfTwentyDigits", &I::price, u"12345678901234567890", Field::Price,
                  u"金額は0から2147483647までの整数で入力してください。"},
        CheckCase{"PriceWithAFraction", &I::price, u"2480.5", Field::Price,
                  u"金額は0から2147483647までの整数で入力してください。"},
        CheckCase{"PriceAtTheMaximumPasses", &I::price, u"2147483647", Field::Price, nullptr},
        CheckCase{"BlankNumber", &I::number, u"", Field::Number, u"個数を入力してください。"},
        CheckCase{"ZeroNumber", &I::number, u"00", Field::Number, u"個数は1以上を入力してください。", true},
        CheckCase{"NumberNoNumber", &I::number, u"2個", Field::Number,
                  u"個数は1から2147483647までの整数で入力してください。"},
        CheckCase{"OneNumberPasses", &I::number, u"1", Field::Number, nullptr},
        CheckCase{"BlankUsed", &I::used, u" ", Field::Used, u"使用内容量を入力してください。"},
        CheckCase{"UsedNoNumber", &I::used, u"半分", Field::Used,
                  u"使用内容量は0から600（内容量×個数）までの数値で入力してください。"},
        CheckCase{"UsedBeyondContent", &I::used, u"600.5", Field::Used,
                  u"使用内容量は0から600（内容量×個数）までの数値で入力してください。"},
        CheckCase{"UsedWholeContentPasses", &I::used, u"600", Field::Used, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Two boxes are blank, and the order of clearing is the reverse of the screen order. The goods box
// must win because it comes first on the screen, not because it was cleared first.
TEST(FormCheck, FirstBlankInScreenOrderWins)
{
    Form::Input in = filledInput();
    in.used.clear();
    in.goods.clear();
    EXPECT_EQ(Form::Check(in)->field, Field::Goods);
}

// ---- The keys of the record -------------------------------------------------------------

TEST(FormSave, WritesEveryKeyInOrderAsEveryReaderReadsIt)
{
    Form::Input in = filledInput();
    // With number 2 the content is 0.5 x 2 = 1, exactly the used amount set below, so the input is
    // still valid. The trailing zero must not reach the file: the key is written as 0.5.
    in.quantity = u"0.50"_s;
    in.used = u"１"_s; // full-width, as an input method types it
    // The blanks around the digit are dropped on writing, so the key holds plain 2.
    in.number = u" 2 "_s;
    in.photo = u"/home/user/oil.jpg"_s;
    const QList<mIniFile::IniEdit> edits = Form::BuildSave(in, u"S"_s);
    QStringList written;
    for (const mIniFile::IniEdit& e : edits) {
        EXPECT_EQ(e.section, u"S"_s);
        // An edit without a value removes its key. The marker makes such an edit visible in the
        // comparison, where an empty text would look like a key set to nothing.
        written << e.key + u'=' + e.value.value_or(u"<removed>"_s);
    }
    // Compares the order as well as the values. The line break of the memo becomes `<>`, since an
    // INI value has to stay on one line.
    EXPECT_EQ(written,
              (QStringList{u"Date=2009/03/15"_s, u"Category=ケミカル"_s, u"SubCategory=燃料添加剤"_s,
                           u"Maker=ワコーズ"_s, u"Goods=フューエルワン"_s, u"Quantity=0.5"_s, u"Unit=ml"_s,
                           u"Place=[カー用品] オートバックス"_s, u"Price=2480"_s, u"Number=2"_s, u"Used=1"_s,
                           u"Photo=/home/user/oil.jpg"_s, u"Memo=一行目<>二行目"_s}));

    // A memo of blanks and line breaks counts as empty. The expected value is an optional that
    // holds an empty text, so the key is set to nothing and not removed. Memo is the last key,
    // hence constLast().
    in.memo = u" \n "_s;
    EXPECT_EQ(Form::BuildSave(in, u"S"_s).constLast().value, std::optional<QString>(QString()));
}

struct ShopCase {
    const char* name;
    const char16_t* place;
    const char16_t* kind; ///< nullptr: not a shop text
    const char16_t* shop;
};
void PrintTo(const ShopCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class ShopSplitTest : public ::testing::TestWithParam<ShopCase>
{
};

TEST_P(ShopSplitTest, GivesKindAndName)
{
    const ShopCase& c = GetParam();
    const auto split = Form::SplitShop(QString::fromUtf16(c.place));
    // Returns before `shop` is looked at, which is null too in these rows.
    if (!c.kind) {
        EXPECT_FALSE(split.has_value());
        return;
    }
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->first, QString::fromUtf16(c.kind));
    EXPECT_EQ(split->second, QString::fromUtf16(c.shop));
}

// A text is a shop only with both a kind in brackets and a name that is not blank. In "[A] B] C"
// the name ends at the second bracket, giving A and B.
INSTANTIATE_TEST_SUITE_P(Table, ShopSplitTest,
                         ::testing::Values(ShopCase{"KindAndName", u"[ガソリンスタンド] 駅前SS",
                                                    u"ガソリンスタンド", u"駅前SS"},
                                           ShopCase{"FurtherPiecesIgnored", u"[A] B] C", u"A", u"B"},
                                           ShopCase{"NoKind", u"近所の店", nullptr, nullptr},
                                           ShopCase{"BlankName", u"[A] ", nullptr, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The whole save ----------------------------------------------------------------------

class FormSaveTest : public purchasetest::PurchaseLogTest
{
protected:
    // The item file registers the shop with a count of 2 and the additive with a count of 1, the
    // last field of each Item1 line. A save that registers its purchase raises them to 3 and 2,
    // which is what the tests look for.
    void SetUp() override
    {
        PurchaseLogTest::SetUp();
        testsupport::writeCp932(itemFile(),
                                u"[Main]\nVersion=1.00\nCategory=ショップ<>ケミカル\n"
                                "[Category]\nショップ=カー用品\nケミカル=燃料添加剤\n"
                                "[Column]\nショップ=0<>1<>0<>0<>1<>1\nケミカル=1<>1<>1<>1<>1<>1\n"
                                "[カー用品]\nItem1=<>オートバックス<><><><>2\n"
                                "[燃料添加剤]\nItem1=ワコーズ<>フューエルワン<>300 [ml]<>2480<><>1\n"_s);
        // A static path that the whole program shares, so it outlives the fixture and TearDown has
        // to clear it. Otherwise a later test would look for items in this test's folder.
        mItemEditor::ItemFilePath = itemFile();
        load();
    }
    void TearDown() override
    {
        mItemEditor::ItemFilePath.clear();
        PurchaseLogTest::TearDown();
    }
    QString itemFile() const { return path(u"Data/test.dat"_s); }
    // Reads the names from the file and not from the log in memory, so a section that was written
    // but not loaded is counted as well.
    QStringList sections() const
    {
        QStringList names;
        mIniFile::Ini_EnumSection(names, logFile());
        return names;
    }

    // A fixed time, because a new section is named after it. The hour has no leading zero in that
    // name: 2009/03/15 8:05:09.
    const QDateTime now{QDate(2009, 3, 15), QTime(8, 5, 9)};
    // Carried from one save to the next within a test. `savedSection` stays empty until a save has
    // succeeded.
    Form::SaveState state;
};

TEST_F(FormSaveTest, NewPurchaseGetsASectionOfItsOwnAndIsRegisteredOnce)
{
    // Occupies the very name that `now` would give. The new purchase must move on to the next free
    // second, 8:05:10, and leave this one as it is.
    writeLog(purchasetest::Purchase(u"2009/03/15 8:05:09"_s, u"先客"_s, u"1"_s, u"1"_s, u"0"_s));
    load();
    const QString section = Form::Save(filledInput(), log, state, now);
    EXPECT_EQ(section, u"2009/03/15 8:05:10"_s);
    EXPECT_EQ(stored(u"2009/03/15 8:05:09"_s, u"Goods"_s), u"先客"_s);
    EXPECT_EQ(stored(section, u"Goods"_s), u"フューエルワン"_s);
    // The list, the total and the picker see it at once.
    EXPECT_EQ(log.LogCount(), 2);
    // 1200 is the price the fixture's Purchase() writes. The new price counts once although the
    // number is 2, so the price is that of the whole purchase.
    EXPECT_EQ(log.TotalPrice(), 1200 + 2480);
    EXPECT_TRUE(testsupport::leftoverTemps(path(u"Data/Car"_s)).isEmpty());

    mItemEditor::GetItemList(u"カー用品"_s);
    EXPECT_EQ(mItemEditor::ItemList[0].Count, 3);
    mItemEditor::GetItemList(u"燃料添加剤"_s);
    EXPECT_EQ(mItemEditor::ItemList[0].Count, 2);

    // A retry (a later step failed) writes the same record and counts nothing twice.
    EXPECT_EQ(Form::Save(filledInput(), log, state, now.addSecs(30)), section);
    // The retry ran 30 seconds later and could have taken a new name. The remembered section keeps
    // it to the same record, so there are still two sections: the one that was there and the saved
    // one.
    EXPECT_EQ(sections().size(), 2);
    mItemEditor::GetItemList(u"カー用品"_s);
    EXPECT_EQ(mItemEditor::ItemList[0].Count, 3);
}

TEST_F(FormSaveTest, FailedWriteChangesNothingAndARetryWritesOneRecord)
{
    writeLog(purchasetest::Purchase(u"A"_s, u"先客"_s, u"1"_s, u"1"_s, u"0"_s));
    const QByteArray before = testsupport::readBytes(logFile());
    // Takes the write permission from the log, so the save fails at the file itself after the
    // input has passed the check.
    QFile::setPermissions(logFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(purchasetest::errorNumberOf([&] { Form::Save(filledInput(), log, state, now); }),
              vberr::SaveError);
    EXPECT_EQ(testsupport::readBytes(logFile()), before);
    // Must stay empty after a failure. A name kept here would tell the retry that the record
    // already exists.
    EXPECT_TRUE(state.savedSection.isEmpty());
    // Registration follows a successful write, so the shop's count is still 2.
    mItemEditor::GetItemList(u"カー用品"_s);
    EXPECT_EQ(mItemEditor::ItemList[0].Count, 2);

    QFile::setPermissions(logFile(), QFile::ReadOwner | QFile::WriteOwner);
    // Drops the messages of the failed attempt before the retry.
    ui->clear();
    Form::Save(filledInput(), log, state, now);
    // The failed attempt used up no name: the retry takes the first one for `now`, and the new
    // section stands after the existing one.
    EXPECT_EQ(sections(), (QStringList{u"A"_s, u"2009/03/15 8:05:09"_s}));
}

TEST_F(FormSaveTest, EditKeepsTheSectionAndTheLogSeesTheNewValues)
{
    writeLog(purchasetest::Purchase(u"E"_s, u"旧名"_s, u"300"_s, u"1"_s, u"100"_s));
    load();
    Form::Input in = filledInput();
    in.edit = true;
    in.editSection = u"E"_s;
    in.used = u"150"_s;
    in.price = u"3000"_s;
    // The record as it was when the form opened. It is taken from the log before the save, after
    // load() has read the section.
    state.record = log.Loaded(u"E"_s);
    EXPECT_EQ(Form::Save(in, log, state, now), u"E"_s);
    EXPECT_EQ(sections(), QStringList{u"E"_s});
    // No load() between the save and this line: the save itself brings the log up to date.
    EXPECT_EQ(log.Used(0), 150.0F);
    EXPECT_EQ(log.TotalPrice(), 3000);
    // A booking after the edit starts from the stored amount.
    log.ExtractionUsed(u"E"_s, 50);
    // 150 from the edit plus 50 gives 200. Starting from the amount before the edit would give 100
    // + 50 = 150.
    EXPECT_EQ(stored(u"E"_s, u"Used"_s), u"200"_s);
}

TEST_F(FormSaveTest, ShopWithoutKindIsSavedButNotRegistered)
{
    // No log exists yet in this test, so the save also has to create the file.
    Form::Input in = filledInput();
    in.place = u"近所の店"_s;
    const QString section = Form::Save(in, log, state, now);
    EXPECT_EQ(stored(section, u"Place"_s), u"近所の店"_s);
    // Leaving the shop out of the item list is a normal outcome and must not show a message.
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u' ').toStdString();
    mItemEditor::GetSubCategory(u"ショップ"_s);
    EXPECT_EQ(mItemEditor::SubCategoryList, QStringList{u"カー用品"_s});
}

} // namespace
