/*
 * Shows the dialog in which a purchase is entered or corrected, and saves it to the book's log.
 * The constructor builds the controls and fills them from the item catalogue; the caller may then
 * call LockCategory or PrepareEdit before exec. Category, sub-category, maker and goods form a
 * cascade: choosing one refills those after it, down to the quantity, unit and price of the goods.
 * On OK the raw entries are gathered, checked and saved; on cancel the book's cancel flag is set,
 * which the book takes once exec has returned.
 */
#include "purchase/ui/fPurchase.h"

#include "catalog/mItemEditor.h"
#include "common/desktop/mFunction.h"
#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/files/mFileOperation.h"
#include "common/text/Clock.h"
#include "common/text/Twips.h"
#include "common/text/mFormat.h"
#include "common/ui/DateBox.h"
#include "common/ui/EntryFocus.h"
#include "common/ui/FormFont.h"
#include "common/ui/FormLayout.h"
#include "common/ui/InputButtons.h"
#include "common/ui/KeptDate.h"
#include "common/ui/StoredPicture.h"
#include "common/ui/StoredTextEdit.h"
#include "common/ui/cCommonDlg.h"
#include "common/ui/cTransparency.h"
#include "purchase/PurchaseList.h"
#include "purchase/PurchaseLog.h"
#include "purchase/ui/cPurchase.h"
#include "shell/ui/WindowTransparency.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;
namespace Form = purchase::Form;

namespace
{

const QString kNewButton = u"入力"_s;
const QString kEditButton = u"編集"_s;

// Left column: captions at 120, boxes from 1980; right column: captions at
// 4470, boxes from 5670. The Japanese captions need that much room in the
// fonts found on Linux ("サブカテゴリー(B)：" is the widest), and the left
// boxes are as wide as the right column leaves them, so a goods name such as
// "エンジンオイル 0W-20" shows whole.
constexpr int32_t kLeftBox = 1980;
// The left boxes end at 1980 + 2430 = 4410, which leaves 60 twips before the right captions at
// 4470.
constexpr int32_t kLeftWidth = 2430;
constexpr int32_t kRightCaption = 4470;
constexpr int32_t kRightBox = 5670;
// The distance from one row to the next; with boxes 315 high, 75 twips stay free between them.
constexpr int32_t kRow = 390;
constexpr int32_t kTop = 120;
constexpr int32_t kHeight = 315;

void place(QWidget* w, int32_t left, int32_t top, int32_t width, int32_t height)
{
    // Layout figures in this form are twips, and they become pixels here or in TwipsToPixels.
    // Passing pixels would scale them a second time.
    w->setGeometry(TwipsRectToPixels({left, top, width, height}));
}

QLabel* caption(QWidget* parent, const QString& text, int32_t left, int32_t top, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    // Sized to its text before it is moved, because LevelWith lines the label up with its box by
    // their heights.
    l->adjustSize();
    l->move(TwipsToPixels(left), TwipsToPixels(top));
    if (buddy) {
        l->setBuddy(buddy);
        // Only boxes of a single row's height are levelled with their caption. Beside a taller
        // one, such as the memo, the caption stays at the top. The buddy's height is read here, so
        // the buddy must be placed before its caption is made.
        if (buddy->height() <= TwipsToPixels(kHeight)) {
            FormLayout::LevelWith(l, buddy);
        }
    }
    return l;
}

QLineEdit* box(QWidget* parent, const QString& name, const QString& pattern, bool right)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    if (right) {
        b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // An empty pattern means no validator, so the box takes any text. The validator restricts
    // typing only: texts set by code through setText aren't held back by it.
    if (!pattern.isEmpty()) {
        b->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), b));
    }
    EntryFocus::SelectAllOnFocus(b);
    return b;
}

/// The entry equal to `text` (the first, or the last), -1 when none is.
int findExact(const QComboBox* combo, const QString& text, bool last)
{
    // For the entries A, B, A, looking for A gives 0 as the first match and 2 as the last. The
    // comparison is exact, including case.
    int found = -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text) {
            found = i;
            if (!last) {
                break;
            }
        }
    }
    return found;
}

} // namespace

fPurchase::fPurchase(cPurchase& book, QWidget* owner) : QDialog(owner), m_book(book)
{
    setObjectName(u"fPurchase"_s);
    setWindowTitle(u"購入リスト入力"_s);
    // The customised flags give a title bar without a close button; the form is left through its
    // two buttons or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(TwipsToPixels(8160), TwipsToPixels(4620));
    setFont(FormFont());
    // Built outside the trap: if loading the catalogue fails, the controls already exist and the
    // form can still be shown and cancelled.
    BuildControls();
    Trap(u"fPurchase.Form_Load"_s, u"購入リスト入力・編集エラー"_s, [this] { Form_Load(); });
}

fPurchase::~fPurchase() = default;

void fPurchase::BuildControls()
{
    // Qt's default tab order is the order of creation, so reordering these calls, or the controls
    // within them, changes how Tab moves through the form. WireControls must stay last, as it uses
    // controls from all the others.
    CreateItemColumn();
    CreateAmountColumn();
    CreatePhoto();
    CreateFoot();
    WireControls();
}

void fPurchase::CreateItemColumn()
{
    int32_t top = kTop;
    dtpDate = new DateBox(this);
    dtpDate->setObjectName(u"dtpDate"_s);
    // Room for the whole date in the form's 9.75 pt with the calendar button.
    place(dtpDate, kLeftBox, top, 1740, kHeight);
    caption(this, u"購入日(&D)："_s, 120, top, dtpDate);

    // Moves down a row before placing, so the date keeps the first row and the categories begin at
    // 120 + 390 = 510.
    const auto leftCombo = [&](QComboBox*& combo, const QString& name, const QString& text) {
        top += kRow;
        combo = StoredText::TypingCombo(this, name);
        place(combo, kLeftBox, top, kLeftWidth, kHeight);
        caption(this, text, 120, top, combo);
    };
    leftCombo(cmbCategory, u"cmbCategory"_s, u"カテゴリー(&C)："_s);
    leftCombo(cmbSubCategory, u"cmbSubCategory"_s, u"サブカテゴリー(&B)："_s);
    leftCombo(cmbMaker, u"cmbMaker"_s, u"メーカー(&M)："_s);
    leftCombo(cmbGoods, u"cmbGoods"_s, u"商品名(&G)："_s);
    leftCombo(cmbPlace, u"cmbPlace"_s, u"購入店(&S)："_s);
    top += kRow;
    txtMemo = new QPlainTextEdit(this);
    txtMemo->setObjectName(u"txtMemo"_s);
    // Fills what is left above the foot. After five combos and one more step, top is 120 + 6 * 390
    // = 2460, so the height is 4620 - 500 - 2460 - 120 = 1540 twips.
    place(txtMemo, kLeftBox, top, kLeftWidth, 4620 - 500 - top - 120);
    caption(this, u"メモ(&O)："_s, 120, top, txtMemo);
}

void fPurchase::CreateAmountColumn()
{
    int32_t top = kTop;
    // Reads `top` by reference, so each `top += kRow` between the calls moves the next box down.
    const auto rightBox = [&](const QString& name, const QString& pattern, const QString& text) {
        QLineEdit* b = box(this, name, pattern, true);
        place(b, kRightBox, top, 1140, kHeight);
        caption(this, text, kRightCaption, top, b);
        return b;
    };
    txtQuantity = rightBox(u"txtQuantity"_s, u"[0-9.]*"_s, u"内容量(&Q)："_s);
    cmbUnit = StoredText::TypingCombo(this, u"cmbUnit"_s);
    // Shares the quantity's row: the quantity box ends at 5670 + 1140 = 6810 and the unit starts
    // at 6870.
    place(cmbUnit, kRightBox + 1200, top, 1050, kHeight);
    top += kRow;
    txtNumber = rightBox(u"txtNumber"_s, u"[0-9]*"_s, u"個数(&N)："_s);
    top += kRow;
    // The only amount box without a pattern, so typing isn't restricted here; the text is judged
    // when the form is checked.
    txtUsed = rightBox(u"txtUsed"_s, {}, u"使用量(&U)："_s);
    top += kRow;
    txtPrice = rightBox(u"txtPrice"_s, u"[0-9]*"_s, u"金額(&P)："_s);
}

void fPurchase::CreatePhoto()
{
    // Below the four amount rows: 120 + 4 * 390 = 1680.
    const int32_t top = kTop + 4 * kRow;
    imgPhoto = new QLabel(this);
    imgPhoto->setObjectName(u"imgPhoto"_s);
    imgPhoto->setScaledContents(true);
    imgPhoto->setFrameShape(QFrame::Box);
    imgPhoto->setCursor(Qt::PointingHandCursor);
    imgPhoto->setToolTip(u"クリックで画像を選択"_s);
    // A QLabel has no clicked signal, so the click is picked up in eventFilter.
    imgPhoto->installEventFilter(this);
    place(imgPhoto, kRightBox, top, 1440, 1080);
    caption(this, u"写真(P)："_s, kRightCaption, top, nullptr);
    cmdPhotoClear = new QPushButton(u"クリア"_s, this);
    cmdPhotoClear->setObjectName(u"cmdPhotoClear"_s);
    // Lined up with the photo's lower edge: 1680 + 1080 - 345 = 2415. It is hidden until there is
    // a photo to clear.
    place(cmdPhotoClear, kRightBox + 1500, top + 1080 - 345, 780, 345);
    cmdPhotoClear->hide();
}

void fPurchase::CreateFoot()
{
    lblDateKept = KeptDate::NewLabel(this);
    place(lblDateKept, 120, 4620 - 500, 4920, 450);

    cmdInput = new QPushButton(kNewButton, this);
    cmdInput->setObjectName(u"cmdInput"_s);
    // As the default button it is pressed by Enter; WireControls makes the exceptions for the memo
    // and for a focused button.
    cmdInput->setDefault(true);
    place(cmdInput, 5160, 4620 - 500, 1335, 375);
    cmdCancel = new QPushButton(u"キャンセル"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    place(cmdCancel, 6615, 4620 - 500, 1335, 375);
}

void fPurchase::WireControls()
{
    EntryFocus::MemoTakesEnter(txtMemo, cmdInput);
    InputButtons::FocusedButtonTakesEnter(this);

    connect(cmdInput, &QPushButton::clicked, this, [this] { cmdInput_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdPhotoClear, &QPushButton::clicked, this, [this] { cmdPhotoClear_Click(); });
    // `activated` fires only when the user picks an entry, not when code sets the index. Code that
    // presets a combo therefore has to call the click handler itself, as LockCategory and
    // PrepareEdit do.
    connect(cmbCategory, &QComboBox::activated, this, [this] { cmbCategory_Click(); });
    connect(cmbSubCategory, &QComboBox::activated, this, [this] { cmbSubCategory_Click(); });
    connect(cmbMaker, &QComboBox::activated, this, [this] { cmbMaker_Click(); });
    connect(cmbGoods, &QComboBox::activated, this, [this] { cmbGoods_Click(); });
}

void fPurchase::Form_Load()
{
    if (const QScreen* s = screen()) {
        const QRect area = s->geometry();
        // The screen's own offset is included, so the form is centred on its own screen in a
        // multi-screen desktop. On a screen that starts at x = 1920 and is 1920 wide, a form 500
        // wide goes to 1920 + 960 - 250 = 2630.
        move(area.left() + area.width() / 2 - width() / 2, area.top() + area.height() / 2 - height() / 2);
    }
    m_transparency = MakeWindowTransparency(this);
    dtpDate->setDate(Clock::today());

    mItemEditor::GetCategory();
    // A copy, so the loop doesn't depend on the shared list staying unchanged while ShopList runs.
    const QStringList categories = mItemEditor::CategoryList;
    {
        const QSignalBlocker block(cmbCategory);
        cmbCategory->clear();
        for (int32_t i = 0; i < categories.size(); ++i) {
            const QString& category = categories[i];
            // The shop entry isn't offered as a category; its contents fill the place combo
            // instead. Its position i in the unfiltered list is what ShopList is given, so the
            // loop must count skipped entries as well.
            if (category == u"ショップ"_s) {
                mItemEditor::ShopList(i, *cmbPlace);
            } else if (category != u"Other"_s && category != u"整備ノート"_s) {
                cmbCategory->addItem(category);
            }
        }
        // Adding the first entry makes Qt select it. This undoes that, so a new purchase starts
        // with no category and the driver has to choose one.
        cmbCategory->setCurrentIndex(-1);
        cmbCategory->setEditText(QString());
    }
    mItemEditor::GetItemUnit();
    {
        const QSignalBlocker block(cmbUnit);
        cmbUnit->clear();
        cmbUnit->addItems(mItemEditor::UnitList);
        cmbUnit->setCurrentIndex(cmbUnit->count() > 0 ? 0 : -1);
    }
    imgPhoto->clear();
}

// ---- The cascade ------------------------------------------------------------------------

void fPurchase::ClearItemBoxes()
{
    // Empties only what depends on the chosen goods; date, place, memo and photo keep what was
    // entered. The unit goes back to its first entry, or to none if the list is empty.
    cmbMaker->clear();
    cmbGoods->clear();
    txtQuantity->clear();
    txtNumber->clear();
    txtPrice->clear();
    txtUsed->clear();
    cmbUnit->setCurrentIndex(cmbUnit->count() > 0 ? 0 : -1);
}

void fPurchase::cmbCategory_Click()
{
    Trap(u"fPurchase.cmbCategory_Click"_s, u"購入リスト　カテゴリークリックエラー"_s, [this] {
        const int32_t n = mItemEditor::GetSubCategory(cmbCategory->currentText());
        const QStringList subs = mItemEditor::SubCategoryList;
        {
            const QSignalBlocker block(cmbSubCategory);
            cmbSubCategory->clear();
            // Bounded by both the returned count and the list's size, so neither can lead past the
            // end.
            for (int32_t i = 0; i < n && i < subs.size(); ++i) {
                cmbSubCategory->addItem(subs[i]);
            }
        }
        if (cmbSubCategory->count() > 0) {
            {
                const QSignalBlocker block(cmbSubCategory);
                cmbSubCategory->setCurrentIndex(0);
            }
            // Called directly because setting the index doesn't fire `activated`. This carries the
            // choice on through maker and goods to the amounts.
            cmbSubCategory_Click();
        } else {
            ClearItemBoxes();
        }
    });
}

void fPurchase::cmbSubCategory_Click()
{
    Trap(u"fPurchase.cmbSubCategory_Click"_s, u"購入リスト　サブカテゴリークリックエラー"_s, [this] {
        mItemEditor::GetItemList(cmbSubCategory->currentText());
        // Only the first ItemListCount entries belong to this sub-category's result; the rest of
        // the shared list is left out.
        const QList<mItemEditor::CatalogItem> items =
            mItemEditor::ItemList.mid(0, mItemEditor::ItemListCount);
        // The goods entries hold indexes into m_items, so they are removed before the list they
        // point into is replaced.
        ClearItemBoxes();
        m_items = items;
        {
            const QSignalBlocker block(cmbMaker);
            for (const mItemEditor::CatalogItem& item : items) {
                // Each maker is listed once, in order of first appearance: goods by A, B and A
                // give the entries A and B.
                if (findExact(cmbMaker, item.Maker, false) < 0) {
                    cmbMaker->addItem(item.Maker);
                }
            }
        }
        if (!items.isEmpty()) {
            {
                const QSignalBlocker block(cmbMaker);
                cmbMaker->setCurrentIndex(0);
            }
            cmbMaker_Click();
        }
    });
}

void fPurchase::cmbMaker_Click()
{
    Trap(u"fPurchase.cmbMaker_Click"_s, u"購入リスト　メーカークリックエラー"_s, [this] {
        const QSignalBlocker block(cmbGoods);
        cmbGoods->clear();
        const QString maker = cmbMaker->currentText();
        for (int i = 0; i < m_items.size(); ++i) {
            if (m_items[i].Maker == maker) {
                // The entry carries its index in m_items, since its position in the combo differs.
                // If items 0 and 2 are by the chosen maker, combo entry 1 carries 2.
                cmbGoods->addItem(m_items[i].Name, i);
            }
        }
        if (cmbGoods->count() > 0) {
            cmbGoods->setCurrentIndex(0);
        }
    });
    if (cmbGoods->count() > 0) {
        cmbGoods_Click();
    }
}

void fPurchase::cmbGoods_Click()
{
    Trap(u"fPurchase.cmbGoods_Click"_s, u"購入リスト　商品名クリックエラー"_s, [this] {
        const QVariant data = cmbGoods->currentData();
        // A typed name that isn't in the list has no entry and so no data. The amounts are then
        // left alone.
        if (!data.isValid()) {
            return;
        }
        const int i = data.toInt();
        if (i < 0 || i >= m_items.size()) {
            Raise(vberr::SubscriptOutOfRange);
        }
        const mItemEditor::CatalogItem& item = m_items[i];
        txtQuantity->setText(mFormat::SingleToText(item.Quantity));
        // The text is set first, so that a unit missing from the list still shows. If it is
        // listed, the matching entry becomes current as well.
        cmbUnit->setEditText(item.Unit);
        const int unit = findExact(cmbUnit, item.Unit, false);
        if (unit >= 0) {
            cmbUnit->setCurrentIndex(unit);
        }
        txtPrice->setText(QString::number(item.Price));
    });
}

// ---- Modes ------------------------------------------------------------------------------

void fPurchase::LockCategory(const QString& category, const QString& subCategory)
{
    const auto lock = [](QComboBox* combo, const QString& text) {
        // Takes the last match, falls back to the first entry, and to none in an empty combo. A
        // disabled combo still reports its text, so Gather reads the locked value as usual.
        const int found = findExact(combo, text, true);
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(found >= 0 ? found : (combo->count() > 0 ? 0 : -1));
        combo->setEnabled(false);
    };
    lock(cmbCategory, category);
    // Must run before the sub-category is locked, because it fills the list that the lock
    // searches.
    cmbCategory_Click();
    if (!subCategory.trimmed().isEmpty()) {
        lock(cmbSubCategory, subCategory);
        cmbSubCategory_Click();
    }
}

void fPurchase::PrepareEdit(const purchase::PurchaseRecord& record, const LoadedRecord& loaded)
{
    m_edit = true;
    // The section tells the save which record to replace, and `loaded` is what it compares the
    // stored record with.
    m_editSection = record.Section;
    m_state.record = loaded;
    setWindowTitle(u"購入リスト修正"_s);
    cmdInput->setText(kEditButton);
    // A stored date in any form the program reads is shown; one it cannot
    // read is kept rather than replaced by today.
    m_keptDate.Show(dtpDate, lblDateKept, record.Date, u"購入日"_s);
    // A listed value is selected and its cascade run; an unlisted one is only shown as text, so a
    // record stays editable after its category or goods have left the catalogue.
    const auto preset = [](QComboBox* combo, const QString& value, const std::function<void()>& click) {
        const int found = findExact(combo, value, false);
        if (found >= 0) {
            {
                const QSignalBlocker block(combo);
                combo->setCurrentIndex(found);
            }
            click();
        } else {
            combo->setEditText(value);
        }
    };
    // The four calls go from the top of the cascade down, since each click refills the boxes below
    // it and would wipe values preset earlier.
    preset(cmbCategory, record.Category, [this] { cmbCategory_Click(); });
    preset(cmbSubCategory, record.SubCategory, [this] { cmbSubCategory_Click(); });
    preset(cmbMaker, record.Maker, [this] { cmbMaker_Click(); });
    preset(cmbGoods, record.Goods, [this] { cmbGoods_Click(); });
    // Set after the goods, whose click puts the catalogue's quantity, unit and price in these
    // boxes. The record's own values have to win.
    txtQuantity->setText(mFormat::SingleToText(record.Quantity));
    cmbUnit->setEditText(record.Unit);
    cmbPlace->setEditText(record.Place);
    txtPrice->setText(QString::number(record.Price));
    txtNumber->setText(QString::number(record.Number));
    txtUsed->setText(mFormat::SingleToText(record.Used));
    // A stored memo marks its line breaks with "<>", so "a<>b" appears as two lines.
    txtMemo->setPlainText(QString(record.Memo).replace(u"<>"_s, u"\n"_s));
    m_photo = record.Photo;
    m_photoTag = record.Photo;
    if (!m_photo.trimmed().isEmpty()) {
        const purchase::PhotoView view = purchase::ThumbnailFor(m_photo);
        if (view.state == purchase::PhotoView::State::Found) {
            imgPhoto->setPixmap(StoredPicture::pixmap(view.file));
        }
        // Shown even if the file can't be found, so the driver can still remove the stored name.
        cmdPhotoClear->show();
    }
}

// ---- Photo ------------------------------------------------------------------------------

bool fPurchase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imgPhoto && event->type() == QEvent::MouseButtonRelease) {
        imgPhoto_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void fPurchase::imgPhoto_Click()
{
    Trap(u"fPurchase.imgPhoto_Click"_s, u"購入リスト　追加･編集　画像選択エラー"_s, [this] {
        cCommonDlg dialog;
        dialog.setForm(this);
        dialog.setDialogTitle(u"画像選択"_s);
        dialog.setFilter(PhotoFilter());
        dialog.setFilterIndex(1);
        dialog.setFlags(2623492);
        const bool shown = imgPhoto->pixmap().isNull() == false;
        // Starts in the folder of the stored photo while a picture is on show, otherwise in the
        // general photo folder.
        dialog.setInitDir(shown && !m_photoTag.isEmpty()
                              ? GetParentFolder(purchase::ThumbnailFor(m_photoTag).file)
                              : PhotoStartFolder());
        dialog.setCancelError(true);
        dialog.ShowOpen();
        if (dialog.CancelButton()) {
            return;
        }
        // The dialog lets any name be typed; say which kinds the page can show.
        if (!IsPhotoKind(dialog.FileName())) {
            MsgBox(PhotoKindRefused(), platform::MsgIcon::Exclamation, platform::MsgButtons::OK, {}, 0, this);
            return;
        }
        SetPhoto(dialog.FileName());
    });
}

void fPurchase::SetPhoto(const QString& file)
{
    // The picture is loaded first: if the file holds none, the steps below are not reached and the
    // earlier photo stays the one to be saved.
    imgPhoto->setPixmap(StoredPicture::photo(file));
    RememberPhotoFolder(file);
    m_photo = file;
    cmdPhotoClear->show();
}

void fPurchase::cmdPhotoClear_Click()
{
    // Changes the form only; the record loses its photo when the form is saved with an empty name.
    imgPhoto->clear();
    m_photo.clear();
    cmdPhotoClear->hide();
}

// ---- OK and Cancel ----------------------------------------------------------------------

Form::Input fPurchase::Gather() const
{
    // The texts are passed on as typed. Nothing is converted here, so Form::Check can judge
    // exactly what the driver entered.
    Form::Input in;
    in.edit = m_edit;
    in.editSection = m_editSection;
    in.date = dtpDate->date();
    in.keptDate = m_keptDate.Kept();
    in.category = cmbCategory->currentText();
    in.subCategory = cmbSubCategory->currentText();
    in.maker = cmbMaker->currentText();
    in.goods = cmbGoods->currentText();
    in.quantity = txtQuantity->text();
    in.unit = cmbUnit->currentText();
    in.place = cmbPlace->currentText();
    in.price = txtPrice->text();
    in.number = txtNumber->text();
    in.used = txtUsed->text();
    in.photo = m_photo;
    in.memo = txtMemo->toPlainText();
    return in;
}

QWidget* fPurchase::FieldWidget(Form::Field field) const
{
    switch (field) {
    case Form::Field::Category:
        return cmbCategory;
    case Form::Field::SubCategory:
        return cmbSubCategory;
    case Form::Field::Goods:
        return cmbGoods;
    case Form::Field::Quantity:
        return txtQuantity;
    case Form::Field::Place:
        return cmbPlace;
    case Form::Field::Price:
        return txtPrice;
    case Form::Field::Number:
        return txtNumber;
    case Form::Field::Used:
        return txtUsed;
    }
    // Reached only by a value outside the enumeration; returning a real widget means the caller
    // never has to handle null.
    return cmbCategory;
}

void fPurchase::cmdInput_Click()
{
    // Asked before anything is gathered, so an entry the date box holds back is never checked or
    // saved.
    if (DateBox::HoldsBackSave(this)) {
        return;
    }
    Trap(u"fPurchase.cmdInput_Click"_s, u"購入リスト　入力・編集エラー"_s, [this] {
        const Form::Input in = Gather();
        if (const std::optional<Form::Refusal> refusal = Form::Check(in)) {
            MsgBox(refusal->message, platform::MsgIcon::None, platform::MsgButtons::OK, {}, 0, this);
            QWidget* target = FieldWidget(refusal->field);
            // Some refusals only mark the text of the box and leave the focus where it is; the
            // others move the focus to the box. Either way the form stays open.
            if (refusal->selectOnly) {
                if (auto* line = qobject_cast<QLineEdit*>(target)) {
                    line->selectAll();
                }
            } else {
                target->setFocus();
            }
            return;
        }
        // If the save raises an error, neither the new row nor accept() is reached, so the form
        // stays open with its entries.
        const QString section = Form::Save(in, m_book.log(), m_state, Clock::now());
        if (!m_edit) {
            const QString filter = m_book.FilterText();
            // The new row is appended only if the list's filter would show it. An edited purchase
            // needs no row here, because LogEdit refreshes the existing one.
            if (filter == purchase::kAllCategories || filter == in.category) {
                m_book.LogAdd(section);
            }
        }
        accept();
    });
}

void fPurchase::cmdCancel_Click()
{
    m_book.setFormCancel(true);
    // The base version is named on purpose: this class's own reject() calls cmdCancel_Click, so a
    // plain reject() would recurse without end. The flag is set first, as the book reads it after
    // exec returns.
    QDialog::reject();
}

void fPurchase::reject()
{
    // Esc is the cancel button.
    cmdCancel_Click();
}
