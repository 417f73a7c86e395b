/*
 * Builds the dialog for entering or editing one maintenance note and saves it to the vehicle's
 * log. One private constructor serves both uses: it creates the widgets, fills the lists from the
 * item catalogue, lays a stored note over them when editing, and connects the signals last. The
 * photo list widget is the only store of the photos until saving. cmdInput_Click gathers all boxes
 * into one Form::Input, which Form::Check must pass before Form::Save writes it. The dialog is
 * accepted only after a save that worked.
 */
#include "notes/ui/fNote.h"

#include "catalog/mItemEditor.h"
#include "common/failure/Platform.h"
#include "common/failure/Trap.h"
#include "common/files/mFileOperation.h"
#include "common/ini/StoredText.h"
#include "common/text/Clock.h"
#include "common/ui/DateBox.h"
#include "common/ui/EntryFocus.h"
#include "common/ui/FormFont.h"
#include "common/ui/FormLayout.h"
#include "common/ui/InputButtons.h"
#include "common/ui/KeptDate.h"
#include "common/ui/cTransparency.h"
#include "notes/ui/fNotePhoto.h"
#include "shell/ui/WindowTransparency.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace
{

// Makes a right-aligned box for a whole number of up to six digits, so typing can give 0 to
// 999999. The pattern also lets the box be empty, and it turns down full-width digits, as the hint
// beside the box says. The box is the validator's parent and deletes it.
QLineEdit* digitsBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight);
    box->setMaxLength(6);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), box));
    return box;
}

/// The folder of a stored photo path, "/" or "\" separated; a Windows path
/// copied from elsewhere is shown as it stands.
std::pair<QString, QString> splitPath(const QString& path)
{
    // The later of the two separators counts, so a path that mixes them is still cut before the
    // file name: "C:\a/b.jpg" gives "C:\a" and "b.jpg".
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (cut < 0) {
        // Without a separator the whole text is the file name and the folder is empty.
        return {QString(), path};
    }
    // A separator at the very start is itself the folder: "/a.jpg" gives "/" and "a.jpg", where
    // left(0) would give an empty folder. "/p/a.jpg" has its cut at 2 and gives "/p" and "a.jpg".
    return {cut == 0 ? path.left(1) : path.left(cut), path.mid(cut + 1)};
}

} // namespace

// No record means a new note; nullopt is what sets m_edit to false.
fNote::fNote(QWidget* owner, QString logFile) : fNote(owner, std::move(logFile), std::nullopt, {}) {}

fNote::fNote(QWidget* owner, QString logFile, const notes::NoteRecord& edited, const LoadedRecord& loaded)
    : fNote(owner, std::move(logFile), std::optional<notes::NoteRecord>(edited), loaded)
{
}

fNote::fNote(QWidget* owner, QString logFile, const std::optional<notes::NoteRecord>& edited,
             const LoadedRecord& loaded)
    : QDialog(owner), m_logFile(std::move(logFile)), m_edit(edited.has_value())
{
    // Kept for Save, which gets it through m_state. For a new note it is an empty LoadedRecord.
    m_state.record = loaded;
    setWindowTitle(m_edit ? u"整備ノート修正"_s : u"整備ノート入力"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(544, 308);
    setFont(FormFont());
    auto* grid = new QGridLayout(this);
    // Qt's Tab key follows the order in which widgets are created, so the order of these three
    // calls, and of the boxes within them, is also the order of entry.
    CreateFields(*grid);
    CreatePhotoAndMemo(*grid);
    CreateButtons(*grid);
    // The photo list's columns are fitted to the width the layout gives it.
    grid->activate();
    FormLayout::FitColumns(lvwPhoto, {1350, 1200});
    EntryFocus::SelectAllOnFocus(txtPrice);
    EntryFocus::SelectAllOnFocus(txtOd);
    // Enter in the memo starts a new line; elsewhere it saves.
    EntryFocus::MemoTakesEnter(txtMemo, cmdInput);
    InputButtons::FocusedButtonTakesEnter(this);
    m_transparency = MakeWindowTransparency(this);

    // The lists must come before the record, because filling them selects their first entries and
    // would overwrite the stored texts. The signals are connected after both, so none of this
    // form's handlers runs while it is being filled.
    FillLists();
    if (edited) {
        ShowRecord(*edited);
    }
    WireControls();
}

void fNote::CreateFields(QGridLayout& grid)
{
    // Label, box, and the half-width hint after the two number boxes.
    auto* fields = new QGridLayout;
    fields->setColumnStretch(1, 1);
    dtpDate = new DateBox(this);
    dtpDate->setObjectName(u"dtpDate"_s);
    dtpDate->setDate(Clock::today());
    dtpDate->setMinimumWidth(112);
    cmbAssortment = new QComboBox(this);
    cmbAssortment->setObjectName(u"cmbAssortment"_s);
    cmbContent = new QComboBox(this);
    cmbContent->setObjectName(u"cmbContent"_s);
    cmbPlace = new QComboBox(this);
    cmbPlace->setObjectName(u"cmbPlace"_s);
    // A text that is not in the list may be typed, but NoInsert keeps it from becoming an entry.
    // The size policy asks for room for eight characters and not for the longest entry, so a long
    // shop text cannot push the other fields out of this fixed-size form.
    for (QComboBox* box : {cmbAssortment, cmbContent, cmbPlace}) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
        EntryFocus::ShowStartUnfocused(box->lineEdit());
    }
    txtPrice = digitsBox(this, u"txtPrice"_s);
    txtOd = digitsBox(this, u"txtOd"_s);
    // Column 2 is for the hint. A box without one spans columns 1 and 2, and a box with one keeps
    // to column 1. The buddy makes a caption's Alt key move to its box.
    const auto row = [&](int r, const QString& caption, QWidget* box, bool hint) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(box);
        fields->addWidget(label, r, 0);
        fields->addWidget(box, r, 1, 1, hint ? 1 : 2);
        if (hint) {
            fields->addWidget(new QLabel(u"（半角数字）"_s, this), r, 2);
        }
    };
    row(0, u"実施日(&D)："_s, dtpDate, false);
    row(1, u"種別(&A)："_s, cmbAssortment, false);
    row(2, u"内容(&C)："_s, cmbContent, false);
    row(3, u"実施場所(&S)："_s, cmbPlace, false);
    row(4, u"費用(&P)："_s, txtPrice, true);
    row(5, u"総走行距離(O)："_s, txtOd, true);
    lblDateKept = KeptDate::NewLabel(this);
    fields->addWidget(lblDateKept, 6, 0, 1, 3);
    // The empty row 7 takes the spare height, so the fields stay together at the top.
    fields->setRowStretch(7, 1);
    grid.addLayout(fields, 0, 0, 2, 1);
    grid.setColumnStretch(0, 6);
    grid.setColumnStretch(1, 5);
}

void fNote::CreatePhotoAndMemo(QGridLayout& grid)
{
    auto* right = new QVBoxLayout;
    auto* lblPhoto = new QLabel(u"写真(&I)："_s, this);
    right->addWidget(lblPhoto);
    lvwPhoto = new QTreeWidget(this);
    lblPhoto->setBuddy(lvwPhoto);
    lvwPhoto->setObjectName(u"lvwPhoto"_s);
    lvwPhoto->setHeaderLabels({u"画像フォルダ"_s, u"ファイル名"_s, u"コメント"_s});
    lvwPhoto->setRootIsDecorated(false);
    // The photo list and the memo have the same stretch, so they share the height the buttons and
    // captions leave.
    right->addWidget(lvwPhoto, 1);
    auto* photoButtons = new QHBoxLayout;
    cmdPhotoAdd = new QPushButton(u"追加"_s, this);
    cmdPhotoEdit = new QPushButton(u"編集"_s, this);
    cmdPhotoRemove = new QPushButton(u"削除"_s, this);
    cmdPhotoAdd->setObjectName(u"cmdPhotoAdd"_s);
    cmdPhotoEdit->setObjectName(u"cmdPhotoEdit"_s);
    cmdPhotoRemove->setObjectName(u"cmdPhotoRemove"_s);
    for (QPushButton* b : {cmdPhotoAdd, cmdPhotoEdit, cmdPhotoRemove}) {
        photoButtons->addWidget(b);
    }
    right->addLayout(photoButtons);
    auto* lblMemo = new QLabel(u"メモ(&M)："_s, this);
    right->addWidget(lblMemo);
    txtMemo = new QPlainTextEdit(this);
    lblMemo->setBuddy(txtMemo);
    right->addWidget(txtMemo, 1);
    grid.addLayout(right, 0, 1, 2, 1);
}

void fNote::CreateButtons(QGridLayout& grid)
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    grid.addWidget(line, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    cmdInput = new QPushButton(m_edit ? u"編集"_s : u"入力"_s, this);
    cmdInput->setObjectName(u"cmdInput"_s);
    // As the default button it is the one Enter presses in a field that does not use the key
    // itself.
    cmdInput->setDefault(true);
    cmdCancel = new QPushButton(u"キャンセル"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    buttons->addStretch(1);
    buttons->addWidget(cmdInput);
    buttons->addWidget(cmdCancel);
    grid.addLayout(buttons, 3, 0, 1, 2);
}

void fNote::FillLists()
{
    Trap(u"fNote.Form_Load"_s, u"整備ノート入力・編集エラー"_s, [this] {
        mItemEditor::GetCategory();
        // The catalogue hands over its results in shared lists that the calls below fill again, so
        // the loop runs over its own copy of the categories.
        const QStringList categories = mItemEditor::CategoryList;
        for (int32_t i = 0; i < categories.size(); ++i) {
            if (categories.at(i) == u"整備ノート"_s) {
                mItemEditor::GetSubCategory(categories.at(i));
                cmbAssortment->addItems(mItemEditor::SubCategoryList);
            } else if (categories.at(i) == u"ショップ"_s) {
                // Shops are looked up by the category's position, not by its name, so i must stay
                // the index into CategoryList.
                mItemEditor::ShopList(i, *cmbPlace);
            }
        }
        // An empty kind list leaves the form usable with typed texts.
        if (cmbAssortment->count() > 0) {
            // Setting the index in code does not send activated, so the contents of the first kind
            // are filled in by hand.
            cmbAssortment->setCurrentIndex(0);
            FillContents(cmbAssortment->currentText());
        }
    });
}

void fNote::ShowRecord(const notes::NoteRecord& edited)
{
    // What is stored is shown and kept, also a kind or content the
    // catalogue lacks.
    m_section = edited.Section;
    m_keptDate.Show(dtpDate, lblDateKept, edited.Date, u"実施日"_s);
    cmbAssortment->setCurrentText(edited.Assortment);
    // Must stand between the two texts: it clears the content box and selects the first entry of
    // the kind, so the stored content can be set only afterwards.
    FillContents(edited.Assortment);
    cmbContent->setCurrentText(edited.Content);
    cmbPlace->setCurrentText(edited.Place);
    txtPrice->setText(QString::number(edited.Price));
    txtOd->setText(QString::number(edited.Od));
    for (const notes::NotePhoto& photo : edited.Photos) {
        // The count is one past the last row, which makes SetPhotoRow append.
        SetPhotoRow(lvwPhoto->topLevelItemCount(), photo);
    }
    txtMemo->setPlainText(StoredText::StoredToMemo(edited.Memo));
}

void fNote::WireControls()
{
    // A long shop text shows from its start, its kind first.
    for (QComboBox* box : {cmbAssortment, cmbContent, cmbPlace}) {
        box->lineEdit()->setCursorPosition(0);
    }
    // A kind the user picks replaces the whole content list, and with it the content entered so
    // far.
    connect(cmbAssortment, &QComboBox::activated, this,
            [this] { FillContents(cmbAssortment->currentText()); });
    connect(cmdInput, &QPushButton::clicked, this, [this] { cmdInput_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdPhotoAdd, &QPushButton::clicked, this, [this] { cmdPhotoAdd_Click(); });
    connect(cmdPhotoEdit, &QPushButton::clicked, this, [this] { cmdPhotoEdit_Click(); });
    connect(cmdPhotoRemove, &QPushButton::clicked, this, [this] { cmdPhotoRemove_Click(); });
    // A row chosen by click or by the arrow keys becomes the photo that
    // 編集 and 削除 act on.
    const auto choose = [this](QTreeWidgetItem* item) {
        // Qt passes null when no row is current any more; the last choice then stands. The number
        // is one more than the row, because 0 means that no photo is chosen.
        if (item != nullptr) {
            m_selectedPhoto = lvwPhoto->indexOfTopLevelItem(item) + 1;
        }
    };
    // Both signals are needed: a click on the row that is already current does not change the
    // current item, and the arrow keys do not click.
    connect(lvwPhoto, &QTreeWidget::itemClicked, this, choose);
    connect(lvwPhoto, &QTreeWidget::currentItemChanged, this, choose);
}

fNote::~fNote() = default;

void fNote::FillContents(const QString& kind)
{
    Trap(u"fNote.cmbAssortmet_Click"_s, u"整備ノート　サブカテゴリークリックエラー"_s, [&] {
        cmbContent->clear();
        // The result arrives in the shared ItemList, so it is read straight away, before another
        // catalogue call fills it again. A kind without items leaves the content list empty and
        // the text free to type.
        mItemEditor::GetItemList(kind);
        for (const mItemEditor::CatalogItem& item : mItemEditor::ItemList) {
            cmbContent->addItem(item.Name);
        }
        if (cmbContent->count() > 0) {
            cmbContent->setCurrentIndex(0);
        }
    });
}

// Writes a photo into a row, or appends one when the row does not exist yet, so adding and editing
// share it. The columns show the path in two parts, but the whole path is kept as data of the
// first column: the parts alone would not tell which separator stood between them.
void fNote::SetPhotoRow(int row, const notes::NotePhoto& photo)
{
    QTreeWidgetItem* item = lvwPhoto->topLevelItem(row);
    if (item == nullptr) {
        item = new QTreeWidgetItem(lvwPhoto);
    }
    const auto [folder, name] = splitPath(photo.path);
    item->setText(0, folder);
    item->setText(1, name);
    item->setText(2, photo.comment);
    item->setData(0, Qt::UserRole, photo.path);
}

QList<notes::NotePhoto> fNote::Photos() const
{
    QList<notes::NotePhoto> photos;
    // Row order is the order in which the photos are handed over for saving. The path comes from
    // the stored data, so it is unchanged by the split, and the comment comes from its column.
    for (int i = 0; i < lvwPhoto->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvwPhoto->topLevelItem(i);
        photos.append({item->data(0, Qt::UserRole).toString(), item->text(2)});
    }
    return photos;
}

void fNote::cmdPhotoAdd_Click()
{
    fNotePhoto dialog(this);
    // A cancelled dialog leaves the list as it was.
    if (dialog.exec() == QDialog::Accepted) {
        SetPhotoRow(lvwPhoto->topLevelItemCount(), dialog.Result());
    }
}

void fNote::cmdPhotoEdit_Click()
{
    Trap(u"fNote.cmdPhotoEdit_Click"_s, u"整備ノート　写真編集エラー"_s, [this] {
        // With nothing chosen, 0 becomes row -1 and the test below ends the handler. The upper
        // bound catches a number beyond the rows there are.
        const int row = m_selectedPhoto - 1;
        if (row < 0 || row >= lvwPhoto->topLevelItemCount()) {
            return;
        }
        fNotePhoto dialog(this, Photos().at(row));
        if (dialog.exec() == QDialog::Accepted) {
            SetPhotoRow(row, dialog.Result());
        }
    });
}

void fNote::cmdPhotoRemove_Click()
{
    const int row = m_selectedPhoto - 1;
    if (row < 0 || row >= lvwPhoto->topLevelItemCount()) {
        return;
    }
    {
        // The row that takes the removed one's place is not chosen by it:
        // a second 削除 removes nothing until a row is clicked.
        const QSignalBlocker blocker(lvwPhoto);
        // Taking the item out of the tree passes its ownership to the caller, so it has to be
        // deleted here.
        delete lvwPhoto->takeTopLevelItem(row);
        lvwPhoto->setCurrentItem(nullptr);
        lvwPhoto->clearSelection();
    }
    // The signals were blocked, so the choice is taken back by hand. Otherwise the old number
    // would now mean the photo that moved up.
    m_selectedPhoto = 0;
}

QWidget* fNote::FieldBox(notes::Form::Field field) const
{
    switch (field) {
    case notes::Form::Field::Assortment:
        return cmbAssortment;
    case notes::Form::Field::Content:
        return cmbContent;
    case notes::Form::Field::Place:
        return cmbPlace;
    case notes::Form::Field::Price:
        return txtPrice;
    case notes::Form::Field::Od:
        return txtOd;
    }
    // A field without a box here gives null, and the caller then leaves the focus where it is.
    return nullptr;
}

void fNote::cmdInput_Click()
{
    // Asked before anything is gathered, so a date box that holds back the save stops it with no
    // message from here and nothing written.
    if (DateBox::HoldsBackSave(this)) {
        return;
    }
    notes::Form::Input in;
    in.edit = m_edit;
    in.editSection = m_section;
    in.date = dtpDate->date();
    // Goes along with the box's own date, so that Check and Save have both.
    in.keptDate = m_keptDate.Kept();
    in.assortment = cmbAssortment->currentText();
    in.content = cmbContent->currentText();
    in.place = cmbPlace->currentText();
    in.price = txtPrice->text();
    in.od = txtOd->text();
    in.photos = Photos();
    in.memo = txtMemo->toPlainText();
    // One refusal is shown at a time. The focus moves after the message has been closed, to the
    // box that has to be corrected.
    if (const std::optional<notes::Form::Refusal> refusal = notes::Form::Check(in)) {
        MsgBox(refusal->message, platform::MsgIcon::None, platform::MsgButtons::OK, {}, 0, this);
        if (QWidget* box = FieldBox(refusal->field)) {
            box->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    // Trap gives false when Save fails. The dialog then stays open with everything that was typed,
    // and the user can try again or cancel.
    const bool saved = Trap(u"fNote.cmdInput_Click"_s, windowTitle() + u"エラー"_s,
                            [&] { notes::Form::Save(in, m_logFile, m_state, Clock::now()); });
    if (saved) {
        accept();
    }
}
