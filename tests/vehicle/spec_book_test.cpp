/*
 * Drives the vehicle book the way the shell does and checks the window, the log and the files it
 * leaves. The fixture puts a fake host, ticker and tool manager into the mRovana globals and
 * registers the book; open() then switches vehicles through SetDataFile. Tests select tabs, click
 * toolbar buttons and answer the modal fSpec form through whenModal, which must be set up before
 * the call that shows the form. A switch to a newly created vehicle is deferred, so those tests
 * call host.runLater() before they look at the new book.
 */
#include "VehicleTestEnv.h"

#include "common/failure/VbError.h"
#include "common/failure/mDebug.h"
#include "common/ini/mIniFile.h"
#include "vehicle/ui/RegisterVehicleBook.h"
#include "vehicle/ui/cSpec.h"
#include "vehicle/ui/fSpec.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using vehicletest::FakeHost;
using vehicletest::Log;
using vehicletest::whenModal;

namespace
{

class SpecBookTest : public vehicletest::VehicleFolderTest
{
protected:
    void SetUp() override
    {
        VehicleFolderTest::SetUp();
        // The shell keeps the plain address of this fixture's member, so the host must outlive
        // every call the shell makes through it.
        mRovana::frmMain = &host;
        mRovana::gobjTicker = std::make_unique<vehicletest::FakeTicker>();
        mRovana::gobjExtension = std::make_unique<vehicletest::FakeExtension>();
        RegisterVehicleBook();
    }

    // Looked up afresh on each call, because a switch of vehicle can put another object into
    // gobjSpec. Gives null when there is no book or it is of another class.
    cSpec* spec() const { return dynamic_cast<cSpec*>(mRovana::gobjSpec.get()); }

    /// Opens the file as the shell does, through the registered book.
    void open(const QString& file, int32_t position = 4)
    {
        mRovana::SetDataFile(file, position);
        ASSERT_NE(spec(), nullptr);
    }

    FakeHost host;
};

// Even without a vehicle a book exists and has its tab; it answers with zero and empty strings,
// and neither timer is started.
TEST_F(SpecBookTest, NoVehicleLeavesTheWindowSwitchedOff)
{
    open(QString(), -1);
    EXPECT_EQ(host.tabs, QStringList{u"スペック"_s});
    EXPECT_FALSE(host.vehicleOpen);
    EXPECT_EQ(host.switches, 1);
    EXPECT_EQ(spec()->DeliveryMile(), 0);
    EXPECT_EQ(spec()->PurchaseDate(), QString());
    EXPECT_EQ(spec()->Gasoline(), QString());
    EXPECT_EQ(spec()->FileName(), QString());
    EXPECT_EQ(host.caption, u"Rovana"_s); // left as it was
    EXPECT_FALSE(Log().contains(u"ticker.timer on"_s));
    EXPECT_FALSE(Log().contains(u"tools.timer on"_s));
}

TEST_F(SpecBookTest, DeletedVehicleIsLikeNoVehicle)
{
    // vehicleFile only builds the path and nothing is written there, so the book meets a name
    // without a file.
    open(vehicleFile(u"Gone"_s));
    EXPECT_FALSE(host.vehicleOpen);
    EXPECT_EQ(spec()->Gasoline(), QString());
}

// The mileage is read from the leading digits, so the stored 12a gives 12. The log is filtered for
// "timer", which leaves other entries out but still fixes the order: both timers off, then the
// tools' timer on before the ticker's.
TEST_F(SpecBookTest, ExistingVehicleSwitchesTheWindowOnAndArmsBothTimers)
{
    const QString file = writeVehicle(u"Alpha"_s, u"[SPEC]\nDelivery=12a\nGasoline=ハイオク\n"_s);
    open(file);
    EXPECT_TRUE(host.vehicleOpen);
    EXPECT_EQ(spec()->DeliveryMile(), 12);
    EXPECT_EQ(spec()->Gasoline(), u"ハイオク"_s);
    EXPECT_EQ(spec()->PurchaseDate(), u"2009/03/15"_s); // none stored: today
    EXPECT_EQ(spec()->FileName(), file);
    EXPECT_EQ(spec()->FilePath(), data() + u"/Alpha"_s);
    EXPECT_EQ(host.caption, u"Rovana  -  Alpha.rvd"_s);
    // The shell disarms both before the switch; the book arms them again.
    EXPECT_EQ(Log().filter(u"timer"_s), (QStringList{u"ticker.timer off"_s, u"tools.timer off"_s,
                                                     u"tools.timer on"_s, u"ticker.timer on"_s}));
}

// The index counts from 0 while the keys in the file count from 1: index 0 reads File1 and index 5
// reads Title6. The neighbours on both sides, -1 and 6, must throw.
TEST_F(SpecBookTest, PhotoIndexOutsideOneToSixIsAnError)
{
    open(writeVehicle(u"Alpha"_s, u"[PHOTO]\nFile1=/a.jpg\nTitle6=六\n"_s));
    EXPECT_EQ(spec()->PhotoFile(0), u"/a.jpg"_s);
    EXPECT_EQ(spec()->PhotoTitle(5), u"六"_s);
    EXPECT_THROW(spec()->PhotoFile(6), VbError);
    EXPECT_THROW(spec()->PhotoTitle(-1), VbError);
}

TEST_F(SpecBookTest, TabShowsThePageOnceAndKeysTheToolbar)
{
    open(writeVehicle(u"Alpha"_s, u"[SPEC]\nBrand=スバル\nModel=Alpha\n"_s));
    // Gives the strip a second tab, needed further down to leave the vehicle page and come back.
    host.addTab(u"燃費ログ"_s);
    host.selectTab(1);
    EXPECT_EQ(mRovana::TabIndex, 1);
    const QString page = data() + u"/spec.html"_s;
    ASSERT_TRUE(QFile::exists(page));
    EXPECT_TRUE(testsupport::readCp932(page).contains(u"<h1>スバル　Alpha</h1>"_s));
    EXPECT_TRUE(spec()->fData());
    EXPECT_EQ(host.buttons[1].Key, u"SpecNew"_s);
    EXPECT_EQ(host.buttons[1].ToolTipText, u"新規作成"_s);
    EXPECT_EQ(host.buttons[2].Key, u"SpecEdit"_s);
    EXPECT_FALSE(host.buttons[3].Enabled);
    EXPECT_FALSE(host.buttons[4].Enabled);

    // Another tab and back: the page is shown again, not rebuilt.
    host.selectTab(2);
    EXPECT_EQ(mRovana::TabIndex, 2);
    // With the page file deleted, a rebuild on returning to the tab would show as the file being
    // there again.
    QFile::remove(page);
    host.selectTab(1);
    EXPECT_FALSE(QFile::exists(page));
}

TEST_F(SpecBookTest, MissingTemplateReportsThePageErrorAndTriesAgainNextTime)
{
    const QString templ = mRovana::SkinTemplateFolder + u"spec.html"_s;
    // Kept so that the same template can be put back for the second half of the test.
    const QByteArray saved = testsupport::readBytes(templ);
    QFile::remove(templ);
    open(writeVehicle(u"Alpha"_s, u"[SPEC]\nBrand=スバル\n"_s));
    // The message is there before any tab is selected by the test, so opening the vehicle already
    // tries to build the page. fData stays false after the failure, and the next selection of the
    // tab builds the page.
    EXPECT_EQ(ui->messageTexts(), QStringList{u"スペック　HTML変換エラー"_s});
    EXPECT_FALSE(spec()->fData());

    testsupport::writeBytes(templ, saved);
    host.selectTab(1);
    EXPECT_TRUE(spec()->fData());
    EXPECT_TRUE(QFile::exists(data() + u"/spec.html"_s));
}

TEST_F(SpecBookTest, DisabledTabStripIsIgnored)
{
    open(QString(), -1);
    // A value that selecting tab 1 would overwrite, so an ignored selection can be seen.
    mRovana::TabIndex = 3;
    host.selectTab(1);
    EXPECT_EQ(mRovana::TabIndex, 3);
    EXPECT_FALSE(QFile::exists(data() + u"/spec.html"_s));
}

// ---- New vehicle and edit through the toolbar ----------------------------------

void fillNew(fSpec& f, const QString& model)
{
    // Gear, turbo, petrol and purchase date are not touched and go in as the form offers them. The
    // prefecture is typed into the combo, so it need not be in its list.
    f.txtBrand->setText(u"トヨタ"_s);
    f.txtModel->setText(model);
    f.txtSeries->setText(u"ZZ"_s);
    f.txtProductionYear->setText(u"2010"_s);
    f.txtEngineCapacity->setText(u"1500"_s);
    f.txtDeliveryMile->setText(u"30"_s);
    f.cmbPrefecture->setEditText(u"大阪府"_s);
}

TEST_F(SpecBookTest, NewVehicleOpensAndGoesToTheFrontOfTheHistory)
{
    const QString old = writeVehicle(u"Old"_s, u"[SPEC]\nBrand=x\n"_s);
    open(old);
    host.selectTab(1);
    whenModal<fSpec>([](fSpec& f) {
        fillNew(f, u"Beta"_s);
        f.cmdInput_Click();
    });
    // Kept only to compare addresses. The click must leave this book in place, because its own
    // handler is still running; replacing it there would destroy the object under the call. The
    // switch happens in runLater.
    shell::ISpec* asking = mRovana::gobjSpec.get();
    host.clickButton(1); // SpecNew
    EXPECT_EQ(mRovana::gobjSpec.get(), asking) << "the book is not released inside its own handler";
    host.runLater();

    const QString created = vehicleFile(u"Beta"_s);
    ASSERT_NE(spec(), nullptr);
    EXPECT_EQ(spec()->FileName(), created);
    EXPECT_EQ(spec()->DeliveryMile(), 30);
    // Only the first two entries are compared: the new vehicle in front, the one open before it
    // second.
    EXPECT_EQ(mRovana::HistoryFiles.mid(0, 2), (QStringList{created, old}));
    EXPECT_EQ(host.history[0], u"&1 Beta"_s);
    EXPECT_EQ(host.history[1], u"&2 Old"_s);
    // The settings file holds the path relative to the program folder, with backslashes, while
    // HistoryFiles holds the full path.
    EXPECT_EQ(Ini_GetString(u"History"_s, u"File1"_s, QString(), mRovana::SettingsFile),
              u".\\Data\\Beta\\Beta.rvd"_s);
    EXPECT_EQ(host.tabs, QStringList{u"スペック"_s});
    EXPECT_TRUE(host.vehicleOpen);
    EXPECT_EQ(host.tag(), created);
    EXPECT_EQ(host.caption, u"Rovana  -  Beta.rvd"_s);
}

TEST_F(SpecBookTest, CancelledNewVehicleKeepsTheOpenOneAndEmptiesTag)
{
    const QString old = writeVehicle(u"Old"_s, u"[SPEC]\nBrand=x\n"_s);
    open(old);
    shell::ISpec* before = mRovana::gobjSpec.get();
    whenModal<fSpec>([](fSpec& f) { f.cmdCancel_Click(); });
    before->NewData();
    host.runLater(); // a switch asked for would run here
    // The same address after runLater shows that cancelling queued no switch.
    EXPECT_EQ(mRovana::gobjSpec.get(), before);
    EXPECT_EQ(spec()->FileName(), old);
    EXPECT_EQ(host.tag(), QString());
    EXPECT_EQ(mRovana::HistoryFiles[0], old);
}

TEST_F(SpecBookTest, NewVehicleFromNoVehicleAtAll)
{
    open(QString(), -1);
    // The strip is disabled without a vehicle, so this test calls NewData directly and not through
    // a toolbar button.
    EXPECT_FALSE(host.stripEnabled);
    whenModal<fSpec>([](fSpec& f) {
        fillNew(f, u"First"_s);
        f.cmdInput_Click();
    });
    mRovana::gobjSpec->NewData(); // the File menu's "新規作成(&N)"
    host.runLater();
    EXPECT_TRUE(host.stripEnabled);
    EXPECT_EQ(spec()->FileName(), vehicleFile(u"First"_s));
    EXPECT_EQ(mRovana::HistoryFiles[0], vehicleFile(u"First"_s));
}

TEST_F(SpecBookTest, ConfirmedEditReloadsRebuildsThePageAndRechecksEveryPart)
{
    // The factory must be in place before open(), which is when the shell creates the books for
    // the vehicle.
    shell::Books().exchange = [](shell::MainWindowHost& h) {
        return std::make_unique<vehicletest::FakeExchange>(h);
    };
    open(writeVehicle(u"Alpha"_s,
                      u"[SPEC]\nBrand=Old\nModel=Alpha\nSeries=S\nProductionYear=2001\nEngineCapacity=660\n"
                      u"Delivery=10\nPurchaseDate=2008/01/02\nPrefecture=奈良県\n"_s));
    host.selectTab(1);
    // Drops what opening and the tab selection logged, so the list below holds the edit alone.
    Log().clear();
    whenModal<fSpec>([](fSpec& f) {
        EXPECT_EQ(f.windowTitle(), u"スペック編集"_s);
        EXPECT_EQ(f.txtBrand->text(), u"Old"_s);
        f.txtBrand->setText(u"New"_s);
        f.txtDeliveryMile->setText(u"900"_s);
        f.cmbPrefecture->setEditText(u"京都府"_s);
        f.cmdInput_Click();
    });
    host.clickButton(2); // SpecEdit

    EXPECT_EQ(spec()->record().Brand, u"New"_s);
    EXPECT_EQ(spec()->DeliveryMile(), 900);
    EXPECT_EQ(spec()->PurchaseDate(), u"2008/01/02"_s);
    EXPECT_TRUE(testsupport::readCp932(data() + u"/spec.html"_s).contains(u"<h1>New　Alpha</h1>"_s));
    // The order matters: the ticker is stopped, every part's old check is removed before the items
    // are rearranged, the checks are added again, and only then does the ticker restart.
    EXPECT_EQ(Log(), (QStringList{u"ticker.Activate False"_s, u"oil.CycleCheckRemove"_s,
                                  u"tyre.CycleCheckRemove"_s, u"ticker.ItemArrangement"_s,
                                  u"oil.CycleCheck"_s, u"tyre.CycleCheck"_s, u"ticker.Activate True"_s}));
    EXPECT_EQ(host.tag(), QString());
}

TEST_F(SpecBookTest, CancelledEditChangesNothing)
{
    shell::Books().exchange = [](shell::MainWindowHost& h) {
        return std::make_unique<vehicletest::FakeExchange>(h);
    };
    const QString file = writeVehicle(u"Alpha"_s, u"[SPEC]\nBrand=Old\n"_s);
    open(file);
    host.selectTab(1);
    const QByteArray before = testsupport::readBytes(file);
    Log().clear();
    // Set to something beforehand, so the empty tag at the end proves that the edit cleared it.
    host.setTag(u"cancel"_s);
    whenModal<fSpec>([](fSpec& f) {
        f.txtBrand->setText(u"New"_s);
        f.cmdCancel_Click();
    });
    host.clickButton(2);
    EXPECT_EQ(testsupport::readBytes(file), before);
    EXPECT_EQ(spec()->record().Brand, u"Old"_s);
    EXPECT_TRUE(Log().isEmpty()) << Log().join(u',').toStdString();
    EXPECT_EQ(host.tag(), QString());
}

// An index of 7 loads without complaint and fails only when the form has to show it. No whenModal
// answer is set, since the error must come before the form waits for input.
TEST_F(SpecBookTest, RecordTheFormCannotShowReportsTheEditError)
{
    open(writeVehicle(u"Alpha"_s, u"[SPEC]\nDeliveryIndex=7\n"_s));
    host.selectTab(1);
    host.clickButton(2);
    EXPECT_EQ(ui->messageTexts(), QStringList{u"スペック編集エラー"_s});
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_TRUE(testsupport::readBytes(mDebug::ErrorLogPath()).contains("cSpec.EditData"));
}

} // namespace
