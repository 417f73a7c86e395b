// The options dialog on screen (offscreen): its pages and controls, OK and
// Cancel, its place, and the column page's buttons.

#include "options_fakes.h"

#include "support/Modal.h"

#include "common/files/mFileOperation.h"
#include "common/text/Twips.h"
#include "common/ui/NumUpDown.h"
#include "shell/ui/fMain.h"
#include "shell/ui/fOption.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace Qt::StringLiterals;
using namespace shelltest;
using namespace optionstest;
namespace mr = mRovana;

namespace
{

// Drives the options dialog through its real widgets and slots, then checks the mr:: settings, the
// stored file entries, the recorded messages and the fuel log. Tests prepare the settings, skins
// or fuel log first and then call open(), because the dialog takes over their state as it loads.
// Answers for the folder, font and colour pickers are queued on ui before the click that asks for
// them. The last tests put a real main window around the dialog, where opening it runs a modal
// loop and its closing makes the window re-apply the settings.
class OptionDialog : public OptionsFolderTest
{
protected:
    void SetUp() override
    {
        OptionsFolderTest::SetUp();
        // Only the name is set here; the file itself is written by mainWindow(), so the plain
        // dialog tests run without a vehicle file.
        car = path(u"Data/MyCar/MyCar.rvd"_s);
        auto ticker = std::make_unique<FakeTicker>();
        ticker->fontName = u"DejaVu Sans"_s;
        ticker->fontSize = 10;
        ticker->fontBold = true;
        ticker->fontColor = u"65280"_s;
        ticker->backColor = u"0"_s;
        ticker->scrollDelay = 100;
        ticker->scrollAmount = 10;
        // Deliberately no whole number of seconds: the dialog lists whole seconds, so 5500 ms
        // shows how the rest is dropped (entry 5).
        ticker->capDelay = 5500;
        ticker->behavior = 1;
        ticker->fadeTime = 3;
        // The raw pointer is taken before the move, since the unique_ptr is empty afterwards.
        // Ownership passes to mr::gobjTicker.
        tickerObject = ticker.get();
        mr::gobjTicker = std::move(ticker);
    }
    void TearDown() override
    {
        // The dialog goes first, while the state that the base fixture takes down is still in
        // place.
        dialog.reset();
        OptionsFolderTest::TearDown();
    }
    // The new dialog is built before the assignment destroys the previous one, so on a second call
    // both exist for a moment. The new one reads whatever the first has stored.
    void open() { dialog = std::make_unique<fOption>(); }
    // Called before open(), so the dialog finds a fuel log from the start; without one the column
    // page is disabled.
    void withMileage() { mr::gobjMileage = std::make_unique<ColumnMileage>(host); }
    // The cast is unchecked and the pointer is dereferenced: valid only once withMileage() or
    // mainWindow() has put a ColumnMileage there.
    ColumnMileage& mileage() { return static_cast<ColumnMileage&>(*mr::gobjMileage); }
    QTreeWidgetItem* node(const QString& key) const
    {
        // Walks the whole tree, children included, comparing the key kept in the user role of
        // column 0. An unknown key gives nullptr, which callers that go on to parent() must avoid.
        for (QTreeWidgetItemIterator it(dialog->tvwOption); *it != nullptr; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString() == key) {
                return *it;
            }
        }
        return nullptr;
    }
    QString currentKey() const
    {
        QTreeWidgetItem* item = dialog->tvwOption->currentItem();
        return item != nullptr ? item->data(0, Qt::UserRole).toString() : QString();
    }
    QFrame* shownPage() const
    {
        for (QFrame* f : {dialog->fraGeneral, dialog->fraData, dialog->fraSkin, dialog->fraTicker,
                          dialog->fraWindow, dialog->fraFont, dialog->fraMileageList}) {
            // isHidden() rather than isVisible(): most tests leave the dialog itself unshown, and
            // then every child counts as not visible. The first page in list order wins if more
            // than one is unhidden.
            if (!f->isHidden()) {
                return f;
            }
        }
        return nullptr;
    }
    // Calls the slot directly with a row counted from 1, so clickRow(3) means topLevelItem(2).
    void clickRow(int row) { dialog->lvwMileItem_ItemClick(row); }
    /// Changes the controls of the general, skin, ticker and window pages.
    void changeControlsOfThePages()
    {
        dialog->chkTopMost->setChecked(false);
        dialog->chkSelectTab->setChecked(false);
        // Index 1 is the 24 pixel size: the list starts at 16 and its third entry is 32.
        dialog->cmbTlbSize->setCurrentIndex(1);
        // The skin has to exist before open(), which fills the list; otherwise findText() gives -1
        // and the box ends up with no selection.
        dialog->cmbSkinSet->setCurrentIndex(dialog->cmbSkinSet->findText(u"Blue"_s));
        dialog->cmbTickerBehavior->setCurrentIndex(0);
        // The entries are the seconds 0 to 10, so index 8 means 8 seconds and is stored as 8000
        // ms.
        dialog->cmbTickerCapDelay->setCurrentIndex(8);
        dialog->cmbTickerFade->setCurrentIndex(10);
        dialog->numTickerScrollDelay->setValue(250);
        dialog->numTickerScrollAmount->setValue(3);
        // click() emits clicked as a user's click does, which setChecked() would not. It toggles,
        // so this relies on the box starting unchecked.
        dialog->chkOpacity->click();
        dialog->sldOpacity->setValue(45);
        dialog->optOpacity[2]->setChecked(true);
    }
    /// Changes the list-view page, its back colour through the colour dialog.
    void changeTheListViewPage()
    {
        dialog->tvwOption_NodeClick(u"ListView"_s);
        dialog->cmbFontName->setCurrentIndex(dialog->cmbFontName->findText(u"Noto Sans CJK JP"_s));
        // setCurrentIndex() does not emit activated, the signal Qt keeps for a user's choice. The
        // dialog takes a font only from a picked entry, so without this line the change would be
        // lost.
        Q_EMIT dialog->cmbFontName->activated(dialog->cmbFontName->currentIndex());
        dialog->cmbFontSize->setCurrentIndex(dialog->cmbFontSize->findText(u"14"_s));
        Q_EMIT dialog->cmbFontSize->activated(dialog->cmbFontSize->currentIndex());
        dialog->chkFontBold->click();
        dialog->chkListGrid->click();
        // The answer must be queued before the click, because the click asks for the colour at
        // once.
        ui->answerNextColor(0x123456);
        dialog->picColor[1]->click();
    }
    /// Picks the data folder, the ticker font and its colour in their dialogs.
    void changeThroughTheDialogs()
    {
        // The queued folder differs from the current one, so a stored value can only have come
        // from the picker.
        ui->answerNextFolder(path(u"Elsewhere"_s));
        dialog->cmdFolderChange->click();
        // A request is recorded as title, bar and start folder: the picker opens on the folder in
        // force at that time.
        EXPECT_EQ(ui->folderRequests, QStringList{u"フォルダの選択|"_s + path(u"Data"_s)});

        // Name, size, bold and italic, in that order. Bold turns off and italic on, so both flags
        // differ from the ticker set up in SetUp().
        ui->answerNextFont(platform::FontChoice{u"Noto Sans CJK JP"_s, 12, false, true});
        dialog->cmdTickerFont->click();
        ui->answerNextColor(0xABCDEF);
        dialog->picTickerColor[0]->click();
    }
    /// The main window on the vehicle `car` (fake books, a fuel log with
    /// column lists), with the real options dialog.
    std::unique_ptr<fMain> mainWindow()
    {
        RegisterFakeBooks();
        // Replaces just the fuel log factory; it has to follow RegisterFakeBooks(), which
        // registers the other books and would overwrite it.
        shell::Books().mileage = [](shell::MainWindowHost& h) { return std::make_unique<ColumnMileage>(h); };
        // The vehicle file must exist before Form_Load(), which opens the first history entry.
        testsupport::writeCp932(car, u"[SPEC]\n"_s);
        mr::HistoryFiles[0] = car;
        // Destroys the ticker from SetUp(), so tickerObject dangles from here on. Tests with a
        // main window reach the ticker through mr::gobjTicker.
        mr::gobjTicker.reset();
        // The window's load creates the ticker the re-apply hands settings to.
        shell::Services().ticker = [](shell::MainWindowHost&) { return std::make_unique<FakeTicker>(); };
        auto window = std::make_unique<fMain>();
        EXPECT_TRUE(window->Form_Load());
        window->show();
        // Puts the real dialog behind the menu entry and the toolbar button.
        shell::Services().showOptions = fOption::ShowModal;
        // Drops what the load logged, so that later checks on the log see only what the re-apply
        // did.
        Log().clear();
        return window;
    }

    FakeHost host;
    // Not owned; valid while mr::gobjTicker still holds the ticker from SetUp().
    FakeTicker* tickerObject = nullptr;
    QString car; ///< the vehicle the main window opens
    std::unique_ptr<fOption> dialog;
};

TEST_F(OptionDialog, OpensOnTheGeneralPageWithItsTree)
{
    open();
    EXPECT_EQ(dialog->windowTitle(), u"Rovana 設定"_s);
    // With no close button in the title bar, the dialog is left through OK, Cancel or their keys.
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(dialog->cmdOK->isDefault());
    EXPECT_EQ(dialog->cmdCancel->text(), u"キャンセル"_s);
    QStringList keys;
    for (QTreeWidgetItemIterator it(dialog->tvwOption); *it != nullptr; ++it) {
        keys << (*it)->data(0, Qt::UserRole).toString() + u"="_s + (*it)->text(0);
    }
    // The list is in tree order, each parent before its children. General and General2 share a
    // caption, so only the key tells them apart.
    EXPECT_EQ(keys, (QStringList{u"General=全般"_s, u"General2=全般"_s, u"Data=データ"_s,
                                 u"Interface=ユーザーインターフェイス"_s, u"Skin=スキン"_s,
                                 u"Ticker=ティッカー"_s, u"Window=ウィンドウ"_s, u"ListView=リストビュー"_s,
                                 u"Mileage=燃費ログ"_s, u"MileageList=表示項目"_s}));
    EXPECT_EQ(node(u"Data"_s)->parent(), node(u"General"_s));
    EXPECT_EQ(node(u"MileageList"_s)->parent(), node(u"Mileage"_s));
    // The selection starts on the child General2, not on its parent General, although both stand
    // for the same page.
    EXPECT_EQ(currentKey(), u"General2"_s);
    EXPECT_EQ(shownPage(), dialog->fraGeneral);
    EXPECT_EQ(dialog->lblTitle->text(), u" 全般"_s);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(OptionDialog, EveryNodeBringsUpItsPageInAnyOrder)
{
    open();
    const struct {
        const char16_t* key;
        QFrame* fOption::*page;
        const char16_t* title;
        const char16_t* selected;
    } rows[] = {
        {u"Mileage", &fOption::fraMileageList, u" 燃費ログ表示項目", u"MileageList"},
        {u"Ticker", &fOption::fraTicker, u" ティッカー", u"Ticker"},
        {u"Interface", &fOption::fraSkin, u" スキン", u"Skin"},
        {u"ListView", &fOption::fraFont, u" リストビュー", u"ListView"},
        {u"Data", &fOption::fraData, u" データ", u"Data"},
        {u"Window", &fOption::fraWindow, u" ウィンドウ", u"Window"},
        {u"General", &fOption::fraGeneral, u" 全般", u"General2"},
        {u"Ticker", &fOption::fraTicker, u" ティッカー", u"Ticker"},
    };
    // The rows jump back and forth and visit Ticker twice, so a page that failed to hide again
    // would cover a later one in shownPage().
    for (const auto& row : rows) {
        const QString key = QString::fromUtf16(row.key);
        // Calling the slot does not go through the tree, so the current item is set by hand first,
        // as a real click would have done.
        dialog->tvwOption->setCurrentItem(node(key));
        dialog->tvwOption_NodeClick(key);
        EXPECT_EQ(shownPage(), (*dialog).*row.page) << key.toStdString();
        EXPECT_EQ(dialog->lblTitle->text(), QString::fromUtf16(row.title));
        // Checks only the parent nodes, where the slot itself has to move the selection to a
        // child: Mileage to MileageList, Interface to Skin, General to General2. On the four keys
        // left out, setCurrentItem() has already selected the right node.
        if (key != u"ListView"_s && key != u"Data"_s && key != u"Window"_s && key != u"Ticker"_s) {
            EXPECT_EQ(currentKey(), QString::fromUtf16(row.selected));
        }
    }
}

TEST_F(OptionDialog, ControlsShowTheSettingsAndTheTicker)
{
    // Each value differs from what a freshly opened dialog shows elsewhere in these tests, and has
    // to be set before open() reads it.
    mr::MainTopMost = false;
    mr::ListViewFontName = u"DejaVu Sans"_s;
    mr::ListViewFontColor = 255;
    mr::OpacityWindowTransparency = true;
    mr::OpacityWindowOpacity = 60;
    mr::OpacityWindowTarget = 1;
    open();
    EXPECT_FALSE(dialog->chkTopMost->isChecked());
    EXPECT_TRUE(dialog->chkSelectTab->isChecked());
    // The box shows the folder as shortened by CompactPath(), so its text need not be the real
    // path. OK stores the full one, as other tests check.
    EXPECT_EQ(dialog->txtDataFolder->text(), mFileOperation::CompactPath(path(u"Data"_s), 43));
    EXPECT_TRUE(dialog->txtDataFolder->isReadOnly());
    EXPECT_EQ(dialog->cmbTlbSize->count(), 3);
    EXPECT_EQ(dialog->cmbTlbSize->currentText(), u"32 x 32"_s);
    EXPECT_EQ(dialog->cmbTlbSize->itemData(0).toInt(), 16);
    EXPECT_EQ(dialog->cmbSkinSet->currentText(), u"Default"_s);

    EXPECT_EQ(dialog->cmbTickerBehavior->currentText(), u"フェード"_s);
    EXPECT_EQ(dialog->cmbTickerCapDelay->count(), 11);
    // 5500 ms is shown as 5: the half second is cut off, not rounded up.
    EXPECT_EQ(dialog->cmbTickerCapDelay->currentText(), u"5"_s);
    EXPECT_EQ(dialog->cmbTickerFade->currentText(), u"3"_s);
    EXPECT_EQ(dialog->numTickerScrollDelay->Max(), 1000);
    EXPECT_EQ(dialog->numTickerScrollDelay->Value(), 100);
    EXPECT_EQ(dialog->numTickerScrollAmount->Max(), 20);
    EXPECT_EQ(dialog->numTickerScrollAmount->Value(), 10);
    // The hex text is the stored number in six digits: 65280 is 0x00FF00.
    EXPECT_EQ(dialog->txtTickerHexColor[0]->text(), u"00FF00"_s);
    EXPECT_EQ(dialog->txtTickerHexColor[1]->text(), u"000000"_s);

    EXPECT_TRUE(dialog->chkOpacity->isChecked());
    EXPECT_EQ(dialog->sldOpacity->minimum(), 10);
    EXPECT_EQ(dialog->sldOpacity->value(), 60);
    // The target setting is the index of the button, so 1 checks optOpacity[1].
    EXPECT_TRUE(dialog->optOpacity[1]->isChecked());
    EXPECT_TRUE(dialog->optOpacity[2]->isEnabled());

    dialog->tvwOption_NodeClick(u"ListView"_s);
    EXPECT_EQ(dialog->cmbFontName->currentText(), u"DejaVu Sans"_s);
    EXPECT_EQ(dialog->cmbFontName->itemText(0), u"DejaVu Sans"_s); // sorted
    EXPECT_EQ(dialog->cmbFontSize->count(), 7);
    EXPECT_EQ(dialog->cmbFontSize->currentText(), u"10"_s);
    // 255 as six hex digits, with no swapping of the outer two bytes.
    EXPECT_EQ(dialog->txtHexColor[0]->text(), u"0000FF"_s);
    EXPECT_EQ(dialog->txtHexColor[1]->text(), u"FFFFFF"_s);
    EXPECT_TRUE(dialog->chkListGrid->isChecked());
}

TEST_F(OptionDialog, TheTranslucencyBoxSwitchesTheTargetButtons)
{
    open();
    EXPECT_FALSE(dialog->chkOpacity->isChecked());
    // The box starts unchecked, so the target buttons and their labels have to be disabled already
    // at load, before any click.
    EXPECT_FALSE(dialog->optOpacity[0]->isEnabled());
    EXPECT_FALSE(dialog->lblWindow[0]->isEnabled());
    EXPECT_TRUE(dialog->sldOpacity->isEnabled()); // the slider is not switched
    dialog->chkOpacity->click();
    EXPECT_TRUE(dialog->optOpacity[0]->isEnabled());
    EXPECT_TRUE(dialog->lblWindow[1]->isEnabled());
}

TEST_F(OptionDialog, WithoutTranslucencyTheWindowPageIsDisabledAndOkStoresItOff)
{
    // On major version 4 the dialog treats translucency as unavailable. The setting is on
    // beforehand, so the stored false must come from OK.
    mr::OsVersionInfo.dwMajorVersion = 4;
    mr::OpacityWindowTransparency = true;
    open();
    EXPECT_FALSE(dialog->fraOpacity->isEnabled());
    EXPECT_FALSE(dialog->chkOpacity->isEnabled());
    dialog->cmdOK_Click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(mr::OpacityWindowTransparency);
}

TEST_F(OptionDialog, OkStoresWhatTheControlsSay)
{
    // Before open(), so that the skin list already has Blue when the helper looks for it.
    makeSkin(u"Blue"_s);
    open();
    // The three helpers touch different controls. OK must gather them from pages that are no
    // longer shown as well as from the current one.
    changeControlsOfThePages();
    changeTheListViewPage();
    changeThroughTheDialogs();

    dialog->cmdOK->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_FALSE(mr::MainTopMost);
    EXPECT_FALSE(mr::MainStartTab);
    EXPECT_EQ(mr::SkinSize, 24);
    EXPECT_EQ(mr::SkinName, u"Blue"_s);
    // The template folder is derived from the chosen skin name and must move along with it.
    EXPECT_EQ(mr::SkinTemplateFolder, mr::SkinFolder + u"Blue/Template/"_s);
    // The full folder is stored, not the shortened text of the read-only box.
    EXPECT_EQ(mr::DataFolder, path(u"Elsewhere"_s));
    EXPECT_EQ(mr::TickerBehavior, 0);
    EXPECT_EQ(mr::TickerCaptionDelay, 8000);
    EXPECT_EQ(mr::TickerFadeTime, 10);
    EXPECT_EQ(mr::TickerScrollDelay, 250);
    EXPECT_EQ(mr::TickerScrollAmount, 3);
    EXPECT_EQ(mr::TickerFontName, u"Noto Sans CJK JP"_s);
    EXPECT_EQ(mr::TickerFontSize, 12);
    EXPECT_FALSE(mr::TickerFontBold);
    EXPECT_TRUE(mr::TickerFontItalic);
    EXPECT_EQ(mr::TickerFontColor, 0xABCDEF);
    // Not touched by the helpers: the ticker's own back colour "0" passes through the dialog and
    // is stored as a number.
    EXPECT_EQ(mr::TickerBackColor, 0);
    EXPECT_TRUE(mr::OpacityWindowTransparency);
    EXPECT_EQ(mr::OpacityWindowOpacity, 45);
    EXPECT_EQ(mr::OpacityWindowTarget, 2);
    EXPECT_EQ(mr::ListViewFontName, u"Noto Sans CJK JP"_s);
    EXPECT_EQ(mr::ListViewFontSize, 14);
    EXPECT_TRUE(mr::ListViewFontBold);
    EXPECT_FALSE(mr::ListViewGrid);
    EXPECT_EQ(mr::ListViewBackColor, 0x123456);
    // Only the back colour was picked, so the font colour keeps its old value.
    EXPECT_EQ(mr::ListViewFontColor, 0);
    // The ticker object itself is handed the settings by the main window afterwards.
    EXPECT_EQ(tickerObject->scrollDelay, 100);
}

TEST_F(OptionDialog, CancelStoresNothingButThePlace)
{
    // Half of the screen is 9600 by 7200 twips. Taking off 4000 and 2525, half the dialog's
    // nominal size, gives its centred top left corner.
    mr::ScreenSizeTwips = QSize(19200, 14400);
    open();
    EXPECT_EQ(dialog->pos(), QPoint(TwipsToPixels(9600 - 4000), TwipsToPixels(7200 - 2525)));
    dialog->chkTopMost->setChecked(false);
    // 5 is inside the allowed range, so the control accepts it and only Cancel can be the reason
    // it is not stored.
    dialog->numTickerScrollDelay->setValue(5);
    dialog->sldOpacity->setValue(20);
    ui->answerNextFolder(path(u"Elsewhere"_s));
    dialog->cmdFolderChange->click();
    // 1500 and 900 twips are 100 and 60 pixels at 15 twips each.
    dialog->move(TwipsToPixels(1500), TwipsToPixels(900));
    dialog->cmdCancel->click();

    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(mr::MainTopMost);
    EXPECT_EQ(mr::TickerScrollDelay, 100);
    EXPECT_EQ(mr::OpacityWindowOpacity, 90);
    EXPECT_EQ(mr::DataFolder, path(u"Data"_s));
    // The place is kept in twips, so the 100 pixels come back as 1500.
    EXPECT_EQ(stored(u"OptionWindow"_s, u"Left"_s), u"1500"_s);
    EXPECT_EQ(stored(u"OptionWindow"_s, u"Top"_s), u"900"_s);
    // The width includes the window frame, not just the client area.
    EXPECT_EQ(stored(u"OptionWindow"_s, u"Width"_s),
              QString::number(PixelsToTwips(dialog->frameGeometry().width())));
    // Nothing else reached the settings file.
    const QString text = testsupport::readCp932(iniPath());
    // Each section opens with one bracket, so a single one means that OptionWindow is the only
    // section written.
    EXPECT_EQ(text.count(u'['), 1);

    // It reopens where it was closed.
    dialog = std::make_unique<fOption>();
    EXPECT_EQ(dialog->pos(), QPoint(100, 60));
}

TEST_F(OptionDialog, AStoredPlaceNoScreenShowsOpensOnTheScreen)
{
    // 99999999999 wraps to 1215752191 when read as 32 bits.
    writeIni(u"[OptionWindow]\r\nLeft=99999999999\r\nTop=-2000000000\r\n"_s);
    open();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // contains() tests only the top left corner, and against the area left free by task bars and
    // the like.
    EXPECT_TRUE(screen.contains(dialog->pos())) << dialog->pos().x() << "," << dialog->pos().y();
}

TEST_F(OptionDialog, EscapeCancelsAndEnterConfirms)
{
    open();
    // Shown, because the keys are sent to the window the way a user's would be.
    dialog->show();
    dialog->chkTopMost->setChecked(false);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(mr::MainTopMost);
    // Escape takes the same way out as Cancel, which stores the place. "<missing>" is what
    // stored() gives for an absent entry.
    EXPECT_NE(stored(u"OptionWindow"_s, u"Top"_s), u"<missing>"_s);

    // Escape left MainTopMost true, so the second dialog starts with the box checked and
    // unchecking it is a real change again.
    open();
    dialog->show();
    dialog->chkTopMost->setChecked(false);
    // The key goes to the dialog, not to a control, and reaches OK as the default button.
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(mr::MainTopMost);
}

TEST_F(OptionDialog, ATypedIntervalOutOfRangeShowsItsBoundAndOnlyThatIsStored)
{
    open();
    // The text is corrected as soon as it is set, without waiting for the focus to leave: 5000
    // becomes the upper bound 1000.
    dialog->numTickerScrollDelay->textBox()->setText(u"5000"_s);
    EXPECT_EQ(dialog->numTickerScrollDelay->textBox()->text(), u"1000"_s);
    // The lower bound is 1, so 0 is lifted to it.
    dialog->numTickerScrollAmount->textBox()->setText(u"0"_s);
    EXPECT_EQ(dialog->numTickerScrollAmount->textBox()->text(), u"1"_s);
    dialog->cmdOK->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(mr::TickerScrollDelay, 1000);
    EXPECT_EQ(mr::TickerScrollAmount, 1);
}

TEST_F(OptionDialog, TextTypedIntoTheListFontBoxesIsNotTakenOnlyAPickedEntry)
{
    open();
    dialog->show();
    dialog->activateWindow();
    // Key events need the focus, and that depends on an active window; going on too early would
    // make the typing unreliable.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get(), testsupport::kPatience));
    dialog->tvwOption_NodeClick(u"ListView"_s);
    // Typed, not picked: an installed font, a size of the list, one that is not.
    const auto type = [](QComboBox* combo, const QString& text) {
        combo->setFocus(Qt::TabFocusReason);
        // Selecting everything first makes the typed text replace the old entry instead of adding
        // to it.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), text);
        // An editable combo box reports its typed text as the current text, so the display alone
        // does not tell a typed entry from a picked one.
        EXPECT_EQ(combo->currentText(), text);
    };
    type(dialog->cmbFontName, u"DejaVu Sans"_s);
    type(dialog->cmbFontSize, u"13"_s);
    type(dialog->cmbFontSize, u"12"_s);
    // Enter takes no typed entry either: it presses OK.
    QTest::keyClick(dialog->cmbFontSize->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    // Still the value from before: the typed font is installed and 12 is in the list, yet neither
    // was picked.
    EXPECT_EQ(mr::ListViewFontName, u"ＭＳ Ｐゴシック"_s);
    EXPECT_EQ(mr::ListViewFontSize, 10);

    // Picked entries are taken; typing over them afterwards changes nothing,
    // and the page shows the working copy again when it comes back.
    open();
    dialog->show();
    dialog->tvwOption_NodeClick(u"ListView"_s);
    dialog->cmbFontName->setCurrentIndex(dialog->cmbFontName->findText(u"DejaVu Sans"_s));
    Q_EMIT dialog->cmbFontName->activated(dialog->cmbFontName->currentIndex());
    dialog->cmbFontSize->setCurrentIndex(dialog->cmbFontSize->findText(u"12"_s));
    Q_EMIT dialog->cmbFontSize->activated(dialog->cmbFontSize->currentIndex());
    // setEditText() changes the display only; the picks of DejaVu Sans and 12 stay in the working
    // copy.
    dialog->cmbFontName->setEditText(u"ＭＳ Ｐゴシック"_s);
    dialog->cmbFontSize->setEditText(u"16"_s);
    // Leaving the page and coming back fills the boxes from the working copy again, which discards
    // the text typed over them.
    dialog->tvwOption_NodeClick(u"General"_s);
    dialog->tvwOption_NodeClick(u"ListView"_s);
    EXPECT_EQ(dialog->cmbFontName->currentText(), u"DejaVu Sans"_s);
    EXPECT_EQ(dialog->cmbFontSize->currentText(), u"12"_s);
    // Typed once more and left standing, so OK is pressed while the box shows 16 and the working
    // copy holds 12.
    dialog->cmbFontSize->setEditText(u"16"_s);
    dialog->cmdOK->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(mr::ListViewFontName, u"DejaVu Sans"_s);
    EXPECT_EQ(mr::ListViewFontSize, 12);

    // Typed text, then an entry stepped to with the arrow key: a pick.
    open();
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get(), testsupport::kPatience));
    dialog->tvwOption_NodeClick(u"ListView"_s);
    type(dialog->cmbFontSize, u"9"_s);
    QTest::keyClick(dialog->cmbFontSize->lineEdit(), Qt::Key_Down);
    // Typing 9 does not move the current index, which is still at 12 from the previous OK. Down
    // therefore steps from 12 to the next entry, 14, and not from the typed number.
    EXPECT_EQ(dialog->cmbFontSize->currentText(), u"14"_s);
    dialog->cmdOK->click();
    EXPECT_EQ(mr::ListViewFontSize, 14);
}

TEST_F(OptionDialog, StoredValuesOutOfRangeAreShownInRangeAfterOneMessage)
{
    mr::OpacityWindowTransparency = true;
    mr::OpacityWindowOpacity = 5;
    // 11000 ms is 11 seconds, one past the last entry of the list.
    tickerObject->capDelay = 11000;
    open();
    // The window's own translucency refuses 5 with its message; the dialog
    // then names what it corrected.
    ASSERT_EQ(ui->messages.size(), 2u);
    EXPECT_EQ(ui->messages[0].text, u"透明度は、10％～100％の間で指定してください。"_s);
    // One message names both corrections, each as the old value and the new one.
    EXPECT_TRUE(ui->messages[1].text.contains(u"不透明度：5 → 10"_s));
    EXPECT_TRUE(ui->messages[1].text.contains(u"ティッカーの切替間隔（秒）：11 → 10"_s));
    EXPECT_EQ(dialog->sldOpacity->value(), 10);
    EXPECT_EQ(dialog->cmbTickerCapDelay->currentText(), u"10"_s);
    dialog->cmdCancel->click();
    // The correction lives only in the controls. After Cancel the setting still has the value that
    // was out of range.
    EXPECT_EQ(mr::OpacityWindowOpacity, 5);
}

TEST_F(OptionDialog, AToolbarSizeOutsideTheListBecomes32AtLoadAndCancelKeepsIt)
{
    // Not one of the three listed sizes 16, 24 and 32.
    mr::SkinSize = 20;
    open();
    EXPECT_EQ(ui->messageTexts(),
              QStringList{u"ツールバーのイメージサイズが規定外のサイズですので32x32にセットします。"_s});
    EXPECT_EQ(dialog->cmbTlbSize->currentText(), u"32 x 32"_s);
    // This correction is written to the setting during load, unlike that of the opacity, so Cancel
    // cannot take it back.
    EXPECT_EQ(mr::SkinSize, 32);
    dialog->cmdCancel->click();
    EXPECT_EQ(mr::SkinSize, 32);

    // Empties the record, so that the next check sees only what the second load says.
    ui->clear();
    open();
    EXPECT_TRUE(ui->messages.empty()) << "said once";
    dialog->cmdOK->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(mr::SkinSize, 32);
}

TEST_F(OptionDialog, ListColoursStartFromTheSettingTickerColoursFromTheLastPick)
{
    mr::ListViewFontColor = 0x111111;
    open();
    ui->answerNextColor(0x222222);
    dialog->picColor[0]->click();
    // An empty optional stands for a cancelled colour dialog.
    ui->answerNextColor(std::nullopt);
    dialog->picColor[0]->click();
    // Both requests start from the setting 0x111111, even though the box already shows the picked
    // 0x222222 by the second one.
    EXPECT_EQ(ui->colorRequests, (std::vector<uint32_t>{0x111111, 0x111111}));
    EXPECT_EQ(dialog->txtHexColor[0]->text(), u"222222"_s); // a cancel changes nothing

    ui->answerNextColor(0x333333);
    dialog->picTickerColor[1]->click();
    ui->answerNextColor(std::nullopt);
    dialog->picTickerColor[1]->click();
    // The ticker colours work the other way: the second request starts from the 0x333333 just
    // picked, which no OK has stored yet.
    EXPECT_EQ(ui->colorRequests.back(), 0x333333u);
    EXPECT_EQ(dialog->txtTickerHexColor[1]->text(), u"333333"_s);
}

TEST_F(OptionDialog, ACancelledFolderPickerKeepsTheFolder)
{
    open();
    // A result of nothing but blanks counts as a cancelled picker, not as a folder name.
    ui->answerNextFolder(u"  "_s);
    dialog->cmdFolderChange->click();
    EXPECT_EQ(dialog->txtDataFolder->text(), mFileOperation::CompactPath(path(u"Data"_s), 43));
    dialog->cmdOK->click();
    EXPECT_EQ(mr::DataFolder, path(u"Data"_s));
}

// ---- The column page --------------------------------------------------------------------

TEST_F(OptionDialog, WithoutAFuelLogTheColumnPageIsDisabledAndOkStoresTheRest)
{
    open();
    dialog->tvwOption_NodeClick(u"MileageList"_s);
    EXPECT_FALSE(dialog->columnsAvailable());
    EXPECT_FALSE(dialog->lvwMileItem->isEnabled());
    EXPECT_FALSE(dialog->cmdMileItemInit->isEnabled());
    EXPECT_FALSE(dialog->cmdMileChange->isEnabled());
    // The note explaining the disabled page is unhidden. isHidden() is used because the dialog
    // itself is not shown here.
    EXPECT_FALSE(dialog->lblMileageNote->isHidden());
    EXPECT_TRUE(ui->messages.empty());
    dialog->chkTopMost->setChecked(false);
    // A missing fuel log must not stop OK from storing the other pages.
    dialog->cmdOK->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(mr::MainTopMost);
}

TEST_F(OptionDialog, TheColumnPageListsTheRowsWithHiddenAlignAndKey)
{
    withMileage();
    open();
    dialog->tvwOption_NodeClick(u"MileageList"_s);
    QTreeWidget* list = dialog->lvwMileItem;
    ASSERT_EQ(list->topLevelItemCount(), 15);
    EXPECT_EQ(list->headerItem()->text(0), u"項目"_s);
    // The name column takes half of the list and follows its width; the second column has a fixed
    // 1200 twips.
    EXPECT_EQ(list->columnWidth(0), list->width() / 2);
    EXPECT_EQ(list->columnWidth(1), TwipsToPixels(1200));
    // Columns 2 and 3 carry the alignment and the key of each row. They are hidden but move with
    // the row, so the lists can be rebuilt from the rows in any order.
    EXPECT_TRUE(list->isColumnHidden(2));
    EXPECT_TRUE(list->isColumnHidden(3));
    EXPECT_EQ(list->topLevelItem(2)->text(0), u"区間"_s);
    EXPECT_EQ(list->topLevelItem(2)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(list->topLevelItem(2)->text(3), u"Trip"_s);
    // Four characters limit a typed width to 9999 twips.
    EXPECT_EQ(dialog->txtMileWidth->maxLength(), 4);
    EXPECT_TRUE(dialog->lblMileageNote->isHidden());
}

TEST_F(OptionDialog, ColumnButtonsFollowTheClickedRow)
{
    withMileage();
    open();
    dialog->tvwOption_NodeClick(u"MileageList"_s);
    EXPECT_FALSE(dialog->cmdMileItemUp->isEnabled());
    EXPECT_FALSE(dialog->cmdMileItemDown->isEnabled());
    const struct {
        int row;
        bool up, down;
    } rows[] = {{1, false, false}, {2, false, true}, {7, true, true}, {15, true, false}};
    // Row 1 is fixed in place: it can move neither way, and row 2 cannot move above it. Row 15 is
    // the last and can only go up.
    for (const auto& r : rows) {
        clickRow(r.row);
        EXPECT_EQ(dialog->cmdMileItemUp->isEnabled(), r.up) << r.row;
        EXPECT_EQ(dialog->cmdMileItemDown->isEnabled(), r.down) << r.row;
        EXPECT_EQ(dialog->txtMileColumn->text(), dialog->lvwMileItem->topLevelItem(r.row - 1)->text(0));
    }
    // Showing the page again disables both.
    dialog->tvwOption_NodeClick(u"Mileage"_s);
    // The Mileage node leads to the column page too. Filling it again drops the clicked row, so no
    // move is possible until the next click.
    EXPECT_FALSE(dialog->cmdMileItemUp->isEnabled());
    EXPECT_FALSE(dialog->cmdMileItemDown->isEnabled());
}

TEST_F(OptionDialog, UpChangeAndUncheckReachTheFuelLogOnlyWithOk)
{
    withMileage();
    const QString before = mileage().key;
    open();
    // The testers watch both models from here on and report a move or change that leaves a model
    // inconsistent.
    const QAbstractItemModelTester rows(dialog->lvwMileItem->model());
    const QAbstractItemModelTester tree(dialog->tvwOption->model());
    // Row 3 is Trip at index 2. Up swaps it with Od at index 1, directly below the fixed Date row.
    clickRow(3);
    dialog->cmdMileItemUp->click();
    EXPECT_EQ(dialog->lvwMileItem->currentItem(), dialog->lvwMileItem->topLevelItem(1));
    // The moved row is now row 2, the highest place it may take, so Up switches itself off.
    EXPECT_FALSE(dialog->cmdMileItemUp->isEnabled());
    EXPECT_EQ(dialog->txtMileColumn->text(), u"区間"_s);
    dialog->txtMileColumn->setText(u"区間距離"_s);
    dialog->txtMileWidth->setText(u"1500"_s);
    dialog->cmdMileChange->click();
    // The change reaches the row at its new place: the buttons work on the moved row, not on the
    // position clicked earlier.
    EXPECT_EQ(dialog->lvwMileItem->topLevelItem(1)->text(1), u"1500"_s);
    // Index 4 lies outside the swapped pair, so its flag is expected at the same position in the
    // stored list.
    dialog->lvwMileItem->topLevelItem(4)->setCheckState(0, Qt::Unchecked);
    // Everything so far happened in the list widget only.
    EXPECT_EQ(mileage().key, before);

    dialog->cmdOK->click();
    // OK hands over each of the five lists exactly once, in this order.
    EXPECT_EQ(mileage().lets, (QStringList{u"Check"_s, u"Width"_s, u"Text"_s, u"Key"_s, u"Align"_s}));
    EXPECT_TRUE(mileage().key.startsWith(u"Date<>Trip<>Od<>"_s));
    EXPECT_TRUE(mileage().text.startsWith(u"日付<>区間距離<>ODO<>"_s));
    // The typed 1500 stands second with Trip, and Od has taken its 1300 down to third place.
    EXPECT_TRUE(mileage().width.startsWith(u"1200<>1500<>1300<>"_s));
    EXPECT_EQ(mileage().check.split(u"<>"_s).at(4), u"False"_s);
}

TEST_F(OptionDialog, DefaultsThenCancelLeavesTheFuelLogAlone)
{
    withMileage();
    const QString text = mileage().text;
    open();
    // Selects a row that can move up, so the disabled button after the reset is a real change.
    clickRow(5);
    dialog->cmdMileItemInit->click();
    // The default caption of the first column differs from the fuel log's own, which shows that
    // the reset took effect before Cancel.
    EXPECT_EQ(dialog->lvwMileItem->topLevelItem(0)->text(0), u"給油日"_s);
    EXPECT_FALSE(dialog->cmdMileItemUp->isEnabled());
    dialog->cmdCancel->click();
    EXPECT_EQ(mileage().text, text);
    // No list was assigned at all, which is stricter than finding the old text again.
    EXPECT_TRUE(mileage().lets.isEmpty());
}

TEST_F(OptionDialog, ChangeWithoutARowShowsTheErrorNumberAndAnEmptyWidthIsRefused)
{
    withMileage();
    open();
    // No row has been clicked yet, so there is nothing to change and the error path answers.
    dialog->cmdMileChange->click();
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text,
              u"オプション　燃費ログ　項目名及びカラム幅変更エラー\r\nエラーナンバー： 9"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_FALSE(QFileInfo::exists(path(u"Error.log"_s))); // not logged

    clickRow(4);
    dialog->txtMileWidth->clear();
    dialog->cmdMileChange->click();
    // Messages add up over the test, so the second is the one for the empty width.
    ASSERT_EQ(ui->messages.size(), 2u);
    EXPECT_EQ(ui->messages[1].text, u"カラム幅は数値（twip）で入力してください。"_s);
    // The refused change leaves the width of row 4 as it was.
    EXPECT_EQ(dialog->lvwMileItem->topLevelItem(3)->text(1), u"800"_s);
}

TEST_F(OptionDialog, DamagedListsShowTheDefaultsWhichOkStores)
{
    withMileage();
    // Two captions against 15 columns: the lists no longer match in length.
    mileage().text = u"日付<>ODO"_s;
    open();
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"燃費ログの表示項目の設定が壊れているため、初期値を表示します。"_s);
    EXPECT_EQ(dialog->lvwMileItem->topLevelItemCount(), 15);
    dialog->cmdOK->click();
    EXPECT_EQ(mileage().text, DefText);
    // The key list was intact, yet it is replaced as well: the defaults come as a whole set, not
    // only for the damaged list.
    EXPECT_EQ(mileage().key, DefKey);
}

// ---- From the main window ---------------------------------------------------------------

TEST_F(OptionDialog, TheMenuOpensTheDialogAndReappliesAfterCancel)
{
    const std::unique_ptr<fMain> window = mainWindow();
    bool shown = false;
    // Set up before the trigger, because the dialog runs modally and trigger() returns only once
    // it is closed.
    testsupport::whenModal<fOption>([&](fOption& d) {
        shown = true;
        EXPECT_EQ(d.parentWidget(), window.get());
        d.cmdCancel->click();
    });
    window->mnuOption->trigger();
    // Without this flag the test could pass its other checks even if no dialog had appeared.
    EXPECT_TRUE(shown);
    // The log was emptied after the load, so this entry means the vehicle was opened again,
    // although the dialog was cancelled.
    EXPECT_TRUE(Log().contains(u"spec.FileName "_s + car));
    EXPECT_NE(stored(u"OptionWindow"_s, u"Left"_s), u"<missing>"_s);
    window->Form_Unload();
}

TEST_F(OptionDialog, TheToolbarButtonRebuildsItsOwnToolbarAndReappliesOk)
{
    const QString other = path(u"Data/Other/Other.rvd"_s);
    mr::HistoryFiles[1] = other;
    const std::unique_ptr<fMain> window = mainWindow();
    // The second round clicks a button that the first round's re-apply has built, and picks
    // another size so that each round brings a change.
    for (int round = 0; round < 2; ++round) {
        const int size = round == 0 ? 16 : 24;
        Log().clear();
        bool shown = false;
        testsupport::whenModal<fOption>([&](fOption& d) {
            shown = true;
            d.cmbTlbSize->setCurrentIndex(d.cmbTlbSize->findData(size));
            // 160 and 240 both lie within the limit of 1000, and differ between the rounds.
            d.numTickerScrollDelay->setValue(size * 10);
            d.cmdOK->click();
        });
        // The click of the button that the re-apply deletes and rebuilds.
        QAction* option = window->toolAction(6);
        // The action is fetched in each round, since the one from the round before is gone after
        // the toolbar is rebuilt.
        ASSERT_NE(option, nullptr);
        ASSERT_EQ(option->property("Key").toString(), u"Option"_s);
        QWidget* button = window->tlbMain->widgetForAction(option);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
        // Objects given to deleteLater() are destroyed here and now, so a use of the old toolbar
        // button afterwards would show up within this round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(0); // wait-ok: runs the pending events once, waiting no time
        EXPECT_EQ(mr::SkinSize, size);
        EXPECT_EQ(window->tlbMain->iconSize(), QSize(size, size));
        // The count stays at 9 after each rebuild, so the old actions are replaced and not added
        // to.
        EXPECT_EQ(window->tlbMain->actions().size(), 9);
        EXPECT_EQ(mr::gobjTicker->ScrollDelay(), size * 10) << "the ticker is handed the new settings";
        // Opening the vehicle again must neither repeat it in the history nor push the second
        // entry away.
        EXPECT_EQ(mr::HistoryFiles.mid(0, 2), (QStringList{car, other}));
        EXPECT_TRUE(Log().contains(u"spec.FileName "_s + car));
    }
    window->Form_Unload();
}

TEST_F(OptionDialog, WhatOkStoresReachesTheSettingsFileInItsFormsAtExit)
{
    const std::unique_ptr<fMain> window = mainWindow();
    testsupport::whenModal<fOption>([&](fOption& d) {
        d.chkTopMost->setChecked(false);
        // Same as the default, so this setting checks the written form of an unchanged true value.
        d.chkSelectTab->setChecked(true);
        d.cmbTlbSize->setCurrentIndex(d.cmbTlbSize->findData(24));
        d.cmbTickerBehavior->setCurrentIndex(0);
        d.cmbTickerCapDelay->setCurrentIndex(8);
        d.cmbTickerFade->setCurrentIndex(2);
        d.numTickerScrollDelay->setValue(250);
        d.numTickerScrollAmount->setValue(3);
        // Switches translucency on first, which also enables the target button checked two lines
        // further down.
        d.chkOpacity->click();
        d.sldOpacity->setValue(45);
        d.optOpacity[1]->setChecked(true);
        d.tvwOption_NodeClick(u"ListView"_s);
        d.chkFontBold->click();
        d.chkListGrid->click();
        d.cmdOK->click();
    });
    window->mnuOption->trigger();
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    // Closes the window the way a user would instead of calling Form_Unload(); the settings are
    // written on this way out.
    window->close();
    // If the window had refused to close, the entries below would be absent for a different
    // reason, so the test stops here.
    ASSERT_TRUE(window->isUnloaded());
    const QList<std::array<QString, 3>> expected{
        {u"Main"_s, u"TopMost"_s, u"False"_s},
        {u"Main"_s, u"StartTab"_s, u"True"_s},
        {u"Skin"_s, u"Size"_s, u"24"_s},
        {u"Skin"_s, u"Name"_s, u"Default"_s},
        {u"ListView"_s, u"FontBold"_s, u"True"_s},
        {u"ListView"_s, u"Grid"_s, u"False"_s},
        {u"Ticker"_s, u"Behavior"_s, u"0"_s},
        {u"Ticker"_s, u"CaptionDelay"_s, u"8000"_s},
        {u"Ticker"_s, u"FadeTime"_s, u"2"_s},
        {u"Ticker"_s, u"ScrollDelay"_s, u"250"_s},
        {u"Ticker"_s, u"ScrollAmount"_s, u"3"_s},
        {u"OpacityWindow"_s, u"Transparency"_s, u"True"_s},
        {u"OpacityWindow"_s, u"Opacity"_s, u"45"_s},
        {u"OpacityWindow"_s, u"Target"_s, u"1"_s},
        {u"Data"_s, u"Path"_s, u".\\Data"_s},
    };
    // Checks the text of each entry: booleans are written as True and False, 8 seconds as 8000,
    // and the data folder as the relative .\Data with a backslash.
    for (const auto& [section, key, value] : expected) {
        EXPECT_EQ(stored(section, key), value) << section.toStdString() << "/" << key.toStdString();
    }
}

} // namespace
