/*
 * Operates the note dialog and its photo dialog with keys, clicks and box changes, then compares
 * what they show and what reaches the log. The fixture points the shared mItemEditor at a small
 * catalogue before a test builds a form, either for a new note or from a loaded record. Saves run
 * through Enter or cmdInput_Click, and the log is read back afterwards. Tests that depend on focus
 * first wait for an active window, and a handler for a modal dialog is registered before the
 * action that opens it, because that action does not return until the dialog closes.
 */
#include "notes_fixture.h"

#include "support/Modal.h"
#include "support/RowName.h"
#include "support/ShellFixture.h"

#include "catalog/mItemEditor.h"
#include "common/ui/cTransparency.h"
#include "notes/ui/fNote.h"
#include "notes/ui/fNotePhoto.h"
#include "shell/mRovana.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

/// The form over a catalogue whose "整備ノート" category is empty.
class NoteFormWindow : public notestest::NoteLogTest
{
protected:
    void SetUp() override
    {
        NoteLogTest::SetUp();
        // One shop is listed, so a new form starts with it as its place. The empty 整備ノート category
        // offers no kind or content, so tests have to type both.
        testsupport::writeCp932(path(u"Data/test.dat"_s),
                                u"[Main]\nVersion=1.00\nCategory=ショップ<>整備ノート\n"
                                "[Category]\nショップ=ディーラー\n整備ノート=\n"
                                "[Column]\nショップ=0<>1<>0<>0<>1<>1\n整備ノート=0<>1<>0<>0<>1<>1\n"
                                "[ディーラー]\nItem1=<>市内店<><><><>2\n"_s);
        mItemEditor::ItemFilePath = path(u"Data/test.dat"_s);
    }
    void TearDown() override
    {
        // Static state shared with other tests, so it must not keep pointing at this fixture's
        // file.
        mItemEditor::ItemFilePath.clear();
        NoteLogTest::TearDown();
    }
    /// Every box a save checks filled in.
    static void fill(fNote& form)
    {
        // The place is not set here because a new form already shows the catalogue's one shop.
        form.cmbAssortment->setCurrentText(u"オイル"_s);
        form.cmbContent->setCurrentText(u"交換"_s);
        form.txtPrice->setText(u"3000"_s);
        form.txtOd->setText(u"12000"_s);
    }
    QStringList sections() const
    {
        QStringList names;
        mIniFile::Ini_EnumSection(names, logFile());
        return names;
    }
    /// A stored note dated `date`, loaded.
    notes::NoteRecord storedNote(const QString& date)
    {
        // The log holds this single note, so Record(0) is section E once load() has read the file
        // back.
        writeLog(notestest::Note(u"E"_s, date, u"オイル"_s));
        load();
        return log.Record(0);
    }
};

/// A key pressed in one box of the shown form.
struct KeyCase {
    const char* name;
    const char* box; ///< object name, or "memo", "cancel", "photoAdd"
    Qt::Key key;
    QDialog::DialogCode result; ///< Rejected also for "still open"
    // Needed beside `result`, because a dialog that was never closed reports Rejected just like a
    // cancelled one.
    bool open;                  ///< the form is still shown
    bool saved;
};
void PrintTo(const KeyCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class NoteFormKeys : public NoteFormWindow, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(NoteFormKeys, EnterSavesExceptInTheMemoOrOnAButtonAndEscapeCancels)
{
    const KeyCase& c = GetParam();
    fNote form(nullptr, logFile());
    fill(form);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, testsupport::kPatience));
    const std::string box = c.box;
    // A name without a branch of its own, such as "od", ends at the odometer box. The cast in the
    // date branch gives the two unrelated widget types a common pointer type.
    QWidget* target = box == "memo"       ? static_cast<QWidget*>(form.txtMemo)
                      : box == "cancel"   ? form.cmdCancel
                      : box == "photoAdd" ? form.cmdPhotoAdd
                      : box == "date"     ? static_cast<QWidget*>(form.dtpDate)
                                          : form.txtOd;
    target->setFocus();
    // Focus can arrive after setFocus() returns. The default button depends on it, so both the
    // next check and the key press have to wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return target->hasFocus(); }, testsupport::kPatience));
    // Enter in a dialog presses its default button, so this flag decides whether the key saves. It
    // must be off in the memo, where Enter adds a line, and on the other buttons, which Enter
    // should press themselves.
    EXPECT_EQ(form.cmdInput->isDefault(), box != "memo" && box != "cancel" && box != "photoAdd")
        << "the input button is the default button only while Enter is its own";
    bool photoDialog = false;
    if (box == "photoAdd") {
        // Registered before the key press, which blocks while the photo dialog is open. Rejecting
        // the dialog lets keyClick() return, and the cast records whether it was the expected one.
        testsupport::whenModal<QDialog>([&](QDialog& dialog) {
            photoDialog = dynamic_cast<fNotePhoto*>(&dialog) != nullptr;
            dialog.reject();
        });
    }
    QTest::keyClick(target, c.key);
    EXPECT_EQ(form.isVisible(), c.open);
    EXPECT_EQ(form.result(), c.result);
    // The log starts without notes, so one section means that this key press saved.
    EXPECT_EQ(sections().size(), c.saved ? 1 : 0);
    EXPECT_EQ(photoDialog, box == "photoAdd");
    if (box == "memo" && c.open) {
        EXPECT_EQ(form.txtMemo->toPlainText(), u"\n"_s) << "Enter started a new memo line";
    }
    form.txtMemo->clearFocus();
}

// Both Return and the keypad's Enter are covered. The memo appears twice because it takes Enter
// for itself but must still let Escape through to the dialog.
INSTANTIATE_TEST_SUITE_P(
    Table, NoteFormKeys,
    ::testing::Values(
        KeyCase{"EnterInOdometerSaves", "od", Qt::Key_Return, QDialog::Accepted, false, true},
        KeyCase{"EnterInDateSaves", "date", Qt::Key_Enter, QDialog::Accepted, false, true},
        KeyCase{"EnterInMemoStartsALine", "memo", Qt::Key_Return, QDialog::Rejected, true, false},
        KeyCase{"EscapeInMemoCancels", "memo", Qt::Key_Escape, QDialog::Rejected, false, false},
        KeyCase{"EnterOnCancelCancels", "cancel", Qt::Key_Return, QDialog::Rejected, false, false},
        KeyCase{"EnterOnPhotoAddOpensThePhotoDialog", "photoAdd", Qt::Key_Return, QDialog::Rejected, true,
                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteFormWindow, BothDialogsTakeTheWindowLookOfTheSettings)
{
    const testsupport::WindowLook look(true, 60, 0, true);
    {
        fNote form(nullptr, logFile());
        fNotePhoto photo(&form);
        for (QWidget* w : {static_cast<QWidget*>(&form), static_cast<QWidget*>(&photo)}) {
            // Opacity is held as a fraction, so it is scaled back to 0 to 255 and rounded before
            // being compared with the alpha for 60.
            EXPECT_EQ(qRound(w->windowOpacity() * 255), cTransparency::AlphaOf(60))
                << w->windowTitle().toStdString();
            EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint) << w->windowTitle().toStdString();
        }
    }
    // The first pair of dialogs is gone by now; a new form is built below to pick up the changed
    // settings.
    mRovana::OpacityWindowTransparency = false;
    mRovana::MainTopMost = false;
    {
        fNote form(nullptr, logFile());
        EXPECT_EQ(form.windowOpacity(), 1.0);
        EXPECT_FALSE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    }
}

/// A stored date as the edit finds it, and what a save without touching
/// the date (or after choosing one) writes back.
struct DateCase {
    const char* name;
    const char16_t* stored;
    const char16_t* shown;   ///< the picker's date, yyyy/MM/dd
    // When true, the label must also quote the stored text, since the picker can't show it.
    bool kept;               ///< the form says it keeps the stored text
    bool choose;             ///< the user picks 2009/02/20 before saving
    // Differs from `stored` when a readable date is normalised or the user chose another one.
    const char16_t* written; ///< Date after the save
};
void PrintTo(const DateCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class NoteFormStoredDate : public NoteFormWindow, public ::testing::WithParamInterface<DateCase>
{
};

TEST_P(NoteFormStoredDate, AnUnreadableDateIsKeptUntilTheUserChoosesOne)
{
    const DateCase& c = GetParam();
    const notes::NoteRecord note = storedNote(QString::fromUtf16(c.stored));
    fNote form(nullptr, logFile(), note, log.Loaded(u"E"_s));
    EXPECT_EQ(form.dtpDate->date().toString(u"yyyy/MM/dd"_s), QString::fromUtf16(c.shown));
    // The form is never shown in this test, so isVisible() would be false for every label.
    // isHidden() tells whether the label itself was hidden.
    EXPECT_EQ(!form.lblDateKept->isHidden(), c.kept);
    if (c.kept) {
        EXPECT_TRUE(form.lblDateKept->text().contains(QString::fromUtf16(c.stored)));
    }
    if (c.choose) {
        // Changing the picker ends the keeping: the label disappears and the chosen date replaces
        // the stored text on save.
        form.dtpDate->setDate(QDate(2009, 2, 20));
        EXPECT_TRUE(form.lblDateKept->isHidden());
    }
    form.cmdInput_Click();
    ASSERT_EQ(form.result(), QDialog::Accepted) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(stored(u"E"_s, u"Date"_s), QString::fromUtf16(c.written));
    EXPECT_EQ(sections(), QStringList{u"E"_s});
}

// 2009/1/5 can be read and is written back padded as 2009/01/05. 2009/02/30 has the right shape
// but is no real day, so it is kept as text like 不明, while the picker shows 2009/03/15 in its
// place.
INSTANTIATE_TEST_SUITE_P(
    Table, NoteFormStoredDate,
    ::testing::Values(
        DateCase{"Readable", u"2009/01/05", u"2009/01/05", false, false, u"2009/01/05"},
        DateCase{"ShortFormIsWrittenInFull", u"2009/1/5", u"2009/01/05", false, false, u"2009/01/05"},
        DateCase{"UnreadableIsKept", u"不明", u"2009/03/15", true, false, u"不明"},
        DateCase{"ImpossibleIsKept", u"2009/02/30", u"2009/03/15", true, false, u"2009/02/30"},
        DateCase{"UnreadableReplacedByTheChosenDate", u"不明", u"2009/03/15", true, true, u"2009/02/20"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteFormWindow, TellsTheEmptyBoxesInScreenOrderThenSavesOnce)
{
    fNote form(nullptr, logFile());
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, testsupport::kPatience));
    EXPECT_EQ(form.cmbPlace->currentText(), u"[ディーラー] 市内店"_s);
    QStringList shown;
    QList<QWidget*> focused;
    // One attempt to save: records the messages shown and the widget left with the focus. Messages
    // are cleared first so that each entry holds those of its own press.
    const auto press = [&] {
        ui->clear();
        // Parks the focus on a button that no check points to, so a box found focused afterwards
        // was put there by the failed check.
        form.cmdPhotoAdd->setFocus();
        form.cmdInput_Click();
        shown << ui->messageTexts().join(u'|');
        QWidget* f = QApplication::focusWidget();
        // An editable combo box keeps the focus in its line edit.
        focused << (f != nullptr && qobject_cast<QComboBox*>(f->parentWidget()) ? f->parentWidget() : f);
    };
    // Empties the one checked text box that a new form fills in by itself. Each press below then
    // follows the filling of one more box, so the next message in screen order must appear.
    form.cmbPlace->setCurrentText(QString());
    press();
    form.cmbAssortment->setCurrentText(u"オイル"_s);
    press();
    form.cmbContent->setCurrentText(u"交換"_s);
    press();
    form.cmbPlace->setCurrentText(u"近所の店"_s);
    press();
    form.txtPrice->setText(u"3000"_s);
    press();
    EXPECT_EQ(shown, (QStringList{u"種別を入力してください｡ "_s, u"内容を入力してください。"_s,
                                  u"実施場所を入力してください。"_s, u"金額を入力してください。"_s,
                                  u"総走行距離を入力してください。"_s}));
    EXPECT_EQ(focused, (QList<QWidget*>{form.cmbAssortment, form.cmbContent, form.cmbPlace, form.txtPrice,
                                        form.txtOd}))
        << "the box of each failed check takes the focus";
    EXPECT_NE(form.result(), QDialog::Accepted);
    form.txtOd->setText(u"12000"_s);
    // The sixth press is the first with every box filled. The single note found afterwards also
    // shows that the five refused presses stored nothing.
    press();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    load();
    ASSERT_EQ(log.LogCount(), 1);
    EXPECT_EQ(log.Record(0).Place, u"近所の店"_s);
}

TEST_F(NoteFormWindow, PhotoButtonsActOnTheRowLastClicked)
{
    writeLog(notestest::Section(u"E"_s, {{u"Date"_s, u"2009/01/01"_s},
                                         {u"PhotoNum"_s, u"3"_s},
                                         {u"Photo1"_s, u"/p/a.jpg$$一"_s},
                                         {u"Photo2"_s, u"/p/b.jpg$$二"_s},
                                         {u"Photo3"_s, u"/p/c.jpg$$三"_s}}));
    load();
    fNote form(nullptr, logFile(), log.Record(0), log.Loaded(u"E"_s));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kPatience));
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the tree widget.
    const auto click = [&](int row) {
        QTreeWidgetItem* item = form.lvwPhoto->topLevelItem(row);
        QTest::mouseClick(form.lvwPhoto->viewport(), Qt::LeftButton, {},
                          form.lvwPhoto->visualItemRect(item).center());
    };
    // Column 1 holds the bare file name, which is enough to tell the rows apart.
    const auto names = [&] {
        QStringList n;
        for (int i = 0; i < form.lvwPhoto->topLevelItemCount(); ++i) {
            n << form.lvwPhoto->topLevelItem(i)->text(1);
        }
        return n;
    };
    // 0 means that no row is chosen, so selected rows count from 1: clicking row index 1 below
    // gives 2.
    EXPECT_EQ(form.SelectedPhoto(), 0);
    form.cmdPhotoRemove_Click();
    EXPECT_EQ(names(), (QStringList{u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s}))
        << "nothing chosen, nothing removed";

    click(1);
    EXPECT_EQ(form.SelectedPhoto(), 2);
    form.cmdPhotoRemove_Click();
    EXPECT_EQ(names(), (QStringList{u"a.jpg"_s, u"c.jpg"_s}));
    // Removing a row clears the choice. Otherwise the number 2 would now point to c.jpg, and a
    // second press would delete a photo nobody clicked.
    EXPECT_EQ(form.SelectedPhoto(), 0);
    form.cmdPhotoRemove_Click();
    EXPECT_EQ(names(), (QStringList{u"a.jpg"_s, u"c.jpg"_s})) << "a second 削除 waits for another click";

    // After the removal, row index 1 is c.jpg, so the edit dialog must follow the present list and
    // not the original Photo2.
    click(1);
    QString edited;
    // Reads the file name while the dialog is open, then rejects it so that cmdPhotoEdit_Click()
    // can return without changing the photo.
    testsupport::whenModal<QDialog>([&](QDialog& d) {
        if (auto* photoDialog = dynamic_cast<fNotePhoto*>(&d)) {
            edited = photoDialog->txtFileName->text();
        }
        d.reject();
    });
    form.cmdPhotoEdit_Click();
    EXPECT_EQ(edited, u"/p/c.jpg"_s) << "編集 opens the clicked row";
}

TEST_F(NoteFormWindow, EditShowsAndKeepsWhatIsStored)
{
    // The kind and the content are absent from the catalogue and the photo path uses backslashes,
    // so a form that accepted just listed or normalised values would alter them on saving.
    writeLog(notestest::Section(u"E"_s, {{u"Date"_s, u"2009/01/01"_s},
                                         {u"Assortment"_s, u"カタログに無い種別"_s},
                                         {u"Content"_s, u"無い内容"_s},
                                         {u"Place"_s, u"[ディーラー] 市内店"_s},
                                         {u"Price"_s, u"100"_s},
                                         {u"OD"_s, u"200"_s},
                                         {u"PhotoNum"_s, u"1"_s},
                                         {u"Photo1"_s, u"C:\\写真\\a.jpg$$古い"_s}}));
    load();
    fNote form(nullptr, logFile(), log.Record(0), log.Loaded(u"E"_s));
    EXPECT_EQ(form.windowTitle(), u"整備ノート修正"_s);
    // The list shows the part after the last backslash, whereas the save below must write the full
    // path.
    EXPECT_EQ(form.lvwPhoto->topLevelItem(0)->text(1), u"a.jpg"_s);
    form.cmdInput_Click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(stored(u"E"_s, u"Assortment"_s), u"カタログに無い種別"_s);
    EXPECT_EQ(stored(u"E"_s, u"Content"_s), u"無い内容"_s);
    EXPECT_EQ(stored(u"E"_s, u"Photo1"_s), u"C:\\写真\\a.jpg$$古い"_s);
    QStringList sections;
    mIniFile::Ini_EnumSection(sections, logFile());
    // An edit writes back to its own section, so saving must not add a second note.
    EXPECT_EQ(sections, QStringList{u"E"_s});
}

} // namespace
