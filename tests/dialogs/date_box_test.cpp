// The date box of the input forms: dates typed as drivers type them, through
// each form's real save into its record, and what the box alone does with a
// click, a selection, a paste and a date that does not exist.
#include "exchange/form_fixture.h"
#include "fuellog/form_fixture.h"
#include "support/RowName.h"
#include "support/ShellFixture.h"
#include "support/TestEnv.h"

#include "catalog/mItemEditor.h"
#include "common/ini/mIniFile.h"
#include "common/ui/DateBox.h"
#include "common/ui/KeptDate.h"
#include "exchange/ExPart.h"
#include "exchange/ui/fExchange.h"
#include "fuellog/ui/fMileage.h"
#include "notes/ui/fNote.h"
#include "purchase/ui/cPurchase.h"
#include "purchase/ui/fPurchase.h"
#include "shell/mRovana.h"
#include "vehicle/ui/fSpec.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace
{

/// Keys as a driver presses them into `box`: characters are typed, and
/// "<BS>", "<Del>", "<Up>", "<Down>", "<Left>", "<Right>", "<Enter>" and
/// "<CtrlA>" press those keys.
void press(QWidget* box, const QString& keys)
{
    static const std::pair<const char16_t*, std::pair<Qt::Key, Qt::KeyboardModifiers>> named[] = {
        {u"<BS>", {Qt::Key_Backspace, Qt::NoModifier}}, {u"<Del>", {Qt::Key_Delete, Qt::NoModifier}},
        {u"<Up>", {Qt::Key_Up, Qt::NoModifier}},        {u"<Down>", {Qt::Key_Down, Qt::NoModifier}},
        {u"<Left>", {Qt::Key_Left, Qt::NoModifier}},    {u"<Right>", {Qt::Key_Right, Qt::NoModifier}},
        {u"<Enter>", {Qt::Key_Return, Qt::NoModifier}}, {u"<CtrlA>", {Qt::Key_A, Qt::ControlModifier}},
    };
    qsizetype i = 0;
    while (i < keys.size()) {
        bool pressed = false;
        for (const auto& [name, key] : named) {
            const QString n = QString::fromUtf16(name);
            if (keys.mid(i, n.size()) == n) {
                QTest::keyClick(box, key.first, key.second);
                i += n.size();
                pressed = true;
                break;
            }
        }
        if (!pressed) {
            QTest::keyClicks(box, keys.mid(i, 1));
            ++i;
        }
    }
}

/// Shows `window` and puts the focus into `box` as Tab does.
void focusByTab(QWidget* window, QWidget* box)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, testsupport::kPatience));
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, testsupport::kPatience));
}

// ---- Through the five forms ------------------------------------------------------------------

/// A date typed into a form's box, and the Date its save stores. Every
/// form opens on 2009/03/15 (the fixed clock); the box gets the focus by
/// Tab, so the year is selected, and Enter in the box saves.
struct Typing {
    const char* name;
    const char16_t* keys;
    const char16_t* stored;
    /// The typed date does not exist: the first Enter shows the date the box
    /// had again and saves nothing; a second Enter saves that date.
    bool refused = false;
};
void PrintTo(const Typing& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class DateForms;

/// One input form: opened in new mode with every box but the date filled,
/// and the Date its save wrote.
struct DateForm {
    const char* name;
    std::function<std::unique_ptr<QDialog>(DateForms&)> open;
    /// The stored Date, or "<none>" before a save.
    std::function<QString(DateForms&)> stored;
};
void PrintTo(const DateForm& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

/// A program folder with a catalogue (shop kinds ディーラー, a note kind, the
/// engine oil, fuel kinds), a vehicle folder Data/Car, a fuel log host, the
/// purchase list bound to the vehicle, the engine-oil part with a picker
/// that gives back purchase A, and the data folder for a new vehicle.
class DateForms : public testsupport::ProgramFolderTest,
                  public ::testing::WithParamInterface<std::tuple<DateForm, Typing>>
{
public:
    QString at(const QString& relative) const { return path(relative); }
    QString ini(const QString& file, const QString& key) const
    {
        QStringList sections;
        mIniFile::Ini_EnumSection(sections, path(file));
        if (sections.size() != 1) {
            return u"<none>"_s;
        }
        return mIniFile::Ini_GetString(sections.first(), key, u"<none>"_s, path(file));
    }

    testsupport::FakeShellHost host;
    formtest::FakeFormHost mileageHost;
    std::unique_ptr<cPurchase> book;
    std::optional<exchange::ExPart> part;
    std::vector<exchangeform::FakePicker*> pickers;

protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        testsupport::ResetShellState();
        QDir().mkpath(path(u"Data/Car"_s));
        testsupport::writeCp932(
            path(u"Data/test.dat"_s),
            u"[Main]\nVersion=1.00\nCategory=ショップ<>整備ノート<>オイル<>Other\n"
            "[Category]\nショップ=ディーラー\n整備ノート=オイル\nオイル=エンジンオイル\n"
            "Other=ガソリン\n"
            "[Column]\nショップ=0<>1<>0<>0<>1<>1\n整備ノート=0<>1<>0<>0<>1<>1\n"
            "オイル=1<>1<>1<>1<>0<>1\nOther=0<>1<>0<>0<>0<>1\n"
            "[ディーラー]\nItem1=<>D1<><><><>2\n[ガソリン]\nItem1=<>レギュラー<><><><>1\n"_s);
        mItemEditor::ItemFilePath = path(u"Data/test.dat"_s);
        mItemEditor::ItemEditorIniFile = path(u"ItemEditor.ini"_s);
        mRovana::SettingsFile = path(u"Rovana.ini"_s);
        mRovana::DataFolder = path(u"Data"_s);
        mRovana::gobjSpec = std::make_unique<formtest::FakeSpec>(host);
        mileageHost.logFile = path(u"Data/Car/Mileage.log"_s);
        book = std::make_unique<cPurchase>(host);
        testsupport::writeCp932(path(u"Data/Car/Car.rvd"_s), u"[SPEC]\nModel=Car\n"_s);
        book->setFileName(path(u"Data/Car/Car.rvd"_s));
        // The exchange form books its item in a purchase list of its own.
        auto purchase = std::make_unique<exchangeform::FakePurchase>(host);
        purchase->used = {{u"A"_s, 0}};
        purchase->booking.file = path(u"Data/Car/Booked.log"_s);
        mRovana::gobjPurchase = std::move(purchase);
        exchangeform::RegisterPickers(pickers);
        part.emplace(exchange::DefinitionResult{u"01_EngineOil.xml"_s, exchangeform::OilDefinition(), {}},
                     path(u"Data/Car"_s));
    }
    void TearDown() override
    {
        book.reset();
        part.reset();
        testsupport::ReleaseShellState();
        mItemEditor::ItemFilePath.clear();
        mItemEditor::ItemEditorIniFile.clear();
        ProgramFolderTest::TearDown();
    }
};

TEST_P(DateForms, StoreTheDateAsTyped)
{
    const auto& [form, typing] = GetParam();
    std::unique_ptr<QDialog> dialog = form.open(*this);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u" / "_s).toStdString();
    auto* box = dialog->findChild<QDateEdit*>(u"dtpDate"_s);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->date(), QDate(2009, 3, 15));
    ASSERT_NO_FATAL_FAILURE(focusByTab(dialog.get(), box));

    press(box, QString::fromUtf16(typing.keys));
    QTest::keyClick(box, Qt::Key_Return);
    if (typing.refused) {
        EXPECT_TRUE(dialog->isVisible()) << "Enter on a date that does not exist saved";
        EXPECT_EQ(box->text(), u"2009/03/15"_s);
        EXPECT_EQ(form.stored(*this), u"<none>"_s);
        QTest::keyClick(box, Qt::Key_Return);
    }
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u" / "_s).toStdString();
    EXPECT_FALSE(dialog->isVisible()) << "Enter saved";
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(form.stored(*this), QString::fromUtf16(typing.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Typed, DateForms,
    ::testing::Combine(
        ::testing::Values(DateForm{"Mileage",
                                   [](DateForms& t) {
                                       auto f = std::make_unique<fMileage>(t.mileageHost);
                                       f->cmbDistance->setCurrentIndex(0);
                                       f->cmbPrice->setCurrentIndex(0);
                                       f->txtOd->setText(u"12420"_s);
                                       f->txtAmount->setText(u"30"_s);
                                       f->txtPrice[0]->setText(u"138.5"_s);
                                       return f;
                                   },
                                   [](DateForms& t) { return t.ini(u"Data/Car/Mileage.log"_s, u"Date"_s); }},
                          DateForm{"Purchase",
                                   [](DateForms& t) {
                                       auto f = std::make_unique<fPurchase>(*t.book, nullptr);
                                       f->cmbCategory->setEditText(u"オイル"_s);
                                       f->cmbSubCategory->setEditText(u"エンジンオイル"_s);
                                       f->cmbGoods->setEditText(u"GTX"_s);
                                       f->txtQuantity->setText(u"4"_s);
                                       f->cmbPlace->setEditText(u"D1"_s);
                                       f->txtPrice->setText(u"3000"_s);
                                       f->txtNumber->setText(u"1"_s);
                                       f->txtUsed->setText(u"0"_s);
                                       return f;
                                   },
                                   [](DateForms& t) { return t.ini(u"Data/Car/Purchase.log"_s, u"Date"_s); }},
                          DateForm{"Note",
                                   [](DateForms& t) {
                                       auto f =
                                           std::make_unique<fNote>(nullptr, t.at(u"Data/Car/Note.log"_s));
                                       f->cmbAssortment->setCurrentText(u"オイル"_s);
                                       f->cmbContent->setCurrentText(u"交換"_s);
                                       f->cmbPlace->setCurrentText(u"D1"_s);
                                       f->txtPrice->setText(u"3000"_s);
                                       f->txtOd->setText(u"12000"_s);
                                       return f;
                                   },
                                   [](DateForms& t) { return t.ini(u"Data/Car/Note.log"_s, u"Date"_s); }},
                          DateForm{"Exchange",
                                   [](DateForms& t) {
                                       auto f = std::make_unique<fExchange>(*t.part);
                                       f->txtOd->setText(u"12420"_s);
                                       f->cmbPlaceCategory->setEditText(u"ディーラー"_s);
                                       f->cmbPlace->setEditText(u"D1"_s);
                                       f->txtPrice->setText(u"2000"_s);
                                       t.pickers.at(t.pickers.size() - fExchange::kSlots)->candidates = {
                                           exchangeform::Purchase(u"A"_s, 4, true)};
                                       f->ItemField_Click(0, fExchange::kPick);
                                       return f;
                                   },
                                   [](DateForms& t) {
                                       // The log as the next opening of the part reads it.
                                       exchange::ExPart reread(
                                           exchange::DefinitionResult{
                                               u"01_EngineOil.xml"_s, exchangeform::OilDefinition(), {}},
                                           t.at(u"Data/Car"_s));
                                       const auto& entries = reread.log()->entries();
                                       return entries.size() == 1 ? entries.front().date : u"<none>"_s;
                                   }},
                          DateForm{"Spec",
                                   [](DateForms&) {
                                       auto f = std::make_unique<fSpec>();
                                       f->txtBrand->setText(u"スバル"_s);
                                       f->txtModel->setText(u"Alpha"_s);
                                       f->txtSeries->setText(u"GH-1"_s);
                                       f->txtProductionYear->setText(u"2005"_s);
                                       f->txtEngineCapacity->setText(u"1990"_s);
                                       f->txtDeliveryMile->setText(u"12000"_s);
                                       f->cmbPrefecture->setEditText(u"東京都"_s);
                                       f->dtpDate->setDate(QDate(2009, 3, 15)); // the form sets none
                                       return f;
                                   },
                                   [](DateForms& t) {
                                       const QString file = t.at(u"Data/Alpha/Alpha.rvd"_s);
                                       return QFile::exists(file)
                                                  ? mIniFile::Ini_GetString(u"SPEC"_s, u"PurchaseDate"_s,
                                                                            u"<none>"_s, file)
                                                  : u"<none>"_s;
                                   }}),
        ::testing::Values(Typing{"SlashesAndTwoDigits", u"2026/03/17", u"2026/03/17"},
                          Typing{"SlashesAndTwoDigitsInNovember", u"2025/11/05", u"2025/11/05"},
                          Typing{"SlashesAndOneDigit", u"2026/3/7", u"2026/03/07"},
                          Typing{"OneDigitMonthClosedBySlash", u"2026/1/5", u"2026/01/05"},
                          Typing{"DigitsAlone", u"20260317", u"2026/03/17"},
                          Typing{"BackspaceAndRetypeTheDay", u"2026/03/18<BS>7", u"2026/03/17"},
                          Typing{"BackspaceBackIntoTheMonth", u"2026/03/1<BS><BS><BS>4/1", u"2026/04/01"},
                          Typing{"UpSteppingTheDayJustTyped", u"2026/03/17<Up><Up>", u"2026/03/19"},
                          Typing{"DownOnTheYearAlone", u"<Down>", u"2008/03/15"},
                          Typing{"NoSuchDay", u"2026/02/30", u"2009/03/15", true},
                          Typing{"NoSuchMonth", u"20261301", u"2009/03/15", true})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// ---- The box alone --------------------------------------------------------------------------

/// The box in a dialog with a default button and a second box to move
/// the focus to, on 2009/03/15.
class DateBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&dialog);
        box = new DateBox(&dialog);
        box->setObjectName(u"dtpDate"_s);
        box->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
        box->setDate(QDate(2009, 3, 15));
        other = new QLineEdit(&dialog);
        save = new QPushButton(u"入力"_s, &dialog);
        save->setDefault(true);
        layout->addWidget(box);
        layout->addWidget(other);
        layout->addWidget(save);
        saves = std::make_unique<QSignalSpy>(save, &QPushButton::clicked);
    }
    QLineEdit* text() const { return box->findChild<QLineEdit*>(); }
    /// A click into the text before its character `pos`.
    void clickAt(int pos)
    {
        const QFontMetrics metrics(text()->font());
        const QRect contents = text()->contentsRect();
        const int x = contents.left() + 2 + metrics.horizontalAdvance(text()->text().left(pos));
        QTest::mouseClick(text(), Qt::LeftButton, {}, QPoint(x, contents.center().y()));
        ASSERT_EQ(text()->cursorPosition(), pos) << text()->text().toStdString();
    }

    QDialog dialog;
    DateBox* box = nullptr;
    QLineEdit* other = nullptr;
    QPushButton* save = nullptr;
    std::unique_ptr<QSignalSpy> saves;
};

TEST_F(DateBoxTest, TypesOverTheWholeSelectionAndFromAClickedSection)
{
    ASSERT_NO_FATAL_FAILURE(focusByTab(&dialog, box));
    press(box, u"<CtrlA>2026/3/7"_s);
    EXPECT_EQ(box->date(), QDate(2026, 3, 7));

    // A click into the year, then typing from there.
    clickAt(2);
    press(box, u"2025/11/05"_s);
    EXPECT_EQ(box->date(), QDate(2025, 11, 5));

    // A click into the month types the month alone.
    clickAt(6);
    press(box, u"4"_s);
    EXPECT_EQ(box->date(), QDate(2025, 4, 5));
    other->setFocus();
    EXPECT_EQ(box->text(), u"2025/04/05"_s);
}

TEST_F(DateBoxTest, ADateThatDoesNotExistIsNeverItsDateAndEnterOnlyShowsTheDateBefore)
{
    ASSERT_NO_FATAL_FAILURE(focusByTab(&dialog, box));
    QSignalSpy changes(box, &QDateEdit::dateChanged);
    // "2026/02/3" was a real date on the way; the date is the earlier one
    // as soon as the text is none.
    press(box, u"2026/02/30"_s);
    EXPECT_EQ(box->text(), u"2026/02/30"_s);
    EXPECT_EQ(box->date(), QDate(2009, 3, 15));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(saves->count(), 0);
    EXPECT_EQ(box->text(), u"2009/03/15"_s);
    EXPECT_EQ(changes.count(), 0) << "a typing that came to nothing changed no date";
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(saves->count(), 1);

    // Leaving the box does the same; no fixup clamps the day to 28.
    changes.clear();
    press(box, u"<CtrlA>2026/02/29"_s);
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, testsupport::kPatience));
    EXPECT_EQ(box->text(), u"2009/03/15"_s);
    EXPECT_EQ(box->date(), QDate(2009, 3, 15));
    EXPECT_EQ(changes.count(), 0) << "a typing that came to nothing changed no date";
}

TEST_F(DateBoxTest, AKeptStoredDateStaysKeptUntilADateIsTyped)
{
    QLabel* label = KeptDate::NewLabel(&dialog);
    KeptDate kept;
    kept.Show(box, label, u"去年の春"_s, u"購入日"_s);
    ASSERT_NO_FATAL_FAILURE(focusByTab(&dialog, box));
    // On the way to the day that does not exist, "2026/02/3" was a date.
    press(box, u"2026/02/30"_s);
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, testsupport::kPatience));
    EXPECT_EQ(kept.ToStore(box), u"去年の春"_s);
    EXPECT_FALSE(label->isHidden());

    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, testsupport::kPatience));
    press(box, u"2026/3/7"_s);
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, testsupport::kPatience));
    EXPECT_EQ(kept.ToStore(box), u"2026/03/07"_s);
    EXPECT_TRUE(label->isHidden());
}

TEST_F(DateBoxTest, PasteTakesAWholeDateAndTypesAPiece)
{
    ASSERT_NO_FATAL_FAILURE(focusByTab(&dialog, box));
    QApplication::clipboard()->setText(u"2026/3/7"_s);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->date(), QDate(2026, 3, 7));
    EXPECT_EQ(box->text(), u"2026/03/07"_s);

    // Into the selected day: the piece is typed there.
    box->setSelectedSection(QDateTimeEdit::DaySection);
    QApplication::clipboard()->setText(u"21"_s);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->date(), QDate(2026, 3, 21));

    QApplication::clipboard()->setText(u"来週"_s);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->date(), QDate(2026, 3, 21));
}

TEST_F(DateBoxTest, ReadsTheThreeSpellingsAndNoDateThatDoesNotExist)
{
    EXPECT_EQ(DateBox::ReadTyped(u"2026/03/17"_s), QDate(2026, 3, 17));
    EXPECT_EQ(DateBox::ReadTyped(u"2026/3/7"_s), QDate(2026, 3, 7));
    EXPECT_EQ(DateBox::ReadTyped(u"20260317"_s), QDate(2026, 3, 17));
    EXPECT_EQ(DateBox::ReadTyped(u"２０２６０３１７"_s), QDate(2026, 3, 17));
    EXPECT_EQ(DateBox::ReadTyped(u"20260230"_s), std::nullopt);
    EXPECT_EQ(DateBox::ReadTyped(u"2026/02/30"_s), std::nullopt);
    EXPECT_EQ(DateBox::ReadTyped(u"2026317"_s), std::nullopt);
    // Two year digits are read as the program reads them; one or three are
    // a year still being typed.
    EXPECT_EQ(DateBox::ReadTyped(u"26/3/7"_s), QDate(2026, 3, 7));
    EXPECT_EQ(DateBox::ReadTyped(u"2/3/7"_s), std::nullopt);
    EXPECT_EQ(DateBox::ReadTyped(u"202/3/7"_s), std::nullopt);
}

} // namespace
