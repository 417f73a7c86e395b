/*
 * Collects the fields of one catalogue item and writes them as a single text value under a key in
 * the sub-category's section. The constructor builds the controls, loads defaults in Form_Load and
 * then lets ApplyMode fit them to adding or editing, so nothing is filled before its control
 * exists. Both buttons follow one path: validate, check the quantity, write itemValue, hand the
 * row's cells to the editor's callback, close. Flags, cells and the stored parts share one order
 * (maker, name, quantity, price, URI, count), and the code indexes by it. A check that fails
 * leaves the dialog open with the text as typed.
 */
#include "catalog/ui/fItemAdd.h"

#include "catalog/CatalogNames.h"
#include "catalog/mItemEditor.h"
#include "catalog/ui/DialogLayout.h"
#include "common/failure/Platform.h"
#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/ini/mIniFile.h"
#include "common/text/Twips.h"
#include "common/ui/EntryFocus.h"
#include "common/ui/FormFont.h"
#include "common/ui/FrameTitle.h"
#include "common/ui/InputButtons.h"
#include "common/ui/cTransparency.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <limits>

using namespace Qt::StringLiterals;
using namespace editorsupport;

namespace
{

// Indexes into m_setup.flags, and at the same time the positions of the row's cells; reordering
// one without the other would mix up the fields.
enum Flag { FMaker = 0, FName, FQuantity, FPrice, FURI, FCount };

/// A quantity as the key filter lets it through: digits and points. Only a
/// plain decimal is a number here, so the stored text always reads back.
bool isQuantity(const QString& text)
{
    // The pattern alone also matches an empty text and a lone point, so a digit is asked for as
    // well: "1.5", ".5" and "5." pass, "." and "1.2.3" do not.
    static const QRegularExpression re(u"^[0-9]*\\.?[0-9]*$"_s);
    return re.match(text).hasMatch() && text.contains(QRegularExpression(u"[0-9]"_s));
}

// Raises a type mismatch for text that is not a plain decimal, so it belongs inside a Trap. Both
// click handlers call it before their write, which the raise then skips.
float quantityOf(const QString& text)
{
    if (!isQuantity(text)) {
        Raise(vberr::TypeMismatch);
    }
    return text.toFloat();
}

/// The number of a new item's key "Item<n>" in the section the last
/// GetItemList read: one no item holds, even when the numbering has a gap.
int32_t freeItemNumber()
{
    const int32_t count = mItemEditor::ItemListCount;
    // Starts one above the count and is pushed up by any number at or above it. Keys Item1, Item2
    // and Item5 give a count of 3 and a start of 4; Item5 then lifts the result to 6.
    int32_t next = count + 1;
    for (int32_t i = 0; i < count && i < mItemEditor::ItemList.size(); ++i) {
        const QString key = mItemEditor::ItemList[i].Key;
        // "Item" is four characters, hence mid(4); a key whose tail is not a number cannot collide
        // and is passed over.
        if (key.startsWith(u"Item"_s, Qt::CaseInsensitive)) {
            bool ok = false;
            const int32_t n = key.mid(4).toInt(&ok);
            if (ok && n >= next) {
                next = n + 1;
            }
        }
    }
    return next;
}

QRect twips(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return TwipsRectToPixels({left, top, width, height});
}

} // namespace

// The order matters: Form_Load selects the first unit, and ApplyMode afterwards clears it for a
// category without quantities or replaces it with the edited row's unit. Run the other way round,
// the default would overwrite both.
fItemAdd::fItemAdd(ItemDialogSetup setup, QWidget* parent) : QDialog(parent), m_setup(std::move(setup))
{
    setObjectName(u"fItemAdd"_s);
    // CustomizeWindowHint drops the usual title bar buttons and only the title is asked for again,
    // so the dialog is left through its own buttons or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(twips(0, 0, 5415, 3780).size());
    setWindowTitle(u"アイテム追加"_s);

    CreateFields();
    CreateUseFrame();
    CreateButtons();

    Form_Load();

    ApplyMode();
    InputButtons::FocusedButtonTakesEnter(this);
    // Controls of the framed groups start below their titles as drawn here.
    FrameTitle::KeepBelowTitles(*this);
}

void fItemAdd::CreateFields()
{
    // "メーカー(&M)：" and "標準価格(&P)：" are wider in the Noto CJK stand-in than in the
    // Windows font, so the labels start further left and run up to the boxes.
    const ControlRow fields[] = {
        {&lblMaker, u"lblMaker", {30, 150, 1200, 255}, u"メーカー(&M)："},
        {&txtMaker, u"txtMaker", {1230, 120, 4065, 300}},
        {&lblName, u"lblName", {30, 600, 1200, 255}, u"名前(&N)："},
        {&txtName, u"txtName", {1230, 570, 4065, 300}},
        {&lblQuantity, u"lblQuantity", {30, 1050, 1200, 255}, u"内容量(&Q)："},
        {&txtQuantity, u"txtQuantity", {1230, 1020, 1425, 300}},
        {&lblUnit, u"lblUnit", {2820, 1050, 1000, 255}, u"単位(&U)："},
        {&cmbUnit, u"cmbUnit", {3870, 1020, 1455, 300}},
        {&lblPrice, u"lblPrice", {30, 1500, 1200, 255}, u"標準価格(&P)："},
        {&txtPrice, u"txtPrice", {1230, 1470, 1425, 300}},
        {&lblURI, u"lblURI", {30, 1950, 1200, 255}, u"関連URI(&I)："},
        {&txtURI, u"txtURI", {1230, 1920, 4035, 300}},
    };
    MakeControls(this, fields);
    const QFont boxFont = FormFont();
    for (QLineEdit* box : {txtMaker, txtName, txtQuantity, txtPrice, txtURI}) {
        box->setFont(boxFont);
        EntryFocus::SelectAllOnFocus(box);
    }
    txtQuantity->setAlignment(Qt::AlignRight);
    txtPrice->setAlignment(Qt::AlignRight);
    // The validator limits typing to digits and points but still lets "1.2.3" through; isQuantity
    // makes the stricter check when a button is clicked. The box is the validator's parent and
    // deletes it.
    txtQuantity->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), txtQuantity));
}

void fItemAdd::CreateUseFrame()
{
    const ControlRow frame[] = {{&fraUse, u"fraUse", {120, 2370, 5175, 735}, u"使用頻度"}};
    // The frame has to exist before the counter row is made, because those controls are its
    // children and their positions are relative to it.
    MakeControls(this, frame);
    const ControlRow counter[] = {
        {&lblUse0, u"lblUse0", {600, 300, 1300, 255}, u"使用回数："},
        {&lblCount, u"lblCount", {1950, 240, 885, 315}, u"0"},
        {&lblUse1, u"lblUse1", {2900, 300, 300, 255}, u"回"},
        {&cmdCountReset, u"cmdCountReset", {3810, 240, 1155, 375}, u"リセット(&R)"},
    };
    MakeControls(fraUse, counter);
    lblCount->setFrameShape(QFrame::Panel);
    lblCount->setFrameShadow(QFrame::Sunken);
    lblCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont countFont = lblCount->font();
    countFont.setPointSizeF(11.25);
    lblCount->setFont(countFont);
    connect(cmdCountReset, &QPushButton::clicked, this, [this] { cmdCountReset_Click(); });
}

void fItemAdd::CreateButtons()
{
    const ControlRow buttons[] = {
        {&chkContinue, u"chkContinue", {150, 3315, 1545, 345}, u"続けて入力(&C)"},
        {&cmdItemAdd, u"cmdItemAdd", {1920, 3285, 1005, 390}, u"追　加"},
        {&cmdItemEdit, u"cmdItemEdit", {3150, 3285, 1005, 390}, u"編　集"},
        {&cmdCancel, u"cmdCancel", {4320, 3285, 1005, 390}, u"キャンセル"},
    };
    MakeControls(this, buttons);
    connect(cmdItemAdd, &QPushButton::clicked, this, [this] { cmdItemAdd_Click(); });
    connect(cmdItemEdit, &QPushButton::clicked, this, [this] { cmdItemEdit_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Relies on the controls and the unit list being ready. Both action buttons exist in either mode;
// the one that does not apply is hidden and the other becomes the default.
void fItemAdd::ApplyMode()
{
    if (m_setup.editMode) {
        setWindowTitle(u"アイテム編集"_s);
        cmdItemAdd->hide();
        chkContinue->hide();
        cmdItemEdit->setDefault(true);
    } else {
        cmdItemEdit->hide();
        cmdItemAdd->setDefault(true);
    }
    applyFlags();
    if (m_setup.editMode) {
        fillFromRow();
    }
}

// Defined here and not in the header, where cTransparency is only declared: unique_ptr needs the
// complete type to delete it.
fItemAdd::~fItemAdd() = default;

void fItemAdd::Form_Load()
{
    Trap(u"fItemAdd.Form_Load"_s, u"アイテムエディター　追加・編集ウィンドウエラー"_s, [&] {
        m_transparency = MakeTransparency(this, CurrentItemEditorEnvironment(), true);
        MakeNumberOnly(txtPrice);
        cmbUnit->clear();
        cmbUnit->addItems(Units());
        // With an empty unit list there is no first entry to choose, and validate then asks for a
        // typed unit.
        if (cmbUnit->count() > 0) {
            cmbUnit->setCurrentIndex(0);
        }
    });
}

void fItemAdd::applyFlags()
{
    if (!used(FMaker)) {
        txtMaker->setEnabled(false);
        lblMaker->setEnabled(false);
    }
    if (!used(FName)) {
        txtName->setEnabled(false);
        lblName->setEnabled(false);
    }
    if (!used(FQuantity)) {
        txtQuantity->setEnabled(false);
        lblQuantity->setEnabled(false);
        cmbUnit->setEnabled(false);
        // Form_Load has already chosen the first unit, so it is cleared here; otherwise a disabled
        // box would still show a unit for a field the category does not use.
        cmbUnit->setEditText(QString());
        cmbUnit->setCurrentIndex(-1);
        lblUnit->setEnabled(false);
    }
    if (!used(FPrice)) {
        txtPrice->setEnabled(false);
        lblPrice->setEnabled(false);
    }
    if (!used(FURI)) {
        txtURI->setEnabled(false);
        lblURI->setEnabled(false);
    }
    if (!used(FCount)) {
        fraUse->setEnabled(false);
    }
}

void fItemAdd::fillFromRow()
{
    const QStringList& c = m_setup.cells;
    // A row with fewer than six cells reads as empty text for the rest instead of running past the
    // end of the list.
    auto cell = [&](int i) { return i < c.size() ? c[i] : QString(); };
    if (used(FMaker)) {
        txtMaker->setText(cell(0));
    }
    if (used(FName)) {
        txtName->setText(cell(1));
    }
    if (used(FQuantity) && !cell(2).trimmed().isEmpty()) {
        // Takes apart what quantityCell puts together: "4 [L]" splits at the space into "4" and
        // "[L]", and dropping the first and last character of the second piece leaves "L". A
        // quantity without a unit gets "L". A blank cell skips all this and keeps the default
        // unit.
        const QStringList pieces = cell(2).split(u' ', Qt::SkipEmptyParts);
        txtQuantity->setText(SingleText(pieces.value(0).toFloat()));
        const QString unit = pieces.size() > 1 ? pieces[1].mid(1, pieces[1].size() - 2) : u"L"_s;
        cmbUnit->setEditText(unit);
    }
    if (used(FPrice)) {
        txtPrice->setText(cell(3));
    }
    if (used(FURI)) {
        txtURI->setText(cell(4));
    }
    if (used(FCount)) {
        lblCount->setText(cell(5));
    }
}

// Stops at the first problem, so at most one is dealt with per click. Required fields come first,
// then names, total length and price; fields the category does not use are left out of the checks
// tied to a flag. Whether the quantity is a number is not decided here but by quantityOf in the
// click handlers.
bool fItemAdd::validate()
{
    if (used(FMaker) && txtMaker->text().trimmed().isEmpty()) {
        MsgBox(u"メーカーを入力してください"_s);
        return false;
    }
    if (used(FName) && txtName->text().trimmed().isEmpty()) {
        MsgBox(u"名前を入力してください"_s);
        return false;
    }
    if (used(FQuantity) && txtQuantity->text().trimmed().isEmpty()) {
        MsgBox(u"内容量を入力してください"_s);
        return false;
    }
    if (used(FQuantity) && cmbUnit->currentText().trimmed().isEmpty()) {
        MsgBox(u"単位を入力してください"_s);
        return false;
    }
    using mItemEditor::NameKind;
    if (used(FMaker) &&
        (!mItemEditor::CheckName(NameKind::Maker, txtMaker->text(), false) || !CanStore(txtMaker->text()))) {
        return false;
    }
    if (used(FName) &&
        (!mItemEditor::CheckName(NameKind::ItemName, txtName->text()) || !CanStore(txtName->text()))) {
        return false;
    }
    if (used(FQuantity) && (!mItemEditor::CheckName(NameKind::Unit, cmbUnit->currentText()) ||
                            !CanStore(cmbUnit->currentText()))) {
        return false;
    }
    if (used(FURI) &&
        (!mItemEditor::CheckName(NameKind::URI, txtURI->text(), false) || !CanStore(txtURI->text()))) {
        return false;
    }
    // The length is measured with quantityCell, the quantity and unit joined as they will be
    // written, not with the bare number.
    if (const QString problem = mItemEditor::ItemLengthProblem(
            txtMaker->text(), txtName->text(), quantityCell(), txtPrice->text(), txtURI->text());
        !problem.isEmpty()) {
        MsgBox(problem, platform::MsgIcon::Exclamation);
        return false;
    }
    // The price is read back as a 32-bit integer; pasted text is not filtered.
    if (used(FPrice) && !txtPrice->text().isEmpty()) {
        bool ok = false;
        const qint64 price = txtPrice->text().toLongLong(&ok);
        static const QRegularExpression digits(u"^[0-9]+$"_s);
        // The digits pattern refuses a sign or surrounding blanks that toLongLong would accept.
        // 2147483647 passes and 2147483648 does not; a number too long even for 64 bits leaves ok
        // false.
        if (!ok || !digits.match(txtPrice->text()).hasMatch() ||
            price > std::numeric_limits<int32_t>::max()) {
            MsgBox(u"標準価格は 0 から 2147483647 までの整数で入力してください"_s);
            return false;
        }
    }
    return true;
}

// Joins quantity and unit in the form fillFromRow reads back, such as "4" and "L" to "4 [L]". An
// unused quantity gets no brackets, which would otherwise make the cell look filled.
QString fItemAdd::quantityCell() const
{
    if (!used(FQuantity)) {
        return txtQuantity->text();
    }
    return txtQuantity->text() + u" ["_s + cmbUnit->currentText() + u"]"_s;
}

QString fItemAdd::itemValue() const
{
    // The position of each part is its only label, so empty fields keep their place: maker A, name
    // B, 4 L, price 2500, no URI and count 0 give "A<>B<>4 [L]<>2500<><>0".
    return QStringList{txtMaker->text(), txtName->text(), quantityCell(),
                       txtPrice->text(), txtURI->text(),  lblCount->text()}
        .join(u"<>"_s);
}

QStringList fItemAdd::rowCellsNow() const
{
    return {txtMaker->text(), txtName->text(), used(FQuantity) ? quantityCell() : QString(),
            txtPrice->text(), txtURI->text(),  lblCount->text()};
}

void fItemAdd::cmdItemAdd_Click()
{
    Trap(u"fItemAdd.cmdItemAdd_Click"_s, u"アイテム追加エラー"_s, [&] {
        if (!validate()) {
            return;
        }
        float quantity = 0;
        QString unit;
        if (used(FQuantity)) {
            quantity = quantityOf(txtQuantity->text());
            unit = cmbUnit->currentText();
        } else if (!txtQuantity->text().trimmed().isEmpty()) {
            // A category without quantities searches for duplicates with quantity 0 and an empty
            // unit, unless the box holds text after all.
            quantity = quantityOf(txtQuantity->text().trimmed());
        }
        const QString section = m_setup.subCategory;
        const QString file = mItemEditor::ItemFilePath;
        // Has to run before freeItemNumber, which scans the list this call loads; without it the
        // number would come from whichever section was read last.
        mItemEditor::GetItemList(section, file);
        const int32_t next = freeItemNumber();
        if (mItemEditor::ItemSearch(section, txtMaker->text(), txtName->text(), quantity, unit) >= 0) {
            MsgBox(u"アイテムが重複しています"_s);
            return;
        }
        const QString key = u"Item"_s + QString::number(next);
        {
            // Not written: no row, the dialog stays, and this trap says why.
            const mIniFile::SaveFailuresRaised raised(file);
            Ini_SetString(section, key, itemValue(), file);
        }
        if (onAdded) {
            onAdded(key, rowCellsNow());
        }
        // For continued entry the dialog stays open with cleared fields, so onAdded can be called
        // several times before it closes.
        if (chkContinue->isChecked()) {
            setWindowTitle(section + u"にアイテムを追加しました"_s);
            clearForNext();
            return;
        }
        accept();
    });
}

void fItemAdd::clearForNext()
{
    txtMaker->clear();
    txtName->clear();
    txtQuantity->clear();
    txtPrice->clear();
    txtURI->clear();
    if (used(FQuantity) && cmbUnit->count() > 0) {
        cmbUnit->setCurrentIndex(0);
    }
    lblCount->setText(u"0"_s);
    txtMaker->setFocus();
}

void fItemAdd::cmdItemEdit_Click()
{
    Trap(u"fItemAdd.cmdItemEdit_Click"_s, u"アイテム編集エラー"_s, [&] {
        if (!validate()) {
            return;
        }
        if (used(FQuantity)) {
            // Called only for its check: the result is dropped, but text such as "1.2.3" raises
            // here, before the stored item is overwritten.
            quantityOf(txtQuantity->text());
        }
        // Without a key from the editor, the row number stands in for it: row 3 is written as
        // Item3.
        const QString key = m_setup.key.isEmpty() ? u"Item"_s + QString::number(m_setup.row) : m_setup.key;
        {
            const mIniFile::SaveFailuresRaised raised(mItemEditor::ItemFilePath);
            Ini_SetString(m_setup.subCategory, key, itemValue(), mItemEditor::ItemFilePath);
        }
        QStringList cells = rowCellsNow();
        const Flag order[6] = {FMaker, FName, FQuantity, FPrice, FURI, FCount};
        for (int i = 0; i < 6; ++i) {
            // The controls of unused fields still hold text, for instance the count's "0", so
            // those cells are emptied before the editor shows them.
            if (!used(order[i])) {
                cells[i].clear();
            }
        }
        if (onEdited) {
            onEdited(m_setup.row, cells);
        }
        accept();
    });
}

void fItemAdd::cmdCountReset_Click()
{
    // Changes only the label. The stored count becomes 0 when the item is written, and cancelling
    // leaves it as it was.
    lblCount->setText(u"0"_s);
}
