// Every input form's check of its required fields: the message names the
// first empty field, and the focus goes to that field, so the driver types
// what is missing next.

#include "dialogs/FormsFolder.h"
#include "exchange/form_fixture.h"
#include "support/RecordingUi.h"
#include "support/RowName.h"

#include "exchange/ui/fExchange.h"
#include "fuellog/ui/fMileage.h"
#include "notes/ui/fNote.h"
#include "purchase/ui/cPurchase.h"
#include "purchase/ui/fPurchase.h"
#include "vehicle/ui/fSpec.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace
{

// Declared ahead because the types refer to each other in a ring: FilledForm's function takes the
// fixture, the fixture is parameterised on Check, and Check points to a FilledForm.
class ValidationFocus;

/// A form with every required field filled.
struct FilledForm {
    // A function rather than a ready form, since the constants below are initialised before main
    // and a QWidget needs a running QApplication. The caller's shared_ptr keeps the dialog alive
    // for the length of the test.
    std::function<std::shared_ptr<QDialog>(ValidationFocus&)> open;
};

/// One check: the form, the field left empty and what the form says then.
struct Check {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    const FilledForm* form;
    // The widget's object name, used to look it up in the form.
    const char* field;
    const char16_t* message;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Check.
void PrintTo(const Check& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

/// The forms over the program folder of the input forms, the pickers
/// answering with one purchase.
class ValidationFocus : public dialogtest::FormsFolder, public ::testing::WithParamInterface<Check>
{
};

// Searches the whole widget tree by object name and type. A miss is recorded as a non-fatal
// failure and null is returned, so callers still have to test the result.
template <class W> W* child(QDialog& form, const char* name)
{
    W* w = form.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The combo lookup is silent because a miss there only means the field may be a line edit; the
// second lookup goes through child(), which reports a name that fits neither. setEditText has no
// effect on a combo that isn't editable, which is why the test body empties such a combo by index.
void type(QDialog& form, const char* name, const QString& text)
{
    if (auto* combo = form.findChild<QComboBox*>(QString::fromLatin1(name))) {
        combo->setEditText(text);
    } else if (auto* box = child<QLineEdit>(form, name)) {
        box->setText(text);
    }
}

// Every field the fill-up rows check gets a value here, so emptying one of them leaves a single
// gap for the form to report.
const FilledForm kMileage{[](ValidationFocus& t) {
    auto f = std::make_shared<fMileage>(t.mileageHost);
    type(*f, "txtOd", u"12420"_s);
    type(*f, "txtAmount", u"30"_s);
    type(*f, "txtPrice0", u"138"_s);
    return f;
}};

// Built over the fixture's book. The used quantity is filled with "0", which is a value and not a
// blank; only the PurchaseUsed row empties that box.
const FilledForm kPurchase{[](ValidationFocus& t) {
    auto f = std::make_shared<fPurchase>(*t.book, nullptr);
    type(*f, "cmbCategory", u"オイル"_s);
    type(*f, "cmbSubCategory", u"エンジンオイル"_s);
    type(*f, "cmbGoods", u"0W-20"_s);
    type(*f, "txtQuantity", u"4"_s);
    type(*f, "cmbPlace", u"[ディーラー] 市内店"_s);
    type(*f, "txtPrice", u"3280"_s);
    type(*f, "txtNumber", u"1"_s);
    type(*f, "txtUsed", u"0"_s);
    return f;
}};

const FilledForm kNote{[](ValidationFocus& t) {
    auto f = std::make_shared<fNote>(nullptr, t.at(u"Data/Car/Note.log"_s));
    type(*f, "cmbAssortment", u"点検"_s);
    type(*f, "cmbContent", u"日常点検"_s);
    type(*f, "cmbPlace", u"[ディーラー] 市内店"_s);
    type(*f, "txtPrice", u"3000"_s);
    type(*f, "txtOd", u"12000"_s);
    return f;
}};

// The item isn't typed but picked, so this form also needs a picker that has an answer ready.
const FilledForm kExchange{[](ValidationFocus& t) {
    // Counted before the form exists, so that this index points at the first picker added while it
    // is built. With no pickers yet, first is 0 and at(0) is the new one; if none was added, at()
    // throws.
    const size_t first = t.pickers.size();
    auto f = std::make_shared<fExchange>(*t.part);
    // The candidate has to be in place before the click on the next line, which makes the picker
    // answer.
    t.pickers.at(first)->candidates = {exchangeform::Purchase(u"P1"_s, 1, true)};
    f->ItemField_Click(0, fExchange::kPick);
    type(*f, "txtOd", u"12420"_s);
    type(*f, "cmbPlaceCategory", u"ディーラー"_s);
    type(*f, "cmbPlace", u"市内店"_s);
    type(*f, "txtPrice", u"2000"_s);
    return f;
}};

const FilledForm kVehicle{[](ValidationFocus&) {
    auto f = std::make_shared<fSpec>();
    type(*f, "txtBrand", u"スバル"_s);
    type(*f, "txtModel", u"Car"_s);
    type(*f, "txtSeries", u"GH-1"_s);
    type(*f, "txtProductionYear", u"2005"_s);
    type(*f, "txtEngineCapacity", u"1990"_s);
    type(*f, "cmbGear", u"AT"_s);
    type(*f, "cmbTurbo", u"ターボなし"_s);
    type(*f, "cmbGasoline", u"レギュラー"_s);
    type(*f, "txtDeliveryMile", u"10000"_s);
    type(*f, "cmbPrefecture", u"東京都"_s);
    return f;
}};

// Opens a complete form, empties one field, presses the input button and compares message and
// focus. For PurchaseGoods, cmbGoods goes from "0W-20" to empty while the other seven fields keep
// their values, so the goods message alone is expected.
TEST_P(ValidationFocus, TheMessageNamesTheFirstEmptyFieldAndTheFocusGoesThere)
{
    const Check& c = GetParam();
    std::shared_ptr<QDialog> form = c.form->open(*this);
    ASSERT_NE(form, nullptr);
    QWidget* field = child<QWidget>(*form, c.field);
    ASSERT_NE(field, nullptr);
    // A combo without an edit line can't be blanked; its first entry, the prompt to choose, stands
    // for empty.
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && !combo->isEditable()) {
        combo->setCurrentIndex(0); // "選択してください"
    } else {
        type(*form, c.field, QString());
    }
    // Drops whatever was recorded while the form was being filled and emptied, so the list
    // compared below holds only what the click caused.
    ui->clear();
    form->show();
    form->activateWindow();
    // QApplication has a focus widget only while one of its windows is active, so the focus checks
    // below would fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), testsupport::kPatience));
    QPushButton* input = child<QPushButton>(*form, "cmdInput");
    ASSERT_NE(input, nullptr);
    // Moves the focus to the button first. Otherwise a field that had the focus from the start
    // would pass without the form having moved it.
    input->setFocus();
    ASSERT_TRUE(input->hasFocus());

    input->click();

    // Compares the complete list: no message, a second message or one differing character fails.
    EXPECT_EQ(ui->messageTexts(), QStringList{QString::fromUtf16(c.message)});
    EXPECT_TRUE(form->isVisible()) << "the form stays open";
    QWidget* focus = QApplication::focusWidget();
    // A field made of several widgets may keep the focus in an inner one, so a descendant counts
    // as well.
    EXPECT_TRUE(focus == field || field->isAncestorOf(focus))
        << "the focus is on " << (focus ? focus->objectName().toStdString() : std::string("nothing"));
}

// The texts are compared exactly, including the half-width stop and trailing space of
// NoteAssortment and the absent stop of VehicleBrand, so tidying them here breaks the rows. A row
// for a further field also needs that field filled in its form's constant, or the other rows of
// that form may report it instead.
INSTANTIATE_TEST_SUITE_P(
    Forms, ValidationFocus,
    ::testing::Values(
        Check{"FillUpDistance", &kMileage, "txtOd", u"走行距離を入力してください。"},
        Check{"FillUpAmount", &kMileage, "txtAmount", u"給油量を入力してください。"},
        Check{"FillUpPrice", &kMileage, "txtPrice0", u"金額を入力してください。"},
        Check{"PurchaseCategory", &kPurchase, "cmbCategory", u"カテゴリーを入力してください。"},
        Check{"PurchaseSubCategory", &kPurchase, "cmbSubCategory", u"サブカテゴリーを入力してください。"},
        Check{"PurchaseGoods", &kPurchase, "cmbGoods", u"商品名を入力してください。"},
        Check{"PurchaseQuantity", &kPurchase, "txtQuantity", u"内容量を入力してください。"},
        Check{"PurchasePlace", &kPurchase, "cmbPlace", u"購入店を入力してください。"},
        Check{"PurchasePrice", &kPurchase, "txtPrice", u"金額を入力してください。"},
        Check{"PurchaseNumber", &kPurchase, "txtNumber", u"個数を入力してください。"},
        Check{"PurchaseUsed", &kPurchase, "txtUsed", u"使用内容量を入力してください。"},
        Check{"NoteAssortment", &kNote, "cmbAssortment", u"種別を入力してください｡ "},
        Check{"NoteContent", &kNote, "cmbContent", u"内容を入力してください。"},
        Check{"NotePlace", &kNote, "cmbPlace", u"実施場所を入力してください。"},
        Check{"NotePrice", &kNote, "txtPrice", u"金額を入力してください。"},
        Check{"NoteOd", &kNote, "txtOd", u"総走行距離を入力してください。"},
        Check{"ExchangeOd", &kExchange, "txtOd", u"総走行距離を入力してください。"},
        Check{"ExchangeItem", &kExchange, "cmbItem", u"アイテムを入力してください。"},
        Check{"ExchangePlaceCategory", &kExchange, "cmbPlaceCategory",
              u"交換場所カテゴリーを入力してください。"},
        Check{"ExchangePlace", &kExchange, "cmbPlace", u"交換場所を入力してください。"},
        Check{"ExchangePrice", &kExchange, "txtPrice", u"工賃を入力してください。"},
        Check{"VehicleBrand", &kVehicle, "txtBrand", u"ブランドが未入力です"},
        Check{"VehicleModel", &kVehicle, "txtModel", u"車種名が未入力です。"},
        Check{"VehicleSeries", &kVehicle, "txtSeries", u"型式名が未入力です。"},
        Check{"VehicleYear", &kVehicle, "txtProductionYear", u"年式が未入力です。"},
        Check{"VehicleCapacity", &kVehicle, "txtEngineCapacity", u"排気量が未入力です。"},
        Check{"VehicleGear", &kVehicle, "cmbGear", u"ギアが未入力です。"},
        Check{"VehicleTurbo", &kVehicle, "cmbTurbo", u"ターボが未入力です。"},
        Check{"VehicleFuel", &kVehicle, "cmbGasoline", u"燃料種別が未入力です。"},
        Check{"VehicleDelivery", &kVehicle, "txtDeliveryMile", u"納車時又は開始日のの距離が未入力です。"},
        Check{"VehiclePrefecture", &kVehicle, "cmbPrefecture", u"現住所(都道府県)が未入力です。"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
