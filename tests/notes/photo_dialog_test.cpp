/*
 * Drives the photo dialog through its widgets and handlers and checks what it accepts, offers and
 * returns. The table tests put a file name in the box, run the OK handler and compare the dialog's
 * result with the messages the fixture recorded. The browsing tests queue the file chooser's
 * answer before they run the handler that asks for it. The editing tests change the comment or
 * send keys and read the photo back through Result().
 */
#include "common/desktop/mFunction.h"
#include "notes_fixture.h"
#include "support/RowName.h"

#include "notes/ui/fNotePhoto.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

struct AcceptCase {
    const char* name;
    const char16_t* file;    ///< relative to the program folder; "" as typed
    const char16_t* message; ///< nullptr: accepted
};
void PrintTo(const AcceptCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

// ProgramFolderTest is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PhotoDialogCheck : public testsupport::ProgramFolderTest,
                         public ::testing::WithParamInterface<AcceptCase>
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The files hold just an x, so whether a name is accepted depends on its ending and on the
        // file being there, not on a picture inside.
        for (const char16_t* name : {u"photo.JPG", u"photo.gif", u"photo.jpeg", u"photo.png", u"photo.Bmp",
                                     u"photo.tif", u"photo"}) {
            testsupport::writeCp932(path(QString::fromUtf16(name)), u"x"_s);
        }
    }
};

TEST_P(PhotoDialogCheck, RefusesWithTheFirstFailingCheck)
{
    const AcceptCase& c = GetParam();
    fNotePhoto dialog(nullptr);
    const QString typed = QString::fromUtf16(c.file);
    // A blank name is entered as it is, since path() would put the folder in front and the check
    // for a blank name would not be reached.
    dialog.txtFileName->setText(typed.trimmed().isEmpty() ? typed : path(typed));
    dialog.cmdOK_Click();
    if (!c.message) {
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(ui->messages.empty());
        return;
    }
    // A refusal leaves the result at Rejected, the value a new dialog starts with.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // Exactly one message: a blank name is no existing file either, but the first check that fails
    // ends the handler.
    ASSERT_EQ(ui->messages.size(), 1U);
    EXPECT_EQ(ui->messages.front().text, QString::fromUtf16(c.message));
    EXPECT_EQ(ui->messages.front().title, u"警告"_s);
}

// Upper and mixed case endings pass, and a name without an ending gets the same refusal as an
// unsupported kind.
INSTANTIATE_TEST_SUITE_P(
    Table, PhotoDialogCheck,
    ::testing::Values(
        AcceptCase{"Blank", u"  ", u"ファイル名が入力されていません"},
        AcceptCase{"Missing", u"gone.jpg", u"指定したファイルが存在しません"},
        AcceptCase{"Folder", u"Data", u"指定したファイルが存在しません"},
        AcceptCase{"Tiff", u"photo.tif",
                   u"指定したファイルは、対応していないファイルです。\n対応している画像の種類は jpg, "
                   u"jpeg, gif, png, bmp です。"},
        AcceptCase{"NoExtension", u"photo",
                   u"指定したファイルは、対応していないファイルです。\n対応している画像の種類は jpg, "
                   u"jpeg, gif, png, bmp です。"},
        // What the image reader of this platform shows is accepted.
        AcceptCase{"Jpeg", u"photo.jpeg", nullptr}, AcceptCase{"Png", u"photo.png", nullptr},
        AcceptCase{"MixedCaseBmp", u"photo.Bmp", nullptr}, AcceptCase{"UpperCaseJpg", u"photo.JPG", nullptr},
        AcceptCase{"Gif", u"photo.gif", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

using PhotoDialogEdit = testsupport::ProgramFolderTest;

TEST_F(PhotoDialogEdit, BrowsingOffersTheAcceptedKindsFromThePicturesFolder)
{
    fNotePhoto dialog(nullptr);
    // No file, as when the chooser is cancelled. The answer must be queued first, because the
    // handler asks and goes on within the same call.
    ui->answerNextFile(std::nullopt);
    dialog.cmdComDlg_Click();
    ASSERT_EQ(ui->fileRequests.size(), 1u);
    EXPECT_EQ(ui->fileRequests[0].filter, PhotoFilter());
    EXPECT_EQ(ui->fileRequests[0].initDir, GetPicturesFolder());
    for (const char16_t* name : {u"a.jpg", u"b.JPEG", u"c.gif", u"d.png", u"e.bmp"}) {
        EXPECT_TRUE(IsPhotoKind(QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();
    }
    // Only the ending of the file's own name counts: "a.jpg.txt" is a txt, "jpg" has no ending,
    // and in "dir.jpg/file" the dot belongs to the folder.
    for (const char16_t* name : {u"a.tif", u"a.webp", u"jpg", u"a.jpg.txt", u"dir.jpg/file"}) {
        EXPECT_FALSE(IsPhotoKind(QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();
    }
}

TEST_F(PhotoDialogEdit, AnEmptyBoxBrowsesFromTheFolderOfTheLastPhotoChosen)
{
    testsupport::writeBytes(path(u"camera/rear.jpg"_s), "jpg");
    {
        // This dialog is destroyed without being accepted, so the folder is remembered from the
        // choice alone and outside the dialog object.
        fNotePhoto first(nullptr);
        ui->answerNextFile(path(u"camera/rear.jpg"_s));
        first.cmdComDlg_Click();
    }
    fNotePhoto next(nullptr);
    ui->answerNextFile(std::nullopt);
    next.cmdComDlg_Click();
    ASSERT_EQ(ui->fileRequests.size(), 2u);
    EXPECT_EQ(ui->fileRequests[1].initDir, path(u"camera"_s));
}

TEST_F(PhotoDialogEdit, FillsFromTheRowAndTakesTheCommentAsTypedAlsoWhenCleared)
{
    const QString file = path(u"a.jpg"_s);
    testsupport::writeCp932(file, u"x"_s);
    {
        fNotePhoto dialog(nullptr, notes::NotePhoto{file, u"一<>二"_s});
        EXPECT_EQ(dialog.windowTitle(), u"写真編集"_s);
        // A stored <> is shown as a line break and turned back into <> by OK.
        EXPECT_EQ(dialog.txtComment->toPlainText(), u"一\n二"_s);
        dialog.txtComment->setPlainText(u"三\n$$四"_s);
        dialog.cmdOK_Click();
        // The typed $$ shrinks to one $, because in the stored entry it would end the comment:
        // 三<>$$四 would be read back as 三<> only.
        EXPECT_EQ(dialog.Result(), (notes::NotePhoto{file, u"三<>$四"_s}));
    }
    {
        // A run of three "$" must not leave a separator behind either.
        fNotePhoto dialog(nullptr, notes::NotePhoto{file, QString()});
        dialog.txtComment->setPlainText(u"価格 a$$$b 円"_s);
        dialog.cmdOK_Click();
        EXPECT_EQ(dialog.Result().comment, u"価格 a$b 円"_s);
        // Replacing each $$ just once would turn $$$ into $$, and parsing would cut the comment to
        // "価格 a". The round trip shows that the whole text comes back.
        EXPECT_EQ(notes::ParsePhoto(notes::PhotoEntry(dialog.Result())).comment, u"価格 a$b 円"_s);
    }
    // An emptied box must replace the old comment 古い rather than count as no change.
    fNotePhoto dialog(nullptr, notes::NotePhoto{file, u"古い"_s});
    dialog.txtComment->clear();
    dialog.cmdOK_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Result().comment, QString());
}

TEST_F(PhotoDialogEdit, EnterStartsACommentLineAndElsewhereAccepts)
{
    const QString file = path(u"a.jpg"_s);
    testsupport::writeCp932(file, u"x"_s);
    fNotePhoto dialog(nullptr, notes::NotePhoto{file, u"一"_s});
    dialog.show();
    dialog.activateWindow();
    // A widget gets the focus only in an active window, so the test waits for that before it sets
    // the focus and sends keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, testsupport::kPatience));
    dialog.txtComment->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.txtComment->hasFocus(); }, testsupport::kPatience));
    // OK is the default button only while the focus is outside the comment box. Here Return has to
    // add a line and leave the dialog open.
    EXPECT_FALSE(dialog.cmdOK->isDefault());
    QTest::keyClick(dialog.txtComment, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.txtComment->toPlainText().count(u'\n'), 1);

    dialog.txtFileName->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.txtFileName->hasFocus(); }, testsupport::kPatience));
    EXPECT_TRUE(dialog.cmdOK->isDefault());
    // A line edit passes Return on to the dialog, which clicks its default button, so OK must have
    // become the default again by now.
    QTest::keyClick(dialog.txtFileName, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Result().path, file);
}

} // namespace
