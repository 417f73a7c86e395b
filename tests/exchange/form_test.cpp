/*
 * Drives the form fExchange, and the functions that open it or remove an entry, as a user would,
 * against a fake purchase list and fake pickers. A test fills the fields, answers a pick through a
 * picker and presses the input button, then compares the messages, the part's log and the journal
 * of bookings. The rule behind many of them is that log and purchase list change together or not
 * at all, and that bookings are the difference between the stored entry and the final picks.
 * part() has to run before addEntry, which writes into the log it opened.
 */
#include "form_fixture.h"

#include "common/files/SaveJournal.h"
#include "exchange/ui/ExPartForms.h"
#include "exchange/ui/fExchange.h"
#include "support/Modal.h"
#include "support/RowName.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using exchangeform::ExchangeFormTest;
using exchangeform::Purchase;
using exchangeform::Stored;

namespace
{

/// Fills every field but the item, as a user types them.
void fillTexts(fExchange& f)
{
    f.txtOd->setText(u"12420"_s);
    f.cmbPlaceCategory->setEditText(u"ディーラー"_s);
    f.cmbPlace->setEditText(u"D1"_s);
    // The part operations test later expects this 2000 to survive a cancelled edit.
    f.txtPrice->setText(u"2000"_s);
}

QStringList entries(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

class FormTest : public ExchangeFormTest
{
public:
    /// A pick in the field of `slot` that the picker answers with `candidates`.
    void pick(fExchange& f, int slot, const QList<UsedItemRecord>& candidates, bool cancel = false)
    {
        // The answer has to be in place before the click, because the form reads the picker during
        // it. Slot 0 is the item and 1 to 3 the extend fields, so slot 1 belongs to
        // cmbExtendItem[0]. The index holds for the first form a test makes, as further forms
        // append their pickers behind.
        pickers.at(static_cast<size_t>(slot))->candidates = candidates;
        pickers.at(static_cast<size_t>(slot))->cancel = cancel;
        f.ItemField_Click(slot, fExchange::kPick);
    }
};

// ---- Presets ------------------------------------------------------------------------

TEST_F(FormTest, NewEntryShowsThePartAndTheSlotsItsLogKeeps)
{
    exchange::ExPart& oil = part();
    fExchange f(oil);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u", "_s).toStdString();
    EXPECT_EQ(f.windowTitle(), u"エンジンオイル交換の入力"_s);
    EXPECT_EQ(f.cmdInput->text(), u"入力"_s);
    EXPECT_EQ(entries(f.cmbParts), QStringList{u"エンジンオイル"_s});
    EXPECT_FALSE(f.cmbParts->isEnabled());
    EXPECT_EQ(f.dtpDate->date(), QDate(2009, 3, 15));
    // The fixed entries take indexes 0 to 2. A chosen item is shown as index 3, which is what the
    // tests below look for.
    const QStringList fixed{u"選択してください"_s, u"一覧から選択"_s, u"購入リストに新規で追加"_s};
    EXPECT_EQ(entries(f.cmbItem), fixed);
    EXPECT_EQ(f.cmbItem->currentIndex(), 0);

    EXPECT_TRUE(f.fraExtendItem->isEnabled());
    EXPECT_EQ(f.lblExtendItem[0]->text(), u"オイル添加剤"_s);
    EXPECT_EQ(f.lblExtendItem[1]->text(), u"フラッシングオイル"_s);
    // The oil definition keeps two extend items in its log, so the third slot has to stay
    // disabled.
    EXPECT_TRUE(f.cmbExtendItem[1]->isEnabled());
    EXPECT_EQ(entries(f.cmbExtendItem[0]), fixed);
    EXPECT_FALSE(f.cmbExtendItem[2]->isEnabled());
    EXPECT_FALSE(f.lblExtendItem[2]->isEnabled());

    // The place kinds in catalogue order; the places of the first, most used first.
    EXPECT_EQ(entries(f.cmbPlaceCategory), (QStringList{u"ディーラー"_s, u"カー用品店"_s}));
    // The item file lists D1 first, but D2 was used five times and D1 twice.
    EXPECT_EQ(entries(f.cmbPlace), (QStringList{u"D2"_s, u"D1"_s}));
    EXPECT_EQ(f.cmbPlace->currentText(), u"D2"_s);
}

// The tags of the extend items, the slots that should then be enabled, and whether the frame
// around them is.
struct SlotCase {
    const char* name;
    bool isExtend;
    std::vector<QString> tags;
    std::vector<bool> enabled;
    bool frame;
};

void PrintTo(const SlotCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class SlotPresetTest : public FormTest, public ::testing::WithParamInterface<SlotCase>
{
};

TEST_P(SlotPresetTest, OnlyExtendItemsTheLogKeepsCanBePicked)
{
    exchange::PartDefinition d = exchangeform::OilDefinition();
    d.isExtend = GetParam().isExtend;
    // Starting from the two items of the oil definition, this drops items or adds default ones;
    // each gets its tag and label text in the loop.
    d.extend.resize(GetParam().tags.size());
    for (size_t i = 0; i < d.extend.size(); ++i) {
        d.extend[i].tag = GetParam().tags[i];
        d.extend[i].text = u"拡張"_s + QString::number(i);
    }
    fExchange f(part(d));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f.cmbExtendItem[i]->isEnabled(), GetParam().enabled[i]) << i;
        EXPECT_EQ(f.lblExtendItem[i]->isEnabled(), GetParam().enabled[i]) << i;
    }
    EXPECT_EQ(f.fraExtendItem->isEnabled(), GetParam().frame);
    EXPECT_TRUE(f.Entry().extend == (std::array<QString, 3>{})); // disabled slots hand back nothing
}

// ExtendFlagOff keeps two tagged items, so the flag alone must disable them. The frame is enabled
// as soon as one slot is.
INSTANTIATE_TEST_SUITE_P(
    Definitions, SlotPresetTest,
    ::testing::Values(SlotCase{"ThreeExtends", true, {u"T0"_s, u"T1"_s, u"T2"_s}, {true, true, true}, true},
                      SlotCase{"ExtendFlagOff", false, {u"T0"_s, u"T1"_s}, {false, false, false}, false},
                      SlotCase{"FlagOnButNone", true, {}, {false, false, false}, false},
                      // An item without a tag is never written: nothing may be booked for it.
                      SlotCase{"ItemWithoutTag", true, {u"T0"_s, QString()}, {true, false, false}, true}));

TEST_F(FormTest, EditShowsTheStoredEntry)
{
    exchange::ExPart& oil = part();
    // A converted log's plain item, and a four-field extend value.
    exchange::ExLogData e = addEntry(u"不明"_s, u"M<>N<>0.5<>L"_s);
    e.extend[1] = Stored(u"C"_s, 1);
    // addEntry fills only the first extend value, so the second is put in by editing the entry
    // under its key.
    ASSERT_TRUE(oil.log()->edit(e.key, e));
    fExchange f(oil);
    f.PrepareEdit(oil.log()->entries().front());

    EXPECT_EQ(f.windowTitle(), u"エンジンオイル交換の編集"_s);
    EXPECT_EQ(f.cmdInput->text(), u"編集"_s);
    EXPECT_EQ(f.dtpDate->date(), QDate(2009, 1, 10));
    EXPECT_EQ(f.txtOd->text(), u"12000"_s);
    EXPECT_EQ(f.txtPrice->text(), u"1500"_s);
    // The log stores line breaks as "<>". The form shows them as newlines and Entry() turns them
    // back, so the memo makes the round trip unchanged.
    EXPECT_EQ(f.txtMemo->toPlainText(), u"一行目\n二行目"_s);
    EXPECT_EQ(f.cmbItem->currentIndex(), 3);
    // A stored text without separators is shown as it stands, while four fields such as
    // M<>N<>0.5<>L are shown as maker, name and amount.
    EXPECT_EQ(f.cmbItem->currentText(), u"不明"_s);
    EXPECT_EQ(f.cmbExtendItem[0]->currentText(), u"[M] N [0.5L]"_s);
    EXPECT_EQ(f.cmbExtendItem[1]->currentText(), u"[MC] NC [1L]"_s);
    // The stored kind and place, while the list still holds the first kind's shops.
    EXPECT_EQ(f.cmbPlaceCategory->currentText(), u"ディーラー"_s);
    EXPECT_EQ(f.cmbPlace->currentText(), u"D2"_s);
    // Nothing picked: the stored texts go back unchanged.
    const exchange::ExLogData back = f.Entry();
    // A converted text must not be rewritten into the six-field form merely because the entry was
    // opened.
    EXPECT_EQ(back.item, u"不明"_s);
    EXPECT_EQ(back.extend[0], u"M<>N<>0.5<>L"_s);
    EXPECT_EQ(back.extend[1], Stored(u"C"_s, 1));
    EXPECT_EQ(back.memo, u"一行目<>二行目"_s);
}

// ---- Checks -------------------------------------------------------------------------

struct CheckCase {
    const char* name;
    // Runs on a form that would pass every check, so what it spoils is the only fault.
    std::function<void(fExchange&)> spoil;
    const char16_t* message;
    // The object name of the widget that should get the focus, looked up with findChild.
    const char* focus;
};

void PrintTo(const CheckCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class CheckOrderTest : public FormTest, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(CheckOrderTest, TheFirstMissingFieldIsNamedAndTakesTheFocus)
{
    fExchange f(part());
    fillTexts(f);
    pick(f, 0, {Purchase(u"A"_s, 4, true)});
    GetParam().spoil(f);
    // Widgets get the keyboard focus only in an active window, so the form has to be shown and
    // activated before focus can be checked.
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, testsupport::kPatience));
    // The focus starts on the button, so that finding it in the field afterwards proves the form
    // moved it there.
    f.cmdInput->setFocus();
    f.cmdInput_Click();

    ASSERT_EQ(ui->messageTexts(), QStringList{QString::fromUtf16(GetParam().message)});
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::None);
    const auto* field = f.findChild<QWidget*>(QString::fromLatin1(GetParam().focus));
    ASSERT_NE(field, nullptr);
    // An editable combo passes its focus to its line edit.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()); },
                        testsupport::kPatience))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    // A refused input leaves the form open for correction and has booked and saved nothing.
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(purchase->calls.isEmpty()) << purchase->calls.join(u", "_s).toStdString();
    EXPECT_TRUE(f.LogChanged() == false);
}

// The first row spoils odometer, price and item together, and only the odometer may be named,
// which fixes where the checks begin. Texts of spaces only, as in the odometer and place kind
// rows, count as missing.
INSTANTIATE_TEST_SUITE_P(
    ScreenOrder, CheckOrderTest,
    ::testing::Values(CheckCase{"OdometerBeforeAll",
                                [](fExchange& f) {
                                    f.txtOd->setText(u"  "_s);
                                    f.txtPrice->clear();
                                    f.ItemField_Click(0, fExchange::kNothing);
                                },
                                u"総走行距離を入力してください。", "txtOd"},
                      CheckCase{"ItemNotChosen",
                                [](fExchange& f) { f.ItemField_Click(0, fExchange::kNothing); },
                                u"アイテムを入力してください。", "cmbItem"},
                      CheckCase{"PlaceKindBlank",
                                [](fExchange& f) { f.cmbPlaceCategory->setEditText(u" "_s); },
                                u"交換場所カテゴリーを入力してください。", "cmbPlaceCategory"},
                      CheckCase{"PlaceBlank", [](fExchange& f) { f.cmbPlace->setEditText(QString()); },
                                u"交換場所を入力してください。", "cmbPlace"},
                      CheckCase{"PriceBlank", [](fExchange& f) { f.txtPrice->clear(); },
                                u"工賃を入力してください。", "txtPrice"}));

// ---- Picks --------------------------------------------------------------------------

TEST_F(FormTest, APickOfFourLitresShowsItAsEntryThreeAndKeepsItsEntry)
{
    fExchange f(part());
    UsedItemRecord oil = Purchase(u"S1"_s, 4, true);
    oil.Maker = u"Castrol"_s;
    oil.ItemName = u"EDGE"_s;
    // The unticked row stands first, so the form has to look for the ticked one instead of taking
    // the first candidate.
    pick(f, 0, {Purchase(u"A"_s, 0, false), oil});

    // The picker is asked for the part's sub-category together with the stored text, which is
    // empty for a new entry.
    EXPECT_EQ(pickers[0]->requests, QStringList{u"エンジンオイル | "_s});
    EXPECT_EQ(f.cmbItem->count(), 4);
    EXPECT_EQ(f.cmbItem->currentIndex(), 3);
    EXPECT_EQ(f.cmbItem->itemText(3), u"[Castrol] EDGE [4L]"_s);
    // The fields are maker, name, used amount, unit, purchase section and the registered flag. The
    // section is what a booking refers to later, so it has to travel with the text.
    EXPECT_EQ(f.ItemTag(0), u"Castrol<>EDGE<>4<>L<>S1<>True"_s);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(FormTest, ACancelledOrRefusedPickLeavesTheFieldAsItWas)
{
    fExchange f(part());
    pick(f, 1, {Purchase(u"A"_s, 2, true)});
    ASSERT_EQ(f.cmbExtendItem[0]->currentIndex(), 3);

    // The picker holds a ticked row, yet after a cancel it must be ignored.
    pick(f, 1, {Purchase(u"B"_s, 1, true)}, true);
    EXPECT_EQ(f.cmbExtendItem[0]->currentIndex(), 3);
    EXPECT_EQ(f.cmbExtendItem[0]->currentText(), u"[MA] NA [2L]"_s);
    EXPECT_EQ(f.ItemTag(1), Stored(u"A"_s, 2));

    // Two ticked rows do not fit one field: refused, nothing taken.
    pick(f, 1, {Purchase(u"B"_s, 1, true), Purchase(u"C"_s, 1, true)});
    EXPECT_EQ(ui->messageTexts(),
              QStringList{u"この欄に入力できるアイテムは１個です。１個だけ選んでください。"_s});
    EXPECT_EQ(f.cmbExtendItem[0]->currentText(), u"[MA] NA [2L]"_s);
    EXPECT_EQ(f.ItemTag(1), Stored(u"A"_s, 2));
}

TEST_F(FormTest, WithoutThePurchaseListAPickIsReportedAndAnEditStillSaves)
{
    // This destroys the FakePurchase, so the fixture's `purchase` pointer is dangling from here on
    // and must not be used in this test.
    mRovana::gobjPurchase.reset();
    // The factory now hands out null pickers, so both a pick and a new purchase have to end in a
    // message instead of a call on them.
    shell::Services().extractItem = [](QWidget*) { return std::unique_ptr<shell::IExtractItem>(); };
    exchange::ExPart& oil = part();
    const exchange::ExLogData e = addEntry(Stored(u"A"_s, 4), Stored(u"B"_s, 1));
    fExchange f(oil);
    f.PrepareEdit(oil.log()->entries().front());

    f.ItemField_Click(0, fExchange::kPick);
    EXPECT_EQ(ui->messageTexts(), QStringList{u"交換ログ　アイテム抽出エラー"_s});
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    // The failed pick must not leave the list on its "pick" entry; the stored item stays shown.
    EXPECT_EQ(f.cmbItem->currentIndex(), 3);
    f.ItemField_Click(1, fExchange::kNewPurchase);
    EXPECT_EQ(ui->messageTexts().value(1), u"交換ログ　拡張アイテム選択エラー"_s);
    EXPECT_EQ(f.cmbExtendItem[0]->currentIndex(), 3);

    // Drops the two pick errors, so the check below sees only messages of the save.
    ui->clear();
    f.txtPrice->setText(u"1800"_s);
    f.cmdInput_Click();
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u", "_s).toStdString();
    // Both stored texts are unchanged, so there is nothing to book, and the save succeeds without
    // a purchase list.
    EXPECT_EQ(f.result(), QDialog::Accepted);
    ASSERT_EQ(oil.log()->entries().size(), 1u);
    EXPECT_EQ(oil.log()->entries()[0].price, 1800);
    EXPECT_EQ(oil.log()->entries()[0].item, e.item);
    EXPECT_EQ(oil.log()->entries()[0].extend[0], e.extend[0]);
}

// An extend item is bought under its own category: the purchase form opens
// with it, not with the part's (an additive filed under オイル would never be
// registered in the catalogue).
TEST_F(FormTest, AddingAPurchaseOpensTheListFormAndReloadsThePicker)
{
    fExchange f(part());
    // Gives the field a chosen item first, so the test can show that adding a purchase does not
    // disturb it.
    pick(f, 2, {Purchase(u"A"_s, 1, true)});
    f.ItemField_Click(2, fExchange::kNewPurchase);
    f.ItemField_Click(0, fExchange::kNewPurchase);
    EXPECT_EQ(purchase->calls,
              (QStringList{u"LogInput ケミカル フラッシングオイル"_s, u"LogInput オイル エンジンオイル"_s}));
    // Picker 2 already has the request of the pick above, so only its last one counts. Picker 0
    // was never asked to pick and holds the reload alone.
    EXPECT_EQ(pickers[2]->requests.last(), u"Readed False"_s);
    EXPECT_EQ(pickers[0]->requests, QStringList{u"Readed False"_s});
    // The fields show what they showed before.
    EXPECT_EQ(f.cmbExtendItem[1]->currentIndex(), 3);
    EXPECT_EQ(f.cmbItem->currentIndex(), 0);
}

// ---- Bookings -----------------------------------------------------------------------

struct BookingCase {
    const char* name;
    /// The stored item and first extend item of the edited entry; no edit when null.
    const char16_t* storedItem;
    const char16_t* storedAdditive;
    // What the user does between opening the form and pressing the button.
    std::function<void(FormTest&, fExchange&)> act;
    // The expected journal, in booking order: "Used" takes an amount from a purchase, "Undo" gives
    // it back.
    QStringList calls;
    QString item;
    QString additive;
};

void PrintTo(const BookingCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class BookingTest : public FormTest, public ::testing::WithParamInterface<BookingCase>
{
};

TEST_P(BookingTest, OkBooksWhatChangedSinceTheStoredEntry)
{
    const BookingCase& row = GetParam();
    exchange::ExPart& oil = part();
    std::optional<fExchange> f;
    f.emplace(oil);
    // A null item means a new entry. A row that edits an entry without an additive gives u"" for
    // it, not null, so the two cases stay apart.
    if (row.storedItem) {
        addEntry(QString::fromUtf16(row.storedItem), QString::fromUtf16(row.storedAdditive));
        f->PrepareEdit(oil.log()->entries().front());
    } else {
        fillTexts(*f);
    }
    row.act(*this, *f);
    f->cmdInput_Click();

    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u", "_s).toStdString();
    EXPECT_EQ(purchase->calls, row.calls);
    // One entry in both modes: an edit replaces the stored one and does not add a second.
    ASSERT_EQ(oil.log()->entries().size(), 1u);
    EXPECT_EQ(oil.log()->entries()[0].item, row.item);
    EXPECT_EQ(oil.log()->entries()[0].extend[0], row.additive);
    EXPECT_TRUE(f->LogChanged());
}

// Nothing is booked while picking; the journal is worked out when the button is pressed. Unticking
// the stored purchase and choosing "nothing" come to the same, an Undo of the stored amount and an
// empty value. A field left alone books nothing, even when the entry is saved for another change.
INSTANTIATE_TEST_SUITE_P(
    Picks, BookingTest,
    ::testing::Values(
        BookingCase{"NewPickA",
                    nullptr,
                    nullptr,
                    [](FormTest& t, fExchange& f) { t.pick(f, 0, {Purchase(u"A"_s, 4, true)}); },
                    {u"Used A 4"_s},
                    Stored(u"A"_s, 4),
                    {}},
        BookingCase{"NewPickAThenB",
                    nullptr,
                    nullptr,
                    [](FormTest& t, fExchange& f) {
                        // A is picked and then given up for B before the input, so it must appear
                        // in the journal neither as Used nor as Undo.
                        t.pick(f, 0, {Purchase(u"A"_s, 4, true), Purchase(u"B"_s, 0, false)});
                        t.pick(f, 0, {Purchase(u"A"_s, 4, false), Purchase(u"B"_s, 2, true)});
                    },
                    {u"Used B 2"_s},
                    Stored(u"B"_s, 2),
                    {}},
        BookingCase{"NewPickThenCancelledPick",
                    nullptr,
                    nullptr,
                    [](FormTest& t, fExchange& f) {
                        // The extend field is picked before the item, yet the journal lists the
                        // item first: bookings follow the order of the fields. The cancelled third
                        // pick leaves A in place.
                        t.pick(f, 1, {Purchase(u"A"_s, 1, true)});
                        t.pick(f, 0, {Purchase(u"B"_s, 2, true)});
                        t.pick(f, 1, {Purchase(u"C"_s, 1, true)}, true);
                    },
                    {u"Used B 2"_s, u"Used A 1"_s},
                    Stored(u"B"_s, 2),
                    Stored(u"A"_s, 1)},
        BookingCase{"EditUntickA",
                    u"plain",
                    u"MA<>NA<>1<>L<>A<>True",
                    [](FormTest& t, fExchange& f) { t.pick(f, 1, {Purchase(u"A"_s, 1, false)}); },
                    {u"Undo A 1"_s},
                    u"plain"_s,
                    {}},
        BookingCase{"EditAdditiveSetToNothing",
                    u"plain",
                    u"MA<>NA<>1<>L<>A<>True",
                    [](FormTest&, fExchange& f) { f.ItemField_Click(1, fExchange::kNothing); },
                    {u"Undo A 1"_s},
                    u"plain"_s,
                    {}},
        BookingCase{"EditAToB",
                    u"MA<>NA<>4<>L<>A<>True",
                    u"",
                    [](FormTest& t, fExchange& f) {
                        // The stored 4 of A go back before the 3 of B are taken.
                        t.pick(f, 0, {Purchase(u"A"_s, 4, false), Purchase(u"B"_s, 3, true)});
                    },
                    {u"Undo A 4"_s, u"Used B 3"_s},
                    Stored(u"B"_s, 3),
                    {}},
        BookingCase{"EditWithoutPicks",
                    u"MA<>NA<>4<>L<>A<>True",
                    u"MC<>NC<>1<>L<>C<>True",
                    [](FormTest&, fExchange& f) { f.txtPrice->setText(u"999"_s); },
                    {},
                    Stored(u"A"_s, 4),
                    Stored(u"C"_s, 1)}));

TEST_F(FormTest, AnEditPickOpensFromTheStoredItemEveryTime)
{
    exchange::ExPart& oil = part();
    addEntry(Stored(u"A"_s, 4));
    fExchange f(oil);
    f.PrepareEdit(oil.log()->entries().front());
    // After this pick the field holds B, but the next request must still carry the stored A with
    // its 4, because that is what the purchase list has booked.
    pick(f, 0, {Purchase(u"A"_s, 4, false), Purchase(u"B"_s, 3, true)});
    pick(f, 0, {Purchase(u"A"_s, 4, true)});
    EXPECT_EQ(pickers[0]->requests, QStringList(2, u"エンジンオイル | "_s + Stored(u"A"_s, 4)));
    f.cmdInput_Click();
    // The second pick returns to exactly the stored text, so the difference is empty and neither A
    // nor B is booked.
    EXPECT_TRUE(purchase->calls.isEmpty()) << purchase->calls.join(u", "_s).toStdString();
}

TEST_F(FormTest, CancelBooksAndWritesNothing)
{
    exchange::ExPart& oil = part();
    // Taken after part() has opened the log, so the comparison at the end covers only what the
    // form does.
    const QByteArray before = testsupport::readBytes(logPath());
    {
        fExchange f(oil);
        fillTexts(f);
        // The pick is complete when the form is cancelled, so a booking made at pick time would
        // show up here.
        pick(f, 0, {Purchase(u"A"_s, 4, true)});
        f.reject();
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_FALSE(f.LogChanged());
    }
    EXPECT_TRUE(purchase->calls.isEmpty());
    EXPECT_TRUE(oil.log()->entries().empty());
    EXPECT_EQ(testsupport::readBytes(logPath()), before);
}

// ---- Failures -----------------------------------------------------------------------

TEST_F(FormTest, AFailedSaveBooksNothingAndARetrySavesOnce)
{
    exchange::ExPart& oil = part();
    fExchange f(oil);
    fillTexts(f);
    pick(f, 0, {Purchase(u"A"_s, 4, true)});
    // Only the log's save is broken; the purchase list could be written, and must still stay
    // untouched.
    breakSaving();
    f.cmdInput_Click();

    // The message is the form's title followed by エラー, with the reason on the next line.
    EXPECT_EQ(ui->messageTexts(), QStringList{u"エンジンオイル交換の入力エラー\n「"_s + logPath() +
                                              u"」は通常のファイルではないため、保存できませんでした。"_s});
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_TRUE(purchase->calls.isEmpty());
    // The entry must not stay in memory either, or the retry below would save it twice.
    EXPECT_TRUE(oil.log()->entries().empty());
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_FALSE(f.LogChanged());

    mendSaving();
    // The same form is used again without a new pick: fields and picks outlive a failed save.
    f.cmdInput_Click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(purchase->calls, QStringList{u"Used A 4"_s});
    EXPECT_EQ(oil.log()->entries().size(), 1u);
}

struct RefusedCase {
    const char* name;
    bool edit;
};

void PrintTo(const RefusedCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class RefusedBookingTest : public FormTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedBookingTest, NeitherTheLogNorThePurchasesChange)
{
    exchange::ExPart& oil = part();
    if (GetParam().edit) {
        addEntry(Stored(u"A"_s, 4));
        // The purchase list has to agree with the stored entry, so that giving A back takes its
        // Used from 4 to 0.
        purchase->used[u"A"_s] = 4;
    }
    // A copy, since the log's own list changes with the save at the end.
    const std::vector<exchange::ExLogData> before = oil.log()->entries();
    const QByteArray onDisk = testsupport::readBytes(logPath());
    fExchange f(oil);
    if (GetParam().edit) {
        f.PrepareEdit(before.front());
    } else {
        fillTexts(f);
    }
    // The item books, the additive's purchase has gone from the list.
    pick(f, 0, {Purchase(u"A"_s, 4, false), Purchase(u"B"_s, 2, true)});
    pick(f, 1, {Purchase(u"X"_s, 1, true)});
    f.cmdInput_Click();

    const QString caption = GetParam().edit ? u"エンジンオイル交換の編集"_s : u"エンジンオイル交換の入力"_s;
    // The title tells a new entry from an edit, and the reason names the purchase section that was
    // not found.
    EXPECT_EQ(ui->messageTexts(), QStringList{caption + u"エラー\n購入リストに X がありません。"_s});
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_FALSE(f.LogChanged());
    ASSERT_EQ(oil.log()->entries().size(), before.size());
    if (GetParam().edit) {
        EXPECT_EQ(oil.log()->entries()[0].item, before[0].item);
    }
    EXPECT_TRUE(purchase->calls.isEmpty());
    EXPECT_EQ(testsupport::readBytes(logPath()), onDisk);
    // B comes before X in the order of bookings and would be accepted alone, so a 0 here shows
    // that one refusal drops the whole plan.
    EXPECT_EQ(purchase->used[u"B"_s], 0);
    EXPECT_EQ(purchase->used[u"A"_s], GetParam().edit ? 4 : 0);

    // A changed pick saves once and books once.
    purchase->calls.clear();
    // Only the refused field is picked again; the change from A to B is still held by the form.
    pick(f, 1, {Purchase(u"C"_s, 1, true)});
    f.cmdInput_Click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    ASSERT_EQ(oil.log()->entries().size(), 1u);
    EXPECT_EQ(oil.log()->entries()[0].item, Stored(u"B"_s, 2));
    EXPECT_EQ(oil.log()->entries()[0].extend[0], Stored(u"C"_s, 1));
    EXPECT_EQ(purchase->used[u"B"_s], 2);
    // In the edit row the stored 4 were given back by this save; in the new row A was never
    // booked.
    EXPECT_EQ(purchase->used[u"A"_s], 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, RefusedBookingTest,
                         ::testing::Values(RefusedCase{"NewEntry", false}, RefusedCase{"Edit", true}));

TEST_F(FormTest, AnUnwritablePurchaseListLeavesTheLogAsItWasAndARetrySavesOnce)
{
    exchange::ExPart& oil = part();
    const QByteArray onDisk = testsupport::readBytes(logPath());
    fExchange f(oil);
    fillTexts(f);
    pick(f, 0, {Purchase(u"A"_s, 3, true)});
    pick(f, 1, {Purchase(u"C"_s, 1, true)});
    // A folder stands where Purchase.log goes.
    QDir().mkpath(purchase->booking.file);
    f.cmdInput_Click();
    // The log alone could have been written. It must not be, or it would hold an entry whose
    // purchases were never booked.
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_FALSE(f.LogChanged());
    EXPECT_TRUE(oil.log()->entries().empty());
    EXPECT_EQ(testsupport::readBytes(logPath()), onDisk);
    EXPECT_TRUE(purchase->calls.isEmpty());
    // A save that failed in an orderly way leaves no journal behind, so the next save has nothing
    // to settle.
    EXPECT_FALSE(QFileInfo::exists(QDir(vehicleFolder()).filePath(SaveJournal::kFileName)));

    QDir(purchase->booking.file).removeRecursively();
    ui->clear();
    f.cmdInput_Click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    ASSERT_EQ(oil.log()->entries().size(), 1u);
    // Both fields in one rewrite of the purchase list, beside the log's.
    EXPECT_EQ(purchase->calls, (QStringList{u"Used A 3"_s, u"Used C 1"_s}));
    // Read from the file rather than from the fake, which shows that the amounts were written
    // together with the log.
    EXPECT_EQ(mIniFile::Ini_GetString(u"A"_s, u"Used"_s, {}, purchase->booking.file), u"3"_s);
    EXPECT_EQ(mIniFile::Ini_GetString(u"C"_s, u"Used"_s, {}, purchase->booking.file), u"1"_s);
    EXPECT_FALSE(QFileInfo::exists(QDir(vehicleFolder()).filePath(SaveJournal::kFileName)));
}

struct NoticeCase {
    const char* name;
    bool fails;
};

void PrintTo(const NoticeCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class SaveNoticeTest : public FormTest, public ::testing::WithParamInterface<NoticeCase>
{
};

// A journal the save finds and sets aside is told once the save is over,
// as the driver's only warning, before the form says why the save failed.
TEST_P(SaveNoticeTest, AJournalSetAsideIsToldAfterTheSaveWhateverCameOfIt)
{
    exchange::ExPart& oil = part();
    // The file has the journal's name but not its form, so the save can neither use it nor take it
    // for its own.
    testsupport::writeBytes(QDir(vehicleFolder()).filePath(SaveJournal::kFileName), "no journal of ours");
    fExchange f(oil);
    fillTexts(f);
    pick(f, 0, {Purchase(u"A"_s, 3, true)});
    if (GetParam().fails) {
        // A folder stands where Purchase.log goes.
        QDir().mkpath(purchase->booking.file);
    }
    // From here on the list holds only messages of the save.
    ui->clear();
    f.cmdInput_Click();
    EXPECT_EQ(f.result() == QDialog::Accepted, !GetParam().fails);
    // A good save gives just the notice. A failed one adds the error after it, so the order of the
    // two is fixed by their indexes.
    ASSERT_EQ(ui->messages.size(), GetParam().fails ? 2u : 1u) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(ui->messages[0].text.contains(u"「Booking.journal」がありましたが"_s))
        << ui->messages[0].text.toStdString();
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Exclamation);
    if (GetParam().fails) {
        EXPECT_TRUE(ui->messages[1].text.startsWith(f.windowTitle() + u"エラー"_s))
            << ui->messages[1].text.toStdString();
    }
    // The file is kept under its name with an ending added, not deleted, and there is exactly one
    // such copy.
    EXPECT_EQ(QDir(vehicleFolder()).entryList({SaveJournal::kFileName + u".*"_s}, QDir::Files).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, SaveNoticeTest,
                         ::testing::Values(NoticeCase{"Saved", false}, NoticeCase{"Failed", true}));

TEST_F(FormTest, AnEntryWithoutAnItemEditsAsStoredAndSaves)
{
    exchange::ExPart& oil = part();
    addEntry(QString());
    fExchange f(oil);
    f.PrepareEdit(oil.log()->entries().front());
    // An empty stored item is shown as a chosen one with empty text. Shown as "nothing chosen" it
    // would be stopped by the item check, and the entry could not be saved again.
    EXPECT_EQ(f.cmbItem->currentIndex(), fExchange::kChosen);
    EXPECT_EQ(f.cmbItem->currentText(), QString());
    f.txtPrice->setText(u"1800"_s);
    f.cmdInput_Click();
    EXPECT_TRUE(ui->messageTexts().isEmpty()) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    ASSERT_EQ(oil.log()->entries().size(), 1u);
    EXPECT_EQ(oil.log()->entries()[0].item, QString());
    EXPECT_EQ(oil.log()->entries()[0].price, 1800);
    // An empty text names no purchase, so there is nothing to give back or to take.
    EXPECT_TRUE(purchase->calls.isEmpty());
}

// ---- Places -------------------------------------------------------------------------

TEST_F(FormTest, PlaceKindListsItsShopsAndOkRegistersThePlace)
{
    fExchange f(part());
    // The index is set from code and the handler called by hand, as a user's choice would do both.
    f.cmbPlaceCategory->setCurrentIndex(1);
    f.cmbPlaceCategory_Click();
    EXPECT_EQ(f.cmbPlace->count(), 0); // a kind without shops
    fillTexts(f);
    // fillTexts has set the first kind again, so kind and place are typed once more, this time
    // with a shop the item file does not know.
    f.cmbPlaceCategory->setEditText(u"カー用品店"_s);
    f.cmbPlace->setEditText(u"New Shop"_s);
    pick(f, 0, {Purchase(u"A"_s, 4, true)});
    f.cmdInput_Click();
    ASSERT_EQ(f.result(), QDialog::Accepted);
    // Loads the shops of this kind into the static ItemList and ItemListCount, which the two
    // checks below read. The kind had none before, so the one found is the one the form
    // registered.
    mItemEditor::GetItemList(u"カー用品店"_s);
    ASSERT_EQ(mItemEditor::ItemListCount, 1);
    EXPECT_EQ(mItemEditor::ItemList[0].Name, u"New Shop"_s);
}

TEST_F(FormTest, WithoutPlaceKindsTheFormTakesTypedOnes)
{
    // Replaces the fixture's item file before the form is made, because the form fills its place
    // lists while it is built. This text has neither shop kinds nor shops.
    writeItemFile(u"[Main]\nVersion=1.00\nCategory=オイル\n[Category]\nオイル=エンジンオイル\n"_s);
    exchange::ExPart& oil = part();
    fExchange f(oil);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u", "_s).toStdString();
    EXPECT_EQ(f.cmbPlaceCategory->count(), 0);
    fillTexts(f);
    // With an empty list the place kind can only come from typed text, and a kind unknown to the
    // item file is accepted.
    f.cmbPlaceCategory->setEditText(u"ディーラー"_s);
    f.txtMemo->setPlainText(u"a\nb"_s);
    pick(f, 0, {Purchase(u"A"_s, 4, true)});
    f.cmdInput_Click();
    ASSERT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(oil.log()->entries().at(0).placeCategory, u"ディーラー"_s);
    EXPECT_EQ(oil.log()->entries().at(0).memo, u"a<>b"_s);
}

// ---- Keys ---------------------------------------------------------------------------

TEST_F(FormTest, EnterPressesInputExceptInTheMemoAndEscapeCancels)
{
    fExchange f(part());
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, testsupport::kPatience));
    // The focus change may take a few turns of the event loop, so the test waits before sending
    // keys.
    f.txtMemo->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.txtMemo->hasFocus(); }, testsupport::kPatience));
    // A default button would take the Return key away from the memo, so the input button gives up
    // that role while the memo has the focus.
    EXPECT_FALSE(f.cmdInput->isDefault());
    QTest::keyClick(f.txtMemo, Qt::Key_A);
    QTest::keyClick(f.txtMemo, Qt::Key_Return);
    QTest::keyClick(f.txtMemo, Qt::Key_B);
    EXPECT_EQ(f.txtMemo->toPlainText(), u"a\nb"_s);
    EXPECT_TRUE(ui->messages.empty());

    // One plain line edit and two combos, each starting from a field that is not the memo.
    for (QWidget* field : std::initializer_list<QWidget*>{f.txtPrice, f.cmbPlace, f.cmbItem}) {
        ui->clear();
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, testsupport::kPatience))
            << field->objectName().toStdString();
        EXPECT_TRUE(f.cmdInput->isDefault());
        // A combo passes the focus to its line edit, so the key has to go to the widget that
        // really holds it and not to `field`.
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target, Qt::Key_Return);
        // The odometer was never filled, so its message proves that Return pressed the input
        // button, while the form stays open for the next round.
        EXPECT_EQ(ui->messageTexts(), QStringList{u"総走行距離を入力してください。"_s})
            << field->objectName().toStdString();
    }

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_FALSE(f.isVisible());
}

// ---- The part operations --------------------------------------------------------------

TEST_F(FormTest, InputAndEditFormsSayWhetherTheLogChanged)
{
    exchange::ExPart& oil = part();
    // Has to be set up before the call below, because that call returns only when the form has
    // been closed again.
    testsupport::whenModal<fExchange>([this](fExchange& f) {
        fillTexts(f);
        pick(f, 0, {Purchase(u"A"_s, 4, true)});
        f.cmdInput_Click();
    });
    EXPECT_TRUE(exchange::ui::LogInputForm(nullptr, oil));
    ASSERT_EQ(oil.log()->entries().size(), 1u);
    // A copy, as the entry it comes from is replaced by the edits that follow.
    const QString key = oil.log()->entries()[0].key;

    testsupport::whenModal<fExchange>([](fExchange& f) {
        EXPECT_EQ(f.windowTitle(), u"エンジンオイル交換の編集"_s);
        f.txtPrice->setText(u"3000"_s);
        f.cmdCancel_Click();
    });
    // The form was changed and then cancelled, so the answer is false and the price stays at 2000.
    EXPECT_FALSE(exchange::ui::LogEditForm(nullptr, oil, key));
    EXPECT_EQ(oil.log()->entries()[0].price, 2000);

    testsupport::whenModal<fExchange>([](fExchange& f) {
        f.txtPrice->setText(u"3000"_s);
        f.cmdInput_Click();
    });
    EXPECT_TRUE(exchange::ui::LogEditForm(nullptr, oil, key));
    EXPECT_EQ(oil.log()->entries()[0].price, 3000);
    // An edit keeps the key, so a caller can go on using it for the same entry.
    EXPECT_EQ(oil.log()->entries()[0].key, key);

    // An unknown or empty key opens no form and shows no message; the answer is simply false.
    EXPECT_FALSE(exchange::ui::LogEditForm(nullptr, oil, u"no such key"_s));
    EXPECT_FALSE(exchange::ui::LogEditForm(nullptr, oil, QString()));
    // Only the first input booked something: the later edit changed the price and left the pick as
    // stored.
    EXPECT_EQ(purchase->calls, QStringList{u"Used A 4"_s});
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u", "_s).toStdString();
}

TEST_F(FormTest, AnEntryWhoseDateIsNoDateIsNotEdited)
{
    exchange::ExPart& oil = part();
    exchange::ExLogData e = addEntry(u"plain"_s);
    e.date = u"そのうち"_s;
    // The log takes the text as it is, so such an entry can exist and has to be caught when the
    // form is about to open.
    ASSERT_TRUE(oil.log()->edit(e.key, e));
    // No action is waiting for a modal form here, since none may open.
    EXPECT_FALSE(exchange::ui::LogEditForm(nullptr, oil, e.key));
    EXPECT_EQ(ui->messageTexts(), QStringList{u"交換パーツ　エンジンオイルログ編集エラー"_s});
    EXPECT_EQ(oil.log()->entries()[0].date, u"そのうち"_s);
}

TEST_F(FormTest, APartThatDidNotLoadRefusesEveryChange)
{
    // The broken log must be in place before part() opens it, as the part decides at that moment
    // whether it is usable.
    testsupport::writeBytes(logPath(), "<EngineOil><Log>");
    exchange::ExPart& oil = part();
    // Drops what loading may have reported, so the count below covers the three operations alone.
    ui->clear();
    ASSERT_FALSE(oil.usable());
    EXPECT_FALSE(exchange::ui::LogInputForm(nullptr, oil));
    // The key need not exist: an unknown key alone would be passed over in silence, so the message
    // shows that the part's state is checked first.
    EXPECT_FALSE(exchange::ui::LogEditForm(nullptr, oil, u"k"_s));
    EXPECT_FALSE(exchange::ui::LogRemove(nullptr, oil, u"k"_s));
    EXPECT_EQ(ui->messageTexts(), QStringList(3, oil.refusal()));
    EXPECT_EQ(testsupport::readBytes(logPath()), QByteArray("<EngineOil><Log>"));
}

TEST_F(FormTest, RemoveAsksAndRemovesTheEntryOfTheKey)
{
    exchange::ExPart& oil = part();
    addEntry(u"first"_s);
    exchange::ExLogData second = addEntry(u"second"_s);
    // Gives the two entries different dates, so the question below shows which one was found by
    // its key.
    second.date = u"2009/02/20"_s;
    ASSERT_TRUE(oil.log()->edit(second.key, second));

    // The answer is left ready beforehand, because the question is asked and answered inside the
    // call.
    ui->answerNextMessage(platform::MsgResult::No);
    EXPECT_FALSE(exchange::ui::LogRemove(nullptr, oil, second.key));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"[エンジンオイル] 2009/02/20のログを削除しますか？"_s);
    EXPECT_EQ(ui->messages[0].title, u"交換ログ削除"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(ui->messages[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(oil.log()->entries().size(), 2u);

    ui->answerNextMessage(platform::MsgResult::Yes);
    EXPECT_TRUE(exchange::ui::LogRemove(nullptr, oil, second.key));
    ASSERT_EQ(oil.log()->entries().size(), 1u);
    // The entry that is left must be the other one, not merely any one.
    EXPECT_EQ(oil.log()->entries()[0].item, u"first"_s);

    ui->clear();
    EXPECT_FALSE(exchange::ui::LogRemove(nullptr, oil, second.key)); // gone: nothing asked
    EXPECT_TRUE(ui->messages.empty());

    // A removal that cannot be saved says so and keeps the entry.
    breakSaving();
    ui->answerNextMessage(platform::MsgResult::Yes);
    EXPECT_FALSE(exchange::ui::LogRemove(nullptr, oil, oil.log()->entries()[0].key));
    // Message 0 is the question, so the error is the second. It gives the path and the reason on
    // lines of their own.
    EXPECT_EQ(ui->messageTexts().value(1),
              u"交換パーツ　エンジンオイルログ削除エラー\n"_s + logPath() +
                  u"\nファイルの代わりに同じ名前のフォルダーがあるため読み込めません。"_s);
    // The removal has to be taken back in memory, or the log on screen and the log on disk would
    // differ.
    EXPECT_EQ(oil.log()->entries().size(), 1u);
}

} // namespace
