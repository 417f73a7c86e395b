/*
 * Drives the vehicle spec form and its photo dialog by setting their widgets directly and calling
 * their click handlers, then checks the recorded messages, the dialog result and the vehicle file
 * on disk. The form tests mostly start from a completely filled form and change one thing, so a
 * failure points at that change. Saved files are read back through mSpecFile, or compared byte for
 * byte where nothing may change. Cache files, settings and queued answers have to be in place
 * before the form or handler that uses them runs. The prefecture tests use a local HTTP server,
 * and one test outside the fixtures checks the shipped prefecture lists.
 */
#include "VehicleTestEnv.h"
#include "common/desktop/mFunction.h"
#include "common/failure/VbError.h"
#include "common/files/AtomicFile.h"
#include "common/text/cp932.h"
#include "common/ui/StoredTextEdit.h"
#include "support/RowName.h"
#include "vehicle/SpecRecord.h"
#include "vehicle/mCarSensor.h"
#include "vehicle/ui/fSpec.h"
#include "vehicle/ui/fSpecPhoto.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using testsupport::readBytes;
using testsupport::writeBytes;
using vehicletest::VehicleFolderTest;

namespace
{

// Tests read user-visible messages through the inherited ui object, which records them, so a save
// that reports an error does not wait for anyone to close a box.
class SpecFormTest : public VehicleFolderTest
{
protected:
    /// Every required field filled, as a user would for a new vehicle.
    static void fill(fSpec& f, const QString& model = u"Alpha"_s)
    {
        // Gear, turbo and fuel are not set here: a new form preselects them, and an edited one
        // keeps what LoadRecord put there. If the form stopped preselecting them, every test that
        // expects a clean save after fill() would fail on a missing field.
        f.txtBrand->setText(u"スバル"_s);
        f.txtModel->setText(model);
        f.txtSeries->setText(u"GH-1"_s);
        f.txtProductionYear->setText(u"2005"_s);
        f.txtEngineCapacity->setText(u"1990"_s);
        f.txtDeliveryMile->setText(u"12000"_s);
        // Typed as edit text rather than selected, because without a cache the list holds nothing
        // but the command item.
        f.cmbPrefecture->setEditText(u"東京都"_s);
        f.dtpDate->setDate(QDate(2008, 4, 1));
    }

    /// Vehicle folders in the data folder.
    QStringList vehicles() const { return QDir(data()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }
};

TEST_F(SpecFormTest, CreateModeStartsAsDesigned)
{
    fSpec f;
    EXPECT_EQ(f.windowTitle(), u"スペック新規作成"_s);
    EXPECT_EQ(f.cmdInput->text(), u"作成"_s);
    EXPECT_TRUE(f.txtModel->isEnabled());
    EXPECT_EQ(f.cmbGear->currentText(), u"AT"_s);
    EXPECT_EQ(f.cmbGear->count(), 2);
    EXPECT_EQ(f.cmbTurbo->currentText(), u"ターボなし"_s);
    EXPECT_EQ(f.cmbGasoline->count(), 2);
    EXPECT_EQ(f.cmbGasoline->currentText(), u"レギュラー"_s);
    EXPECT_EQ(f.txtDeliveryMile->text(), u"0"_s);
    EXPECT_EQ(f.cmbDelivery->currentText(), u"納車時の距離"_s);
    // No cache yet: the command item alone and an empty text.
    EXPECT_EQ(f.cmbPrefecture->count(), 1);
    EXPECT_EQ(f.cmbPrefecture->itemText(0), u"WebAPIで取得"_s);
    EXPECT_EQ(f.cmbPrefecture->currentText(), QString());
    // isHidden() is used because the form is never shown here: isVisible() would be false for
    // every child, whichever group is chosen.
    EXPECT_FALSE(f.fraTireDesc[0]->isHidden());
    EXPECT_TRUE(f.fraTireDesc[3]->isHidden());
}

TEST_F(SpecFormTest, TyreListShowsOnlyTheChosenGroup)
{
    fSpec f;
    // The list index is also the index into fraTireDesc, so choosing 3 must leave frame 3 as the
    // one not hidden and hide 0 to 2.
    f.cmbTire->setCurrentIndex(3);
    EXPECT_EQ(f.cmbTire->currentText(), u"スタッドレス用ホイール"_s);
    for (int g = 0; g < 3; ++g) {
        EXPECT_TRUE(f.fraTireDesc[static_cast<size_t>(g)]->isHidden()) << g;
    }
    EXPECT_FALSE(f.fraTireDesc[3]->isHidden());
}

// ---- Required fields -----------------------------------------------------------

struct MissingCase {
    // Becomes the suffix of the generated test name, so it must be unique within the suite and
    // hold only letters, digits or underscores.
    const char* name;
    // Runs on a form that fill() has already completed, so the fields it leaves alone stay valid.
    std::function<void(fSpec&)> spoil;
    // A pointer to a UTF-16 literal, which needs no ownership; the test body converts it to
    // QString for the comparison.
    const char16_t* message;
    // Rows for a missing field rely on this default; the two rows for a model name with forbidden
    // characters or dots override it with Exclamation.
    platform::MsgIcon icon = platform::MsgIcon::None;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// MissingCase. Otherwise a failing row would be printed as raw bytes.
void PrintTo(const MissingCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

// Joins the form fixture with the parameter source, so each row gets its own fixture and
// GetParam() returns that row.
class SpecFormMissingTest : public SpecFormTest, public ::testing::WithParamInterface<MissingCase>
{
};

TEST_P(SpecFormMissingTest, ShowsTheFirstMissingFieldAndWritesNothing)
{
    fSpec f;
    fill(f);
    GetParam().spoil(f);
    // The handler is called directly, without exec(), so it returns here even when the form
    // refuses the input and stays open.
    f.cmdInput_Click();
    // Comparing the whole list also proves that checking stops at the first problem: a second
    // message would make the list longer. It is an ASSERT because the next line reads messages[0].
    ASSERT_EQ(ui->messageTexts(), QStringList{QString::fromUtf16(GetParam().message)});
    EXPECT_EQ(ui->messages[0].icon, GetParam().icon);
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_TRUE(f.SavedFile().isEmpty());
    // Checks that not even an empty vehicle folder is left behind by a refused save.
    EXPECT_EQ(vehicles(), QStringList());
}

// Each row breaks a filled form in one way and names the message it must give. Blanks count as
// missing, as the model and turbo rows show, and the command item of the prefecture box counts as
// no prefecture. The last function turns the row name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Fields, SpecFormMissingTest,
    ::testing::Values(
        MissingCase{"Brand", [](fSpec& f) { f.txtBrand->clear(); }, u"ブランドが未入力です"},
        MissingCase{"BrandBeforeBlankModel",
                    [](fSpec& f) {
                        // Two fields are wrong at once, and only the brand may be reported, which
                        // fixes the order of the checks: brand before model.
                        f.txtBrand->clear();
                        f.txtModel->setText(u"  "_s);
                    },
                    u"ブランドが未入力です"},
        MissingCase{"ModelOfBlanks", [](fSpec& f) { f.txtModel->setText(u"   "_s); },
                    u"車種名が未入力です。"},
        MissingCase{"Series", [](fSpec& f) { f.txtSeries->clear(); }, u"型式名が未入力です。"},
        MissingCase{"Year", [](fSpec& f) { f.txtProductionYear->clear(); }, u"年式が未入力です。"},
        MissingCase{"Capacity", [](fSpec& f) { f.txtEngineCapacity->clear(); }, u"排気量が未入力です。"},
        MissingCase{"Gear", [](fSpec& f) { f.cmbGear->setEditText(QString()); }, u"ギアが未入力です。"},
        MissingCase{"Turbo", [](fSpec& f) { f.cmbTurbo->setEditText(u" "_s); }, u"ターボが未入力です。"},
        MissingCase{"Fuel", [](fSpec& f) { f.cmbGasoline->setEditText(QString()); },
                    u"燃料種別が未入力です。"},
        MissingCase{"Odometer", [](fSpec& f) { f.txtDeliveryMile->clear(); },
                    u"納車時又は開始日のの距離が未入力です。"},
        MissingCase{"Prefecture", [](fSpec& f) { f.cmbPrefecture->setEditText(QString()); },
                    u"現住所(都道府県)が未入力です。"},
        MissingCase{"CommandItemIsNoPrefecture", [](fSpec& f) { f.cmbPrefecture->setCurrentIndex(0); },
                    u"現住所(都道府県)が未入力です。"},
        MissingCase{"ModelWithSlash", [](fSpec& f) { f.txtModel->setText(u"a/b"_s); },
                    u"車種名に「/」や「\\」は使えません。", platform::MsgIcon::Exclamation},
        MissingCase{"ModelDotDot", [](fSpec& f) { f.txtModel->setText(u".."_s); },
                    u"車種名に「.」や「..」は使えません。", platform::MsgIcon::Exclamation}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

// ---- Saving ------------------------------------------------------------------------

TEST_F(SpecFormTest, CreateWritesTheNewVehicleInItsOwnFolder)
{
    fSpec f;
    fill(f);
    f.txtMemo->setPlainText(u"一行目\n二行目"_s);
    // Group 2 is on display while the maker below is set in group 3, so the save must read all
    // groups and not just the visible one.
    f.cmbTire->setCurrentIndex(2);
    f.txtTireMaker[3]->setText(u"Weds"_s); // saved whichever group is shown
    // Set on the form's own array, without going through the photo dialog. Index 1 is the second
    // photo and comes back as PhotoFile[1] and PhotoTitle[1].
    f.SpecPhoto[1] = {u"横"_s, u"/photos/side.jpg"_s};
    f.cmdInput_Click();

    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.SavedFile(), vehicleFile(u"Alpha"_s));
    const SpecRecord r = mSpecFile::GetSpecData(vehicleFile(u"Alpha"_s));
    EXPECT_EQ(r.Brand, u"スバル"_s);
    EXPECT_EQ(r.Gasoline, u"レギュラー"_s);
    EXPECT_EQ(r.DeliveryMile, 12000);
    EXPECT_EQ(r.PurchaseDate, u"2008/04/01"_s);
    EXPECT_EQ(r.Prefecture, u"東京都"_s);
    // The file holds one line per key, so a line break in the memo is stored as "<>" and turned
    // back into a break on loading.
    EXPECT_EQ(r.Memo, u"一行目<>二行目"_s);
    EXPECT_EQ(r.tires(TireGroup::WinterWheel).Maker, u"Weds"_s);
    EXPECT_EQ(r.PhotoFile[1], u"/photos/side.jpg"_s);
    EXPECT_EQ(r.PhotoTitle[1], u"横"_s);
}

TEST_F(SpecFormTest, ModelWithTrailingBlankKeepsItInFolderAndFile)
{
    fSpec f;
    // A name of blanks alone counts as missing, but a blank after real text is part of the name
    // and must not be trimmed in either the folder or the file name.
    fill(f, u"Alpha "_s);
    f.cmdInput_Click();
    EXPECT_EQ(f.SavedFile(), data() + u"/Alpha /Alpha .rvd"_s);
    EXPECT_TRUE(QFile::exists(data() + u"/Alpha /Alpha .rvd"_s));
}

TEST_F(SpecFormTest, ExistingVehicleIsNeverOverwrittenAndTheFormStaysOpen)
{
    // The extra section is there so that even a rewrite with the same brand would show up in the
    // byte comparison below.
    const QString file = writeVehicle(u"Alpha"_s, u"[SPEC]\nBrand=First\n[Other]\nA=1\n"_s);
    const QByteArray before = readBytes(file);
    fSpec f;
    fill(f);
    f.cmdInput_Click();
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->messages[0].text.contains(u"すでに存在します"_s));
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.txtBrand->text(), u"スバル"_s); // the input is still there
    EXPECT_EQ(readBytes(file), before);
}

TEST_F(SpecFormTest, FailedWriteKeepsTheFormOpenAndListsNoVehicle)
{
    fSpec f;
    fill(f);
    // Set after the form is filled and right before the click, so that the single failure is used
    // up by this save.
    AtomicFile::failNextSaves(1); // the working copy cannot be written
    f.cmdInput_Click();
    // The form's own box, the file and why beneath it.
    EXPECT_EQ(ui->messageTexts(), QStringList{u"スペック新規作成　エラー\n"_s + vehicleFile(u"Alpha"_s) +
                                              u"\nディスクの空きが足りません。"_s});
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_TRUE(f.SavedFile().isEmpty());
    // Only the vehicle file is checked here, not whether its folder was created.
    EXPECT_FALSE(QFile::exists(vehicleFile(u"Alpha"_s)));
}

TEST_F(SpecFormTest, FolderThatCannotBeMadeIsReported)
{
    // A plain file already has the name the vehicle folder needs, so creating the folder fails.
    writeBytes(data() + u"/Alpha"_s, "a file where the folder should be");
    fSpec f;
    fill(f);
    f.cmdInput_Click();
    ASSERT_EQ(ui->messages.size(), 1u);
    // Start and end are checked separately because the folder path stands between them.
    EXPECT_TRUE(ui->messages[0].text.startsWith(u"フォルダ　"_s)) << ui->messages[0].text.toStdString();
    EXPECT_TRUE(
        ui->messages[0].text.endsWith(u"　が作成できなかったのでデータファイルが作成できませんでした。"_s));
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_NE(f.result(), QDialog::Accepted);
}

TEST_F(SpecFormTest, EditModeRewritesTheOpenVehicle)
{
    // Extra is a key the form does not know. File2 and Title2 count from 1 in the file, so they
    // land at index 1 of the photo array.
    const QString file =
        writeVehicle(u"Alpha"_s, u"[SPEC]\nBrand=Old\nModel=Alpha\nDeliveryIndex=1\nDelivery=500\n"
                                 u"PurchaseDate=2007/06/30\nMemo=a<>b\nExtra=keep\n"
                                 u"[PHOTO]\nFile2=/p/2.jpg\nTitle2=二\n"_s);
    fSpec f;
    f.LoadRecord(mSpecFile::GetSpecData(file), file);
    EXPECT_EQ(f.windowTitle(), u"スペック編集"_s);
    EXPECT_EQ(f.cmdInput->text(), u"編集"_s);
    EXPECT_FALSE(f.txtModel->isEnabled());
    EXPECT_EQ(f.cmbDelivery->currentIndex(), 1);
    EXPECT_EQ(f.txtDeliveryMile->text(), u"500"_s);
    EXPECT_EQ(f.dtpDate->date(), QDate(2007, 6, 30));
    EXPECT_EQ(f.txtMemo->toPlainText(), u"a\nb"_s);
    // The extra parentheses keep the comma inside the braces from being read as a macro argument
    // separator.
    EXPECT_EQ(f.SpecPhoto[1], (SpecPhotoEntry{u"二"_s, u"/p/2.jpg"_s}));

    // Setting text from code works on the disabled model box too. fill() uses the same name,
    // Alpha, so the vehicle keeps its folder.
    fill(f);
    f.txtMemo->clear();
    f.cmdInput_Click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.SavedFile(), file);
    const SpecRecord r = mSpecFile::GetSpecData(file);
    EXPECT_EQ(r.Brand, u"スバル"_s);
    EXPECT_EQ(r.Memo, QString());
    EXPECT_EQ(r.PhotoFile[1], u"/p/2.jpg"_s);
    // A save changes the keys the form owns and must carry over the others; rebuilding the file
    // from the record alone would lose this one.
    EXPECT_TRUE(testsupport::readCp932(file).contains(u"Extra=keep\r\n"_s));
    EXPECT_EQ(vehicles(), QStringList{u"Alpha"_s});
}

TEST_F(SpecFormTest, RecordTheFormCannotShowIsRefused)
{
    SpecRecord r = mSpecFile::GetSpecData(QString());
    // Index 1 loads in the edit test above; 2 must raise an error instead of opening a form that
    // shows something other than what is stored.
    r.DeliveryIndex = 2;
    fSpec f;
    EXPECT_THROW(f.LoadRecord(r, vehicleFile(u"Alpha"_s)), VbError);
}

TEST_F(SpecFormTest, AnUnchangedEditKeepsThePurchaseDateAndTheDigitsAsStored)
{
    // Every key the form writes, a purchase date that is no date and an
    // odometer typed with leading zeros.
    SpecRecord stored = vehicletest::FilledRecord();
    // The odometer is held twice, as the stored digits and as a number. Both are set to agree, 007
    // and 7, so the test can tell whether the digits survive.
    stored.Delivery = u"007"_s;
    stored.DeliveryMile = 7;
    stored.PurchaseDate = u"去年の春"_s;
    const QString file = vehicleFile(u"Alpha"_s);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(mSpecFile::WriteSpecData(stored, file, true).ok());
    const QByteArray before = readBytes(file);
    // Makes sure the leading zeros reached the file, since otherwise the unchanged bytes later
    // would prove nothing about them.
    ASSERT_TRUE(before.contains("\r\nDelivery=007\r\n"));

    auto form = std::make_unique<fSpec>();
    form->LoadRecord(mSpecFile::GetSpecData(file), file);
    EXPECT_EQ(form->txtDeliveryMile->text(), u"007"_s);
    // The date box cannot hold this text, so the label tells the user that the stored wording is
    // kept until a date is chosen.
    EXPECT_FALSE(form->lblDateKept->isHidden());
    EXPECT_TRUE(form->lblDateKept->text().contains(u"「去年の春」"_s))
        << form->lblDateKept->text().toStdString();
    form->cmdInput_Click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // Loading and saving without touching anything must give the same file to the last byte,
    // including the odd date and the zeros.
    EXPECT_EQ(readBytes(file), before);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();

    // A date chosen and digits typed are written as chosen and typed.
    form = std::make_unique<fSpec>();
    form->LoadRecord(mSpecFile::GetSpecData(file), file);
    form->dtpDate->setDate(QDate(2008, 4, 1));
    // Choosing a date ends the keeping of the old text: the label goes away and the new date is
    // what gets saved.
    EXPECT_TRUE(form->lblDateKept->isHidden());
    form->txtDeliveryMile->setText(u"0070"_s);
    form->cmdInput_Click();
    const SpecRecord r = mSpecFile::GetSpecData(file);
    EXPECT_EQ(r.PurchaseDate, u"2008/04/01"_s);
    // The digits are kept as typed while the number is parsed from them: 0070 gives the text 0070
    // and the value 70.
    EXPECT_EQ(r.Delivery, u"0070"_s);
    EXPECT_EQ(r.DeliveryMile, 70);
}

TEST_F(SpecFormTest, MemoTakesTheDefaultButtonWhileItHasTheFocus)
{
    fSpec f;
    f.show();
    f.activateWindow();
    // Only an active window gives its widgets keyboard focus, so the focus checks below would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, testsupport::kPatience));
    f.txtMemo->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.txtMemo->hasFocus(); }, testsupport::kPatience));
    // While the memo has the focus the button is not the default, so Enter makes a new line
    // instead of starting a save.
    EXPECT_FALSE(f.cmdInput->isDefault());
    QTest::keyClick(f.txtMemo, Qt::Key_A);
    QTest::keyClick(f.txtMemo, Qt::Key_Return);
    QTest::keyClick(f.txtMemo, Qt::Key_B);
    EXPECT_EQ(f.txtMemo->toPlainText(), u"a\nb"_s);
    EXPECT_TRUE(ui->messages.empty()); // Enter did not try to save

    f.txtBrand->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.txtBrand->hasFocus(); }, testsupport::kPatience));
    EXPECT_TRUE(f.cmdInput->isDefault());
    // The brand is still empty, so the attempted save ends at its first check, and that one
    // message proves Enter reached the button.
    QTest::keyClick(f.txtBrand, Qt::Key_Return); // saves again: the first missing field
    EXPECT_EQ(ui->messageTexts(), QStringList{u"ブランドが未入力です"_s});
}

// ---- Stored text -------------------------------------------------------------------

TEST_F(SpecFormTest, MemoTakesNoMoreThanItsStoredFormHolds)
{
    fSpec f;
    f.txtMemo->setPlainText(QString(600, u'あ')); // 1200 bytes
    // The limit is 1022 bytes in the stored form, which is 511 two-byte characters; the other 89
    // are cut.
    EXPECT_EQ(cp932::byteLength(StoredText::MemoToStored(f.txtMemo->toPlainText())), 1022);
    // The letters alone use up all 1022 bytes. The break would need two more, so it and everything
    // after it are dropped.
    f.txtMemo->setPlainText(QString(1022, u'a') + u"\nb"_s); // the line break is stored as "<>"
    EXPECT_EQ(f.txtMemo->toPlainText(), QString(1022, u'a'));
    // A character with no CP932 form is left out, not replaced by a question mark, and its
    // neighbours close up.
    f.txtMemo->setPlainText(u"車\U0001F697庫"_s); // nothing CP932 cannot hold
    EXPECT_EQ(f.txtMemo->toPlainText(), u"車庫"_s);
    // A one-byte kana fits the last byte but never half of a two-byte character.
    EXPECT_EQ(StoredText::FitMemo(QString(1021, u'a') + u"ｱあ"_s), QString(1021, u'a') + u"ｱ"_s);
    // Two bytes for each character and two for the break make 6, which just fits. With a limit of
    // 5 the last character would end at byte 6, so the text stops after the break, at 4 bytes.
    EXPECT_EQ(StoredText::FitMemo(u"一\n二"_s, 6), u"一\n二"_s);
    EXPECT_EQ(StoredText::FitMemo(u"一\n二"_s, 5), u"一\n"_s);
}

TEST_F(SpecFormTest, TextBoxesRefuseWhatCannotBeStored)
{
    fSpec f;
    // These are named variables because validate() takes its text and position by non-const
    // reference.
    QString emoji = u"\U0001F697"_s;
    int pos = 0;
    EXPECT_EQ(f.txtBrand->validator()->validate(emoji, pos), QValidator::Invalid);
    QString tooLong(1024, u'a');
    EXPECT_EQ(f.txtSeries->validator()->validate(tooLong, pos), QValidator::Invalid);
    QString pasted = u"12a"_s;
    EXPECT_EQ(f.txtDeliveryMile->validator()->validate(pasted, pos), QValidator::Invalid);
    // Ten nines exceed 2147483647, the largest signed 32-bit value, so the number is refused while
    // it is typed and cannot overflow on saving.
    QString huge = u"9999999999"_s; // beyond a 32-bit odometer
    EXPECT_EQ(f.txtDeliveryMile->validator()->validate(huge, pos), QValidator::Invalid);
    QString fine = u"123456789"_s;
    EXPECT_EQ(f.txtDeliveryMile->validator()->validate(fine, pos), QValidator::Acceptable);

    // Typed as the yen sign, stored as the full-width one, which reads back the same.
    f.txtBrand->insert(u"\u00A5\u203E"_s);
    EXPECT_EQ(f.txtBrand->text(), u"\uFFE5\uFFE3"_s);
    f.txtMemo->setPlainText(u"\u00A5"_s);
    EXPECT_EQ(f.txtMemo->toPlainText(), u"\uFFE5"_s);
}

// ---- Prefectures -------------------------------------------------------------------

TEST_F(SpecFormTest, CachedPrefecturesFillTheListWithTheFirstSelected)
{
    // The cache must exist before the form is built, because the constructor fills the list from
    // it. Two names plus the command item make three entries, so the first real prefecture is at
    // index 1.
    writeBytes(mRovana::PrefectureFile,
               "<r><pref><name>北海道</name></pref><pref><name>東京都</name></pref></r>");
    fSpec f;
    ASSERT_EQ(f.cmbPrefecture->count(), 3);
    EXPECT_EQ(f.cmbPrefecture->itemText(0), u"WebAPIで取得"_s);
    EXPECT_EQ(f.cmbPrefecture->currentIndex(), 1);
    EXPECT_EQ(f.cmbPrefecture->currentText(), u"北海道"_s);
}

TEST_F(SpecFormTest, ChoosingTheCommandItemDownloadsAndRefillsTheList)
{
    // Called before any request, so that a proxy setting on the machine does not come between the
    // form and the local server.
    vehicletest::UseNoProxy();
    vehicletest::TinyHttpServer server;
    server.response = vehicletest::TinyHttpServer::reply(200, "<r><pref><name>沖縄県</name></pref></r>");
    // Written after the server exists, since its base address is part of the settings.
    testsupport::writeCp932(mRovana::SettingsFile, u"[CarSensorAPI]\nBaseAddress="_s + server.base() +
                                                       u"\nAcnegrAoc=p7i4r1j3i3d26x1k\n"_s);
    fSpec f;
    f.cmbPrefecture->setCurrentIndex(0);
    f.cmbPrefecture_Click(0);
    // The download is over by the time the handler returns, so the results can be checked at once
    // without waiting.
    EXPECT_FALSE(f.isDownloading());
    EXPECT_TRUE(f.cmdInput->isEnabled());
    // Exactly one request also shows that selecting the item on the line before did not start a
    // download of its own.
    EXPECT_EQ(server.requests.size(), 1);
    ASSERT_EQ(f.cmbPrefecture->count(), 2);
    EXPECT_EQ(f.cmbPrefecture->currentText(), u"沖縄県"_s);
}

TEST_F(SpecFormTest, FailedDownloadLeavesTheListAndTheFormUsable)
{
    writeBytes(mRovana::PrefectureFile, "<r><pref><name>北海道</name></pref></r>");
    fSpec f; // no CarSensorAPI settings
    f.cmbPrefecture->setCurrentIndex(0);
    f.cmbPrefecture_Click(0);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->messages[0].text.contains(u"設定されていません"_s));
    // The command item and the one cached name: a failed download must not clear the list.
    EXPECT_EQ(f.cmbPrefecture->count(), 2);
    // The box goes back to what it held: the command item is never a prefecture.
    EXPECT_EQ(f.cmbPrefecture->currentIndex(), 1);
    EXPECT_EQ(f.cmbPrefecture->currentText(), u"北海道"_s);
    EXPECT_TRUE(f.cmdInput->isEnabled());
    EXPECT_TRUE(f.cmbPrefecture->isEnabled());
}

TEST_F(SpecFormTest, AFailedDownloadGivesBackATypedPrefectureAndStoresNoCommandItem)
{
    vehicletest::UseNoProxy();
    vehicletest::TinyHttpServer server;
    server.response = vehicletest::TinyHttpServer::reply(500, "");
    testsupport::writeCp932(mRovana::SettingsFile, u"[CarSensorAPI]\nBaseAddress="_s + server.base() +
                                                       u"\nAcnegrAoc=p7i4r1j3i3d26x1k\n"_s);
    writeBytes(mRovana::PrefectureFile, "<r><pref><name>北海道</name></pref></r>");
    fSpec f;
    f.cmbPrefecture->setEditText(u"東京都"_s); // typed, not in the list
    // Selecting the command item replaces the typed text in the box, so the form has to remember
    // that text itself to give it back after the failure.
    f.cmbPrefecture->setCurrentIndex(0);
    f.cmbPrefecture_Click(0);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    // The typed name matches no list entry, so it comes back as free text with no entry selected.
    EXPECT_EQ(f.cmbPrefecture->currentIndex(), -1);
    EXPECT_EQ(f.cmbPrefecture->currentText(), u"東京都"_s);
    EXPECT_EQ(f.cmbPrefecture->count(), 2);
}

TEST(ShippedPrefectures, TheProgramFolderHoldsTheFortySevenInTheDownloadsFormat)
{
    // Both the source resources and the program folder are checked, so a copy that is missing or
    // out of step fails here. The paths are macros that must expand to string literals.
    for (const QString& folder :
         {QStringLiteral(ROVANA_SOURCE_DIR "/resources"), QStringLiteral(ROVANA_PROGRAM_FOLDER)}) {
        const QString file = mCarSensor::PrefectureFile(folder);
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
        // As a download would have written it: a reply the download accepts.
        const mCarSensor::ParsedList parsed = mCarSensor::ParsePrefectureXml(in.readAll());
        EXPECT_EQ(parsed.status, mCarSensor::ParsedList::Status::Ok);
        const std::optional<QStringList> cached = mCarSensor::ReadPrefectureCache(file);
        // Must hold before the optional is dereferenced below, just as the size check guards
        // at(12).
        ASSERT_TRUE(cached.has_value());
        EXPECT_EQ(*cached, parsed.names);
        ASSERT_EQ(cached->size(), 47);
        EXPECT_EQ(cached->front(), u"北海道"_s);
        EXPECT_EQ(cached->at(12), u"東京都"_s);
        EXPECT_EQ(cached->back(), u"沖縄県"_s);
        // A set drops duplicates, so a size of 47 again means that no name appears twice.
        EXPECT_EQ(QSet<QString>(cached->begin(), cached->end()).size(), 47);
    }
}

// ---- The photo dialog -----------------------------------------------------------

class SpecPhotoTest : public VehicleFolderTest
{
};

TEST_F(SpecPhotoTest, MissingFileIsRefusedAndThePhotosStayAsTheyWere)
{
    SpecPhotoArray photos;
    photos[0] = {u"前"_s, u"/old/front.jpg"_s};
    fSpecPhoto d(photos);
    EXPECT_EQ(d.txtTitle[0]->text(), u"前"_s);
    EXPECT_EQ(d.txtFileName[0]->text(), u"/old/front.jpg"_s);
    d.txtFileName[2]->setText(path(u"nowhere.jpg"_s));
    // The handler must check the files before it takes anything over: after the refusal photos()
    // still returns the array given to the constructor.
    d.cmdOK_Click();
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"指定したファイルが存在しません"_s);
    EXPECT_EQ(ui->messages[0].title, u"警告"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.photos(), photos);
}

TEST_F(SpecPhotoTest, TitleWithoutFileAndAnExistingFolderPass)
{
    QDir().mkpath(path(u"photos"_s));
    testsupport::writeBytes(path(u"photos/a.jpg"_s), "jpg");
    fSpecPhoto d(SpecPhotoArray{});
    d.txtTitle[0]->setText(u"題だけ"_s);
    d.txtFileName[1]->setText(path(u"photos/a.jpg"_s));
    // The check asks whether the path exists, not whether it is a file, so a folder passes.
    d.txtFileName[2]->setText(path(u"photos"_s));
    // A box of blanks counts as no file, so it is not looked up on disk.
    d.txtFileName[3]->setText(u"   "_s);
    d.cmdOK_Click();
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.photos()[0], (SpecPhotoEntry{u"題だけ"_s, QString()}));
    EXPECT_EQ(d.photos()[1].File, path(u"photos/a.jpg"_s));
}

TEST_F(SpecPhotoTest, BrowseFillsTheFileBoxAndCancelLeavesIt)
{
    testsupport::writeBytes(path(u"photos/old.jpg"_s), "jpg");
    SpecPhotoArray photos;
    photos[4] = {u"題"_s, path(u"photos/old.jpg"_s)};
    fSpecPhoto d(photos);
    // The answer is queued before the click because the handler asks for a file and uses the reply
    // within the same call.
    ui->answerNextFile(path(u"photos/new.png"_s));
    d.cmdComDlg_Click(4);
    ASSERT_EQ(ui->fileRequests.size(), 1u);
    EXPECT_EQ(ui->fileRequests[0].title, u"写真追加"_s);
    EXPECT_EQ(ui->fileRequests[0].filterIndex, 1);
    EXPECT_EQ(ui->fileRequests[0].flags, 2623492);
    // Browsing starts in the folder of the file already in that row.
    EXPECT_EQ(ui->fileRequests[0].initDir, path(u"photos"_s));
    EXPECT_EQ(ui->fileRequests[0].filter,
              u"画像ファイル(*.jpg *.jpeg *.gif *.png *.bmp)|*.jpg;*.jpeg;*.gif;*.png;*.bmp"_s);
    // new.png was never created in this test: browsing looks at the kind of file, and whether it
    // exists is checked on OK.
    EXPECT_EQ(d.txtFileName[4]->text(), path(u"photos/new.png"_s));
    EXPECT_EQ(d.txtTitle[4]->text(), u"題"_s);

    // An empty optional stands for a cancelled file dialog.
    ui->answerNextFile(std::nullopt);
    d.cmdComDlg_Click(4);
    EXPECT_EQ(d.txtFileName[4]->text(), path(u"photos/new.png"_s));
}

TEST_F(SpecPhotoTest, AnEmptyBoxBrowsesFromPicturesAndAFileOfAnotherKindIsRefused)
{
    fSpecPhoto d(SpecPhotoArray{});
    // The fake dialog can return a name its filter would hide, so the handler has to check the
    // extension itself and leave the box empty.
    ui->answerNextFile(path(u"photos/memo.txt"_s));
    d.cmdComDlg_Click(0);
    ASSERT_EQ(ui->fileRequests.size(), 1u);
    EXPECT_EQ(ui->fileRequests[0].initDir, GetPicturesFolder());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, PhotoKindRefused());
    EXPECT_TRUE(ui->messages[0].text.contains(u"jpg, jpeg, gif, png, bmp"_s));
    EXPECT_EQ(d.txtFileName[0]->text(), QString());
}

TEST_F(SpecPhotoTest, AnEmptyRowBrowsesFromTheFolderOfTheLastPhotoChosen)
{
    testsupport::writeBytes(path(u"camera/0412/front.jpg"_s), "jpg");
    {
        // This scope destroys the first dialog before the next is built, so the remembered folder
        // has to live outside the dialog object.
        fSpecPhoto d(SpecPhotoArray{});
        ui->answerNextFile(path(u"camera/0412/front.jpg"_s));
        d.cmdComDlg_Click(0);
        // Cancelling still records where browsing began, and it must not clear the remembered
        // folder, which the next dialog uses too.
        ui->answerNextFile(std::nullopt);
        d.cmdComDlg_Click(1);
    }
    fSpecPhoto next(SpecPhotoArray{});
    ui->answerNextFile(std::nullopt);
    next.cmdComDlg_Click(2);
    ASSERT_EQ(ui->fileRequests.size(), 3u);
    // This holds only if no folder is remembered from an earlier test, so that state must not
    // carry over between tests.
    EXPECT_EQ(ui->fileRequests[0].initDir, GetPicturesFolder());
    EXPECT_EQ(ui->fileRequests[1].initDir, path(u"camera/0412"_s));
    EXPECT_EQ(ui->fileRequests[2].initDir, path(u"camera/0412"_s)) << "also in the next dialog";
}

TEST_F(SpecPhotoTest, CancelGivesThePhotosBackUnchanged)
{
    SpecPhotoArray photos;
    photos[0] = {u"前"_s, QString()};
    fSpecPhoto d(photos);
    // The edit lives in the text box alone; Cancel must not copy it into the array that photos()
    // returns.
    d.txtTitle[0]->setText(u"変更"_s);
    d.cmdCancel_Click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(d.photos(), photos);
}

} // namespace
