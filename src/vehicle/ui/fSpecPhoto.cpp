/*
 * Edits a copy of a vehicle's photo list in rows of title, file path and browse button. The
 * constructor lays out the rows before Form_Load fills them from m_photos, because the boxes must
 * exist by then. After that the text boxes hold the edits, and m_photos changes only when
 * cmdOK_Click has found every file named, so a cancelled dialog still gives back the photos it was
 * handed. Loading, browsing and OK each run inside Trap under their own name and caption.
 */
#include "vehicle/ui/fSpecPhoto.h"

#include "common/desktop/mFunction.h"
#include "common/failure/Trap.h"
#include "common/files/mFileOperation.h"
#include "common/text/Twips.h"
#include "common/text/cp932.h"
#include "common/ui/InputButtons.h"
#include "common/ui/StoredTextEdit.h"
#include "common/ui/cCommonDlg.h"
#include "common/ui/cTransparency.h"
#include "shell/ui/WindowTransparency.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_LONGNAMES
constexpr int32_t kOpenFlags = 2623492;

// U+FF10 is the full-width zero, so n must lie in 0 to 9: 1 gives U+FF11, "１", while 10 would give
// the full-width colon.
QString fullWidthDigit(int n)
{
    return QString(QChar(0xFF10 + n));
}

} // namespace

// CustomizeWindowHint drops the default title bar hints and only the title is asked for again, so
// no close button is requested.
fSpecPhoto::fSpecPhoto(const SpecPhotoArray& photos, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_photos(photos)
{
    setObjectName(u"fSpecPhoto"_s);
    setWindowTitle(u"スペック写真登録"_s);
    setModal(true);

    auto* rows = new QGridLayout;
    // Labels count from 1, object names and indexes from 0: row 0 reads "写真１" and its title box is
    // "txtTitle0".
    for (int i = 0; i < kPhotoCount; ++i) {
        const auto k = static_cast<size_t>(i);
        auto* label = new QLabel(u"写真"_s + fullWidthDigit(i + 1) + u"："_s, this);
        txtTitle[k] = new QLineEdit(this);
        txtTitle[k]->setObjectName(u"txtTitle"_s + QString::number(i));
        // setValidator does not take ownership, so the box is made the validator's parent and
        // deletes it.
        txtTitle[k]->setValidator(new StoredText::Validator(txtTitle[k]));
        // Room for a title such as "エンジンルーム" in the Japanese font.
        txtTitle[k]->setMinimumWidth(txtTitle[k]->fontMetrics().horizontalAdvance(u"エンジンルーム"_s) + 16);
        txtFileName[k] = new QLineEdit(this);
        txtFileName[k]->setObjectName(u"txtFileName"_s + QString::number(i));
        txtFileName[k]->setValidator(new StoredText::Validator(txtFileName[k]));
        cmdComDlg[k] = new QPushButton(u"....."_s, this);
        cmdComDlg[k]->setObjectName(u"cmdComDlg"_s + QString::number(i));
        cmdComDlg[k]->setMaximumWidth(cmdComDlg[k]->fontMetrics().horizontalAdvance(u"....."_s) * 2 + 12);
        rows->addWidget(label, i, 0);
        rows->addWidget(txtTitle[k], i, 1);
        rows->addWidget(txtFileName[k], i, 2);
        rows->addWidget(cmdComDlg[k], i, 3);
        // The row number is captured by value, since the loop variable is gone when a click
        // arrives.
        connect(cmdComDlg[k], &QPushButton::clicked, this, [this, i] { cmdComDlg_Click(i); });
    }
    // Spare width goes to the title and the path at 1 to 3; the label and button columns have no
    // stretch.
    rows->setColumnStretch(1, 1);
    rows->setColumnStretch(2, 3);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    cmdOK = new QPushButton(u"O   K"_s, this);
    cmdOK->setObjectName(u"cmdOK"_s);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(u"キャンセル"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    connect(cmdOK, &QPushButton::clicked, this, &fSpecPhoto::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &fSpecPhoto::cmdCancel_Click);
    InputButtons::FocusedButtonTakesEnter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(line);
    layout->addLayout(buttons);

    // 5790 x 3150 twips at least; the layout may need more for its fonts.
    resize(sizeHint().expandedTo(QSize(TwipsToPixels(5790), TwipsToPixels(3150))));
    Form_Load();
}

// Defined here because the header only declares cTransparency, and unique_ptr needs the complete
// type to delete it.
fSpecPhoto::~fSpecPhoto() = default;

void fSpecPhoto::Form_Load()
{
    Trap(u"fSpecPhoto.Form_Load"_s, u"スペック写真登録ウィンドウエラー"_s, [this] {
        m_transparency = MakeWindowTransparency(this);
        for (size_t i = 0; i < m_photos.size(); ++i) {
            txtTitle[i]->setText(m_photos[i].Title);
            txtFileName[i]->setText(m_photos[i].File);
        }
    });
}

void fSpecPhoto::cmdComDlg_Click(int index)
{
    Trap(u"fSpecPhoto.cmdComDlg_Click"_s, u"スペック写真登録　ファイル参照エラー"_s, [this, index] {
        QLineEdit* box = txtFileName.at(static_cast<size_t>(index));
        cCommonDlg dlg;
        dlg.setForm(this);
        // Replacing a photo starts beside the present one; a path that no longer exists falls back
        // to the general start folder.
        dlg.setInitDir(FileExists(box->text()) ? GetParentFolder(box->text()) : PhotoStartFolder());
        dlg.setDialogTitle(u"写真追加"_s);
        dlg.setFilter(PhotoFilter());
        dlg.setFilterIndex(1);
        dlg.setFlags(kOpenFlags);
        dlg.setCancelError(false);
        dlg.ShowOpen();
        // A return leaves only the lambda: the click ends, the form stays open and the box keeps
        // its text.
        if (dlg.CancelButton() || dlg.FileName().isEmpty()) {
            return;
        }
        // The dialog lets any name be typed; the page shows only these kinds.
        if (!IsPhotoKind(dlg.FileName())) {
            MsgBox(PhotoKindRefused(), platform::MsgIcon::Exclamation, platform::MsgButtons::OK, u"警告"_s, 0,
                   this);
            return;
        }
        // The path is stored in the vehicle data file as CP932 text.
        if (!cp932::canEncode(dlg.FileName())) {
            MsgBox(u"このファイルの名前には保存できない文字が含まれています。\n"_s + dlg.FileName(),
                   platform::MsgIcon::Exclamation, platform::MsgButtons::OK, u"警告"_s, 0, this);
            return;
        }
        // Reached only after both checks, so a refused file changes neither the box nor the
        // remembered folder.
        box->setText(dlg.FileName());
        RememberPhotoFolder(dlg.FileName());
    });
}

// Works in two passes, checking all rows before copying any, so a missing file in the last row
// leaves m_photos wholly unchanged. A row with a blank path passes the check, which lets a title
// stand without a file.
void fSpecPhoto::cmdOK_Click()
{
    Trap(u"fSpecPhoto.cmdOK_Click"_s, u"スペック写真登録エラー"_s, [this] {
        for (QLineEdit* box : txtFileName) {
            if (!box->text().trimmed().isEmpty() && !FileExists(box->text())) {
                MsgBox(u"指定したファイルが存在しません"_s, platform::MsgIcon::Critical,
                       platform::MsgButtons::OK, u"警告"_s, 0, this);
                // Only the first missing file is reported; the focus shows which row it was.
                box->setFocus();
                return;
            }
        }
        for (size_t i = 0; i < m_photos.size(); ++i) {
            m_photos[i].Title = txtTitle[i]->text();
            m_photos[i].File = txtFileName[i]->text();
        }
        // Comes after the copy, because a caller reads photos() once the dialog has been accepted.
        accept();
    });
}

void fSpecPhoto::cmdCancel_Click()
{
    reject();
}
