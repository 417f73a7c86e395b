/*
 * Runs the notes tab in the real main window and checks the list, the thumbnail, the page and the
 * log file against one another. SetUp writes the skin, a photo and a log and registers the book; a
 * test may still change those files, and then calls load(), which builds the window that book()
 * and list() rely on. Tests set a widget and then call its click handler, or send keys. Messages
 * are recorded, and answers to questions are queued before the step that asks them.
 */
#include "notes_fixture.h"

#include "support/Modal.h"
#include "support/ShellFixture.h"

#include "catalog/mItemEditor.h"
#include "common/failure/mDebug.h"
#include "common/files/mFileOperation.h"
#include "common/ini/mIniFile.h"
#include "notes/ui/RegisterNotesBook.h"
#include "notes/ui/cNote.h"
#include "notes/ui/fNote.h"
#include "shell/BookRegistry.h"
#include "shell/mRovana.h"
#include "shell/ui/BrowserControl.h"
#include "shell/ui/ListBook.h"
#include "shell/ui/UpDown.h"
#include "shell/ui/fMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

using namespace Qt::StringLiterals;
using notestest::Section;

namespace
{

/// The real main window offscreen with the notes book, a skin whose note
/// page shows its position and date, and three notes: two oil changes (the
/// later one with two photos, one of them gone) and a tyre change.
class NotesTab : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The shell's paths and the book registry are shared by the whole process, so each test
        // resets them and sets its own before the window is built.
        testsupport::ResetShellState();
        mRovana::SettingsFile = path(u"Rovana.ini"_s);
        mRovana::DataFolder = path(u"Data"_s);
        mRovana::SkinFolder = path(u"Skin/"_s);
        mRovana::SkinImagesFolder = path(u"Skin/Default/images/"_s);
        mRovana::SkinTemplateFolder = path(u"Skin/Default/Template/"_s);
        mRovana::MainTopMost = false;
        QDir().mkpath(path(u"Skin/Default/images"_s));
        // Keeps the page easy to check: position, count and date in one line, then one img tag for
        // each photo.
        testsupport::writeCp932(mRovana::SkinTemplateFolder + u"Note.html"_s,
                                u"<p>{note_index}/{note_count} {note_date}</p>\n<!-- BEGIN photo -->"
                                u"<img src=\"{note_photo}\">\n<!-- END photo -->\n"_s);
        testsupport::writeCp932(mRovana::SkinTemplateFolder + u"nothing.html"_s, u"<p>なし</p>\n"_s);
        testsupport::writeCp932(mRovana::SkinTemplateFolder + u"welcome.html"_s, u"<p>ようこそ</p>\n"_s);
        mItemEditor::ItemEditorIniFile = path(u"ItemEditor.ini"_s);
        car = path(u"Data/Car/Car.rvd"_s);
        testsupport::writeCp932(car, u"[SPEC]\n"_s);
        photo = path(u"Data/Car/oil.jpg"_s);
        // A real picture, because the thumbnail has to decode it. At 40 by 30 it has the 4:3 shape
        // of the thumbnail box.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(photo, "JPG"));
        // Written as b, c, a, which is neither date nor name order, so the order in the list must
        // come from sorting. The prices 8000, 4000 and 3000 add up to 15,000.
        testsupport::writeCp932(
            path(u"Data/Car/Note.log"_s),
            notestest::Note(u"b"_s, u"2009/02/01"_s, u"タイヤ"_s, u"冬タイヤ"_s, u"8000"_s) +
                Section(u"c"_s, {{u"Date"_s, u"2009/03/01"_s},
                                 {u"Assortment"_s, u"オイル"_s},
                                 {u"Content"_s, u"交換"_s},
                                 {u"Price"_s, u"4000"_s},
                                 {u"PhotoNum"_s, u"2"_s},
                                 {u"Photo1"_s, photo + u"$$抜いた油"_s},
                                 {u"Photo2"_s, path(u"Data/Car/gone.jpg"_s) + u"$$"_s}}) +
                notestest::Note(u"a"_s, u"2009/01/01"_s, u"オイル"_s, u"交換"_s, u"3000"_s));
        // The spec sheet is a fake and the notes book is the real one. Both are registered before
        // load() builds the window.
        shell::Books().spec = [](shell::MainWindowHost& h) {
            return std::make_unique<testsupport::FakeSpecSheet>(h);
        };
        RegisterNotesBook();
    }

    void TearDown() override
    {
        // The window goes first, while the shell state and the folder it works on still exist.
        window.reset();
        testsupport::ReleaseShellState();
        ProgramFolderTest::TearDown();
    }

    void load()
    {
        // The first history entry names the vehicle file, which is how the window opens it without
        // asking.
        mRovana::HistoryFiles[0] = car;
        window = std::make_unique<fMain>();
        ASSERT_TRUE(window->Form_Load());
        window->resize(1000, 700);
        window->show();
        EXPECT_TRUE(testsupport::SelectTabByCaption(*window, u"整備ノート"_s));
    }

    // Gives null when no notes book is open or the object is of another type.
    cNote* book() const { return dynamic_cast<cNote*>(mRovana::gobjNote.get()); }
    QTreeWidget* list() const { return book()->lvwNote(); }
    // Reads the cells from the top row down, so the result shows the order on screen as well as
    // the values.
    QStringList column(int c) const
    {
        QStringList texts;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            texts << list()->topLevelItem(i)->text(c);
        }
        return texts;
    }
    // The box is set before the handler runs, so that the handler finds the new choice. A kind the
    // box does not hold gives index -1, which clears the choice.
    void filter(const QString& kind)
    {
        QComboBox* box = book()->cmbNoteExtract();
        box->setCurrentIndex(box->findText(kind));
        book()->mctlcmbExtract_Click();
    }
    // Index 1 shows the current note as the HTML page, which page() then reads from disk.
    void view(int index)
    {
        book()->cmbNote()->setCurrentIndex(index);
        book()->mctlcmbLogType_Click();
    }
    QString page() const { return testsupport::readCp932(path(u"Data/Note.html"_s)); }

    std::unique_ptr<fMain> window;
    QString car;
    QString photo;
};

TEST_F(NotesTab, ListsTheNotesInDateOrderWithTotalAndFilter)
{
    load();
    ASSERT_NE(book(), nullptr);
    EXPECT_TRUE(book()->fraNoteBar()->isVisible());
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(list()->columnCount(), 8);
    EXPECT_EQ(column(0), (QStringList{u"2009/01/01"_s, u"2009/02/01"_s, u"2009/03/01"_s}));
    // Note c shows 2枚 although one of its files is gone: the number comes from the log, not from
    // the disk.
    EXPECT_EQ(column(6), (QStringList{u"未登録"_s, u"未登録"_s, u"2枚"_s}));
    EXPECT_EQ(book()->lblNoteTP()->text(), u"¥15,000"_s);
    QStringList kinds;
    for (int i = 0; i < book()->cmbNoteExtract()->count(); ++i) {
        kinds << book()->cmbNoteExtract()->itemText(i);
    }
    // The entry for all notes comes first, then the kinds by their first note in date order: オイル
    // from a, then タイヤ from b.
    EXPECT_EQ(kinds, (QStringList{u"すべて"_s, u"オイル"_s, u"タイヤ"_s}));
    filter(u"オイル"_s);
    EXPECT_EQ(column(0), (QStringList{u"2009/01/01"_s, u"2009/03/01"_s}));
    // The total counts every note, whatever the filter.
    EXPECT_EQ(book()->lblNoteTP()->text(), u"¥15,000"_s);
}

TEST_F(NotesTab, ThumbnailShowsThePhotoAndSitsInItsBox)
{
    load();
    list()->setCurrentItem(list()->topLevelItem(2));
    EXPECT_EQ(book()->CurrentRecord().Section, u"c"_s);
    EXPECT_FALSE(book()->imgNotePhoto()->pixmap().isNull());
    // The control's value is the photo's number, counted from 1, so two photos give the range 1 to
    // 2.
    EXPECT_EQ(book()->udNotePhoto()->Min(), 1);
    EXPECT_EQ(book()->udNotePhoto()->Max(), 2);
    const QRect thumb = book()->imgNotePhoto()->geometry();
    // A 4:3 box makes the two products equal. The tolerance of 8 allows the height to be two
    // pixels off through rounding.
    EXPECT_NEAR(thumb.height() * 4, thumb.width() * 3, 8);
    EXPECT_EQ(book()->udNotePhoto()->width(), thumb.width());
    // The control has the thumbnail's width and ends above it, so the two do not overlap.
    EXPECT_LT(book()->udNotePhoto()->geometry().bottom(), thumb.top());

    // The second photo is gone: the thumbnail empties and says so.
    ui->clear();
    // The value is set before the handler runs, as if the up arrow had just moved it from 1 to 2.
    book()->udNotePhoto()->setValue(2);
    book()->mctludPhoto_UpClick();
    EXPECT_TRUE(book()->imgNotePhoto()->pixmap().isNull());
    EXPECT_TRUE(
        ui->messageTexts().join(u' ').contains(u"が存在しないのでサムネイル表示できませんでした。"_s));

    // A note without photos clears it.
    list()->setCurrentItem(list()->topLevelItem(0));
    EXPECT_TRUE(book()->imgNotePhoto()->pixmap().isNull());
    // The upper end follows the number of photos and drops to 0, so no number of the former note
    // stays selectable.
    EXPECT_EQ(book()->udNotePhoto()->Max(), 0);
}

TEST_F(NotesTab, PhotoThatIsNoPictureIsAFailureOfTheClickNotAMissingPhoto)
{
    // The first photo is a file that holds no picture, the second the real one.
    const QString fake = path(u"Data/Car/fake.jpg"_s);
    // Three bytes under a photo's name: the file exists, so it is not missing, but there is no
    // picture to decode.
    testsupport::writeBytes(fake, QByteArray("\xff\xd8\xff", 3));
    // The entries are changed before load(), so the window reads them from the start. The fake
    // comes first because selecting a note shows photo 1.
    mIniFile::Ini_SetString(u"c"_s, u"Photo1"_s, fake + u"$$"_s, path(u"Data/Car/Note.log"_s));
    mIniFile::Ini_SetString(u"c"_s, u"Photo2"_s, photo + u"$$"_s, path(u"Data/Car/Note.log"_s));
    load();
    ui->clear();
    list()->setCurrentItem(list()->topLevelItem(2));
    EXPECT_TRUE(book()->imgNotePhoto()->pixmap().isNull());
    // One message only, that of the failed click. The text for a missing photo must not appear, as
    // it would send the user looking for a file that is there.
    EXPECT_EQ(ui->messageTexts(), QStringList{u"整備ノート　アイテムクリックエラー"_s});
    EXPECT_EQ(ui->messages.at(0).icon, platform::MsgIcon::Critical);
    EXPECT_TRUE(testsupport::readBytes(mDebug::ErrorLogPath()).contains("cNote.mctllvwLog_ItemClick"));

    ui->clear();
    // A photo that failed must not block the others of the same note.
    book()->udNotePhoto()->setValue(2);
    book()->mctludPhoto_UpClick();
    EXPECT_FALSE(book()->imgNotePhoto()->pixmap().isNull()) << "the real photo shows";
    book()->udNotePhoto()->setValue(1);
    book()->mctludPhoto_DownClick();
    EXPECT_TRUE(book()->imgNotePhoto()->pixmap().isNull());
    // The handlers show the number the control holds and do not step it themselves, so the up
    // handler with value 1 meets the fake again.
    book()->udNotePhoto()->setValue(1);
    book()->mctludPhoto_UpClick();
    // Each arrow reports its failure under its own text, in the order of the calls. The real photo
    // shown in between added no message.
    EXPECT_EQ(ui->messageTexts(), (QStringList{u"整備ノート　サムネイルダウンクリックエラー"_s,
                                               u"整備ノート　サムネイルアップクリックエラー"_s}));
}

// A FIFO nobody writes, named as a photo, would block the thumbnail at the
// start and the page's image at the close: it counts as missing instead.
TEST_F(NotesTab, APhotoThatNamesAFifoCountsAsMissingAndTheStartAndCloseFinish)
{
    // The name has to be free first, because mkfifo fails on a path that exists.
    ASSERT_TRUE(QFile::remove(photo));
    ASSERT_EQ(::mkfifo(QFile::encodeName(photo).constData(), 0644), 0);
    QElapsedTimer clock;
    // Started before load(), so that the limit at the end covers the start, the selection and the
    // close together.
    clock.start();
    load();
    list()->setCurrentItem(list()->topLevelItem(2));
    EXPECT_EQ(book()->CurrentRecord().Section, u"c"_s);
    EXPECT_TRUE(book()->imgNotePhoto()->pixmap().isNull());
    EXPECT_TRUE(
        ui->messageTexts().join(u' ').contains(u"が存在しないのでサムネイル表示できませんでした。"_s));
    // The page must not name the FIFO, since showing its image would mean opening it.
    EXPECT_FALSE(page().contains(u"oil.jpg"_s)) << page().toStdString();
    // Closed here and not left to TearDown, so that the close falls within the measured time.
    window.reset();
    EXPECT_LT(clock.elapsed(), testsupport::kPatience);
}

TEST_F(NotesTab, TheShownAndSelectedNoteStayTheSameAcrossFilterAndSort)
{
    load();
    list()->setCurrentItem(list()->topLevelItem(2));
    filter(u"オイル"_s);
    // Rows count from 1. The filter leaves a and c, so c moves from row 3 to row 2 and stays
    // marked.
    EXPECT_EQ(book()->CurrentRow(), 2);
    EXPECT_EQ(shell::ListBook::RowKey(list()->currentItem()), u"c"_s);
    // The column click puts c above a, and the mark follows the note to row 1 rather than staying
    // on row 2.
    book()->mctllvwLog_ColumnClick(1);
    EXPECT_EQ(book()->CurrentRow(), 1);
    EXPECT_EQ(shell::ListBook::RowKey(list()->currentItem()), u"c"_s);
    view(1);
    // The position 1 is the row in the filtered and sorted list, while the count 3 takes in the
    // whole log.
    EXPECT_TRUE(page().contains(u"<p>1/3 2009/03/01</p>"_s));
    EXPECT_EQ(book()->CurrentRecord().Section, u"c"_s);
    // Both photos get a tag, the missing one too.
    EXPECT_EQ(page().count(u"<img"_s), 2);
}

TEST_F(NotesTab, DeleteKeyDeletesTheMarkedNoteAndShiftDeleteNothing)
{
    load();
    list()->setCurrentItem(list()->topLevelItem(1));
    ASSERT_EQ(book()->CurrentRecord().Section, u"b"_s);
    QTest::keyClick(list(), Qt::Key_Delete, Qt::ShiftModifier);
    // No message means that Shift+Delete does not even ask.
    EXPECT_TRUE(ui->messages.empty());

    // Queued before the key is sent, because the question is asked and answered while the key is
    // being handled.
    ui->answerNextMessage(platform::MsgResult::Yes);
    QTest::keyClick(list(), Qt::Key_Delete);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, u"タイヤ 冬タイヤのログを削除しますか？"_s);
    EXPECT_EQ(column(0), (QStringList{u"2009/01/01"_s, u"2009/03/01"_s}));
    EXPECT_EQ(Ini_GetString(u"b"_s, u"Date"_s, u"<none>"_s, path(u"Data/Car/Note.log"_s)), u"<none>"_s);

    // F2 opens the marked note in the input form.
    list()->setCurrentItem(list()->topLevelItem(0));
    bool shown = false;
    // Set up before the key press, because a modal form holds up keyClick until it closes. The
    // callback closes it; if no form opens, shown stays false.
    testsupport::whenModal<QDialog>([&](QDialog& form) {
        shown = true;
        form.reject();
    });
    QTest::keyClick(list(), Qt::Key_F2);
    EXPECT_TRUE(shown);
}

TEST_F(NotesTab, AnEditedNoteStaysTheCurrentOneAcrossTheReloadAndIsTheOneDeleted)
{
    load();
    list()->setCurrentItem(list()->topLevelItem(2));
    ASSERT_EQ(book()->CurrentRecord().Section, u"c"_s);
    // Dated before every other note, it moves to the top at the reload.
    testsupport::whenModal<QDialog>([](QDialog& dialog) {
        // Casting to a reference throws when another dialog has opened, instead of giving null.
        auto& form = dynamic_cast<fNote&>(dialog);
        form.dtpDate->setDate(QDate(2008, 12, 1));
        // Note c was stored without a place and an OD, so both are filled in before the input is
        // confirmed.
        form.cmbPlace->setCurrentText(u"[ディーラー] 市内店"_s);
        form.txtOd->setText(u"15000"_s);
        form.cmdInput_Click();
    });
    book()->LogEdit();
    EXPECT_EQ(column(0).first(), u"2008/12/01"_s);
    // The new order is c, a, b. Had the mark stayed on row 3, it would now be on b, and the delete
    // below would remove the wrong note.
    EXPECT_EQ(book()->CurrentRow(), 1);
    EXPECT_EQ(shell::ListBook::RowKey(list()->currentItem()), u"c"_s);
    EXPECT_EQ(book()->CurrentRecord().Section, u"c"_s);
    // The page is made from the reloaded log, so it shows the new date and position.
    view(1);
    EXPECT_TRUE(page().contains(u"<p>1/3 2008/12/01</p>"_s));

    ui->answerNextMessage(platform::MsgResult::Yes);
    book()->LogDelete();
    QStringList left;
    mIniFile::Ini_EnumSection(left, path(u"Data/Car/Note.log"_s));
    // Sections are listed in file order, where b stands before a, not by date. Only c is gone.
    EXPECT_EQ(left, (QStringList{u"b"_s, u"a"_s}));
}

TEST_F(NotesTab, DeletingTheOnlyNoteShowsTheEmptyPage)
{
    // Replaces the three notes from SetUp before load() reads the file, so that one delete empties
    // the log.
    testsupport::writeCp932(path(u"Data/Car/Note.log"_s),
                            notestest::Note(u"a"_s, u"2009/01/01"_s, u"オイル"_s));
    load();
    view(1);
    EXPECT_TRUE(page().contains(u"1/1 2009/01/01"_s));
    ui->answerNextMessage(platform::MsgResult::Yes);
    book()->LogDelete();
    EXPECT_EQ(list()->topLevelItemCount(), 0);
    // With no notes left the total is blank, not a price of zero.
    EXPECT_TRUE(book()->lblNoteTP()->text().isEmpty());
    // The browser must leave the page of the deleted note, which would otherwise stay on view.
    EXPECT_TRUE(
        static_cast<shell::RecordingBrowser*>(book()->brwNote())->LocationURL().endsWith(u"nothing.html"_s));
}

} // namespace
