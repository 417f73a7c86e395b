/*
 * Drives the real main window through creating, reopening and refusing vehicles, and checks what
 * the user would see: menu history, tabs, title, messages and the page last loaded. The window and
 * the open book meet in the mRovana globals, so the fixture sets up the skin images and registers
 * the book before a test calls Form_Load. Modal forms are answered by a callback queued with
 * whenModal ahead of the menu click. Each test ends with Form_Unload.
 */
#include "VehicleTestEnv.h"

#include "shell/ui/BrowserControl.h"
#include "shell/ui/fMain.h"
#include "vehicle/ui/RegisterVehicleBook.h"
#include "vehicle/ui/cSpec.h"
#include "vehicle/ui/fSpec.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>

using namespace Qt::StringLiterals;
using vehicletest::whenModal;

namespace
{

/// The real main window, offscreen, with the vehicle book registered.
class SpecWindowTest : public vehicletest::VehicleFolderTest
{
protected:
    void SetUp() override
    {
        VehicleFolderTest::SetUp();
        // The icons are copied from the source tree into the test's own program folder, and the
        // skin path is then pointed at the copies.
        const QDir icons(QStringLiteral(ROVANA_SOURCE_DIR) + u"/resources/Skin/Default/images"_s);
        for (const QString& name : icons.entryList(QDir::Files)) {
            testsupport::writeBytes(path(u"Skin/Default/images/"_s + name),
                                    testsupport::readBytes(icons.filePath(name)));
        }
        mRovana::SkinImagesFolder = path(u"Skin/Default/images/"_s);
        RegisterVehicleBook();
    }

    // Fills the form and presses its input button. An accepted name closes the form; a name
    // already taken leaves it open, so such a caller must cancel it or the modal call would not
    // return.
    static void create(fSpec& f, const QString& model)
    {
        f.txtBrand->setText(u"ホンダ"_s);
        f.txtModel->setText(model);
        f.txtSeries->setText(u"EK9"_s);
        f.txtProductionYear->setText(u"1998"_s);
        f.txtEngineCapacity->setText(u"1595"_s);
        f.txtDeliveryMile->setText(u"100"_s);
        f.cmbPrefecture->setEditText(u"愛知県"_s);
        f.cmdInput_Click();
    }

    static shell::BrowserControl* brwSpec()
    {
        // Looked up anew on each call because opening a vehicle replaces the book. The result is
        // null when no book is open or it is of another type.
        auto* book = dynamic_cast<cSpec*>(mRovana::gobjSpec.get());
        return book ? book->brwSpec() : nullptr;
    }
    static QString lastPage(const fMain&)
    {
        // A missing browser gives an empty string, so a comparison fails with a message instead of
        // crashing the test.
        const auto* browser = dynamic_cast<const shell::RecordingBrowser*>(brwSpec());
        return browser != nullptr ? browser->LocationURL() : QString();
    }
};

TEST_F(SpecWindowTest, NewVehicleAppearsInTheHistoryAndItsTabAndReopensFromIt)
{
    fMain w;
    ASSERT_TRUE(w.Form_Load());
    // No vehicle yet: the welcome page and a switched-off window.
    EXPECT_EQ(lastPage(w), mRovana::SkinTemplateFolder + u"welcome.html"_s);
    EXPECT_FALSE(w.tabStripEnabled());
    EXPECT_FALSE(w.mnuHistory[0]->isVisible());

    // Must be queued before the click, because mnuNew_Click does not return until the modal form
    // has closed.
    whenModal<fSpec>([](fSpec& f) { create(f, u"Civic"_s); });
    w.mnuNew_Click();
    EXPECT_FALSE(w.mnuHistory[0]->isVisible()) << "the switch waits for the command to return";
    // Runs the postponed switch to the new vehicle; the expectations below hold only after this.
    QCoreApplication::processEvents();
    const QString civic = vehicleFile(u"Civic"_s);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(w.tabStripEnabled());
    EXPECT_EQ(w.tabCaption(1), u"スペック"_s);
    EXPECT_EQ(w.selectedTabCaption(), u"スペック"_s);
    EXPECT_EQ(w.mnuHistory[0]->text(), u"&1 Civic"_s);
    EXPECT_EQ(w.windowTitle(), u"Rovana  -  Civic.rvd"_s);
    EXPECT_EQ(lastPage(w), data() + u"/spec.html"_s);
    ASSERT_NE(mRovana::gobjSpec, nullptr);
    EXPECT_EQ(mRovana::gobjSpec->FileName(), civic);

    whenModal<fSpec>([](fSpec& f) { create(f, u"Fit"_s); });
    w.mnuNew_Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.mnuHistory[0]->text(), u"&1 Fit"_s);
    EXPECT_EQ(w.mnuHistory[1]->text(), u"&2 Civic"_s);

    // The index counts from zero, so 1 picks the entry labelled "&2 Civic". This switch is
    // finished when the call returns, without processing events, and moves Civic to the front.
    w.mnuHistory_Click(1);
    EXPECT_EQ(mRovana::gobjSpec->FileName(), civic);
    // The 100 typed in create() has been through the data file, since Fit was opened in between.
    EXPECT_EQ(mRovana::gobjSpec->DeliveryMile(), 100);
    EXPECT_EQ(w.mnuHistory[0]->text(), u"&1 Civic"_s);
    EXPECT_EQ(w.mnuHistory[1]->text(), u"&2 Fit"_s);
    w.Form_Unload();
}

TEST_F(SpecWindowTest, WelcomePageStaysVisibleWhileTheSpecSheetIgnoresClicks)
{
    // The entry names a file that does not exist. The window must fall back to the welcome page
    // yet keep the entry in its menu.
    mRovana::HistoryFiles[0] = path(u"Data/Gone/Gone.rvd"_s);
    fMain w;
    ASSERT_TRUE(w.Form_Load());
    w.show();
    EXPECT_FALSE(w.tabStripEnabled());
    ASSERT_NE(brwSpec(), nullptr);
    EXPECT_EQ(brwSpec()->parentWidget(), w.contentHost());
    EXPECT_EQ(lastPage(w), mRovana::SkinTemplateFolder + u"welcome.html"_s);
    // Selects the tab from code although the strip is disabled; the browser must stay visible and
    // keep its place.
    w.selectTab(1);
    EXPECT_TRUE(brwSpec()->isVisible());
    EXPECT_EQ(brwSpec()->geometry(),
              TwipsRectToPixels({60, mRovana::ContentArea.Top, mRovana::ContentArea.Width + 1900,
                                 mRovana::ContentArea.Height}));
    EXPECT_EQ(w.mnuHistory[0]->text(), u"&1 Gone"_s);

    // Each opening makes the book, and its browser, anew.
    const QPointer<shell::BrowserControl> before = brwSpec();
    // QPointer turns null when its object is destroyed, so the next check proves that the old
    // browser was deleted and not merely hidden.
    mRovana::SetDataFile(mRovana::HistoryFiles.at(0), -1);
    EXPECT_TRUE(before.isNull());
    EXPECT_TRUE(brwSpec()->isVisible());
    w.Form_Unload();
}

TEST_F(SpecWindowTest, ExistingNameInTheFormKeepsTheOpenVehicle)
{
    const QString civic = writeVehicle(u"Civic"_s, u"[SPEC]\nBrand=Honda\n"_s);
    // Set before Form_Load, which opens the first history entry, so Civic is the open vehicle when
    // the form appears.
    mRovana::HistoryFiles[0] = civic;
    fMain w;
    ASSERT_TRUE(w.Form_Load());
    // Taken after loading, so the later comparison covers only what the refused entry might have
    // written.
    const QByteArray before = testsupport::readBytes(civic);
    whenModal<fSpec>([](fSpec& f) {
        create(f, u"Civic"_s); // refused: the form says so and stays open
        f.cmdCancel_Click();
    });
    w.mnuNew_Click();
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->messages[0].text.contains(u"すでに存在します"_s));
    EXPECT_EQ(testsupport::readBytes(civic), before);
    EXPECT_EQ(mRovana::gobjSpec->FileName(), civic);
    EXPECT_EQ(w.tag(), QString());
    w.Form_Unload();
}

} // namespace
