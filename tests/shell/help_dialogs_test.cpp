/*
 * Drives the help tab, the settings reset dialog and the version dialog through their real widgets
 * and checks what they leave behind. The fixtures first write files under path() and fill the
 * mRovana globals; the window or dialog is built after that, because it picks them up as it opens.
 * Effects are read back from records: page navigations from the help book's browser, messages and
 * opened addresses from ui, settings from the ini files. Dialogs opened from a menu block their
 * caller, so their clicks are queued with whenModal before the menu entry runs.
 */
#include "ShellTestEnv.h"

#include "support/Modal.h"

#include "common/failure/VbError.h"
#include "common/ini/mIniFile.h"
#include "shell/ui/BrowserControl.h"
#include "shell/ui/ProgramIcon.h"
#include "shell/ui/ShellMain.h"
#include "shell/ui/cHelp.h"
#include "shell/ui/fInitialize.h"
#include "shell/ui/fMain.h"
#include "shell/ui/fVersion.h"
#include "support/RowName.h"

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLockFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace shelltest;
namespace mr = mRovana;

namespace
{

/// The main window loaded on a vehicle, with the spec sheet (fake) and the
/// real help book.
class HelpWindow : public ShellFolderTest
{
protected:
    // The base set-up comes first because path() needs its folder. The assignments follow
    // GetAppSetting so that the values set here are the ones load() sees, and the vehicle file is
    // written before HistoryFiles[0] names it.
    void SetUp() override
    {
        ShellFolderTest::SetUp();
        ASSERT_TRUE(mr::GetAppSetting());
        mr::DataFolder = path(u"Data"_s);
        car = path(u"Data/MyCar/MyCar.rvd"_s);
        testsupport::writeCp932(car, u"[SPEC]\n"_s);
        testsupport::writeCp932(path(u"Help/readme.html"_s), u"<html>help</html>\n"_s);
        // The spec sheet is replaced by a fake, while RegisterHelpBook puts the real cHelp in
        // place, which the cast in brwHelp() relies on.
        shell::Books().spec = [](shell::MainWindowHost& h) { return std::make_unique<FakeSpec>(h); };
        RegisterHelpBook();
        mr::HistoryFiles[0] = car;
        mr::MainStartTab = false;
    }
    void TearDown() override
    {
        // The window has to go while the environment it was built in still stands, so it is
        // destroyed before the base class tears down.
        window.reset();
        ShellFolderTest::TearDown();
    }
    void load()
    {
        window = std::make_unique<fMain>();
        ASSERT_TRUE(window->Form_Load());
        window->show();
    }
    // Looks the browser up anew on each call, since a vehicle switch replaces both the book and
    // its browser. A pointer kept across the switch would dangle. The result is null when gobjHelp
    // holds no cHelp.
    shell::BrowserControl* brwHelp() const
    {
        auto* book = dynamic_cast<cHelp*>(mr::gobjHelp.get());
        return book ? book->brwHelp() : nullptr;
    }
    // The cast is unchecked: it holds as long as the environment hands out RecordingBrowser
    // objects. Callers use the result directly, so a help book must be loaded first.
    shell::RecordingBrowser* help() const { return static_cast<shell::RecordingBrowser*>(brwHelp()); }
    // The marker text tells a missing key or file apart from a key stored with an empty value.
    QString helpIni(const QString& missing = u"<missing>"_s) const
    {
        return Ini_GetString(u"Help"_s, u"File"_s, missing, path(u"Help.ini"_s));
    }

    std::unique_ptr<fMain> window;
    QString car;
};

// ---- Help tab ----------------------------------------------------------------------

TEST_F(HelpWindow, HelpTabShowsTheDefaultPageOnceAndKeepsItsPath)
{
    load();
    // Tabs count from 1: the fake spec sheet is tab 1 and the help book tab 2.
    ASSERT_EQ(window->tabCount(), 2);
    EXPECT_EQ(window->tabCaption(2), u"ヘルプ"_s);
    EXPECT_TRUE(help()->navigations.isEmpty()) << "loaded on the first selection only";

    window->selectTab(2);
    EXPECT_EQ(help()->navigations, QStringList{path(u"Help/readme.html"_s)});
    EXPECT_TRUE(brwHelp()->isVisible());
    EXPECT_FALSE(window->picSideBar->isVisible());
    EXPECT_EQ(mr::TabIndex, 2);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(window->toolButton(i).Enabled) << i;
        EXPECT_TRUE(window->toolButton(i).ToolTipText.isEmpty()) << i;
    }

    window->selectTab(1);
    EXPECT_FALSE(brwHelp()->isVisible());
    window->selectTab(2);
    EXPECT_EQ(help()->navigations.size(), 1) << "selecting the tab again does not reload";

    // A vehicle switch makes a new help book, which loads the page again.
    const QPointer<shell::BrowserControl> before = brwHelp();
    // Opening the same vehicle again is enough to release the old books and build new ones.
    mr::SetDataFile(car, -1);
    // The fixture writes no Help.ini, so this value can only come from the book that was just
    // released.
    EXPECT_EQ(helpIni(), path(u"Help/readme.html"_s)) << "written back as a full path at release";
    EXPECT_TRUE(before.isNull()) << "the released book deletes its browser";
    window->selectTab(2);
    // help() now returns the new browser, whose record starts empty. One entry therefore means one
    // load by the new book, not the load made before the switch.
    EXPECT_EQ(help()->navigations, QStringList{path(u"Help/readme.html"_s)});
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

TEST_F(HelpWindow, HelpTabResizesBesideNoSideFrame)
{
    load();
    window->selectTab(2);
    window->resize(1000, 800);
    // Lets the pending resize events arrive, so that the geometry read below is the one after the
    // resize.
    QCoreApplication::processEvents();
    const TwipsRect& area = mr::ContentArea;
    // The expected rectangle is given in twips and converted as a whole. Top and height follow
    // ContentArea, while the left edge is fixed at 60 and the width is 1900 more than the area's,
    // on a tab where picSideBar is hidden.
    EXPECT_EQ(brwHelp()->geometry(), TwipsRectToPixels({60, area.Top, area.Width + 1900, area.Height}));
    EXPECT_EQ(brwHelp()->parentWidget(), window->contentHost());
}

struct PageRow {
    const char* name;
    const char16_t* stored; ///< "%1" stands for the program folder
    const char16_t* shown;  ///< relative to the program folder
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of PageRow.
// Without it a failing row would be printed as raw bytes, pointers included.
void PrintTo(const PageRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class HelpIniPage : public HelpWindow, public ::testing::WithParamInterface<PageRow>
{
};

// Runs the full round trip for one row: store a value, open the tab, release the books, read the
// value again. The page shown and the value written back are checked apart because they may
// differ: the MissingPage row shows readme.html, yet gone.html stays in Help.ini.
TEST_P(HelpIniPage, ShowsTheStoredPageOrTheDefaultAndWritesTheValueBack)
{
    // The first two rows need this page on disk, otherwise they would fall back to the default
    // like the others.
    testsupport::writeCp932(path(u"Help/tabs.html"_s), u"<html>tabs</html>\n"_s);
    // With the program folder /t, "%1/help/TABS.html" is stored as /t/help/TABS.html. The page
    // shown is then /t/Help/tabs.html, in the spelling found on disk, while the ini keeps the
    // stored spelling.
    const QString stored = QString::fromUtf16(GetParam().stored).replace(u"%1"_s, folder());
    testsupport::writeCp932(path(u"Help.ini"_s), u"[Help]\nFile="_s + stored + u"\n"_s);
    load();
    window->selectTab(2);
    EXPECT_EQ(help()->navigations, QStringList{path(QString::fromUtf16(GetParam().shown))});
    // Releasing the books is the moment Help.ini is written, so the value is compared only after
    // this call.
    mr::ReleaseBooks();
    EXPECT_EQ(helpIni(), stored) << "nothing in the program changes the value";
}

// The first two rows name an existing page. The other three fall back to readme.html: nothing lies
// at the path, the path is a folder and not a file, or it is a drive path from another
// installation.
INSTANTIATE_TEST_SUITE_P(
    Help, HelpIniPage,
    ::testing::Values(PageRow{"AnotherPage", u"%1/Help/tabs.html", u"Help/tabs.html"},
                      PageRow{"OtherLetterCase", u"%1/help/TABS.html", u"Help/tabs.html"},
                      PageRow{"MissingPage", u"%1/Help/gone.html", u"Help/readme.html"},
                      PageRow{"AFolder", u"%1/Help", u"Help/readme.html"},
                      PageRow{"WindowsPath", u"C:\\Program Files\\Rovana\\Help\\readme.html",
                              u"Help/readme.html"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelpWindow, WithTheHelpSwitchOffHelpIniIsNeitherReadNorWritten)
{
    // Must be cleared before load(), which decides there which tabs to build.
    mr::TabHelp = false;
    load();
    EXPECT_EQ(window->tabCount(), 1);
    // Released here on purpose: without a release the missing Help.ini would prove nothing, since
    // the help book writes it only then.
    mr::ReleaseBooks();
    EXPECT_FALSE(QFile::exists(path(u"Help.ini"_s)));
}

// ---- Settings reset dialog ------------------------------------------------------------

class ResetDialog : public HelpWindow
{
protected:
    // Reads the texts from the widget in row order, so one comparison with ItemLabels covers
    // wording, order and count.
    QStringList labels(const fInitialize& dlg) const
    {
        QStringList out;
        for (int i = 0; i < dlg.lvwItem->topLevelItemCount(); ++i) {
            out << dlg.lvwItem->topLevelItem(i)->text(0);
        }
        return out;
    }
    // The item is used as a row number. This works because the rows stand in the order of the
    // ResetActions enumerators; a row moved in the list would tick another item.
    void tick(fInitialize& dlg, int item) { dlg.lvwItem->topLevelItem(item)->setCheckState(0, Qt::Checked); }
};

TEST_F(ResetDialog, OpensWithTheNineItemsUnticked)
{
    fInitialize dlg;
    EXPECT_EQ(dlg.windowTitle(), u"設定初期化"_s);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(dlg.lvwItem->headerItem()->text(0), u"アイテム"_s);
    EXPECT_EQ(labels(dlg), ResetActions::ItemLabels());
    for (int i = 0; i < dlg.lvwItem->topLevelItemCount(); ++i) {
        EXPECT_EQ(dlg.lvwItem->topLevelItem(i)->checkState(0), Qt::Unchecked) << i;
        EXPECT_TRUE(dlg.lvwItem->topLevelItem(i)->flags() & Qt::ItemIsUserCheckable) << i;
    }
    EXPECT_EQ(dlg.cmdOK->text(), u"初期化"_s);
    EXPECT_TRUE(dlg.cmdOK->isDefault());
    EXPECT_EQ(dlg.cmdCancel->text(), u"キャンセル"_s);
    EXPECT_EQ(dlg.lblNote->text(), u"※初期化ボタンをクリックするとROVANAを終了します。"_s);
    // Every label fits its list row, and the note its box.
    dlg.show();
    // Widths are measured after show(), when the layout has given the list and the note their
    // final size. Each label must leave more than 40 pixels of its row free.
    const QFontMetrics fm(dlg.lvwItem->font());
    for (const QString& label : ResetActions::ItemLabels()) {
        EXPECT_LT(fm.horizontalAdvance(label) + 40, dlg.lvwItem->viewport()->width()) << label.toStdString();
    }
    EXPECT_LE(dlg.lblNote->sizeHint().width(), dlg.lblNote->width());
}

TEST_F(ResetDialog, ConfirmingNothingAsksForATickAndStaysOpen)
{
    load();
    fInitialize dlg(window.get());
    dlg.show();
    dlg.cmdOK->click();
    EXPECT_EQ(ui->messageTexts(), QStringList{u"初期化する項目にチェックを入れてください。"_s});
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::None);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(mr::SettingsInitialized);
    EXPECT_TRUE(mr::gobjHelp) << "nothing was released";
}

TEST_F(ResetDialog, CancelChangesNothing)
{
    load();
    // The file exists and its row gets ticked below, so nothing but the Cancel button keeps it
    // from being deleted.
    testsupport::writeCp932(path(u"Help.ini"_s), u"[Help]\nFile=x\n"_s);
    fInitialize dlg(window.get());
    dlg.show();
    tick(dlg, ResetActions::HelpIni);
    dlg.cmdCancel->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(QFile::exists(path(u"Help.ini"_s)));
    EXPECT_FALSE(mr::SettingsInitialized);
    EXPECT_TRUE(mr::gobjHelp);
}

TEST_F(ResetDialog, HelpIniIsDeletedAfterTheHelpBookWroteIt)
{
    load();
    window->selectTab(2);
    fInitialize dlg(window.get());
    dlg.show();
    tick(dlg, ResetActions::HelpIni);
    // Confirming has to release the books before it deletes. The help book writes Help.ini as it
    // is released, so with the steps swapped the file would be back after the reset.
    dlg.cmdOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(mr::SettingsInitialized);
    EXPECT_FALSE(mr::gobjHelp);
    EXPECT_FALSE(mr::gobjSpec);
    EXPECT_FALSE(mr::gobjExtension);
    EXPECT_FALSE(QFile::exists(path(u"Help.ini"_s)));
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

TEST_F(ResetDialog, FilesThatStayAreListedBeforeTheProgramEnds)
{
    load();
    testsupport::writeCp932(path(u"Mileage.ini"_s), u"[Mileage]\n"_s);
    // A file without write permission is refused by the delete, which gives a failure that can be
    // repeated on demand.
    ASSERT_TRUE(QFile::setPermissions(path(u"Mileage.ini"_s), QFileDevice::ReadOwner));
    fInitialize dlg(window.get());
    dlg.show();
    tick(dlg, ResetActions::MileageIni);
    dlg.cmdOK->click();
    // The file that stays is reported in a message box, and the reset still counts as carried out.
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, path(u"Mileage.ini"_s) + u"を削除できませんでした。"_s);
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_TRUE(mr::SettingsInitialized) << "what could be done is done; the program still ends";
}

TEST_F(ResetDialog, TheMenuEntryEndsTheProgramWithoutWritingSettings)
{
    // The menu entry reaches the dialog through this service, so the real function has to be
    // installed before the entry is used.
    shell::Services().showInitialize = ShowInitialize;
    load();
    window->selectTab(2);
    // Replacing the whole ini after load() leaves this one key in it. A HEIGHT found at the end
    // could then only have been written on the way out.
    testsupport::writeCp932(iniPath(), u"[Main]\nLightBox=1\n"_s);
    // Both pristine copies are needed. Without one the reset would list a failure, and the message
    // check below would find a second text.
    testsupport::writeCp932(path(u"tool/lightbox_plus/def_lightbox.css"_s), u"{overlay.png}\n"_s);
    testsupport::writeCp932(path(u"tool/lightbox_plus/def_lightbox_plus.js"_s), u"{close.gif}\n"_s);
    // Queued before the trigger, because the menu entry returns only after the modal dialog has
    // closed.
    testsupport::whenModal<fInitialize>([this](fInitialize& dlg) {
        tick(dlg, ResetActions::LightBox);
        dlg.cmdOK->click();
    });
    // Triggering the action also covers its connection to the handler, which a direct call of
    // mnuInitialize_Click would skip.
    window->mnuInitialize->trigger();
    EXPECT_TRUE(window->isUnloaded());
    EXPECT_EQ(ui->messageTexts(),
              QStringList{u"設定を初期化しました。Rovanaを終了しますので再起動してください。"_s});
    // The key goes from 1 to 0 during the reset. A normal save at exit would write the settings
    // still held in memory over it.
    EXPECT_EQ(stored(u"Main"_s, u"LightBox"_s), u"0"_s)
        << "the key written at once is not overwritten at exit";
    EXPECT_EQ(stored(u"Window"_s, u"HEIGHT"_s), u"<missing>"_s) << "no settings written";
}

TEST_F(ResetDialog, CancelFromTheMenuKeepsTheProgramRunning)
{
    shell::Services().showInitialize = ShowInitialize;
    load();
    testsupport::whenModal<fInitialize>([](fInitialize& dlg) { dlg.cmdCancel->click(); });
    window->mnuInitialize_Click();
    EXPECT_FALSE(window->isUnloaded());
    EXPECT_TRUE(mr::gobjSpec);
}

// ---- Version dialog -----------------------------------------------------------------------

struct ToolData {
    QString name, version, author, description, uri;
};

// Answers the IExTool texts from one ToolData row. The constructor is left implicit so that a
// braced list of ToolData rows can be assigned straight to a vector of FakeTool.
struct FakeTool final : shell::IExTool {
    FakeTool(ToolData data) : d(std::move(data)) {} // NOLINT: rows read as data
    ToolData d;
    QString FileName() const override { return d.name + u".exe"_s; }
    QString Title() const override { return d.name; }
    QString Version() const override { return d.version; }
    QString Author() const override { return d.author; }
    QString Description() const override { return d.description; }
    QString URI() const override { return d.uri; }
    void Open() override {}
};

struct FakeTools final : shell::ITools {
    std::vector<FakeTool> tools;
    int32_t Count() const override { return static_cast<int32_t>(tools.size()); }
    // Indexes count from 1, so Item(1) is tools[0], while Item(0) and Item(Count() + 1) raise. The
    // reference points into the vector and is void once tools is assigned again.
    shell::IExTool& Item(int32_t index) override
    {
        if (index < 1 || index > Count()) {
            Raise(vberr::SubscriptOutOfRange);
        }
        return tools[static_cast<size_t>(index - 1)];
    }
};

struct ToolManager final : shell::IExtension {
    FakeTools list;
    void mctltmrStartUp(bool) override {}
    shell::ITools& Tools() override { return list; }
};

class VersionDialog : public ShellFolderTest
{
protected:
    // The raw pointer is taken before the manager moves into gobjExtension. It stays valid because
    // moving a unique_ptr leaves the object where it is. A test that puts another manager into
    // gobjExtension must not use tools afterwards.
    void SetUp() override
    {
        ShellFolderTest::SetUp();
        auto manager = std::make_unique<ToolManager>();
        tools = &manager->list;
        mr::gobjExtension = std::move(manager);
    }
    // The click goes to the viewport, since visualItemRect answers in viewport coordinates. The
    // dialog must be on screen first, or the rows have no usable position.
    void doubleClickRow(fVersion& dlg, int row)
    {
        QTreeWidgetItem* item = dlg.lvwTool->topLevelItem(row);
        QTest::mouseDClick(dlg.lvwTool->viewport(), Qt::LeftButton, {},
                           dlg.lvwTool->visualItemRect(item).center());
    }
    FakeTools* tools = nullptr;
};

TEST_F(VersionDialog, TitleLineCarriesVersionAndBuild)
{
    // The build number is joined from padded parts, the minor number to two digits and the last to
    // four: 1, 00 and 2116 give 1002116, and 2, 05 and 0007 give 2050007.
    EXPECT_EQ(fVersion::TitleLine(u"Rovana"_s, {1, 0, 2116}),
              u"Rovana   Version 1.00 alpha17 (build.1002116)"_s);
    EXPECT_EQ(fVersion::TitleLine(u"Rovana"_s, {2, 5, 7}),
              u"Rovana   Version 2.05 alpha17 (build.2050007)"_s);
    // Padding is a minimum and cuts nothing off: 1, 12 and 12345 give 11212345. Adding the parts
    // up as 1000000 + 120000 + 12345 would give 1132345 instead.
    EXPECT_EQ(fVersion::TitleLine(u"Rovana"_s, {1, 12, 12345}),
              u"Rovana   Version 1.12 alpha17 (build.11212345)"_s);

    fVersion dlg(nullptr, {1, 0, 2116});
    EXPECT_EQ(dlg.windowTitle(), u"バージョン情報"_s);
    EXPECT_EQ(dlg.lblTitle->text(), u"Rovana   Version 1.00 alpha17 (build.1002116)"_s);
    EXPECT_GE(dlg.lblTitle->width(), dlg.lblTitle->sizeHint().width()) << "the label sizes itself";
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dlg.lblTool->text(), u"※ダブルクリックで公開しているサイトを開きます。"_s);
    EXPECT_EQ(dlg.cmdOK->text(), u"OK"_s);
    EXPECT_TRUE(dlg.cmdOK->isDefault());
}

TEST_F(VersionDialog, ShowsTheProgramsOwnIconWhichStartUpGivesEveryWindow)
{
    const QIcon icon = shell::ProgramIcon();
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    }
    fVersion dlg;
    const QImage shown = dlg.picIcon->pixmap().toImage();
    EXPECT_EQ(shown.size(), dlg.picIcon->size());
    // Compared at the size of the picture box, so the image must be the icon drawn for that size
    // and not another one scaled.
    EXPECT_EQ(shown, icon.pixmap(dlg.picIcon->size()).toImage());

    // Start-up sets it before anything else, even when it then ends at once.
    QLockFile first(path(u"Rovana.lock"_s));
    // The test holds the lock file itself, so Main finds it taken and returns ExitAtOnce. The zero
    // timeout keeps tryLock from waiting.
    ASSERT_TRUE(first.tryLock(0));
    EXPECT_EQ(mr::Main(*qApp), mr::ExitAtOnce);
    // A widget without an icon of its own answers with the application's icon, so a bare QWidget
    // shows what any new window would get.
    EXPECT_EQ(QWidget().windowIcon().pixmap(32).toImage(), icon.pixmap(32).toImage());
}

TEST_F(VersionDialog, ListsTheToolsInTheManagersOrder)
{
    // The second row has no description, which is the case of an empty tool tip.
    tools->tools = {ToolData{u"Vantorm"_s, u"1.00"_s, u"Rovana"_s, u"データ変換"_s, {}},
                    ToolData{u"Memo"_s, u"0.9"_s, u"someone"_s, {}, u"https://example.com/memo"_s}};
    fVersion dlg;
    const QTreeWidgetItem* header = dlg.lvwTool->headerItem();
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ((QStringList{header->text(0), header->text(1), header->text(2)}),
              (QStringList{u"ToolName"_s, u"Version"_s, u"Author"_s}));
    EXPECT_EQ(dlg.lvwTool->columnWidth(0), TwipsToPixels(3000));
    EXPECT_EQ(dlg.lvwTool->columnWidth(1), TwipsToPixels(1500));
    EXPECT_EQ(dlg.lvwTool->columnWidth(2), TwipsToPixels(2000));
    ASSERT_EQ(dlg.lvwTool->topLevelItemCount(), 2);
    const QTreeWidgetItem* first = dlg.lvwTool->topLevelItem(0);
    EXPECT_EQ((QStringList{first->text(0), first->text(1), first->text(2)}),
              (QStringList{u"Vantorm"_s, u"1.00"_s, u"Rovana"_s}));
    EXPECT_EQ(first->toolTip(0), u"データ変換"_s);
    EXPECT_TRUE(dlg.lvwTool->topLevelItem(1)->toolTip(0).isEmpty());
    // Tools count from 1, and 0 means that no row has been chosen yet.
    EXPECT_EQ(dlg.SelectedTool(), 0);
}

TEST_F(VersionDialog, WithoutToolsTheListIsEmptyAndADoubleClickDoesNothing)
{
    fVersion dlg;
    dlg.show();
    EXPECT_EQ(dlg.lvwTool->topLevelItemCount(), 0);
    QTest::mouseDClick(dlg.lvwTool->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    // Called directly as well, so the handler meets the case of no chosen tool even if a click on
    // an empty list never reaches it.
    dlg.lvwTool_DblClick();
    EXPECT_TRUE(ui->opened.empty());
    EXPECT_TRUE(ui->messages.empty());
}

struct UriRow {
    const char* name;
    const char16_t* uri;
    bool opens;
};

void PrintTo(const UriRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class VersionToolAddress : public VersionDialog, public ::testing::WithParamInterface<UriRow>
{
};

TEST_P(VersionToolAddress, DoubleClickOpensOnlyWebAddresses)
{
    // The file really exists, so the two rows that point at it are refused for the kind of address
    // and not because nothing is there.
    testsupport::writeCp932(path(u"tool/x/readme.txt"_s), u"x\n"_s);
    const QString uri = QString::fromUtf16(GetParam().uri).replace(u"%1"_s, folder());
    // The first tool has an address that would open. If the dialog acted on the wrong row, even
    // the refused cases would leave an entry in ui->opened.
    tools->tools = {ToolData{u"A"_s, u"1"_s, u"a"_s, {}, u"https://example.com/a"_s},
                    ToolData{u"B"_s, u"1"_s, u"b"_s, {}, uri}};
    fVersion dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, testsupport::kPatience));
    doubleClickRow(dlg, 1);
    // The click names row 1 counted from 0, which is tool 2 counted from 1.
    EXPECT_EQ(dlg.SelectedTool(), 2) << "the row under the pointer";
    if (GetParam().opens) {
        ASSERT_EQ(ui->opened.size(), 1u);
        EXPECT_EQ(ui->opened[0], QUrl(uri));
    } else {
        // The streamed part is evaluated only when the expectation fails, and then opened[0]
        // exists.
        EXPECT_TRUE(ui->opened.empty()) << ui->opened[0].toString().toStdString();
    }
    EXPECT_TRUE(ui->messages.empty());
}

// Only the http and https schemes open. A name without a scheme is refused like the other schemes,
// and a refusal is silent: no row expects a message.
INSTANTIATE_TEST_SUITE_P(Version, VersionToolAddress,
                         ::testing::Values(UriRow{"Http", u"http://example.com/tool", true},
                                           UriRow{"Https", u"https://example.com/b?x=1", true},
                                           UriRow{"Empty", u"", false},
                                           UriRow{"NotAUrl", u"example.com/tool", false},
                                           UriRow{"LocalFile", u"%1/tool/x/readme.txt", false},
                                           UriRow{"FileUrl", u"file://%1/tool/x/readme.txt", false},
                                           UriRow{"Ftp", u"ftp://example.com/tool", false},
                                           UriRow{"Script", u"javascript:alert(1)", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VersionDialog, ADoubleClickBesideTheRowsActsOnTheRowClickedLast)
{
    tools->tools = {ToolData{u"A"_s, u"1"_s, u"a"_s, {}, u"https://example.com/a"_s},
                    ToolData{u"B"_s, u"1"_s, u"b"_s, {}, u"https://example.com/b"_s}};
    fVersion dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, testsupport::kPatience));
    // A single click chooses the first row, and that choice has to survive the double click made
    // outside the rows.
    QTest::mouseClick(dlg.lvwTool->viewport(), Qt::LeftButton, {},
                      dlg.lvwTool->visualItemRect(dlg.lvwTool->topLevelItem(0)).center());
    EXPECT_EQ(dlg.SelectedTool(), 1);
    const QPoint below(20, dlg.lvwTool->viewport()->height() - 5);
    // Makes sure the point really lies below the last row; on a row, the double click would choose
    // that row instead.
    ASSERT_EQ(dlg.lvwTool->itemAt(below), nullptr);
    QTest::mouseDClick(dlg.lvwTool->viewport(), Qt::LeftButton, {}, below);
    ASSERT_EQ(ui->opened.size(), 1u);
    EXPECT_EQ(ui->opened[0], QUrl(u"https://example.com/a"_s));
}

TEST_F(VersionDialog, EnterAndEscBothClose)
{
    // Each key gets its own dialog, because the first key press already closes the one it is sent
    // to.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        fVersion dlg;
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg, testsupport::kPatience));
        QTest::keyClick(&dlg, key);
        EXPECT_FALSE(dlg.isVisible()) << key;
    }
}

TEST_F(VersionDialog, AFailingToolListIsReportedAndTheDialogOpensWithWhatItHas)
{
    // Announces two tools but raises on the second, so filling the list breaks off after one row
    // has gone in. The dialog must keep that row and report the error without letting it leave the
    // constructor.
    struct BrokenTools final : shell::ITools {
        int32_t Count() const override { return 2; }
        shell::IExTool& Item(int32_t index) override
        {
            if (index == 2) {
                Raise(vberr::SubscriptOutOfRange);
            }
            return tool;
        }
        FakeTool tool{ToolData{u"A"_s, u"1"_s, u"a"_s, {}, {}}};
    };
    struct BrokenManager final : shell::IExtension {
        BrokenTools list;
        void mctltmrStartUp(bool) override {}
        shell::ITools& Tools() override { return list; }
    };
    mr::gobjExtension = std::make_unique<BrokenManager>();
    fVersion dlg;
    EXPECT_EQ(ui->messageTexts(), QStringList{u"バージョン情報オープンエラー"_s});
    EXPECT_EQ(dlg.lvwTool->topLevelItemCount(), 1);
    EXPECT_TRUE(QFile::exists(path(u"Error.log"_s)));
}

TEST_F(VersionDialog, TheMenuEntryShowsTheDialog)
{
    shell::Services().showVersion = ShowVersion;
    // This fixture does not read the settings in its set-up as HelpWindow does, so it is done here
    // before the main window loads.
    ASSERT_TRUE(mr::GetAppSetting());
    fMain window;
    ASSERT_TRUE(window.Form_Load());
    // Installed after Form_Load, so the dialog finds this manager whatever loading did with the
    // earlier one.
    mr::gobjExtension = std::make_unique<ToolManager>();
    bool shown = false;
    // The flag proves that the dialog came up; if it never did, the expectation inside would be
    // skipped unseen. Capturing locals by reference works because the menu call below returns
    // after the dialog has closed.
    testsupport::whenModal<fVersion>([&](fVersion& dlg) {
        shown = true;
        EXPECT_EQ(dlg.parentWidget(), &window);
        dlg.cmdOK->click();
    });
    window.mnuVersion_Click();
    EXPECT_TRUE(shown);
    window.Form_Unload();
}

} // namespace
