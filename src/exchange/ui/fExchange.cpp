#include "exchange/ui/fExchange.h"

#include "catalog/mItemEditor.h"
#include "common/failure/Trap.h"
#include "common/files/SaveNotice.h"
#include "common/text/Clock.h"
#include "common/text/Twips.h"
#include "common/text/mFormat.h"
#include "common/ui/DateBox.h"
#include "common/ui/EntryFocus.h"
#include "common/ui/FormFont.h"
#include "common/ui/FormLayout.h"
#include "common/ui/FrameTitle.h"
#include "common/ui/InputButtons.h"
#include "common/ui/StoredTextEdit.h"
#include "common/ui/cTransparency.h"
#include "exchange/ExPart.h"
#include "exchange/ExchangeInput.h"
#include "shell/ShellServices.h"
#include "shell/UsedItemPick.h"
#include "shell/mRovana.h"
#include "shell/ui/WindowTransparency.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

#include <optional>

using namespace Qt::StringLiterals;

namespace
{

const QString kShop = u"ショップ"_s;
const QStringList kFixedEntries = {u"選択してください"_s, u"一覧から選択"_s, u"購入リストに新規で追加"_s};

// The boxes of the left column start further right than the Windows layout
// placed them: the Japanese captions beside them are wider in the fonts found
// on Linux ("総走行距離(O)：" is the widest). They reach to the frame of the
// extend items, so a chosen item ("[純正] エンジンオイル [4L]") shows whole.
constexpr int32_t kBoxLeft = 1740;
constexpr int32_t kBoxRight = 4650;
constexpr int32_t kNumberRight = kBoxLeft + 1080;
constexpr int32_t kRowHeight = 315;

void place(QWidget* w, int32_t left, int32_t top, int32_t width, int32_t height = kRowHeight)
{
    w->setGeometry(TwipsRectToPixels({left, top, width, height}));
}

QLabel* label(QWidget* parent, const QString& text, int32_t left, int32_t top)
{
    auto* l = new QLabel(text, parent);
    l->adjustSize();
    l->move(TwipsToPixels(left), TwipsToPixels(top));
    return l;
}

/// The caption of the one-line `box`, standing level with it.
void captionOf(QLabel* caption, QWidget* box)
{
    caption->setBuddy(box);
    FormLayout::LevelWith(caption, box);
}

/// A right-aligned box of at most six digits (typed or pasted).
QLineEdit* digitsBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setMaxLength(6);
    box->setValidator(new StoredText::Validator(box, StoredText::kMaxValueBytes, true, 6));
    return box;
}

QComboBox* itemCombo(QWidget* parent, const QString& name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    const QSignalBlocker block(combo);
    combo->addItems(kFixedEntries);
    combo->setCurrentIndex(fExchange::kNothing);
    return combo;
}

} // namespace

fExchange::fExchange(exchange::ExPart& part, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_part(part)
{
    setObjectName(u"fExchange"_s);
    setWindowTitle(u"交換ログ入力"_s);
    setModal(true);
    setFont(FormFont());
    CreateControls();
    // Controls of the framed groups start below their titles as drawn here.
    FrameTitle::KeepBelowTitles(*this);
    Form_Load();
    PresetSlots();
}

fExchange::~fExchange() = default;

void fExchange::CreateControls()
{
    setFixedSize(TwipsToPixels(8160), TwipsToPixels(4620));
    CreateEntryFields();
    CreatePlaceFields();
    CreateExtendFrame();
    CreateMemoAndButtons();
    WireControls();
}

void fExchange::CreateEntryFields()
{
    dtpDate = new DateBox(this);
    dtpDate->setObjectName(u"dtpDate"_s);
    dtpDate->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
    place(dtpDate, kBoxLeft, 180, kBoxRight - kBoxLeft);
    captionOf(label(this, u"交換日(&D)："_s, 195, 225), dtpDate);

    txtOd = digitsBox(this, u"txtOd"_s);
    place(txtOd, kBoxLeft, 690, kNumberRight - kBoxLeft);
    captionOf(label(this, u"総走行距離(O)："_s, 195, 735), txtOd);
    FormLayout::LevelWith(label(this, u"（半角数字）"_s, kNumberRight + 60, 735), txtOd);

    cmbParts = new QComboBox(this);
    cmbParts->setObjectName(u"cmbParts"_s);
    place(cmbParts, kBoxLeft, 1200, kBoxRight - kBoxLeft);
    captionOf(label(this, u"交換パーツ(&P)："_s, 195, 1245), cmbParts);

    cmbItem = itemCombo(this, u"cmbItem"_s);
    place(cmbItem, kBoxLeft, 1710, kBoxRight - kBoxLeft);
    captionOf(label(this, u"アイテム(&I)："_s, 195, 1755), cmbItem);
}

void fExchange::CreatePlaceFields()
{
    cmbPlaceCategory = StoredText::TypingCombo(this, u"cmbPlaceCategory"_s);
    place(cmbPlaceCategory, kBoxLeft, 2220, kBoxRight - kBoxLeft);
    captionOf(label(this, u"交換場所(&S)："_s, 195, 2265), cmbPlaceCategory);
    cmbPlace = StoredText::TypingCombo(this, u"cmbPlace"_s);
    place(cmbPlace, kBoxLeft, 2730, kBoxRight - kBoxLeft);

    txtPrice = digitsBox(this, u"txtPrice"_s);
    place(txtPrice, kBoxLeft, 3240, kNumberRight - kBoxLeft);
    captionOf(label(this, u"工賃(&P)："_s, 195, 3285), txtPrice);
    FormLayout::LevelWith(label(this, u"（半角数字）"_s, kNumberRight + 60, 3285), txtPrice);
}

void fExchange::CreateExtendFrame()
{
    fraExtendItem = new QGroupBox(u"拡張アイテム"_s, this);
    fraExtendItem->setObjectName(u"fraExtendItem"_s);
    place(fraExtendItem, 4710, 60, 3255, 2250);
    const QStringList names = {u"アイテム１："_s, u"アイテム２："_s, u"アイテム３："_s};
    for (size_t i = 0; i < 3; ++i) {
        const auto row = static_cast<int32_t>(i) * 615;
        cmbExtendItem[i] = itemCombo(fraExtendItem, u"cmbExtendItem"_s + QString::number(i));
        lblExtendItem[i] = label(fraExtendItem, names[static_cast<qsizetype>(i)], 150, 285 + row);
        lblExtendItem[i]->setObjectName(u"lblExtendItem"_s + QString::number(i));
        lblExtendItem[i]->setBuddy(cmbExtendItem[i]);
        place(cmbExtendItem[i], 150, 585 + row, 2955);
    }
}

void fExchange::CreateMemoAndButtons()
{
    label(this, u"メモ(&M)："_s, 4740, 2370)->setBuddy(txtMemo = new QPlainTextEdit(this));
    txtMemo->setObjectName(u"txtMemo"_s);
    txtMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(txtMemo, 4710, 2610, 3255, 1305);

    const InputButtons::Buttons buttons = InputButtons::AddBelowLine(this, 4020, 4140);
    cmdInput = buttons.input;
    cmdCancel = buttons.cancel;
    InputButtons::SetTabOrder({dtpDate, txtOd, cmbParts, cmbItem, cmbPlaceCategory, cmbPlace, txtPrice,
                               cmbExtendItem[0], cmbExtendItem[1], cmbExtendItem[2], txtMemo, cmdInput,
                               cmdCancel});
}

void fExchange::WireControls()
{
    EntryFocus::SelectAllOnFocus(txtOd);
    EntryFocus::SelectAllOnFocus(txtPrice);
    EntryFocus::MemoTakesEnter(txtMemo, cmdInput);
    InputButtons::FocusedButtonTakesEnter(this);

    m_slots[0].combo = cmbItem;
    for (size_t i = 0; i < 3; ++i) {
        m_slots[i + 1].combo = cmbExtendItem[i];
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        connect(m_slots[static_cast<size_t>(slot)].combo, &QComboBox::activated, this,
                [this, slot](int entry) { ItemField_Click(slot, entry); });
    }
    connect(cmbPlaceCategory, &QComboBox::activated, this, &fExchange::cmbPlaceCategory_Click);
    connect(cmdInput, &QPushButton::clicked, this, &fExchange::cmdInput_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &fExchange::cmdCancel_Click);
}

void fExchange::Form_Load()
{
    Trap(u"fExchange.Form_Load"_s, u"交換ログ入力・編集エラー"_s, [this] {
        if (const QScreen* s = screen()) {
            const QRect area = s->geometry();
            move(area.left() + area.width() / 2 - width() / 2, area.top() + area.height() / 2 - height() / 2);
        }
        m_transparency = MakeWindowTransparency(this);
        dtpDate->setDate(Clock::today());

        // Without the purchase list there is no picker: a pick then says so.
        if (const auto& factory = shell::Services().extractItem) {
            for (Slot& slot : m_slots) {
                slot.picker = factory(this);
            }
        }

        // The place kinds are the shop sub-categories of the catalogue; a
        // catalogue without any leaves both boxes to typing.
        mItemEditor::GetCategory();
        if (mItemEditor::CategoryList.contains(kShop) && mItemEditor::GetSubCategory(kShop) > 0) {
            const QSignalBlocker block(cmbPlaceCategory);
            cmbPlaceCategory->addItems(mItemEditor::SubCategoryList);
            cmbPlaceCategory->setCurrentIndex(0);
        }
        if (cmbPlaceCategory->count() > 0) {
            cmbPlaceCategory_Click();
        }
        txtMemo->clear();
    });
}

void fExchange::PresetSlots()
{
    const exchange::PartDefinition& def = m_part.definition();
    setWindowTitle(def.subCategory + u"交換の入力"_s);
    cmbParts->addItem(def.subCategory);
    cmbParts->setCurrentIndex(0);
    cmbParts->setEnabled(false);
    m_slots[0].subCategory = def.subCategory;
    m_slots[0].category = def.category;

    // A slot is offered only for an extend item the log keeps: one without
    // a Tag is never written, so what it booked would be lost.
    const std::vector<exchange::ExtendHeader>& extends = def.loggedExtends();
    bool any = false;
    for (size_t i = 0; i < 3; ++i) {
        const bool kept = i < extends.size() && !extends[i].tag.isEmpty();
        if (kept) {
            lblExtendItem[i]->setText(extends[i].text);
            lblExtendItem[i]->adjustSize();
            m_slots[i + 1].subCategory = extends[i].text;
            // An extend item is bought under its own category (an additive
            // is no engine oil), so the purchase form offers that one.
            m_slots[i + 1].category = extends[i].category;
            any = true;
        }
        lblExtendItem[i]->setEnabled(kept);
        cmbExtendItem[i]->setEnabled(kept);
    }
    fraExtendItem->setEnabled(any);
}

void fExchange::PrepareEdit(const exchange::ExLogData& entry)
{
    const std::optional<QDate> date = mFormat::ParseDate(entry.date);
    if (!date || *date < dtpDate->minimumDate() || *date > dtpDate->maximumDate()) {
        Raise(vberr::TypeMismatch);
    }
    m_edit = true;
    m_original = entry;
    setWindowTitle(m_part.definition().subCategory + u"交換の編集"_s);
    cmdInput->setText(u"編集"_s);

    dtpDate->setDate(*date);
    txtOd->setMaxLength(32767);
    txtOd->setText(QString::number(entry.od));
    txtPrice->setMaxLength(32767);
    txtPrice->setText(QString::number(entry.price));
    txtOd->setMaxLength(std::max<int>(6, static_cast<int>(txtOd->text().size())));
    txtPrice->setMaxLength(std::max<int>(6, static_cast<int>(txtPrice->text().size())));
    cmbPlaceCategory->setEditText(entry.placeCategory);
    cmbPlace->setEditText(entry.place);
    txtMemo->setPlainText(StoredText::StoredToMemo(entry.memo));

    const std::array<QString, kSlots> stored = {entry.item, entry.extend[0], entry.extend[1],
                                                entry.extend[2]};
    for (size_t i = 0; i < m_slots.size(); ++i) {
        Slot& slot = m_slots[i];
        if (!slot.combo->isEnabled()) {
            continue;
        }
        slot.stored = stored[i];
        slot.tag = stored[i];
        slot.ledger.StartFrom({stored[i]});
        // An empty extend text shows nothing chosen; the item, whatever it
        // holds (converted logs may hold nothing), is shown as stored, so
        // the entry can be changed without picking its item again.
        ShowChosen(slot, exchange::ItemCaption(slot.tag, i == 0 ? 5 : 4), i == 0);
    }
}

exchange::ExLogData fExchange::Entry() const
{
    exchange::ExLogData e;
    e.key = m_edit ? m_original.key : QString();
    e.date = dtpDate->date().toString(u"yyyy/MM/dd"_s);
    e.od = exchange::WholeNumber(txtOd->text());
    e.item = m_slots[0].tag;
    e.price = exchange::WholeNumber(txtPrice->text());
    e.placeCategory = cmbPlaceCategory->currentText();
    e.place = cmbPlace->currentText();
    e.memo = exchange::StoredMemo(txtMemo->toPlainText());
    for (size_t i = 0; i < 3; ++i) {
        // A disabled slot hands back nothing.
        e.extend[i] = m_slots[i + 1].combo->isEnabled() ? m_slots[i + 1].tag : QString();
    }
    return e;
}

void fExchange::cmbPlaceCategory_Click()
{
    Trap(u"fExchange.cmbPlaceCategory_Click"_s, u"交換ログ　交換場所カテゴリークリックエラー"_s, [this] {
        mItemEditor::GetItemList(cmbPlaceCategory->currentText());
        if (mItemEditor::ItemListCount > 0) {
            mItemEditor::ItemSort();
        }
        cmbPlace->clear();
        for (qsizetype i = 0; i < mItemEditor::ItemList.size() && i < mItemEditor::ItemListCount; ++i) {
            cmbPlace->addItem(mItemEditor::ItemList[i].Name);
        }
        if (cmbPlace->count() > 0) {
            cmbPlace->setCurrentIndex(0);
        }
    });
}

void fExchange::ItemField_Click(int slotIndex, int entry)
{
    Slot& slot = m_slots.at(static_cast<size_t>(slotIndex));
    if (entry == kPick) {
        ExtractItem(slot);
    } else if (entry == kNewPurchase) {
        const bool item = slotIndex == 0;
        Trap(item ? u"fExchange.cmbItem_Click"_s : u"fExchange.cmbExtendItem_Click"_s,
             item ? u"交換ログ　アイテム選択エラー"_s : u"交換ログ　拡張アイテム選択エラー"_s,
             [&] { AddPurchase(slot); });
        ShowEntry(slot, slot.shown);
    } else if (entry == kNothing && slot.shown != kNothing) {
        // Nothing chosen is nothing used: what the entry booked goes back.
        slot.ledger.Drop();
        slot.tag.clear();
        ShowChosen(slot, QString());
    } else {
        ShowEntry(slot, entry);
    }
}

void fExchange::ExtractItem(Slot& slot)
{
    Trap(u"fExchange.ExtractItem"_s, u"交換ログ　アイテム抽出エラー"_s, [&] {
        // Put back first: a failed or refused pick leaves the field as it was.
        ShowEntry(slot, slot.shown);
        if (!slot.picker) {
            Raise(vberr::ObjectRequired);
        }
        // In an edit every opening starts from what the entry stores.
        const auto picked = shell::PickFrom(*slot.picker, slot.subCategory, m_edit ? slot.stored : QString());
        if (!picked) {
            return;
        }
        const QStringList chosen = UsedItems::EntriesOf(*picked);
        if (chosen.size() > 1) {
            MsgBox(u"この欄に入力できるアイテムは１個です。１個だけ選んでください。"_s,
                   platform::MsgIcon::None, platform::MsgButtons::OK, {}, 0, this);
            return;
        }
        slot.ledger.TakePick(*picked);
        slot.tag = chosen.value(0);
        ShowChosen(slot, exchange::ItemCaption(slot.tag, 5));
    });
}

void fExchange::AddPurchase(Slot& slot)
{
    if (!mRovana::gobjPurchase) {
        Raise(vberr::ObjectRequired);
    }
    mRovana::gobjPurchase->LogInput(slot.category, slot.subCategory);
    // The next pick offers the new purchase too.
    if (slot.picker) {
        slot.picker->setReaded(false);
    }
}

void fExchange::ShowChosen(Slot& slot, const QString& caption, bool evenEmpty)
{
    const QSignalBlocker block(slot.combo);
    while (slot.combo->count() > kChosen) {
        slot.combo->removeItem(kChosen);
    }
    if (slot.tag.isEmpty() && !evenEmpty) {
        ShowEntry(slot, kNothing);
        return;
    }
    slot.combo->addItem(caption);
    ShowEntry(slot, kChosen);
}

void fExchange::ShowEntry(Slot& slot, int entry)
{
    if (entry >= slot.combo->count()) {
        entry = kNothing;
    }
    const QSignalBlocker block(slot.combo);
    slot.combo->setCurrentIndex(entry);
    slot.shown = entry;
}

bool fExchange::Check()
{
    const std::optional<exchange::MissingInput> missing =
        exchange::FirstMissing({txtOd->text(), cmbItem->currentIndex() == kChosen,
                                cmbPlaceCategory->currentText(), cmbPlace->currentText(), txtPrice->text()});
    if (!missing) {
        return true;
    }
    MsgBox(missing->message, platform::MsgIcon::None, platform::MsgButtons::OK, {}, 0, this);
    QWidget* const fields[] = {txtOd, cmbItem, cmbPlaceCategory, cmbPlace, txtPrice};
    fields[static_cast<int>(missing->field)]->setFocus();
    return false;
}

void fExchange::Save()
{
    exchange::PartLog* log = m_part.log();
    if (log == nullptr || !log->usable()) {
        Raise(vberr::SaveError, m_part.refusal());
    }
    QList<UsedItems::Ledger*> ledgers;
    for (Slot& slot : m_slots) {
        if (slot.combo->isEnabled()) {
            ledgers << &slot.ledger;
        }
    }
    // The entry and its bookings are written together or not at all.
    const QString key = m_edit ? m_original.key : m_savedKey;
    const QString saved = SaveTellingNotice([&](QString& notice) {
        return exchange::SaveEntry(*log, Entry(), key, ledgers, shell::PurchaseList(), notice);
    });
    // A retry after a later failure changes this entry instead of adding another.
    m_savedKey = saved;
    m_logChanged = true;

    const exchange::ExLogData entry = Entry();
    mItemEditor::ItemAdd(kShop, entry.placeCategory, QString(), entry.place, 0, QString(), 0, QString(),
                         true);
}

void fExchange::cmdInput_Click()
{
    if (DateBox::HoldsBackSave(this)) {
        return;
    }
    if (!Check()) {
        return;
    }
    const std::optional<ErrObject> err = CatchFailure([this] { Save(); });
    if (err) {
        ReportFailure(u"fExchange.cmdInput_Click"_s, windowTitle() + u"エラー"_s, *err, this);
        return;
    }
    QDialog::accept();
}

void fExchange::cmdCancel_Click()
{
    QDialog::reject();
}

void fExchange::reject()
{
    cmdCancel_Click();
}
