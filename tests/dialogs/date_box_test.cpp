// The date box of the input forms: dates typed as drivers type them, through
// each form's real save into its record, the keys that move into, out of and
// within the box and open its calendar in each form, and what the box alone
// does with a click, a selection, a paste, an erasing and a date that does
// not exist, and how its calendar reads.
#include "dialogs/FormsFolder.h"
#include "exchange/form_fixture.h"
#include "support/RowName.h"
#include "support/TestEnv.h"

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
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

/// Keys as a driver presses them into `box`: characters are typed, and
/// "<BS>", "<Del>", "<Up>", "<Down>", "<Left>", "<Right>", "<CtrlLeft>",
/// "<CtrlRight>", "<Enter>" and "<CtrlA>" press those keys.
void press(QWidget* box, const QString& keys)
{
    static const std::pair<const char16_t*, std::pair<Qt::Key, Qt::KeyboardModifiers>> named[] = {
        {u"<BS>", {Qt::Key_Backspace, Qt::NoModifier}},
        {u"<Del>", {Qt::Key_Delete, Qt::NoModifier}},
        {u"<Up>", {Qt::Key_Up, Qt::NoModifier}},
        {u"<Down>", {Qt::Key_Down, Qt::NoModifier}},
        {u"<Left>", {Qt::Key_Left, Qt::NoModifier}},
        {u"<Right>", {Qt::Key_Right, Qt::NoModifier}},
        {u"<CtrlLeft>", {Qt::Key_Left, Qt::ControlModifier}},
        {u"<CtrlRight>", {Qt::Key_Right, Qt::ControlModifier}},
        {u"<Enter>", {Qt::Key_Return, Qt::NoModifier}},
        {u"<CtrlA>", {Qt::Key_A, Qt::ControlModifier}},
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
        if (!pressed && keys.at(i).unicode() > 0x7F) {
            // A full-width key: QTest knows ASCII keys only.
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, keys.mid(i, 1), Qt::NoModifier);
            ++i;
        } else if (!pressed) {
            QTest::keyClicks(box, keys.mid(i, 1));
            ++i;
        }
    }
}

/// Shows `window` and waits until it is the active one.
void showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, testsupport::kPatience));
}

/// Shows `window` and puts the focus into `box` as Tab does.
void focusByTab(QWidget* window, QWidget* box)
{
    ASSERT_NO_FATAL_FAILURE(showActive(window));
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, testsupport::kPatience));
}

/// The text `box` shows selected.
QString selected(QWidget* box)
{
    return box->findChild<QLineEdit*>()->selectedText();
}

/// Where a key pressed in the focused widget, as the window gets it, leaves
/// the focus.
QWidget* pressInWindow(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window->windowHandle(), key, modifiers);
    return QApplication::focusWidget();
}

/// The calendar popup of `box` while it is open, else nothing.
QWidget* openCalendar(QDateEdit* box)
{
    QWidget* popup = QApplication::activePopupWidget();
    return box->calendarWidget()->isVisible() && popup == box->calendarWidget()->window() ? popup : nullptr;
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

class DateFormFolder;

/// One input form: opened in new mode, filled in every box but the date,
/// and the Date its save wrote.
struct DateForm {
    const char* name;
    std::function<std::unique_ptr<QDialog>(DateFormFolder&)> open;
    std::function<void(DateFormFolder&, QDialog&)> fill;
    /// The stored Date, or "<none>" before a save.
    std::function<QString(DateFormFolder&)> stored;
};
void PrintTo(const DateForm& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

/// The program folder of the input forms with the purchase book bound to the
/// vehicle Data/Car and a purchase list, for the exchange form's bookings,
/// that knows purchase A.
class DateFormFolder : public dialogtest::FormsFolder
{
public:
    QString ini(const QString& file, const QString& key) const
    {
        QStringList sections;
        mIniFile::Ini_EnumSection(sections, path(file));
        if (sections.size() != 1) {
            return u"<none>"_s;
        }
        return mIniFile::Ini_GetString(sections.first(), key, u"<none>"_s, path(file));
    }

protected:
    void SetUp() override
    {
        FormsFolder::SetUp();
        testsupport::writeCp932(vehicle(u"Car.rvd"_s), u"[SPEC]\nModel=Car\n"_s);
        book->setFileName(vehicle(u"Car.rvd"_s));
        // The exchange form books its item in a purchase list of its own.
        auto purchase = std::make_unique<exchangeform::FakePurchase>(host);
        purchase->used = {{u"A"_s, 0}};
        purchase->booking.file = vehicle(u"Booked.log"_s);
        mRovana::gobjPurchase = std::move(purchase);
    }

    /// The form of `form`, filled unless told, shown and active, and its
    /// date box.
    std::pair<std::unique_ptr<QDialog>, QDateEdit*> show(const DateForm& form, bool filled = true)
    {
        std::unique_ptr<QDialog> dialog = form.open(*this);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) {
            return {};
        }
        if (filled) {
            form.fill(*this, *dialog);
        }
        EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u" / "_s).toStdString();
        auto* box = dialog->findChild<QDateEdit*>(u"dtpDate"_s);
        EXPECT_NE(box, nullptr);
        EXPECT_EQ(box ? box->date() : QDate(), QDate(2009, 3, 15));
        showActive(dialog.get());
        return {std::move(dialog), box};
    }

    /// The focus in `box`: where most forms open, else put there.
    static void intoTheBox(QWidget* box)
    {
        if (QApplication::focusWidget() != box) {
            box->setFocus(Qt::OtherFocusReason); // the vehicle's form opens on its name
        }
        ASSERT_TRUE(
            QTest::qWaitFor([box] { return QApplication::focusWidget() == box; }, testsupport::kPatience));
    }
};

class DateForms : public DateFormFolder, public ::testing::WithParamInterface<std::tuple<DateForm, Typing>>
{
};

TEST_P(DateForms, StoreTheDateAsTyped)
{
    const auto& [form, typing] = GetParam();
    auto [dialog, box] = show(form);
    ASSERT_NE(box, nullptr);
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

/// The five forms with the date box.
std::vector<DateForm> forms()
{
    return {
        DateForm{"Mileage", [](DateFormFolder& t) { return std::make_unique<fMileage>(t.mileageHost); },
                 [](DateFormFolder&, QDialog& d) {
                     auto& f = static_cast<fMileage&>(d);
                     f.cmbDistance->setCurrentIndex(0);
                     f.cmbPrice->setCurrentIndex(0);
                     f.txtOd->setText(u"12420"_s);
                     f.txtAmount->setText(u"30"_s);
                     f.txtPrice[0]->setText(u"138.5"_s);
                 },
                 [](DateFormFolder& t) { return t.ini(u"Data/Car/Mileage.log"_s, u"Date"_s); }},
        DateForm{"Purchase", [](DateFormFolder& t) { return std::make_unique<fPurchase>(*t.book, nullptr); },
                 [](DateFormFolder&, QDialog& d) {
                     auto& f = static_cast<fPurchase&>(d);
                     f.cmbCategory->setEditText(u"オイル"_s);
                     f.cmbSubCategory->setEditText(u"エンジンオイル"_s);
                     f.cmbGoods->setEditText(u"GTX"_s);
                     f.txtQuantity->setText(u"4"_s);
                     f.cmbPlace->setEditText(u"D1"_s);
                     f.txtPrice->setText(u"3000"_s);
                     f.txtNumber->setText(u"1"_s);
                     f.txtUsed->setText(u"0"_s);
                 },
                 [](DateFormFolder& t) { return t.ini(u"Data/Car/Purchase.log"_s, u"Date"_s); }},
        DateForm{
            "Note",
            [](DateFormFolder& t) { return std::make_unique<fNote>(nullptr, t.at(u"Data/Car/Note.log"_s)); },
            [](DateFormFolder&, QDialog& d) {
                auto& f = static_cast<fNote&>(d);
                f.cmbAssortment->setCurrentText(u"オイル"_s);
                f.cmbContent->setCurrentText(u"交換"_s);
                f.cmbPlace->setCurrentText(u"D1"_s);
                f.txtPrice->setText(u"3000"_s);
                f.txtOd->setText(u"12000"_s);
            },
            [](DateFormFolder& t) { return t.ini(u"Data/Car/Note.log"_s, u"Date"_s); }},
        DateForm{"Exchange", [](DateFormFolder& t) { return std::make_unique<fExchange>(*t.part); },
                 [](DateFormFolder& t, QDialog& d) {
                     auto& f = static_cast<fExchange&>(d);
                     f.txtOd->setText(u"12420"_s);
                     f.cmbPlaceCategory->setEditText(u"ディーラー"_s);
                     f.cmbPlace->setEditText(u"D1"_s);
                     f.txtPrice->setText(u"2000"_s);
                     t.pickers.at(t.pickers.size() - fExchange::kSlots)->candidates = {
                         exchangeform::Purchase(u"A"_s, 4, true)};
                     f.ItemField_Click(0, fExchange::kPick);
                 },
                 [](DateFormFolder& t) {
                     // The log as the next opening of the part reads it.
                     exchange::ExPart reread(
                         exchange::DefinitionResult{u"01_EngineOil.xml"_s, exchangeform::OilDefinition(), {}},
                         t.at(u"Data/Car"_s));
                     const auto& entries = reread.log()->entries();
                     return entries.size() == 1 ? entries.front().date : u"<none>"_s;
                 }},
        DateForm{"Spec",
                 [](DateFormFolder&) {
                     auto f = std::make_unique<fSpec>();
                     f->dtpDate->setDate(QDate(2009, 3, 15)); // the form sets none
                     return f;
                 },
                 [](DateFormFolder&, QDialog& d) {
                     auto& f = static_cast<fSpec&>(d);
                     f.txtBrand->setText(u"スバル"_s);
                     f.txtModel->setText(u"Alpha"_s);
                     f.txtSeries->setText(u"GH-1"_s);
                     f.txtProductionYear->setText(u"2005"_s);
                     f.txtEngineCapacity->setText(u"1990"_s);
                     f.txtDeliveryMile->setText(u"12000"_s);
                     f.cmbPrefecture->setEditText(u"東京都"_s);
                 },
                 [](DateFormFolder& t) {
                     const QString file = t.at(u"Data/Alpha/Alpha.rvd"_s);
                     return QFile::exists(file)
                                ? mIniFile::Ini_GetString(u"SPEC"_s, u"PurchaseDate"_s, u"<none>"_s, file)
                                : u"<none>"_s;
                 }}};
}

INSTANTIATE_TEST_SUITE_P(
    Typed, DateForms,
    ::testing::Combine(
        ::testing::ValuesIn(forms()),
        ::testing::Values(Typing{"SlashesAndTwoDigits", u"2026/03/17", u"2026/03/17"},
                          Typing{"SlashesAndTwoDigitsInNovember", u"2025/11/05", u"2025/11/05"},
                          Typing{"SlashesAndOneDigit", u"2026/3/7", u"2026/03/07"},
                          Typing{"OneDigitMonthClosedBySlash", u"2026/1/5", u"2026/01/05"},
                          Typing{"DigitsAlone", u"20260317", u"2026/03/17"},
                          Typing{"TwoYearDigits", u"26/3/7", u"2026/03/07"},
                          Typing{"FullWidth", u"２０２６／３／７", u"2026/03/07"},
                          Typing{"BackspaceAndRetypeTheDay", u"2026/03/18<BS>7", u"2026/03/17"},
                          Typing{"BackspaceBackIntoTheMonth", u"2026/03/1<BS><BS><BS>4/1", u"2026/04/01"},
                          Typing{"UpSteppingTheDayJustTyped", u"2026/03/17<Up><Up>", u"2026/03/19"},
                          Typing{"DownOnTheYearAlone", u"<Down>", u"2008/03/15"},
                          Typing{"RightToTheMonth", u"<Right>4", u"2009/04/15"},
                          Typing{"RightTwiceToTheDay", u"<Right><Right>7", u"2009/03/07"},
                          Typing{"LeftBackToTheYear", u"<Right><Right><Left><Left>2026/3/7", u"2026/03/07"},
                          Typing{"CtrlRightStaysInTheBox", u"<CtrlRight>4", u"2009/04/15"},
                          Typing{"SlashToTheMonth", u"/4", u"2009/04/15"},
                          Typing{"NoSuchDay", u"2026/02/30", u"2009/03/15", true},
                          Typing{"NoSuchMonth", u"20261301", u"2009/03/15", true})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

/// A way into the box by the keyboard from a control beside it: the key
/// that leaves the box for that control from a section (one QDateTimeEdit
/// would move on from inside the box), and the one that comes back.
struct Entering {
    const char* name;
    QDateTimeEdit::Section from;
    std::pair<Qt::Key, Qt::KeyboardModifiers> leave;
    std::pair<Qt::Key, Qt::KeyboardModifiers> enter;
};
void PrintTo(const Entering& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class DateFormKeys : public DateFormFolder,
                     public ::testing::WithParamInterface<std::tuple<DateForm, Entering>>
{
};

// Tab leaves for the next control of the form and Shift+Tab for the one
// before, as in the Windows date picker; coming back by the keyboard always
// starts at the year, so a whole date typed then is that date.
TEST_P(DateFormKeys, TabLeavesTheBoxAndComingBackStartsAtTheYear)
{
    const auto& [form, entering] = GetParam();
    // Filled once the focus has been beside: a combo box left can fill
    // other boxes of its form.
    auto [dialog, box] = show(form, false);
    ASSERT_NE(box, nullptr);
    ASSERT_NO_FATAL_FAILURE(intoTheBox(box));
    EXPECT_EQ(selected(box), u"2009"_s) << "the box is entered at the year";
    box->setSelectedSection(entering.from);

    QWidget* beside = pressInWindow(dialog.get(), entering.leave.first, entering.leave.second);
    ASSERT_NE(beside, nullptr);
    EXPECT_NE(beside, box) << "the key left the box";
    EXPECT_TRUE(dialog->isAncestorOf(beside)) << "for a control of the form";
    EXPECT_EQ(box->date(), QDate(2009, 3, 15));
    EXPECT_EQ(pressInWindow(dialog.get(), entering.enter.first, entering.enter.second), box)
        << "the key back came back from the control beside";
    EXPECT_EQ(selected(box), u"2009"_s) << "coming back by the keyboard starts at the year";

    form.fill(*this, *dialog);
    press(box, u"2026/3/7"_s);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u" / "_s).toStdString();
    EXPECT_FALSE(dialog->isVisible()) << "Enter saved";
    EXPECT_EQ(form.stored(*this), u"2026/03/07"_s);
}

INSTANTIATE_TEST_SUITE_P(Keys, DateFormKeys,
                         ::testing::Combine(::testing::ValuesIn(forms()),
                                            ::testing::Values(Entering{"ByShiftTab",
                                                                       QDateTimeEdit::YearSection,
                                                                       {Qt::Key_Tab, Qt::NoModifier},
                                                                       {Qt::Key_Backtab, Qt::ShiftModifier}},
                                                              Entering{"ByTab",
                                                                       QDateTimeEdit::DaySection,
                                                                       {Qt::Key_Backtab, Qt::ShiftModifier},
                                                                       {Qt::Key_Tab, Qt::NoModifier}},
                                                              Entering{"ByTheLabelsShortcut",
                                                                       QDateTimeEdit::MonthSection,
                                                                       {Qt::Key_Tab, Qt::NoModifier},
                                                                       {Qt::Key_D, Qt::AltModifier}})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

/// A key that opens the calendar, as in the Windows date picker.
class DateFormClick : public DateFormFolder, public ::testing::WithParamInterface<DateForm>
{
};

// A date that does not exist, then a click on the save button: the box
// shows its earlier date again as the focus leaves it, so the save is held
// back, once, with the focus back in the box; the next click saves the date
// the driver now sees.
TEST_P(DateFormClick, ASaveClickedRightAfterADateThatDoesNotExistIsHeldBackOnce)
{
    auto [dialog, box] = show(GetParam());
    ASSERT_NE(box, nullptr);
    ASSERT_NO_FATAL_FAILURE(focusByTab(dialog.get(), box));
    auto* save = dialog->findChild<QPushButton*>(u"cmdInput"_s);
    ASSERT_NE(save, nullptr);

    press(box, u"2026/02/30"_s);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible()) << "the click saved";
    EXPECT_EQ(GetParam().stored(*this), u"<none>"_s);
    EXPECT_EQ(box->text(), u"2009/03/15"_s);
    EXPECT_TRUE(box->hasFocus()) << "the box has the focus back";
    EXPECT_TRUE(box->toolTip().contains(u"2026/02/30"_s)) << box->toolTip().toStdString();

    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u" / "_s).toStdString();
    EXPECT_FALSE(dialog->isVisible()) << "the second click saved";
    EXPECT_EQ(GetParam().stored(*this), u"2009/03/15"_s);
}

INSTANTIATE_TEST_SUITE_P(Click, DateFormClick, ::testing::ValuesIn(forms()),
                         [](const auto& info) { return std::string(info.param.name); });

struct CalendarKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
void PrintTo(const CalendarKey& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class DateFormCalendar : public DateFormFolder,
                         public ::testing::WithParamInterface<std::tuple<DateForm, CalendarKey>>
{
};

// The key opens the calendar; Esc there closes the calendar alone, and a
// date picked in it by the keyboard is the form's date.
TEST_P(DateFormCalendar, TheKeyOpensTheCalendarAndEscClosesOnlyIt)
{
    const auto& [form, key] = GetParam();
    auto [dialog, box] = show(form);
    ASSERT_NE(box, nullptr);
    ASSERT_NO_FATAL_FAILURE(intoTheBox(box));

    // The offscreen platform makes a popup shown the active window and
    // leaves none active when it closes; a window manager leaves the form
    // active, as done here.
    const auto backToTheForm = [window = dialog.get(), box = box] {
        window->activateWindow();
        return QTest::qWaitFor([box] { return QApplication::focusWidget() == box; }, testsupport::kPatience);
    };
    QTest::keyClick(box, key.key, key.modifiers);
    QWidget* popup = openCalendar(box);
    ASSERT_NE(popup, nullptr) << "the calendar opened";
    EXPECT_EQ(box->date(), QDate(2009, 3, 15)) << "the key changed no date";
    QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(box->calendarWidget()->isVisible()) << "Esc closed the calendar";
    EXPECT_TRUE(dialog->isVisible()) << "and not the form";
    EXPECT_EQ(box->date(), QDate(2009, 3, 15));
    ASSERT_TRUE(backToTheForm()) << "the focus is back in the box";

    QTest::keyClick(box, key.key, key.modifiers);
    popup = openCalendar(box);
    ASSERT_NE(popup, nullptr) << "the calendar opened again";
    QTest::keyClick(popup->windowHandle(), Qt::Key_Right);
    QTest::keyClick(popup->windowHandle(), Qt::Key_Return);
    EXPECT_FALSE(box->calendarWidget()->isVisible()) << "Enter picked the day";
    ASSERT_TRUE(dialog->isVisible()) << "Enter in the calendar did not save";
    EXPECT_EQ(box->date(), QDate(2009, 3, 16));
    ASSERT_TRUE(backToTheForm()) << "the focus is back in the box";
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible()) << "Enter in the box saved";
    EXPECT_EQ(form.stored(*this), u"2009/03/16"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Calendar, DateFormCalendar,
    ::testing::Combine(::testing::ValuesIn(forms()),
                       ::testing::Values(CalendarKey{"AltDown", Qt::Key_Down, Qt::AltModifier},
                                         CalendarKey{"F4", Qt::Key_F4, Qt::NoModifier})),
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
    /// Whether the box shows its text red.
    bool red() const { return text()->palette().color(QPalette::Text) == QColor(Qt::red); }
    /// Waits for the tooltip of the box to be shown.
    bool tipShown() const
    {
        return QTest::qWaitFor([this] { return QToolTip::isVisible() && QToolTip::text() == box->toolTip(); },
                               testsupport::kPatience);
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
    // as soon as the text is none, and the text is red.
    press(box, u"2026/02/30"_s);
    EXPECT_EQ(box->text(), u"2026/02/30"_s);
    EXPECT_EQ(box->date(), QDate(2009, 3, 15));
    EXPECT_TRUE(red());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(saves->count(), 0);
    EXPECT_EQ(box->text(), u"2009/03/15"_s);
    EXPECT_FALSE(red());
    EXPECT_EQ(changes.count(), 0) << "a typing that came to nothing changed no date";
    EXPECT_TRUE(box->toolTip().contains(u"2026/02/30"_s)) << box->toolTip().toStdString();
    EXPECT_TRUE(tipShown()) << "the box says why it shows the date before";
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(saves->count(), 1);

    // Leaving the box does the same; no fixup clamps the day to 28.
    changes.clear();
    press(box, u"<CtrlA>2026/02/29"_s);
    EXPECT_TRUE(box->toolTip().isEmpty()) << "a new typing is not the one refused";
    QTest::keyClick(box, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, testsupport::kPatience));
    EXPECT_EQ(box->text(), u"2009/03/15"_s);
    EXPECT_EQ(box->date(), QDate(2009, 3, 15));
    EXPECT_FALSE(red());
    EXPECT_EQ(changes.count(), 0) << "a typing that came to nothing changed no date";
    EXPECT_TRUE(box->toolTip().contains(u"2026/02/29"_s)) << box->toolTip().toStdString();
    EXPECT_TRUE(tipShown()) << "the tooltip outlives the focus moving on";
}

// One press of Left or Right moves to the section before or after and
// selects it; Ctrl does the same and does not leave the box.
TEST_F(DateBoxTest, LeftAndRightMoveOneSectionAPress)
{
    ASSERT_NO_FATAL_FAILURE(focusByTab(&dialog, box));
    const std::pair<const char16_t*, const char16_t*> steps[] = {
        {u"<Right>", u"03"},
        {u"<Right>", u"15"},
        {u"<Right>", u"15"},
        {u"<Left>", u"03"},
        {u"<Left>", u"2009"},
        {u"<Left>", u"2009"},
        {u"<CtrlRight>", u"03"},
        {u"<CtrlRight>", u"15"},
        {u"<CtrlLeft>", u"03"},
        {u"<CtrlLeft>", u"2009"},
        // From a typing: on from the section it selected.
        {u"2026<Right>", u"15"},
        {u"<Left><Left>2025/1<Left>", u"2025"},
    };
    for (const auto& [keys, shown] : steps) {
        SCOPED_TRACE(QString::fromUtf16(keys).toStdString());
        press(box, QString::fromUtf16(keys));
        EXPECT_EQ(selected(box), QString::fromUtf16(shown));
        EXPECT_TRUE(box->hasFocus());
    }
    EXPECT_EQ(box->date(), QDate(2025, 1, 15));
}

/// Keys typed into the box on 2009/03/15 from the year, and what it shows:
/// the text, the part selected, and whether the text is red.
struct Shown {
    const char* name;
    const char16_t* keys;
    const char16_t* text;
    const char16_t* selected;
    bool red = false;
};
void PrintTo(const Shown& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class DateBoxTyping : public DateBoxTest, public ::testing::WithParamInterface<Shown>
{
};

TEST_P(DateBoxTyping, ShowsTheTypingAsItGoes)
{
    const Shown& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(focusByTab(&dialog, box));
    press(box, QString::fromUtf16(row.keys));
    EXPECT_EQ(box->text(), QString::fromUtf16(row.text));
    EXPECT_EQ(selected(box), QString::fromUtf16(row.selected));
    EXPECT_EQ(red(), row.red);
}

INSTANTIATE_TEST_SUITE_P(
    Typing, DateBoxTyping,
    ::testing::Values(
        // Red only for a text no further digit makes a date.
        Shown{"ADayThatDoesNotExist", u"2026/02/30", u"2026/02/30", u"", true},
        Shown{"OnTheWayToIt", u"2026/02/3", u"2026/02/3", u""},
        Shown{"AMonthThatDoesNotExist", u"2026/13", u"2026/13/15", u"15", true},
        Shown{"AMonthBegun", u"2026/0", u"2026/0/15", u""},
        Shown{"AYearClosedAtOneDigit", u"2/", u"2/03/15", u"03", true},
        Shown{"AYearBegun", u"202", u"202/03/15", u""},
        // Backspace leaves no section half erased behind it.
        Shown{"BackspaceIntoTheMonthSelectsIt", u"2026/03/1<BS><BS>", u"2026/03/", u"03"},
        Shown{"BackspaceOnTheSelectedMonthEmptiesIt", u"2026/03/1<BS><BS><BS>", u"2026//", u""},
        Shown{"BackspaceOnTheMonthMovedOnToEmptiesIt", u"2026<BS>", u"2026//15", u""},
        Shown{"BackspaceOnTheSelectedYearEmptiesIt", u"<BS>", u"/03/15", u""},
        Shown{"BackspaceInAnEmptyYearStays", u"<BS><BS>", u"/03/15", u""},
        Shown{"BackspaceAfterTheDayIsTypedErasesADigit", u"2026/03/17<BS>", u"2026/03/1", u""})

);

// The calendar reads as a Japanese one whatever the locale: "2026年4月" in
// its bar, the week from Sunday, Saturday blue and Sunday red.
TEST_F(DateBoxTest, TheCalendarIsJapanese)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto* english = new DateBox(&dialog);
    QLocale::setDefault(before);
    dialog.layout()->addWidget(english);
    english->setDate(QDate(2026, 4, 5));
    ASSERT_NO_FATAL_FAILURE(focusByTab(&dialog, english));

    QCalendarWidget* calendar = english->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->locale(), QLocale(QLocale::Japanese, QLocale::Japan));
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Sunday);
    EXPECT_EQ(calendar->weekdayTextFormat(Qt::Saturday).foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(calendar->weekdayTextFormat(Qt::Sunday).foreground().color(), QColor(Qt::red));

    QTest::keyClick(english, Qt::Key_F4);
    ASSERT_NE(openCalendar(english), nullptr);
    auto* year = calendar->findChild<QToolButton*>(u"qt_calendar_yearbutton"_s);
    auto* unit = calendar->findChild<QLabel*>(u"lblYearUnit"_s);
    auto* month = calendar->findChild<QToolButton*>(u"qt_calendar_monthbutton"_s);
    ASSERT_TRUE(year && unit && month);
    EXPECT_EQ(year->text() + unit->text() + month->text(), u"2026年4月"_s);
    EXPECT_LT(year->geometry().right(), unit->geometry().left());
    EXPECT_LT(unit->geometry().right(), month->geometry().left());
    QTest::keyClick(calendar->window()->windowHandle(), Qt::Key_Escape);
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

// Keys that would take a digit away or put one in change nothing they
// should not: a cut of nothing selected, any typing into a read-only box.
TEST_F(DateBoxTest, ACutOfNothingAndTypingIntoAReadOnlyBoxLeaveTheDate)
{
    ASSERT_NO_FATAL_FAILURE(focusByTab(&dialog, box));
    text()->deselect();
    text()->setCursorPosition(text()->text().size());
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box->text(), u"2009/03/15"_s);
    EXPECT_EQ(box->date(), QDate(2009, 3, 15));

    box->setReadOnly(true);
    press(box, u"2026/3/7<BS>"_s);
    QApplication::clipboard()->setText(u"2026/3/7"_s);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->date(), QDate(2009, 3, 15));
    EXPECT_EQ(box->text(), u"2009/03/15"_s);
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
