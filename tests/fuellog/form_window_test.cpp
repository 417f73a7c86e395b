/*
 * Tests the fill-up entry form, fMileage, by driving its widgets and click handlers directly and
 * then reading back what reached the disk, the fake host and the message list. The fixture
 * supplies the host, the fixed clock, the temporary log and the fakes for the additive picker and
 * the purchase list. A test sets up host values, fakes and log text first and builds the form
 * afterwards. New records run from the constructor to cmdInput_Click, while edits pass through
 * PrepareEdit in between. Failures are checked as all or nothing across log, bookings and host
 * calls.
 */
#include "form_fixture.h"

#include "common/text/Clock.h"
#include "common/text/cp932.h"
#include "fuellog/MileageLog.h"
#include "fuellog/ui/fMileage.h"
#include "support/RowName.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using formtest::Candidate;
using formtest::FakePicker;
using formtest::FormTest;

namespace
{

// First line of a failed save's message. It stands alone when there is no reason to give;
// otherwise a line break and the reason follow, as in kSaveError + ReadOnly(logFile()).
const QString kSaveError = u"燃費ログ　入力・編集エラー"_s;
/// The refusal of a read-only log, naming it by its whole path.
QString ReadOnly(const QString& file)
{
    return u"\n「"_s + file + u"」は読み取り専用のため、保存できませんでした。"_s;
}

// Adds a standard input, a list reader and a log reader to the shared form fixture, so each test
// states just what differs from the ordinary fill-up.
class FillUpFormTest : public FormTest
{
protected:
    /// A fill-up as a user types it: odometer 12420, 30 litres at 138.5.
    static void fill(fMileage& f)
    {
        // The modes are chosen before the texts because a mode change can refill its box: in edit
        // mode, switching cmbDistance replaces the text of txtOd. Index 0 means odometer entry and
        // unit price entry.
        f.cmbDistance->setCurrentIndex(0);
        f.cmbPrice->setCurrentIndex(0);
        // With a previous reading of 12000 these values give a trip of 420, a mileage of 420 / 30
        // = 14.0 and a total of 30 x 138.5 = 4155, the figures the save tests expect.
        f.txtOd->setText(u"12420"_s);
        f.txtAmount->setText(u"30"_s);
        f.txtPrice[0]->setText(u"138.5"_s);
    }

    // Flattens each top-level row to "maker|name|amount", so a whole list can be compared at once
    // and a mismatch prints readable text.
    static QStringList rows(const QTreeWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = list->topLevelItem(i);
            texts << row->text(0) + u'|' + row->text(1) + u'|' + row->text(2);
        }
        return texts;
    }

    /// A stored record as the fuel log reads it.
    fuellog::MileageRecord record(const QString& section, int32_t index) const
    {
        // Reads one key of the section, with a default for keys the test log leaves out. That lets
        // a test write only the keys it is about.
        const auto text = [&](const QString& key, const QString& def = QString()) {
            return mIniFile::Ini_GetString(section, key, def, logFile());
        };
        fuellog::MileageRecord r;
        r.Section = section;
        r.Index = index;
        r.Date = text(u"Date"_s);
        // Numbers default to the text 0 and go through float, so 12345.6 is only held
        // approximately. Tests that expect the exact stored digits also hand the form a
        // LoadedRecord read from the file.
        r.Od = text(u"Od"_s, u"0"_s).toFloat();
        r.Trip = text(u"Trip"_s, u"0"_s).toFloat();
        r.Distance = text(u"Distance"_s, u"Od"_s);
        r.UnitPrice = text(u"UnitPrice"_s, u"0"_s).toFloat();
        // The cast drops the fraction: a stored 4189.625 becomes 4189 here. A box that shows
        // 4189.625 can therefore not have been filled from this field.
        r.Price = static_cast<int32_t>(text(u"Price"_s, u"0"_s).toDouble());
        r.InputPrice = text(u"InputPrice"_s, u"Total"_s);
        r.Decimal = text(u"Decimal"_s, u"Intact"_s);
        r.Gas = text(u"Gas"_s, u"不明"_s);
        r.GS = text(u"GS"_s, u"不明"_s);
        r.Amount = text(u"Amount"_s, u"0"_s).toFloat();
        r.Memo = text(u"Memo"_s);
        // At most five additives are read, and the first absent or empty key ends the list, so an
        // entry after a gap in the numbering is not picked up.
        for (int n = 1; n <= 5; ++n) {
            const QString e = text(u"FuelAdd"_s + QString::number(n));
            if (e.isEmpty()) {
                break;
            }
            r.FuelAdd << e;
        }
        return r;
    }

    // Replaces the log with the given text in the code page the form reads. Edit tests must call
    // it before record() and LoadedRecord::Read, which both take their values from the file.
    void writeLog(const QString& text) { testsupport::writeCp932(logFile(), text); }
};

TEST_F(FillUpFormTest, NewModeStartsFromTheRememberedModesAndTheCatalogue)
{
    // The constructor reads the remembered modes, so they have to be set first. Here 1, 1 and 2
    // select trip entry, total entry and cutting off the fraction.
    host.lastDistance = 1;
    host.lastPrice = 1;
    host.lastCalc = 2;
    fMileage f(host);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u' ').toStdString();
    EXPECT_EQ(f.windowTitle(), u"燃費入力"_s);
    EXPECT_EQ(f.cmdInput->text(), u"入力"_s);
    EXPECT_FALSE(f.isEditMode());
    EXPECT_EQ(f.dtpDate->date(), QDate(2009, 3, 15));
    EXPECT_EQ(f.cmbDistance->currentText(), u"区間走行距離"_s);
    EXPECT_EQ(f.cmbPrice->currentText(), u"合計入力"_s);
    // In total mode the typed box comes first and is labelled as the total, and the worked-out box
    // below it becomes the unit price. The labels move while box 0 stays the one for typing.
    EXPECT_EQ(f.lblPrice[0]->text(), u"合計(&P)："_s);
    EXPECT_EQ(f.lblPrice[1]->text(), u"単価(&U)："_s);
    EXPECT_EQ(f.cmbCalc->count(), 3);
    EXPECT_EQ(f.cmbCalc->currentText(), u"切り捨て"_s);
    // Most used first; the vehicle's fuel kind even though the catalogue lacks it.
    ASSERT_EQ(f.cmbGas->count(), 2);
    EXPECT_EQ(f.cmbGas->itemText(0), u"ハイオク"_s);
    EXPECT_EQ(f.cmbGas->currentText(), u"軽油"_s);
    EXPECT_EQ(f.cmbGS->currentText(), u"ShopB"_s);
    EXPECT_TRUE(f.txtOd->text().isEmpty());
    EXPECT_TRUE(f.txtPrice[1]->isReadOnly());
    // No purchase list built: no pick.
    EXPECT_FALSE(f.cmdFuelAdd->isEnabled());
    EXPECT_TRUE(f.cmdFuelAdd->toolTip().contains(u"購入リスト"_s));
    EXPECT_TRUE(f.cmdInput->isDefault());
}

TEST_F(FillUpFormTest, RememberedModeOutsideTheListEndsTheLoadWithItsMessage)
{
    // Index 5 is beyond the price modes. The expected result is one message, no selected price
    // mode and an empty rounding list, because filling that list comes later in the load; the form
    // object itself still gets built.
    host.lastPrice = 5;
    fMileage f(host);
    EXPECT_EQ(ui->messageTexts(), QStringList{u"燃費入力エラー"_s});
    EXPECT_EQ(f.cmbPrice->currentIndex(), -1);
    EXPECT_EQ(f.cmbCalc->count(), 0); // the later steps were skipped
}

// ---- Validation ----------------------------------------------------------------------

struct MissingCase {
    const char* name;
    std::function<void(fMileage&)> spoil;
    const char16_t* message;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of MissingCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const MissingCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

// WithParamInterface adds the table parameter to the existing fixture, so the helpers of
// FillUpFormTest stay usable in the parameterised test.
class FillUpMissingTest : public FillUpFormTest, public ::testing::WithParamInterface<MissingCase>
{
};

TEST_P(FillUpMissingTest, ShowsOnlyTheFirstMissingBoxAndWritesNothing)
{
    fMileage f(host);
    fill(f);
    // The damage is done after fill(), so the boxes it leaves alone are valid and the message can
    // only come from the spoiled ones.
    GetParam().spoil(f);
    f.cmdInput_Click();
    // Comparing the whole list also proves that no second message follows. It is an ASSERT because
    // the next lines index messages[0].
    ASSERT_EQ(ui->messageTexts(), QStringList{QString::fromUtf16(GetParam().message)});
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::None);
    EXPECT_EQ(ui->messages[0].buttons, platform::MsgButtons::OK);
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(logFile()));
    EXPECT_TRUE(host.calls.isEmpty()) << host.calls.join(u", "_s).toStdString();
}

// The boxes are checked in the order distance, amount, price. The two "Before" rows empty two
// boxes at once and expect the earlier one to be named. The last argument turns the row name into
// the test name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Boxes, FillUpMissingTest,
                         ::testing::Values(MissingCase{"Distance", [](fMileage& f) { f.txtOd->clear(); },
                                                       u"走行距離を入力してください。"},
                                           MissingCase{"DistanceBeforeAmount",
                                                       [](fMileage& f) {
                                                           // A box holding only spaces counts as missing, just
                                                           // like an empty one.
                                                           f.txtOd->setText(u"  "_s);
                                                           f.txtAmount->clear();
                                                       },
                                                       u"走行距離を入力してください。"},
                                           MissingCase{"Amount", [](fMileage& f) { f.txtAmount->clear(); },
                                                       u"給油量を入力してください。"},
                                           MissingCase{"AmountBeforePrice",
                                                       [](fMileage& f) {
                                                           f.txtAmount->clear();
                                                           f.txtPrice[0]->clear();
                                                       },
                                                       u"給油量を入力してください。"},
                                           MissingCase{"Price", [](fMileage& f) { f.txtPrice[0]->clear(); },
                                                       u"金額を入力してください。"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FillUpFormTest, TextThatIsNoNumberStopsTheSaveBeforeAnyWrite)
{
    fMileage f(host);
    fill(f);
    // A lone point is not empty, so it passes the missing-box check and fails only when the text
    // is converted to a number. That path gives the critical save error instead of the plain
    // request for input.
    f.txtAmount->setText(u"."_s);
    f.cmdInput_Click();
    EXPECT_EQ(ui->messageTexts(), QStringList{kSaveError});
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_FALSE(QFile::exists(logFile()));
    EXPECT_NE(f.result(), QDialog::Accepted);
}

// ---- The worked-out price while typing ---------------------------------------------------

TEST_F(FillUpFormTest, WorkedOutBoxFollowsTypingWithoutInterruptions)
{
    fMileage f(host);
    f.cmbPrice->setCurrentIndex(0);
    f.cmbCalc->setCurrentIndex(0);
    // Key events go through the box's input filter, which setText would bypass: "3x0.25" has to
    // arrive as 30.25.
    QTest::keyClicks(f.txtAmount, u"3x0.25"_s); // the letter is refused
    EXPECT_EQ(f.txtAmount->text(), u"30.25"_s);
    EXPECT_TRUE(f.txtPrice[1]->text().isEmpty());
    QTest::keyClicks(f.txtPrice[0], u"138.5"_s);
    // 30.25 x 138.5 = 4189.625 is shown in full under index 0. Index 1 rounds it to 4190 and index
    // 2 cuts it to 4189, and each change of the mode must recalculate without further typing.
    EXPECT_EQ(f.txtPrice[1]->text(), u"4189.625"_s);
    f.cmbCalc->setCurrentIndex(1);
    EXPECT_EQ(f.txtPrice[1]->text(), u"4190"_s);
    f.cmbCalc->setCurrentIndex(2);
    EXPECT_EQ(f.txtPrice[1]->text(), u"4189"_s);

    // Total mode: the unit price.
    f.cmbPrice->setCurrentIndex(1);
    EXPECT_EQ(f.lblPrice[0]->text(), u"合計(&P)："_s);
    f.txtAmount->setText(u"36"_s);
    f.txtPrice[0]->setText(u"5000"_s);
    f.cmbCalc->setCurrentIndex(0);
    // Now the amount divides: 5000 / 36 is shown to 15 significant digits when no rounding is
    // chosen.
    EXPECT_EQ(f.txtPrice[1]->text(), u"138.888888888889"_s);

    // Half-typed or zero amounts empty the box, with no message.
    f.txtAmount->setText(u"."_s);
    EXPECT_TRUE(f.txtPrice[1]->text().isEmpty());
    // In total mode the amount is the divisor, so 0 has no unit price. The box must go blank
    // rather than keep the previous result.
    f.txtAmount->setText(u"0"_s);
    EXPECT_TRUE(f.txtPrice[1]->text().isEmpty());
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u' ').toStdString();
}

TEST_F(FillUpFormTest, NumberBoxesKeepTheirLengths)
{
    fMileage f(host);
    // Surplus keys are dropped at the end, so the digits typed first survive: seven for the
    // odometer, five for the amount and six for the price.
    QTest::keyClicks(f.txtOd, u"123456789"_s);
    QTest::keyClicks(f.txtAmount, u"1234567"_s);
    QTest::keyClicks(f.txtPrice[0], u"12345678"_s);
    EXPECT_EQ(f.txtOd->text(), u"1234567"_s);
    EXPECT_EQ(f.txtAmount->text(), u"12345"_s);
    EXPECT_EQ(f.txtPrice[0]->text(), u"123456"_s);
}

TEST_F(FillUpFormTest, TabGoesPastTheWorkedOutPrice)
{
    fMileage f(host);
    f.show();
    f.activateWindow();
    // Keyboard focus is only handed out inside an active window, so the test waits for activation
    // before it sends Tab; otherwise focusWidget() could be null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, testsupport::kPatience));
    f.txtPrice[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.txtPrice[0], Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.cmbCalc);
    // The way back is checked too, since the read-only box has to be skipped in both directions.
    QTest::keyClick(f.cmbCalc, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), f.txtPrice[0]);
    EXPECT_TRUE(f.txtPrice[1]->isReadOnly());
}

TEST_F(FillUpFormTest, MemoTakesTheDefaultRoleWhileItHasTheFocus)
{
    fMileage f(host);
    QFocusEvent in(QEvent::FocusIn);
    // sendEvent delivers the focus event at once, so the handler has finished before the next
    // check and the form need not be shown or active.
    QApplication::sendEvent(f.txtMemo, &in);
    EXPECT_FALSE(f.cmdInput->isDefault());
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(f.txtMemo, &out);
    EXPECT_TRUE(f.cmdInput->isDefault());
}

// ---- Saving --------------------------------------------------------------------------------

TEST_F(FillUpFormTest, NewRecordIsWrittenInOneRewriteAndTheLogReloaded)
{
    // The trip is counted from the last reading, 12420 - 12000 = 420. Counting from 11500 would
    // give 920, so the two readings show which one was used.
    host.ods = {11500, 12000};
    fMileage f(host);
    fill(f);
    f.cmbCalc->setCurrentIndex(1);
    f.cmbGS->setEditText(u"ShopA"_s);
    // A value in the log takes up one line, so the line break of the memo is stored as "<>".
    f.txtMemo->setPlainText(u"満タン\n高速"_s);
    f.cmdInput_Click();
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u' ').toStdString();
    EXPECT_EQ(f.result(), QDialog::Accepted);

    // The section name is the clock's time of saving, with no leading zero on the hour. The Date
    // key is separate and holds the date chosen in the form.
    const QString s = u"2009/03/15 8:05:09"_s;
    EXPECT_EQ(sections(), QStringList{s});
    EXPECT_EQ(stored(s, u"Date"_s), u"2009/03/15"_s);
    EXPECT_EQ(stored(s, u"Od"_s), u"12420"_s);
    EXPECT_EQ(stored(s, u"Trip"_s), u"420"_s);
    EXPECT_EQ(stored(s, u"Distance"_s), u"Od"_s);
    EXPECT_EQ(stored(s, u"Mileage"_s), u"14.0"_s);
    EXPECT_EQ(stored(s, u"UnitPrice"_s), u"138.5"_s);
    EXPECT_EQ(stored(s, u"Price"_s), u"4155"_s);
    EXPECT_EQ(stored(s, u"InputPrice"_s), u"Unit"_s);
    EXPECT_EQ(stored(s, u"Decimal"_s), u"Round"_s);
    EXPECT_EQ(stored(s, u"Gas"_s), u"軽油"_s);
    EXPECT_EQ(stored(s, u"GS"_s), u"ShopA"_s);
    EXPECT_EQ(stored(s, u"Memo"_s), u"満タン<>高速"_s);
    EXPECT_EQ(stored(s, u"FuelAdd1"_s), u"<none>"_s);
    // As the Windows program reads it: CP932 text, CR LF line ends.
    QByteArray bytes = testsupport::readBytes(logFile());
    // This check must come before the next one, because replace() changes bytes in place.
    EXPECT_TRUE(bytes.contains(cp932::encode(u"\r\nMemo=満タン<>高速\r\n"_s)));
    // Once each CR LF pair is removed, a line feed that remains would be a bare one.
    EXPECT_FALSE(bytes.replace("\r\n", "").contains('\n'));
    // No temporary file may stay behind beside the log after the rewrite.
    EXPECT_TRUE(testsupport::leftoverTemps(path(u"Data/Car"_s)).isEmpty());

    // The order matters: the host hears of the new record, then reloads the log, and is told last
    // that the form closes, with False for a saved form. A cancelled form passes True.
    EXPECT_EQ(host.calls,
              (QStringList{u"LogAdd "_s + s + u" False 0"_s, u"LogGetData"_s, u"FormCancel False"_s}));
    // The modes used for this save go back to the host, where the next new form picks them up as
    // its starting selection.
    EXPECT_EQ(host.lastDistance, 0);
    EXPECT_EQ(host.lastPrice, 0);
    EXPECT_EQ(host.lastCalc, 1);

    // The station and the fuel kind are counted in the catalogue.
    mItemEditor::GetItemList(u"ガソリンスタンド"_s);
    ASSERT_GE(mItemEditor::ItemList.size(), 1);
    EXPECT_EQ(mItemEditor::ItemList[0].Count, 3);
    mItemEditor::GetItemList(u"ガソリン"_s);
    ASSERT_EQ(mItemEditor::ItemList.size(), 3);
    // The vehicle's fuel kind was not in the catalogue before, so saving appends it as a third
    // entry.
    EXPECT_EQ(mItemEditor::ItemList[2].Name, u"軽油"_s);
}

TEST_F(FillUpFormTest, NewRecordOfAnEmptyLogStartsFromTheDeliveryOdometer)
{
    fMileage f(host);
    fill(f);
    // host.ods is empty here, so there is no earlier reading to subtract. A trip of 350 from 10350
    // means the count starts at the vehicle's 10000.
    f.txtOd->setText(u"10350"_s);
    f.cmdInput_Click();
    EXPECT_EQ(stored(u"2009/03/15 8:05:09"_s, u"Trip"_s), u"350"_s);
}

TEST_F(FillUpFormTest, NewRecordNeverOverwritesOneOfTheSameSecond)
{
    // The existing section has exactly the name the fixed clock would produce. The new record must
    // move on by one second, to 8:05:10, and SavedSection must report the name really used.
    writeLog(u"[2009/03/15 8:05:09]\nDate=2009/03/01\nOd=12000\n"_s);
    host.ods = {12000};
    fMileage f(host);
    fill(f);
    f.cmdInput_Click();
    EXPECT_EQ(sections(), (QStringList{u"2009/03/15 8:05:09"_s, u"2009/03/15 8:05:10"_s}));
    EXPECT_EQ(stored(u"2009/03/15 8:05:09"_s, u"Date"_s), u"2009/03/01"_s);
    EXPECT_EQ(stored(u"2009/03/15 8:05:09"_s, u"Od"_s), u"12000"_s);
    EXPECT_EQ(stored(u"2009/03/15 8:05:10"_s, u"Od"_s), u"12420"_s);
    EXPECT_EQ(f.SavedSection(), u"2009/03/15 8:05:10"_s);
}

TEST_F(FillUpFormTest, FailedWriteLeavesTheFileAndARetryWritesOneRecord)
{
    writeLog(u"[A]\nDate=2009/03/01\nOd=12000\n"_s);
    host.ods = {12000};
    const QByteArray before = testsupport::readBytes(logFile());
    // Without the write bits the save fails inside the form. The bytes read just before prove
    // afterwards that the old log was not touched.
    QFile::setPermissions(logFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    fMileage f(host);
    fill(f);
    f.cmdInput_Click();
    EXPECT_EQ(ui->messageTexts(), QStringList{kSaveError + ReadOnly(logFile())});
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(testsupport::readBytes(logFile()), before);
    EXPECT_TRUE(host.calls.isEmpty());
    // After a failure the form must not remember a section, or the retry would treat the record as
    // already stored.
    EXPECT_TRUE(f.SavedSection().isEmpty());

    QFile::setPermissions(logFile(), QFile::ReadOwner | QFile::WriteOwner);
    ui->clear();
    // The same form is used again with its input intact. The clock has not moved, so the record
    // gets the 8:05:09 name, and exactly one is added after A.
    f.cmdInput_Click();
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u' ').toStdString();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(sections(), (QStringList{u"A"_s, u"2009/03/15 8:05:09"_s}));
}

TEST_F(FillUpFormTest, FailedBookingWritesNothingAndARetryWritesOneRecordBookedOnce)
{
    FakePicker* picker = installPicker();
    formtest::FakePurchase* purchase = installPurchase();
    // The second booking fails, after the first has been accepted. The retry below passes without
    // this value being reset.
    purchase->failAt = 2;
    fMileage f(host);
    ASSERT_TRUE(f.cmdFuelAdd->isEnabled());
    picker->candidates = {Candidate(u"P1"_s, 100, true), Candidate(u"P2"_s, 50, true)};
    f.cmdFuelAdd_Click();
    fill(f);
    f.cmdInput_Click();
    EXPECT_EQ(ui->messageTexts(), QStringList{kSaveError});
    EXPECT_NE(f.result(), QDialog::Accepted);
    // Nothing is booked and no record claims either purchase.
    EXPECT_TRUE(purchase->calls.isEmpty());
    EXPECT_FALSE(QFile::exists(logFile()));

    // Moving the clock makes a record left over from the failed attempt visible: it would carry
    // 8:05:09 beside the expected 8:06:00.
    Clock::setFixed(QDateTime(QDate(2009, 3, 15), QTime(8, 6, 0)));
    ui->clear();
    f.cmdInput_Click();
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u' ').toStdString();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(sections(), QStringList{u"2009/03/15 8:06:00"_s});
    EXPECT_EQ(purchase->calls, (QStringList{u"Used P1 100"_s, u"Used P2 50"_s}));
    EXPECT_EQ(stored(u"2009/03/15 8:06:00"_s, u"FuelAdd2"_s), u"メーカーP2<>添加剤P2<>50<>ml<>P2<>True"_s);
    // The failed attempt must not have told the host about a record, so a single LogAdd is left
    // after the retry.
    EXPECT_EQ(host.calls.count(u"LogAdd 2009/03/15 8:06:00 False 0"_s), 1);
    mItemEditor::GetItemList(u"ガソリンスタンド"_s);
    EXPECT_EQ(mItemEditor::ItemList[1].Count, 8); // ShopB counted once
}

TEST_F(FillUpFormTest, BookingThePurchaseListRefusesSaysWhy)
{
    installPicker()->candidates = {Candidate(u"P1"_s, 100, true)};
    formtest::FakePurchase* purchase = installPurchase();
    purchase->failAt = 1;
    // With this error number the purchase list's own text is added below the save error. The other
    // booking failures in these tests set no number and show the first line alone.
    purchase->failNumber = UsedItems::kBookingRefused;
    purchase->failText = u"購入リストに「P1」の購入記録がありません。"_s;
    fMileage f(host);
    f.cmdFuelAdd_Click();
    fill(f);
    f.cmdInput_Click();
    EXPECT_EQ(ui->messageTexts(),
              QStringList{kSaveError + u"\n購入リストに「P1」の購入記録がありません。"_s});
    EXPECT_FALSE(QFile::exists(logFile()));
}

TEST_F(FillUpFormTest, RecordThatCannotBeWrittenBooksNothing)
{
    writeLog(u"[A]\nDate=2009/03/01\nOd=12000\n"_s);
    host.ods = {12000};
    installPicker()->candidates = {Candidate(u"P1"_s, 100, true)};
    formtest::FakePurchase* purchase = installPurchase();
    fMileage f(host);
    f.cmdFuelAdd_Click();
    fill(f);
    // The log becomes read-only after the pick, so the failure arises during saving, when an
    // additive is waiting to be booked.
    QFile::setPermissions(logFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    f.cmdInput_Click();
    EXPECT_EQ(ui->messageTexts(), QStringList{kSaveError + ReadOnly(logFile())});
    EXPECT_TRUE(purchase->calls.isEmpty());
    // Not even the purchase file may exist yet: a record that cannot be written must not leave a
    // booking behind. The retry then has to bring both files up to date.
    EXPECT_FALSE(QFile::exists(purchase->file));

    QFile::setPermissions(logFile(), QFile::ReadOwner | QFile::WriteOwner);
    f.cmdInput_Click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(purchase->calls, QStringList{u"Used P1 100"_s});
    EXPECT_EQ(mIniFile::Ini_GetString(u"P1"_s, u"Used"_s, {}, purchase->file), u"100"_s);
    EXPECT_EQ(stored(u"2009/03/15 8:05:09"_s, u"FuelAdd1"_s), u"メーカーP1<>添加剤P1<>100<>ml<>P1<>True"_s);
}

TEST_F(FillUpFormTest, CancelAfterAFailedBookingWritesNothingAndLeavesNothingBooked)
{
    installPicker()->candidates = {Candidate(u"P1"_s, 100, true), Candidate(u"P2"_s, 50, true)};
    formtest::FakePurchase* purchase = installPurchase();
    purchase->failAt = 2;
    fMileage f(host);
    f.cmdFuelAdd_Click();
    fill(f);
    f.cmdInput_Click();
    EXPECT_EQ(ui->messageTexts(), QStringList{kSaveError});
    // The failed save keeps the form open with its pick. Cancelling now must leave both the log
    // and the purchase list as they were.
    f.cmdCancel_Click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(host.calls, QStringList{u"FormCancel True"_s});
    EXPECT_FALSE(QFile::exists(logFile()));
    EXPECT_TRUE(purchase->calls.isEmpty());
}

TEST_F(FillUpFormTest, PickedAdditivesAreListedBookedAndStored)
{
    FakePicker* picker = installPicker();
    formtest::FakePurchase* purchase = installPurchase();
    fMileage f(host);
    // P2 is not ticked, so it is neither listed nor booked. The stored keys are numbered without a
    // gap, which puts P3 into FuelAdd2.
    picker->candidates = {Candidate(u"P1"_s, 100, true), Candidate(u"P2"_s, 0, false),
                          Candidate(u"P3"_s, 50, true)};
    f.cmdFuelAdd_Click();
    // The request shows the item kind and, after the bar, the stored entries handed to the picker.
    // A new record has none, so that part is empty.
    EXPECT_EQ(picker->requests, QStringList{u"燃料添加剤 | "_s});
    EXPECT_EQ(rows(f.lvwFuelAdd),
              (QStringList{u"メーカーP1|添加剤P1|100ml"_s, u"メーカーP3|添加剤P3|50ml"_s}));

    // A cancelled second pick keeps the first.
    picker->cancel = true;
    picker->candidates.clear();
    f.cmdFuelAdd_Click();
    EXPECT_EQ(rows(f.lvwFuelAdd).size(), 2);

    fill(f);
    f.cmdInput_Click();
    const QString s = u"2009/03/15 8:05:09"_s;
    EXPECT_EQ(stored(s, u"FuelAdd1"_s), u"メーカーP1<>添加剤P1<>100<>ml<>P1<>True"_s);
    EXPECT_EQ(stored(s, u"FuelAdd2"_s), u"メーカーP3<>添加剤P3<>50<>ml<>P3<>True"_s);
    EXPECT_EQ(stored(s, u"FuelAdd3"_s), u"<none>"_s);
    EXPECT_EQ(purchase->calls, (QStringList{u"Used P1 100"_s, u"Used P3 50"_s}));
}

TEST_F(FillUpFormTest, PickerFailureIsReportedAndKeepsTheRows)
{
    FakePicker* picker = installPicker();
    fMileage f(host);
    picker->candidates = {Candidate(u"P1"_s, 100, true)};
    f.cmdFuelAdd_Click();
    // The picker now fails instead of being cancelled: the error is reported, and the earlier pick
    // must stay in the list just as it does after a cancel.
    picker->fail = true;
    f.cmdFuelAdd_Click();
    EXPECT_EQ(ui->messageTexts(), QStringList{u"燃料添加剤編集エラー"_s});
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(rows(f.lvwFuelAdd), QStringList{u"メーカーP1|添加剤P1|100ml"_s});
}

TEST_F(FillUpFormTest, CancelWritesAndBooksNothing)
{
    FakePicker* picker = installPicker();
    formtest::FakePurchase* purchase = installPurchase();
    fMileage f(host);
    picker->candidates = {Candidate(u"P1"_s, 100, true)};
    f.cmdFuelAdd_Click();
    fill(f);
    // Picks are held in the form until saving, so cancelling has no booking to undo.
    f.cmdCancel_Click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(host.calls, QStringList{u"FormCancel True"_s});
    EXPECT_FALSE(QFile::exists(logFile()));
    EXPECT_TRUE(purchase->calls.isEmpty());
}

// ---- Edit mode ----------------------------------------------------------------------------

TEST_F(FillUpFormTest, EditShowsTheStoredValuesUnroundedAndWarnsOfADamagedAdditive)
{
    // FuelAdd2 has four fields where its neighbours have six, which makes it the damaged one.
    // FuelAdd3 is well formed and stands behind it to show where reading stops.
    writeLog(u"[R1]\nDate=2009/03/01\nOd=12000\nTrip=400\nDistance=Od\n"
             "[R2]\nDate=2009/03/10\nOd=12345.6\nTrip=345.6\nDistance=Trip\nAmount=30.25\n"
             "UnitPrice=138.5\nPrice=4189.625\nInputPrice=Total\nDecimal=Round\nGas=ハイオク\nGS=ShopA\n"
             "Memo=一行目<>二行目\nFuelAdd1=M<>N<>100<>ml<>P1<>True\nFuelAdd2=M2<>N2<>50<>ml\n"
             "FuelAdd3=M3<>N3<>20<>ml<>P3<>True\n"_s);
    host.ods = {12000, 12345.6F};
    fMileage f(host);
    f.PrepareEdit(record(u"R2"_s, 1), LoadedRecord::Read(logFile(), u"R2"_s));
    EXPECT_EQ(ui->messageTexts(),
              QStringList{u"燃料添加剤のデータが破損している為、正しく編集できない可能性があります。"_s});
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_TRUE(f.isEditMode());
    EXPECT_EQ(f.windowTitle(), u"燃費修正"_s);
    EXPECT_EQ(f.cmdInput->text(), u"修正"_s);
    EXPECT_EQ(f.dtpDate->date(), QDate(2009, 3, 10));
    EXPECT_EQ(f.txtAmount->text(), u"30.25"_s);
    EXPECT_EQ(f.cmbDistance->currentText(), u"区間走行距離"_s);
    // Distance=Trip selects the trip value for the box, so it shows 345.6 and not the odometer
    // reading 12345.6.
    EXPECT_EQ(f.txtOd->text(), u"345.6"_s);
    EXPECT_EQ(f.cmbPrice->currentText(), u"合計入力"_s);
    EXPECT_EQ(f.txtPrice[0]->text(), u"4189.625"_s);
    EXPECT_EQ(f.cmbCalc->currentText(), u"四捨五入"_s);
    // The box is worked out again from the stored total, 4189.625 / 30.25 = 138.5, and then
    // rounded.
    EXPECT_EQ(f.txtPrice[1]->text(), u"138"_s); // 138.5, half to even
    EXPECT_EQ(f.cmbGas->currentText(), u"ハイオク"_s);
    EXPECT_EQ(f.cmbGS->currentText(), u"ShopA"_s);
    EXPECT_EQ(f.txtMemo->toPlainText(), u"一行目\n二行目"_s);
    // Only the entry before the damaged one is listed; the intact third entry is not shown either.
    EXPECT_EQ(rows(f.lvwFuelAdd), QStringList{u"M|N|100ml"_s});

    // The other mode shows the other stored value.
    f.cmbDistance->setCurrentIndex(0);
    EXPECT_EQ(f.txtOd->text(), u"12345.6"_s);
    f.cmbPrice->setCurrentIndex(0);
    EXPECT_EQ(f.txtPrice[0]->text(), u"138.5"_s);
}

TEST_F(FillUpFormTest, EditSavedUnchangedKeepsTheTripAndTheSection)
{
    writeLog(u"[R1]\nDate=2009/03/01\nOd=12000\n"
             "[R2]\nDate=2009/03/10\nOd=12345.6\nTrip=345.6\nDistance=Trip\nAmount=30\n"
             "UnitPrice=138.5\nPrice=4155\nInputPrice=Unit\nDecimal=Round\nGas=ハイオク\nGS=ShopA\n"
             "Memo=一行目<>二行目\nFuelAdd1=M<>N<>100<>ml<>P1<>True\n"_s);
    // As a float 12345.6 is about 12345.5996, so a plain subtraction of 12000 would give 345.5996.
    // The stored trip must still read 345.6 after the save.
    host.ods = {12000, 12345.6F};
    fMileage f(host);
    f.PrepareEdit(record(u"R2"_s, 1), LoadedRecord::Read(logFile(), u"R2"_s));
    f.cmdInput_Click();
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u' ').toStdString();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(sections(), (QStringList{u"R1"_s, u"R2"_s}));
    EXPECT_EQ(stored(u"R2"_s, u"Trip"_s), u"345.6"_s);
    EXPECT_EQ(stored(u"R2"_s, u"Od"_s), u"12345.6"_s);
    EXPECT_EQ(stored(u"R2"_s, u"Memo"_s), u"一行目<>二行目"_s);
    EXPECT_EQ(stored(u"R2"_s, u"Price"_s), u"4155"_s);
    // Not opened: the stored additive stays.
    EXPECT_EQ(stored(u"R2"_s, u"FuelAdd1"_s), u"M<>N<>100<>ml<>P1<>True"_s);
    // An edit causes no LogAdd, since the record already exists; the host only reloads and closes.
    EXPECT_EQ(host.calls, (QStringList{u"LogGetData"_s, u"FormCancel False"_s}));
}

TEST_F(FillUpFormTest, EditWithAPickThatFindsNothingKeepsTheStoredAdditives)
{
    writeLog(u"[R1]\nDate=2009/03/01\nOd=12000\nAmount=30\nUnitPrice=138\nInputPrice=Unit\n"
             "FuelAdd1=M<>N<>100<>ml<>P1<>True\n"_s);
    host.ods = {12000};
    FakePicker* picker = installPicker();
    formtest::FakePurchase* purchase = installPurchase();
    fMileage f(host);
    f.PrepareEdit(record(u"R1"_s, 0), LoadedRecord::Read(logFile(), u"R1"_s));
    // No candidates are set, so the pick returns nothing and the list goes empty. That differs
    // from unticking an additive: the stored entry must survive the save and nothing may be taken
    // back.
    f.cmdFuelAdd_Click();
    EXPECT_EQ(f.lvwFuelAdd->topLevelItemCount(), 0);
    EXPECT_EQ(picker->requests, QStringList{u"燃料添加剤 | M<>N<>100<>ml<>P1<>True"_s});
    f.cmdInput_Click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(stored(u"R1"_s, u"FuelAdd1"_s), u"M<>N<>100<>ml<>P1<>True"_s);
    EXPECT_TRUE(purchase->calls.isEmpty());
}

TEST_F(FillUpFormTest, EditOfTheSecondRecordTakesTheFirstOdometer)
{
    writeLog(u"[R1]\nDate=2009/03/01\nOd=12000\n"
             "[R2]\nDate=2009/03/10\nOd=12420\nTrip=420\nDistance=Od\nAmount=30\nUnitPrice=138\n"
             "InputPrice=Unit\nDecimal=Intact\nMemo=x\n"_s);
    // The record index is 1, so the trip counts from the reading before it: 12430 - 12000 = 430.
    // Subtracting the record's own old reading would give 10.
    host.ods = {12000, 12420};
    fMileage f(host);
    f.PrepareEdit(record(u"R2"_s, 1), LoadedRecord::Read(logFile(), u"R2"_s));
    f.txtOd->setText(u"12430"_s);
    // An emptied memo has to remove the stored "x" instead of leaving the old value in place.
    f.txtMemo->clear();
    f.cmdInput_Click();
    EXPECT_EQ(stored(u"R2"_s, u"Trip"_s), u"430"_s);
    EXPECT_EQ(stored(u"R2"_s, u"Memo"_s), u"<none>"_s);
}

TEST_F(FillUpFormTest, EditUntickingOneStoredAdditiveTakesItBack)
{
    writeLog(
        u"[R1]\nDate=2009/03/01\nOd=12000\nDistance=Od\nAmount=30\nUnitPrice=138\nInputPrice=Unit\n"
        "FuelAdd1=メーカーP1<>添加剤P1<>100<>ml<>P1<>True\nFuelAdd2=メーカーP2<>添加剤P2<>50<>ml<>P2<>True\n"_s);
    host.ods = {12000};
    FakePicker* picker = installPicker();
    formtest::FakePurchase* purchase = installPurchase();
    fMileage f(host);
    f.PrepareEdit(record(u"R1"_s, 0), LoadedRecord::Read(logFile(), u"R1"_s));
    // Both additives come from the stored record. P1 stays ticked, so it is not booked a second
    // time; P2 is unticked, so its 50 must be returned.
    picker->candidates = {Candidate(u"P1"_s, 100, true, true), Candidate(u"P2"_s, 50, false, true)};
    f.cmdFuelAdd_Click();
    // Several stored entries reach the picker in one string, joined by "$$".
    EXPECT_EQ(picker->requests, QStringList{u"燃料添加剤 | メーカーP1<>添加剤P1<>100<>ml<>P1<>True$$"
                                            "メーカーP2<>添加剤P2<>50<>ml<>P2<>True"_s});
    // The rows of the pick carry no entry: the next opening shows the picker as it was left.
    f.cmdFuelAdd_Click();
    EXPECT_EQ(picker->requests.last(), u"燃料添加剤 | "_s);
    f.cmdInput_Click();
    EXPECT_EQ(purchase->calls, QStringList{u"Undo P2 50"_s});
    EXPECT_EQ(stored(u"R1"_s, u"FuelAdd1"_s), u"メーカーP1<>添加剤P1<>100<>ml<>P1<>True"_s);
    // The remaining additive keeps number 1, and the key of the one taken back must disappear from
    // the record.
    EXPECT_EQ(stored(u"R1"_s, u"FuelAdd2"_s), u"<none>"_s);
}

TEST_F(FillUpFormTest, EditOfARecordWithoutADateIsRefused)
{
    writeLog(u"[R1]\nOd=12000\n"_s);
    fMileage f(host);
    // The date is read as an empty text and PrepareEdit throws to its caller. The form must not be
    // left half switched, so it still reports new mode afterwards.
    EXPECT_THROW(f.PrepareEdit(record(u"R1"_s, 0), LoadedRecord::Read(logFile(), u"R1"_s)), VbError);
    EXPECT_FALSE(f.isEditMode());
}

} // namespace
