/*
 * Tests the shared user interface code at two levels. The tests of cCommonDlg, the folder picker
 * and cTransparency run against a recording ui object, which stores requests and messages and
 * hands back answers queued beforehand. The QtUi tests open real Qt dialogs instead; since those
 * calls block, whenModal is given a callback first, which then reads the open dialog and closes
 * it. The remaining tests cover what the programs install at their start, Japanese texts and focus
 * frames, and the window helpers for a minimum size, maximising and digit-only boxes.
 */
#include "common/ui/ProgramStart.h"
#include "common/ui/QtUi.h"
#include "common/ui/cCommonDlg.h"
#include "common/ui/cTransparency.h"
#include "common/ui/mBrowseForFolders.h"
#include "common/ui/mWndFunction.h"
#include "common/ui/mWndProc.h"
#include "support/Modal.h"
#include "support/Poll.h"
#include "support/RowName.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace
{

class CommonUiTest : public testsupport::ProgramFolderTest
{
};

// ---------------------------------------------------------------- cCommonDlg

TEST_F(CommonUiTest, TypicalFileDialogHandsEveryPropertyToTheDialogAndReadsTheChoiceBack)
{
    QWidget form;
    cCommonDlg dlg;
    dlg.setForm(&form);
    dlg.setDialogTitle(u"アイテムファイルを開く"_s);
    dlg.setFilter(u"アイテムファイル(*.dat)|*.dat|"_s);
    dlg.setFilterIndex(1);
    dlg.setFlags(2623492);
    dlg.setInitDir(folder());
    dlg.setDefaultExt(u"dat"_s);
    dlg.setCancelError(true);
    // The answer has to be queued first, because ShowOpen asks for it before it returns.
    ui->answerNextFile(folder() + u"/車.dat"_s);
    dlg.ShowOpen();

    ASSERT_EQ(ui->fileRequests.size(), 1u);
    const platform::FileDialogRequest& r = ui->fileRequests.front();
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.title, u"アイテムファイルを開く"_s);
    // The filter goes out as it was set, closing bar included; QtUi::nameFilters is what splits
    // it.
    EXPECT_EQ(r.filter, u"アイテムファイル(*.dat)|*.dat|"_s);
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.flags, 2623492);
    EXPECT_EQ(r.initDir, folder());
    EXPECT_EQ(r.defaultExt, u"dat"_s);
    EXPECT_EQ(r.owner, &form);
    EXPECT_FALSE(dlg.CancelButton());
    EXPECT_EQ(dlg.FileName(), folder() + u"/車.dat"_s);
    // ShowOpen leaves 1 here, and ShowSave leaves 2 in the next test.
    EXPECT_EQ(dlg.Action(), 1);
    EXPECT_EQ(dlg.Filter(), u"アイテムファイル(*.dat)|*.dat|"_s);
}

TEST_F(CommonUiTest, NewDialogStartsWithTheOriginalDefaults)
{
    cCommonDlg dlg;
    // std::nullopt stands for a dialog the user cancelled.
    ui->answerNextFile(std::nullopt);
    dlg.ShowSave();
    const platform::FileDialogRequest& r = ui->fileRequests.front();
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.title, u"Open File"_s);
    EXPECT_EQ(r.initDir, QDir::currentPath());
    EXPECT_EQ(r.filterIndex, 0);
    EXPECT_EQ(r.flags, 0);
    EXPECT_EQ(dlg.Action(), 2);
    EXPECT_EQ(dlg.Color(), 0);
    EXPECT_FALSE(dlg.CancelError());
}

struct CancelCase {
    const char* name;
    // Input: whether a cancel is to be reported. The two fields after it are the expected results.
    bool cancelError;
    bool cancelButton;
    bool fileNameKept;
};

// GoogleTest picks this overload by argument-dependent lookup, so it must stay in the namespace of
// CancelCase; the other row types have one each.
void PrintTo(const CancelCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class FileDialogCancel : public CommonUiTest, public ::testing::WithParamInterface<CancelCase>
{
};

TEST_P(FileDialogCancel, CancelErrorDecidesWhetherTheCancelIsReported)
{
    cCommonDlg dlg;
    dlg.setFileName(u"preset.dat"_s);
    dlg.setCancelError(GetParam().cancelError);
    ui->answerNextFile(std::nullopt);
    dlg.ShowSave();
    EXPECT_EQ(dlg.CancelButton(), GetParam().cancelButton);
    EXPECT_EQ(dlg.FileName(), GetParam().fileNameKept ? u"preset.dat"_s : QString());
}

// With CancelError true a cancel sets CancelButton and empties FileName. With false neither
// changes, so a caller sees the preset name as if it had been chosen.
INSTANTIATE_TEST_SUITE_P(Cases, FileDialogCancel,
                         ::testing::Values(CancelCase{"CancelErrorTrue", true, true, false},
                                           CancelCase{"CancelErrorFalse", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommonUiTest, EmptyAnswerIsACancelAndAChoiceAfterACancelIsNone)
{
    cCommonDlg dlg;
    dlg.setCancelError(true);
    // An answer that holds an empty string must count the same as no answer.
    ui->answerNextFile(QString());
    dlg.ShowOpen();
    EXPECT_TRUE(dlg.CancelButton());

    ui->answerNextFile(u"/tmp/a.dat"_s);
    dlg.ShowOpen();
    // The flag from the first cancel must not outlive the next successful choice.
    EXPECT_FALSE(dlg.CancelButton());
    EXPECT_EQ(dlg.FileName(), u"/tmp/a.dat"_s);
}

TEST_F(CommonUiTest, PresetFileNameIsCutToTheBufferInCp932BytesWithoutSplittingACharacter)
{
    cCommonDlg dlg;
    // One byte per character in CP932: 300 are cut to 254 with the default buffer size.
    dlg.setFileName(QString(300, u'a'));
    ui->answerNextFile(std::nullopt);
    dlg.ShowOpen();
    EXPECT_EQ(ui->fileRequests.back().fileName, QString(254, u'a'));

    // 255 two-byte characters in a 256-byte buffer: 127 fit (254 bytes), not 127.5.
    dlg.setFileName(QString(255, u'あ'));
    dlg.setMaxFileSize(256);
    ui->answerNextFile(std::nullopt);
    dlg.ShowOpen();
    EXPECT_EQ(ui->fileRequests.back().fileName, QString(127, u'あ'));
}

TEST_F(CommonUiTest, SettingFormCopiesItsFontWithTheSizeRoundedHalfToEven)
{
    QWidget form;
    QFont f(u"Noto Sans CJK JP"_s);
    // Both sizes are exact halves: 10.5 goes down to 10 and 11.5 up to 12, each to the even
    // neighbour. Rounding halves up would give 11 for the first.
    f.setPointSizeF(10.5);
    f.setBold(true);
    f.setItalic(true);
    f.setUnderline(true);
    form.setFont(f);
    cCommonDlg dlg;
    dlg.setForm(&form);
    EXPECT_EQ(dlg.FontName(), u"Noto Sans CJK JP"_s);
    EXPECT_EQ(dlg.FontSize(), 10);
    EXPECT_TRUE(dlg.FontBold());
    EXPECT_TRUE(dlg.FontItalic());
    EXPECT_TRUE(dlg.FontUnderline());
    EXPECT_FALSE(dlg.FontStrikethru());

    f.setPointSizeF(11.5);
    form.setFont(f);
    // Setting the same form again must take its font afresh, not be skipped as no change.
    dlg.setForm(&form);
    EXPECT_EQ(dlg.FontSize(), 12);
}

TEST_F(CommonUiTest, FontDialogGoesOutWithTheFontPropertiesAndComesBackIntoThem)
{
    cCommonDlg dlg;
    dlg.setFlags(1);
    dlg.setFontName(u"ＭＳ Ｐゴシック"_s);
    dlg.setFontSize(9);
    dlg.setFontBold(true);
    dlg.setColor(0x0000FF);
    platform::FontChoice chosen;
    chosen.name = u"MS UI Gothic"_s;
    chosen.size = 12;
    chosen.italic = true;
    chosen.strikethru = true;
    chosen.color = 0x00FF00;
    ui->answerNextFont(chosen);
    dlg.ShowFont();

    ASSERT_EQ(ui->fontRequests.size(), 1u);
    EXPECT_EQ(ui->fontRequests[0].name, u"ＭＳ Ｐゴシック"_s);
    EXPECT_EQ(ui->fontRequests[0].size, 9);
    EXPECT_TRUE(ui->fontRequests[0].bold);
    EXPECT_EQ(ui->fontRequests[0].color, 0x0000FFu);
    EXPECT_FALSE(dlg.CancelButton());
    EXPECT_EQ(dlg.FontName(), u"MS UI Gothic"_s);
    EXPECT_EQ(dlg.FontSize(), 12);
    // The choice replaces the old values rather than adding to them: bold was set before, is not
    // set in the choice, and so ends false.
    EXPECT_FALSE(dlg.FontBold());
    EXPECT_TRUE(dlg.FontItalic());
    EXPECT_TRUE(dlg.FontStrikethru());
    EXPECT_EQ(dlg.Color(), 0x00FF00);
}

TEST_F(CommonUiTest, CancelledFontDialogClearsEveryFontProperty)
{
    cCommonDlg dlg;
    dlg.setFontName(u"ＭＳ ゴシック"_s);
    dlg.setFontSize(11);
    dlg.setFontBold(true);
    dlg.setFontUnderline(true);
    dlg.setColor(0x123456);
    // CancelError is not set here, yet the cancel is reported and empties the properties, unlike a
    // cancelled colour dialog, which keeps Color.
    ui->answerNextFont(std::nullopt);
    dlg.ShowFont();
    EXPECT_TRUE(dlg.CancelButton());
    EXPECT_EQ(dlg.ErrNumber(), 0);
    EXPECT_EQ(dlg.FontName(), QString());
    EXPECT_EQ(dlg.FontSize(), 0);
    EXPECT_FALSE(dlg.FontBold());
    EXPECT_FALSE(dlg.FontUnderline());
    EXPECT_EQ(dlg.Color(), 0);
}

TEST_F(CommonUiTest, ColourDialogStartsOnColorAndACancelKeepsIt)
{
    cCommonDlg dlg;
    dlg.setColor(0x00C08040);
    ui->answerNextColor(std::nullopt);
    dlg.ShowColor();
    EXPECT_EQ(ui->colorRequests, std::vector<uint32_t>{0x00C08040u});
    EXPECT_TRUE(dlg.CancelButton());
    EXPECT_EQ(dlg.Color(), 0x00C08040);

    ui->answerNextColor(0x000000FFu);
    // Setting Action to 3 opens the colour dialog just as ShowColor does.
    dlg.setAction(3);
    EXPECT_FALSE(dlg.CancelButton());
    EXPECT_EQ(dlg.Color(), 0x0000FF);
    EXPECT_EQ(dlg.Action(), 3);

    dlg.setAction(7); // only kept: no dialog is scripted, none may open
    EXPECT_EQ(dlg.Action(), 7);
}

struct ErrCase {
    const char* name;
    // Signed, because one of the rows has the negative code -32768.
    int32_t number;
    const char16_t* text;
};

void PrintTo(const ErrCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

// Derives straight from TestWithParam: the function is static, and these rows use neither a
// program folder nor a ui object.
class ErrDescription : public ::testing::TestWithParam<ErrCase>
{
};

TEST_P(ErrDescription, MapsTheCodeToItsText)
{
    EXPECT_EQ(cCommonDlg::ErrDescriptionOf(GetParam().number), QString::fromUtf16(GetParam().text));
}

// 28668 and 28671 share one text. A code with no text of its own, 0 included, gets the
// unknown-error text and not an empty string.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrDescription,
    ::testing::Values(ErrCase{"PdReturnDefault28668", 28668,
                              u"PDReturnDefault フラグが設定されていますが、hDevMode フィールドまたは "
                              u"hDevNames フィールドが 0 ではありません。"},
                      ErrCase{"PdReturnDefault28671", 28671,
                              u"PDReturnDefault フラグが設定されていますが、hDevMode フィールドまたは "
                              u"hDevNames フィールドが 0 ではありません。"},
                      ErrCase{"LoadRes32761", 32761, u"関数が指定したリソースをロードできません。"},
                      ErrCase{"Cancel", 32755, u"[キャンセル] ボタンが選択されました。"},
                      ErrCase{"DialogFailure", -32768, u"関数がダイアログ ボックスをロードできません。"},
                      ErrCase{"Unknown", 12345, u"未知のｴﾗｰです。"}, ErrCase{"Zero", 0, u"未知のｴﾗｰです。"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------- folder picker

TEST_F(CommonUiTest, FolderPickerOpensEvenAtAMissingFolderAndReturnsTheChoice)
{
    QWidget owner;
    const QString missing = folder() + u"/no/such/folder"_s;
    ui->answerNextFolder(folder());
    EXPECT_EQ(mBrowseForFolders::BrowseForFolder(&owner, u"フォルダの選択"_s, missing, 3), folder());
    // The recorder joins title and folder with a bar; the missing folder arrives as given.
    EXPECT_EQ(ui->folderRequests, QStringList{u"フォルダの選択|"_s + missing});

    ui->answerNextFolder(QString());
    EXPECT_EQ(mBrowseForFolders::BrowseForFolder(&owner, u"フォルダの選択"_s, folder(), 3), QString());
}

// ------------------------------------------------------------------ QtUi

struct FilterCase {
    const char* name;
    const char16_t* filter;
    QStringList expected;
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class QtUiFilters : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(QtUiFilters, PairsBecomeQtNameFilters)
{
    EXPECT_EQ(QtUi::nameFilters(QString::fromUtf16(GetParam().filter)), GetParam().expected);
}

// The filter is a list of label and pattern pairs divided by bars. A closing bar starts no further
// pair, semicolons turn into spaces, and *.* turns into *, since in Qt *.* would miss names
// without a dot. An empty filter gives one entry for all files.
INSTANTIATE_TEST_SUITE_P(Table, QtUiFilters,
                         ::testing::Values(FilterCase{"OnePairWithTrailingBar",
                                                      u"アイテムファイル(*.dat)|*.dat|",
                                                      {u"アイテムファイル(*.dat) (*.dat)"_s}},
                                           FilterCase{"SemicolonPatterns",
                                                      u"画像ファイル(*.jpg *.gif)|*.jpg;*.gif",
                                                      {u"画像ファイル(*.jpg *.gif) (*.jpg *.gif)"_s}},
                                           FilterCase{"TwoPairsAndStarDotStar",
                                                      u"アイテムファイル(*.dat)|*.dat|すべてのファイル|*.*",
                                                      {u"アイテムファイル(*.dat) (*.dat)"_s,
                                                       u"すべてのファイル (*)"_s}},
                                           FilterCase{"Empty", u"", {u"All Files (*.*) (*)"_s}}),
                         [](const auto& info) { return std::string(info.param.name); });

using testsupport::whenModal;

TEST(QtUiDialogs, MessageBoxShowsPlainTextTitleIconAndDefaultButton)
{
    QtUi qt;
    platform::MessageRequest r;
    // The tags must appear as typed, which is why the format is checked to be plain text.
    r.text = u"<b>削除</b>しますか？"_s;
    r.title = u"Rovana"_s;
    r.icon = MsgIcon::Question;
    r.buttons = MsgButtons::YesNoCancel;
    // Counted from 0: among Yes, No and Cancel, 1 is No, which the click on the default button
    // returns.
    r.defaultButton = 1;
    QString seenText;
    QString seenTitle;
    // The starting values differ from the expected ones, so a callback that did not run would fail
    // the checks.
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    Qt::TextFormat seenFormat = Qt::RichText;
    whenModal<QMessageBox>([&](QMessageBox& box) {
        seenText = box.text();
        seenTitle = box.windowTitle();
        seenIcon = box.icon();
        seenFormat = box.textFormat();
        box.defaultButton()->click();
    });
    EXPECT_EQ(qt.messageBox(r), MsgResult::No);
    EXPECT_EQ(seenText, r.text);
    EXPECT_EQ(seenTitle, u"Rovana"_s);
    EXPECT_EQ(seenIcon, QMessageBox::Question);
    EXPECT_EQ(seenFormat, Qt::PlainText);

    r.buttons = MsgButtons::AbortRetryIgnore;
    r.defaultButton = 2;
    // Clicks Retry although the default index is 2, so the result has to follow the button and not
    // the default.
    whenModal<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Retry)->click(); });
    EXPECT_EQ(qt.messageBox(r), MsgResult::Retry);
}

TEST(QtUiDialogs, FileDialogTakesFolderNameFilterAndExtensionAndReturnsTheChoice)
{
    QTemporaryDir dir;
    QtUi qt;
    platform::FileDialogRequest r;
    r.save = true;
    r.title = u"名前を付けて保存"_s;
    r.filter = u"アイテムファイル(*.dat)|*.dat|すべて|*.*|"_s;
    // Counted from 1, unlike defaultButton: 2 is the pair labelled すべて.
    r.filterIndex = 2;
    r.initDir = dir.path();
    r.fileName = u"新規"_s;
    // The name has no extension, so the result must be 新規.dat, even with the filter for all files
    // selected.
    r.defaultExt = u"dat"_s;
    QString seenDir;
    QString seenFilter;
    QString seenSuffix;
    QString seenTitle;
    whenModal<QFileDialog>([&](QFileDialog& d) {
        seenDir = d.directory().absolutePath();
        seenFilter = d.selectedNameFilter();
        seenSuffix = d.defaultSuffix();
        seenTitle = d.windowTitle();
        auto* buttons = d.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        buttons->button(QDialogButtonBox::Save)->click();
    });
    const auto chosen = qt.fileDialog(r);
    EXPECT_EQ(seenDir, QDir(dir.path()).absolutePath());
    EXPECT_EQ(seenFilter, u"すべて"_s); // shown without the pattern it already names
    EXPECT_EQ(seenSuffix, u"dat"_s);
    EXPECT_EQ(seenTitle, u"名前を付けて保存"_s);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QDir(dir.path()).absoluteFilePath(u"新規.dat"_s));

    // A rejected dialog gives no value, not an empty path.
    whenModal<QFileDialog>([](QFileDialog& d) { d.reject(); });
    EXPECT_FALSE(qt.fileDialog(r).has_value());
}

// The vehicle open dialog asks for an existing file: a mistyped name is not
// taken, a name that is there is.
TEST(QtUiDialogs, OpenDialogThatDemandsAnExistingFileRefusesAMissingName)
{
    QTemporaryDir dir;
    testsupport::writeCp932(dir.filePath(u"MyCar.rvd"_s), u"[SPEC]\r\n"_s);
    QtUi qt;
    platform::FileDialogRequest r;
    r.title = u"データを開く"_s;
    r.filter = u"Rovana Data File (*.rvd)|*.rvd"_s;
    r.filterIndex = 1;
    r.initDir = dir.path();
    r.flags = 2623492 | 0x1000;
    // Both start with the value that fails the test, so a callback that does not run cannot pass.
    bool missingTaken = true;
    bool stayedOpen = false;
    whenModal<QFileDialog>([&](QFileDialog& d) {
        // Finds the line edit by the object name it has in Qt's own file dialog; a native dialog
        // would offer no such child.
        auto* name = d.findChild<QLineEdit*>(u"fileNameEdit"_s);
        auto* buttons = d.findChild<QDialogButtonBox*>();
        ASSERT_NE(name, nullptr);
        ASSERT_NE(buttons, nullptr);
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        ASSERT_NE(open, nullptr);
        // Two letters are swapped on purpose; only MyCar.rvd was created.
        name->setText(u"MyCra.rvd"_s);
        missingTaken = open->isEnabled();
        // Should the dialog say "not found" in a box of its own, that box is
        // a refusal too: answer it once it shows.
        testsupport::whenTrue(
            d, [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
            [] { qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->reject(); });
        // Return is a second way to accept, beside the button that is switched off.
        QTest::keyClick(name, Qt::Key_Return);
        stayedOpen = d.isVisible();
        name->setText(u"MyCar.rvd"_s);
        open->click();
    });
    const auto chosen = qt.fileDialog(r);
    EXPECT_FALSE(missingTaken) << "the open button stays off for a name that is not there";
    EXPECT_TRUE(stayedOpen);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QDir(dir.path()).absoluteFilePath(u"MyCar.rvd"_s));
}

/// Qt's own texts in Japanese, as the programs have them, while it lives.
class JapaneseQtTexts
{
public:
    JapaneseQtTexts()
    {
        // Translators already installed belong to someone else; the destructor removes just those
        // that are not in this list. It finds the new ones as direct children of the application.
        m_had = app().findChildren<QTranslator*>(Qt::FindDirectChildrenOnly);
        programstart::InstallQtTranslations(app());
    }
    ~JapaneseQtTexts()
    {
        for (QTranslator* t : app().findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
            if (!m_had.contains(t)) {
                QCoreApplication::removeTranslator(t);
                delete t;
            }
        }
        QLocale::setDefault(m_before);
    }
    // A copy would restore the same state a second time.
    JapaneseQtTexts(const JapaneseQtTexts&) = delete;
    JapaneseQtTexts& operator=(const JapaneseQtTexts&) = delete;

private:
    static QApplication& app() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }
    QList<QTranslator*> m_had;
    // Default-constructed before the constructor's body runs, so it holds the default locale from
    // before InstallQtTranslations changes it.
    QLocale m_before;
};

TEST(QtUiDialogs, FontDialogOpensOnTheFamilyAStoredNameIsShownInAndKeepsTheName)
{
    // A stored Windows name that is no family here, shown in another one.
    // A family with a bold style, other than the first (a name of one
    // foundry of several, "C059 [urw]", is no family a font can name).
    const QStringList families = QFontDatabase::families();
    // The first family serves as the other choice later and the search starts at the second, so
    // two are needed.
    ASSERT_GE(families.size(), 2);
    const auto hasBold = [](const QString& family) {
        if (family.contains(u'[')) {
            return false;
        }
        const QStringList styles = QFontDatabase::styles(family);
        return std::any_of(styles.begin(), styles.end(),
                           [&](const QString& s) { return QFontDatabase::bold(family, s); });
    };
    const auto found = std::find_if(families.begin() + 1, families.end(), hasBold);
    ASSERT_NE(found, families.end());
    const QString shown = *found;
    // From here on Qt shows the invented stored name in the family found above, though no font of
    // that name exists.
    QFont::insertSubstitution(u"Rovana Test Gothic"_s, shown);
    // The Japanese style names of Qt's catalogue are not the fonts' own.
    const JapaneseQtTexts japanese;
    QtUi qt;
    platform::FontChoice initial;
    initial.name = u"Rovana Test Gothic"_s;
    initial.size = 16;
    initial.bold = true;
    QString opened;
    bool openedBold = false;
    whenModal<QFontDialog>([&](QFontDialog& d) {
        opened = d.currentFont().family();
        openedBold = d.currentFont().bold();
        d.accept();
    });
    // Accepting without a change must return the stored name, although the dialog worked with the
    // family shown. Size and weight must come back too.
    const std::optional<platform::FontChoice> kept = qt.fontDialog(initial, 0, 0, nullptr);
    EXPECT_EQ(opened, shown);
    EXPECT_TRUE(openedBold) << "a bold font opened on its regular style";
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->name, u"Rovana Test Gothic"_s) << "the same family chosen keeps the stored name";
    EXPECT_EQ(kept->size, 16);
    EXPECT_TRUE(kept->bold);

    QString picked;
    whenModal<QFontDialog>([&](QFontDialog& d) {
        // The first family differs from the one shown, because the search for that one began after
        // it.
        d.setCurrentFont(QFont(families.first(), 12));
        picked = d.currentFont().family();
        d.accept();
    });
    const std::optional<platform::FontChoice> changed = qt.fontDialog(initial, 0, 0, nullptr);
    // Removed ahead of the assertions that follow, so their failure leaves no substitution to
    // later tests.
    QFont::removeSubstitutions(u"Rovana Test Gothic"_s);
    ASSERT_NE(picked, shown);
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(changed->name, picked) << "another family is taken by its own name";
}

// Who a box opens over, and whether it stays above that window, for a box
// asked for without an owner (every trapped failure), with an owner that is
// shown, and with an owner that is not.
struct BoxOwner {
    QWidget* parent = nullptr;
    bool onTop = false;
    int width = 0;
};

// Opens a box, records from inside it what its parent, flags and width are, and closes it with OK.
// messageBox blocks, so the callback is arranged beforehand and the record is complete when the
// call returns.
BoxOwner showBox(QtUi& qt, QObject* owner)
{
    platform::MessageRequest r;
    r.text = u"年式が未入力です。"_s;
    r.title = u"Rovana"_s;
    r.owner = owner;
    BoxOwner seen;
    whenModal<QMessageBox>([&](QMessageBox& box) {
        seen.parent = box.parentWidget();
        seen.onTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen.width = box.width();
        box.button(QMessageBox::Ok)->click();
    });
    qt.messageBox(r);
    return seen;
}

TEST(QtUiDialogs, BoxWithoutOwnerOpensOverTheShownWindowAndStaysAboveIt)
{
    QtUi qt;
    QWidget main;
    main.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, testsupport::kPatience));

    const BoxOwner free = showBox(qt, nullptr);
    EXPECT_EQ(free.parent, &main);
    EXPECT_TRUE(free.onTop);
    // A one-line message still leaves its title bar room for "Rovana".
    EXPECT_GT(free.width, QFontMetrics(QApplication::font()).horizontalAdvance(u"Rovana"_s) + 100);

    // A hidden owner cannot hold a box: the shown window takes it.
    QWidget hidden;
    EXPECT_EQ(showBox(qt, &hidden).parent, &main);

    // Without the always-on-top setting the box is an ordinary child window.
    main.setWindowFlag(Qt::WindowStaysOnTopHint, false);
    // Changing a window flag hides a shown widget in Qt, so it has to be shown again to be able to
    // hold the box.
    main.show();
    const BoxOwner plain = showBox(qt, &main);
    EXPECT_EQ(plain.parent, &main);
    EXPECT_FALSE(plain.onTop);
}

// The second start's box: no window of its own, and another program's
// always-on-top window up.
TEST(QtUiDialogs, ABoxAskedToStayOnTopDoesSoWithoutAnyWindowOfItsOwn)
{
    QtUi qt;
    platform::MessageRequest r;
    r.text = u"すでに起動しています"_s;
    r.title = u"Rovana"_s;
    r.icon = MsgIcon::Information;
    r.onTop = true;
    bool onTop = false;
    // Starts true so that the check for no parent depends on the callback having run.
    bool owned = true;
    whenModal<QMessageBox>([&](QMessageBox& box) {
        onTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        owned = box.parentWidget() != nullptr;
        box.button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(qt.messageBox(r), MsgResult::OK);
    EXPECT_TRUE(onTop);
    EXPECT_FALSE(owned);
}

TEST(QtUiDialogs, BoxOpenedWhileAFormIsModalOpensOverTheForm)
{
    QtUi qt;
    QWidget main;
    main.show();
    // A form of its own on top (the item editor's setting) over a main window without.
    QDialog form(&main);
    // Only the form has the flag, so a box that stays on top must have taken it from the form and
    // not from main.
    form.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    BoxOwner seen;
    BoxOwner mainOwned;
    whenModal<QDialog>([&](QDialog& shown) {
        // Runs inside form.exec(), so the two boxes open one after the other while the form is
        // modal.
        seen = showBox(qt, nullptr);
        // A caller naming the main window still gets a box over the form it blocks.
        mainOwned = showBox(qt, &main);
        shown.accept();
    });
    form.exec();
    EXPECT_EQ(seen.parent, &form);
    EXPECT_TRUE(seen.onTop);
    EXPECT_EQ(mainOwned.parent, &form);
    EXPECT_TRUE(mainOwned.onTop);
}

TEST(QtUiDialogs, FolderAndFileDialogsOpenOverTheTopWindow)
{
    QtUi qt;
    QWidget main;
    main.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    main.show();
    QWidget* parent = nullptr;
    bool onTop = false;
    // The folder dialog is a QFileDialog as well; rejecting it makes folderDialog return an empty
    // string.
    whenModal<QFileDialog>([&](QFileDialog& d) {
        parent = d.parentWidget();
        onTop = d.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        d.reject();
    });
    EXPECT_EQ(qt.folderDialog(u"フォルダの選択"_s, QDir::tempPath(), nullptr), QString());
    EXPECT_EQ(parent, &main);
    EXPECT_TRUE(onTop);
}

TEST(QtUiDialogs, OpenExternalRefusesAnythingButFilesFoldersAndWebLinks)
{
    QTemporaryDir dir;
    const QString doc = dir.filePath(u"memo.txt"_s);
    const QString program = dir.filePath(u"run.sh"_s);
    const QString launcher = dir.filePath(u"evil.desktop"_s);
    // All three are created empty, so they are judged by name and permissions, not by content.
    for (const QString& f : {doc, program, launcher}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Gives run.sh an execute bit; evil.desktop is refused without having been given one.
    QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    EXPECT_TRUE(QtUi::mayOpen(QUrl(u"https://example.com/a"_s)));
    EXPECT_TRUE(QtUi::mayOpen(QUrl(u"http://example.com/"_s)));
    EXPECT_TRUE(QtUi::mayOpen(QUrl::fromLocalFile(doc)));
    // A folder is allowed even though folders carry execute bits.
    EXPECT_TRUE(QtUi::mayOpen(QUrl::fromLocalFile(dir.path())));
    EXPECT_FALSE(QtUi::mayOpen(QUrl::fromLocalFile(program)));
    EXPECT_FALSE(QtUi::mayOpen(QUrl::fromLocalFile(launcher)));
    EXPECT_FALSE(QtUi::mayOpen(QUrl::fromLocalFile(dir.filePath(u"missing.txt"_s))));
    EXPECT_FALSE(QtUi::mayOpen(QUrl(u"ftp://example.com/"_s)));
    EXPECT_FALSE(QtUi::mayOpen(QUrl(u"javascript:alert(1)"_s)));
    EXPECT_FALSE(QtUi::mayOpen(QUrl(u"mailto:a@example.com"_s)));
    QtUi qt;
    EXPECT_FALSE(qt.openExternal(QUrl(u"smb://server/share"_s)));
}

// ------------------------------------------------------- The focus on a list

TEST(FocusFrames, AListWithoutRowsShowsTheFocusInTheHighlightColour)
{
    // Remembered by name so that later tests get the style back that was in use before the frames
    // were installed.
    const QString before = QApplication::style()->name();
    programstart::InstallFocusFrames();
    {
        // The inner scope destroys the window before the old style is put back.
        QWidget window;
        auto* box = new QLineEdit(&window);
        box->setGeometry(10, 10, 100, 24);
        auto* list = new QTreeWidget(&window);
        list->setGeometry(10, 50, 200, 120);
        window.resize(240, 200);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testsupport::kPatience));
        // One pixel on the left edge, halfway down: a place where a frame around the list shows.
        const auto edge = [list] { return list->grab().toImage().pixelColor(0, list->height() / 2); };
        const QColor highlight = list->palette().color(QPalette::Highlight);
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, testsupport::kPatience));
        // The check without focus shows that the edge is not in the highlight colour anyway.
        EXPECT_NE(edge(), highlight);
        list->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, testsupport::kPatience));
        // With no current row, nothing inside the list marks the focus, so the frame has to.
        EXPECT_EQ(list->currentItem(), nullptr);
        EXPECT_EQ(edge(), highlight) << "the focus on the empty list cannot be seen";
    }
    QApplication::setStyle(before);
}

// ------------------------------------------------------- Qt's own texts

TEST(QtTexts, QtsOwnTextsReadJapaneseWhereDebiansCataloguesLackThem)
{
    const JapaneseQtTexts japanese;

    struct Row {
        const char* context;
        const char* source;
        // Part of Qt's lookup key; nullptr where the text has none.
        const char* disambiguation;
        const char16_t* expected;
    };
    const Row rows[] = {
        {"QAbstractFileIconProvider", "Folder", "All other platforms", u"フォルダ"},
        {"RenderViewContextMenuQt", "Copy link address", nullptr, u"リンクのアドレスをコピー"},
        {"RenderViewContextMenuQt", "Select all", nullptr, u"すべて選択"},
        {"RenderViewContextMenuQt", "View page source", nullptr, u"ページのソースを表示"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(QCoreApplication::translate(row.context, row.source, row.disambiguation),
                  QString::fromUtf16(row.expected))
            << row.source;
    }
    // Installing the texts also sets the default locale, which a newly made QLocale takes on.
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);
    // A text the table does not know is left to Qt's own catalogue, or as it is.
    EXPECT_EQ(QCoreApplication::translate("RenderViewContextMenuQt", "No such text"), u"No such text"_s);

    // What the driver sees: the file dialog's columns and a text box's menu.
    if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_ja.qm"_s)) {
        // Column 0 is the name and column 3 the date of change in QFileSystemModel. Checked only
        // where Qt's Japanese catalogue is installed, as these texts come from it.
        QFileSystemModel model;
        EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), u"名前"_s);
        EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), u"更新日"_s);
        QLineEdit box;
        // createStandardContextMenu hands the menu to its caller to delete.
        std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
        QStringList texts;
        for (const QAction* a : menu->actions()) {
            texts << a->text();
        }
        // A part is enough, as an action's text may carry a mnemonic or a shortcut as well.
        EXPECT_TRUE(texts.join(u'|').contains(u"コピー"_s)) << texts.join(u'|').toStdString();
    }
}

// ------------------------------------------------------------ cTransparency

int alphaOf(const QWidget& w)
{
    // Opacity is a fraction from 0 to 1. Rounding, not truncating, undoes the division by 255: 229
    // / 255 * 255 may come out a hair below 229.
    return qRound(w.windowOpacity() * 255);
}

class TransparencyTest : public CommonUiTest
{
protected:
    void SetUp() override
    {
        CommonUiTest::SetUp();
        form.resize(400, 300);
    }
    // The form comes first, as the setters after it act on that window, and the target last,
    // because setting it applies the opacity.
    void configure(bool enabled, int32_t opacity, int32_t target)
    {
        t.setForm(&form);
        t.setEnabled(enabled);
        t.setOpacity(opacity);
        t.setTarget(target);
    }
    // Declared before t, so it is destroyed after it and t does not outlive its form.
    QWidget form;
    cTransparency t;
};

TEST_F(TransparencyTest, AlphaIsPercentTimes255Over100Truncated)
{
    EXPECT_EQ(cTransparency::AlphaOf(100), 255);
    // 90 * 255 / 100 is 229.5 and 10 * 255 / 100 is 25.5; both lose the half.
    EXPECT_EQ(cTransparency::AlphaOf(90), 229);
    EXPECT_EQ(cTransparency::AlphaOf(10), 25);
    configure(true, 90, 0);
    EXPECT_EQ(alphaOf(form), 229);
    configure(true, 10, 0);
    EXPECT_EQ(alphaOf(form), 25);
    configure(false, 100, 0);
    EXPECT_EQ(alphaOf(form), 255);
}

TEST_F(TransparencyTest, TargetTwoIsOpaqueAtOnceAndTranslucentOnlyWhileInactive)
{
    // 50 percent is 127.5, cut to 127 once the form is inactive; until then it stands at 255.
    configure(true, 50, 2);
    EXPECT_EQ(alphaOf(form), 255);
    // The events are sent by hand and handled before sendEvent returns, so this test needs no
    // shown window or window manager.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&form, &deactivate);
    EXPECT_EQ(alphaOf(form), 127);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&form, &activate);
    EXPECT_EQ(alphaOf(form), 255);
}

TEST_F(TransparencyTest, TargetOneFollowsRealActivation)
{
    // Target 1 is the reverse of 2: translucent while active, 80 * 255 / 100 = 204, and opaque
    // otherwise.
    configure(true, 80, 1);
    QWidget other;
    other.resize(200, 200);
    form.show();
    other.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, testsupport::kPatience));
    EXPECT_EQ(alphaOf(form), 204);
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, testsupport::kPatience));
    // The form may hear of its deactivation after the other window has become active, hence the
    // wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return alphaOf(form) == 255; }, testsupport::kPatience));
}

TEST_F(TransparencyTest, DisabledTransparencyIgnoresActivation)
{
    configure(false, 60, 1);
    EXPECT_EQ(alphaOf(form), 153); // setting Target applies the opacity regardless
    // Were transparency enabled, this event would make a form with target 1 opaque, 255; disabled,
    // it leaves 153, which is 60 percent.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&form, &deactivate);
    EXPECT_EQ(alphaOf(form), 153);
}

struct RangeCase {
    const char* name;
    // Picks the setter: true for setOpacity, false for setTarget.
    bool opacity;
    int32_t value;
    const char16_t* message;
};

void PrintTo(const RangeCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class TransparencyRange : public TransparencyTest, public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(TransparencyRange, OutOfRangeValueShowsItsMessageAndChangesNothing)
{
    // A valid state to compare with: 70 * 255 / 100 = 178.5, cut to 178.
    configure(true, 70, 0);
    ASSERT_EQ(alphaOf(form), 178);
    // Drops what came before, so the count of one below belongs to the bad value alone.
    ui->clear();
    if (GetParam().opacity) {
        t.setOpacity(GetParam().value);
    } else {
        t.setTarget(GetParam().value);
    }
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, QString::fromUtf16(GetParam().message));
    EXPECT_EQ(ui->messages[0].icon, MsgIcon::None);
    EXPECT_EQ(ui->messages[0].buttons, MsgButtons::OK);
    EXPECT_EQ(ui->messages[0].title, u"Rovana"_s);
    EXPECT_EQ(alphaOf(form), 178);
    // The previous opacity and target stay in force.
    t.setTarget(0);
    // Setting the target applies the stored opacity again. Had 5 been kept, the result would be 12
    // here.
    EXPECT_EQ(alphaOf(form), 178);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransparencyRange,
    ::testing::Values(RangeCase{"Opacity5", true, 5, u"透明度は、10％～100％の間で指定してください。"},
                      RangeCase{"Opacity150", true, 150, u"透明度は、10％～100％の間で指定してください。"},
                      RangeCase{"Target3", false, 3, u"Targetプロパティは0,1,2の整数を指定してください。"},
                      RangeCase{"TargetMinus1", false, -1,
                                u"Targetプロパティは0,1,2の整数を指定してください。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransparencyTest, TopMostKeepsTheWindowWhereItIsAndShown)
{
    t.setForm(&form);
    form.setGeometry(120, 80, 400, 300);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kPatience));
    const QRect before = form.geometry();
    t.setTopMost(true);
    // Qt hides a window whose flags change, so setTopMost has to show it again and keep its place;
    // both are checked in each direction.
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.geometry(), before);
    t.setTopMost(false);
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.geometry(), before);

    QWidget hidden;
    cTransparency h;
    h.setForm(&hidden);
    // A window that was hidden must not appear through this; only the flag changes.
    h.setTopMost(true);
    EXPECT_TRUE(hidden.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(hidden.isVisible());
}

// --------------------------------------------------------- window helpers

TEST(WindowHelpers, MinimumSizeHookHoldsTheWindowAt758By636AndRemovingRestores)
{
    QWidget w;
    w.setMinimumSize(100, 50);
    EXPECT_EQ(mWndProc::MinTrackSize(), QSize(758, 636));
    mWndProc::InstallWndProc(&w);
    // Installed twice on purpose. If the second call saved 758 by 636 as the old minimum, one
    // removal could not bring back 100 by 50.
    mWndProc::InstallWndProc(&w);
    EXPECT_TRUE(mWndProc::IsWndProcInstalled(&w));
    w.resize(300, 200);
    EXPECT_EQ(w.size(), QSize(758, 636));
    mWndProc::RemoveWndProc(&w);
    EXPECT_FALSE(mWndProc::IsWndProcInstalled(&w));
    EXPECT_EQ(w.minimumSize(), QSize(100, 50));
    // A removal with no hook in place changes nothing.
    mWndProc::RemoveWndProc(&w);
    EXPECT_EQ(w.minimumSize(), QSize(100, 50));
}

TEST(WindowHelpers, MaximizeWindowAndIsMaximized)
{
    QWidget w;
    w.resize(400, 300);
    w.show();
    EXPECT_FALSE(mWndFunction::IsMaximized(&w));
    mWndFunction::MaximizeWindow(&w);
    // The window system maximises in its own time, so the state is polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return mWndFunction::IsMaximized(&w); }, testsupport::kPatience));
}

TEST(WindowHelpers, NumberOnlyBoxRefusesTypedNonDigitsButCodeAndPasteStillChangeIt)
{
    QLineEdit edit;
    mWndFunction::SetNumberOnly(&edit);
    mWndFunction::SetNumberOnly(&edit);
    QSignalSpy changed(&edit, &QLineEdit::textChanged);
    // The letter, minus, point and space are dropped one key at a time; 1, 2 and 3 stay.
    QTest::keyClicks(&edit, u"1a2-.3 "_s);
    // A full-width letter under an unknown key code: only the text of the event shows that it is
    // no digit.
    QKeyEvent wide(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, u"Ｂ"_s);
    QCoreApplication::sendEvent(&edit, &wide);
    EXPECT_EQ(edit.text(), u"123"_s);
    // Backspace is no digit either, yet must still work.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), u"12"_s);

    // An input method's commit of non-digits is dropped too.
    QInputMethodEvent commit(QString(), {});
    commit.setCommitString(u"あ"_s);
    QCoreApplication::sendEvent(&edit, &commit);
    EXPECT_EQ(edit.text(), u"12"_s);

    changed.clear();
    // setText is not typing, so "9x" goes in whole and is signalled once.
    edit.setText(u"9x"_s);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edit.text(), u"9x"_s);
}

} // namespace
