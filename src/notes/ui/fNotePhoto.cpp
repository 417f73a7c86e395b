/*
 * Lets the user name one picture file, write a comment for it and hand back the pair once the file
 * has passed the checks. The constructor builds the controls, fills them from a given photo and
 * connects the buttons. Browsing changes only the file name box and the remembered folder, so a
 * picked file meets the same checks on OK as a typed one. cmdOK_Click sets m_result just before it
 * accepts, so Result() is to be read after acceptance.
 */
#include "notes/ui/fNotePhoto.h"

#include "common/desktop/mFunction.h"
#include "common/failure/Platform.h"
#include "common/failure/Trap.h"
#include "common/files/mFileOperation.h"
#include "common/ini/StoredText.h"
#include "common/ui/EntryFocus.h"
#include "common/ui/FormFont.h"
#include "common/ui/InputButtons.h"
#include "common/ui/cCommonDlg.h"
#include "common/ui/cTransparency.h"
#include "shell/ui/WindowTransparency.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

const QString kWarning = u"警告"_s;

void warn(QWidget* owner, const QString& message)
{
    MsgBox(message, platform::MsgIcon::Critical, platform::MsgButtons::OK, kWarning, 0, owner);
}

} // namespace

// The widgets have this dialog as parent, so Qt deletes them with it. The inner row layouts start
// without a parent; addLayout hands them over.
fNotePhoto::fNotePhoto(QWidget* owner, const std::optional<notes::NotePhoto>& photo) : QDialog(owner)
{
    setWindowTitle(photo ? u"写真編集"_s : u"写真追加"_s);
    // CustomizeWindowHint drops the default title bar buttons and leaves just the title, so the
    // dialog is left through its own buttons or the keyboard.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(386, 210);
    setFont(FormFont());
    auto* layout = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    auto* fileLabel = new QLabel(u"ファイル名(&F)："_s, this);
    txtFileName = new QLineEdit(this);
    txtFileName->setObjectName(u"txtFileName"_s);
    fileLabel->setBuddy(txtFileName);
    cmdComDlg = new QPushButton(u"....."_s, this);
    cmdComDlg->setObjectName(u"cmdComDlg"_s);
    cmdComDlg->setFixedWidth(32);
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(txtFileName, 1);
    fileRow->addWidget(cmdComDlg);
    layout->addLayout(fileRow);
    auto* commentLabel = new QLabel(u"コメント(&C)："_s, this);
    txtComment = new QPlainTextEdit(this);
    txtComment->setObjectName(u"txtComment"_s);
    commentLabel->setBuddy(txtComment);
    layout->addWidget(commentLabel);
    layout->addWidget(txtComment, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    auto* buttons = new QHBoxLayout;
    cmdOK = new QPushButton(u"O   K"_s, this);
    cmdOK->setObjectName(u"cmdOK"_s);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(u"キャンセル"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    EntryFocus::SelectAllOnFocus(txtFileName);
    // Enter in the comment starts a new line; elsewhere it accepts.
    EntryFocus::MemoTakesEnter(txtComment, cmdOK);
    InputButtons::FocusedButtonTakesEnter(this);
    Trap(u"fNotePhoto.Form_Load"_s, u"整備ノート　写真追加・編集ウィンドウ　オープンエラー"_s, [&] {
        m_transparency = MakeWindowTransparency(this);
        if (photo) {
            txtFileName->setText(photo->path);
            // Stored comment lines are joined with "<>". This brings back the line breaks that
            // cmdOK_Click joins again on acceptance, so the two conversions have to stay a pair.
            txtComment->setPlainText(StoredText::StoredToMemo(photo->comment));
        }
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdComDlg, &QPushButton::clicked, this, [this] { cmdComDlg_Click(); });
}

// Defined here because the header only declares cTransparency, and the unique_ptr needs the
// complete type to delete it.
fNotePhoto::~fNotePhoto() = default;

void fNotePhoto::cmdComDlg_Click()
{
    Trap(u"fNotePhoto.cmdComDlg_Click"_s, u"写真追加　ファイル参照エラー"_s, [this] {
        cCommonDlg dialog;
        dialog.setForm(this);
        dialog.setCancelError(true);
        dialog.setDialogTitle(u"写真追加"_s);
        dialog.setFilter(PhotoFilter());
        dialog.setFilterIndex(1);
        dialog.setMaxFileSize(32000);
        const QString typed = txtFileName->text();
        if (!typed.trimmed().isEmpty() && mFileOperation::FolderExists(typed)) {
            dialog.setInitDir(mFileOperation::GetParentFolder(typed));
        } else if (!typed.trimmed().isEmpty() && mFileOperation::FileExists(typed)) {
            dialog.setFileName(typed);
        } else {
            dialog.setInitDir(PhotoStartFolder());
        }
        dialog.ShowOpen();
        // After a cancel or an empty name, both the box and the remembered folder stay as they
        // were.
        if (!dialog.CancelButton() && !dialog.FileName().isEmpty()) {
            txtFileName->setText(dialog.FileName());
            RememberPhotoFolder(dialog.FileName());
        }
    });
}

void fNotePhoto::cmdOK_Click()
{
    Trap(u"fNotePhoto.cmdOK_Click"_s, u"整備ノート　写真追加・編集エラー"_s, [this] {
        const QString file = txtFileName->text();
        // Trimming serves this blank test alone; the later checks and the result use the text
        // untrimmed. Each return leaves the lambda without accept(), so the dialog stays open for
        // a correction.
        if (file.trimmed().isEmpty()) {
            warn(this, u"ファイル名が入力されていません"_s);
            return;
        }
        if (!mFileOperation::FileExists(file) || mFileOperation::FolderExists(file)) {
            warn(this, u"指定したファイルが存在しません"_s);
            return;
        }
        if (!IsPhotoKind(file)) {
            warn(this, PhotoKindRefused());
            return;
        }
        // The lines are joined before WithoutPhotoSeparator runs, so that step works on the stored
        // form. A comment of nothing but whitespace becomes an empty string.
        const QString comment =
            txtComment->toPlainText().trimmed().isEmpty()
                ? QString()
                : StoredText::WithoutPhotoSeparator(StoredText::MemoToStored(txtComment->toPlainText()));
        m_result = {file, comment};
        accept();
    });
}
