/*
 * Runs the modal dialog in which one fill-up is entered or corrected and then written to the log
 * file its host names. The constructor builds the controls, connects them and loads the defaults;
 * for a correction, PrepareEdit then replaces those defaults with a record's values and sets
 * m_edit, which the mode handlers consult. Changes to the amount, the price or a mode lead to
 * CalculatePrice, which fills the read-only second price box. The input button leads to Save,
 * which turns the boxes into a plan, writes it and only then updates the host. m_savedSection,
 * m_rowAdded and m_registered record how far a save got, so a retry or a cancel after a partial
 * failure continues from there.
 */
#include "fuellog/ui/fMileage.h"

#include "catalog/mItemEditor.h"
#include "common/failure/Trap.h"
#include "common/files/SaveNotice.h"
#include "common/ini/mIniFile.h"
#include "common/text/Clock.h"
#include "common/text/Twips.h"
#include "common/text/mFormat.h"
#include "common/ui/DateBox.h"
#include "common/ui/EntryFocus.h"
#include "common/ui/FormFont.h"
#include "common/ui/FormLayout.h"
#include "common/ui/InputButtons.h"
#include "common/ui/StoredTextEdit.h"
#include "common/ui/cTransparency.h"
#include "fuellog/FillUp.h"
#include "fuellog/MileageLog.h"
#include "fuellog/RecordLog.h"
#include "fuellog/ui/MileageFormHost.h"
#include "shell/ShellServices.h"
#include "shell/UsedItemPick.h"
#include "shell/mRovana.h"
#include "shell/ui/WindowTransparency.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;
namespace FillUp = fuellog::FillUp;

namespace
{

const QString kNewCaption = u"燃費入力"_s;
const QString kEditCaption = u"燃費修正"_s;
const QString kAdditiveSubCategory = u"燃料添加剤"_s;

// The boxes of the left column start further right than the Windows layout's
// 1830 twips: the Japanese captions beside them are wider in the fonts found
// on Linux. Their right edge stays where it was.
constexpr int32_t kBoxLeft = 2310;
// The combos and the date box of the left column span both edges: 4515 - 2310 = 2205 twips. The
// number boxes there start at the same left edge but have their own width of 1125.
constexpr int32_t kBoxRight = 4515;

// Positions count from the widget's parent, so the children of fraPrice are placed relative to the
// frame, not to the dialog.
void place(QWidget* w, int32_t left, int32_t top, int32_t width, int32_t height)
{
    w->setGeometry(TwipsRectToPixels({left, top, width, height}));
}

// Only the position is in twips; the size follows the text in the inherited font, so the dialog's
// font must be set before a label is made. An "&" in the text works as a shortcut once the label
// has a buddy.
QLabel* label(QWidget* parent, const QString& text, int32_t left, int32_t top)
{
    auto* l = new QLabel(text, parent);
    l->adjustSize();
    l->move(TwipsToPixels(left), TwipsToPixels(top));
    return l;
}

/// The caption of `box`, standing level with it.
void captionOf(QLabel* caption, QWidget* box)
{
    caption->setBuddy(box);
    FormLayout::LevelWith(caption, box);
}

/// A right-aligned box that takes only the digits and the full stop.
QLineEdit* numberBox(QWidget* parent, const QString& name, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setMaxLength(maxLength);
    // The pattern limits the characters, not the shape: an empty box and "1.2.3" both pass, so
    // whoever reads the box still has to parse it. Text set from code is not checked by the
    // validator.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), box));
    return box;
}

// The order of `items` carries meaning: the position is what the host remembers and what the
// handlers use as an index, so reordering entries would change what a stored setting selects.
QComboBox* listCombo(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    const QSignalBlocker block(combo);
    combo->addItems(items);
    // A combo box does not select its first entry by itself: the load does.
    combo->setCurrentIndex(-1);
    return combo;
}

/// Text set from code, shown whole: the length limit is for typing, as the
/// original's was, so a stored value longer than the box takes stays unrounded.
void setBoxText(QLineEdit* box, const QString& text, int maxLength)
{
    // The limit is set before the text, because the box cuts text to the limit in force. With a
    // limit of 6, a stored text of 9 characters raises it to 9, and a later text of 3 brings it
    // back to 6.
    box->setMaxLength(std::max(maxLength, static_cast<int>(text.size())));
    box->setText(text);
}

/// The catalogue's items of the sub-category, sorted, as the combo's entries.
void AddCatalogueNames(QComboBox* combo, const QString& subCategory)
{
    // The names pass through mItemEditor's shared list, so fetching, sorting and copying must
    // follow one another directly. The loop stops at whichever is smaller, the list's size or
    // ItemListCount.
    mItemEditor::GetItemList(subCategory);
    mItemEditor::ItemSort();
    for (qsizetype i = 0; i < mItemEditor::ItemList.size() && i < mItemEditor::ItemListCount; ++i) {
        combo->addItem(mItemEditor::ItemList[i].Name);
    }
}

/// Selects a position of a list combo as the original did, raising a
/// position that does not exist as an error.
void selectPosition(QComboBox* combo, int32_t position)
{
    // The check comes before any change, so a refused position leaves the selection as it was.
    // With two entries 0 and 1 pass, while -1 and 2 raise. The signal is blocked below, so a
    // caller that needs the handler's effect must call it.
    if (position < 0 || position >= combo->count()) {
        Raise(vberr::InvalidCall);
    }
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(position);
}

constexpr int32_t kPriceBoxWidth = 1320;

} // namespace

// The window flags ask for a title bar but no close button, which leaves the two buttons and
// Escape as the ways out.
fMileage::fMileage(fuellog::MileageFormHost& host, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_host(host)
{
    setObjectName(u"fMileage"_s);
    setWindowTitle(kNewCaption);
    setModal(true);
    // Set before CreateControls, because the labels measure themselves in this font as they are
    // made.
    setFont(FormFont());
    CreateControls();
    Form_Load();
}

fMileage::~fMileage() = default;

void fMileage::CreateControls()
{
    setFixedSize(TwipsToPixels(8160), TwipsToPixels(4620));

    CreateEntryFields();
    CreatePriceFrame();
    CreateStationFields();
    CreateFuelAddList();
    // Comes after the other controls because it sets the tab order across all of them;
    // WireControls comes last for the same reason, as it connects widgets from each of the steps.
    CreateMemoAndButtons();
    WireControls();
}

void fMileage::CreateEntryFields()
{
    auto* lblDate = label(this, u"給油日(&D)："_s, 195, 240);
    dtpDate = new DateBox(this);
    dtpDate->setObjectName(u"dtpDate"_s);
    // PrepareEdit checks a stored date against this same range, since the box would otherwise move
    // an out-of-range date to the nearest limit and the record would silently get another day.
    dtpDate->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
    place(dtpDate, kBoxLeft, 180, kBoxRight - kBoxLeft, 315);
    captionOf(lblDate, dtpDate);

    // Position 0 is the total distance and 1 the trip, matching the order Od, Trip in
    // m_distanceValues.
    cmbDistance = listCombo(this, u"cmbDistance"_s, {u"総走行距離"_s, u"区間走行距離"_s});
    place(cmbDistance, 180, 690, 1575, 315);
    txtOd = numberBox(this, u"txtOd"_s, FillUp::kOdMaxLength);
    place(txtOd, kBoxLeft, 680, 1125, 300);

    auto* lblAmount = label(this, u"給油量(&R)："_s, 195, 1200);
    txtAmount = numberBox(this, u"txtAmount"_s, FillUp::kAmountMaxLength);
    place(txtAmount, kBoxLeft, 1150, 1125, 300);
    captionOf(lblAmount, txtAmount);
}

void fMileage::CreatePriceFrame()
{
    fraPrice = new QFrame(this);
    fraPrice->setObjectName(u"fraPrice"_s);
    fraPrice->setFrameStyle(QFrame::Box | QFrame::Sunken);
    place(fraPrice, 180, 1680, 4305, 1245);
    // This text and that of lblPrice[1] are only starting values: cmbPrice_Click gives the two
    // captions different texts and shortcuts according to the mode.
    lblPrice[0] = label(fraPrice, u"金額（&P)："_s, 60, 420);
    txtPrice[0] = numberBox(fraPrice, u"txtPrice0"_s, FillUp::kPriceMaxLength);
    // Wider than the Windows layout: a worked-out unit price or total shows
    // all its digits in the Japanese font.
    place(txtPrice[0], 870, 390, kPriceBoxWidth, 300);
    lblPrice[1] = label(fraPrice, u"金額（&P)："_s, 60, 870);
    // Worked out, never typed: no length limit, so its 15 digits show whole.
    txtPrice[1] = numberBox(fraPrice, u"txtPrice1"_s, 32767);
    place(txtPrice[1], 870, 810, kPriceBoxWidth, 300);
    txtPrice[1]->setReadOnly(true);
    // Worked out, never typed: Tab goes past it; a click still lets its
    // text be selected and copied.
    txtPrice[1]->setFocusPolicy(Qt::ClickFocus);
    {
        QPalette p = txtPrice[1]->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        txtPrice[1]->setPalette(p);
    }
    lblPrice[2] = label(fraPrice, u"小数点の計算方法："_s, 2250, 420);
    cmbCalc = listCombo(fraPrice, u"cmbCalc"_s, {});
    place(cmbCalc, 2550, 780, 1395, 315);
    captionOf(lblPrice[0], txtPrice[0]);
    captionOf(lblPrice[1], txtPrice[1]);
    // This caption stands above its combo, not beside it, so it gets the buddy alone and is not
    // levelled by captionOf.
    lblPrice[2]->setBuddy(cmbCalc);

    // The mode combo sits on the frame's top edge, in place of a caption.
    cmbPrice = listCombo(this, u"cmbPrice"_s, {u"単価入力"_s, u"合計入力"_s});
    // The combo begins 90 twips above the frame (1590 against 1680). It is a child of the dialog
    // because the frame would clip that part, and it is raised so the frame does not cover it.
    place(cmbPrice, 270, 1590, 1455, 315);
    cmbPrice->raise();
}

void fMileage::CreateStationFields()
{
    auto* lblGas = label(this, u"ガソリン種類(&G)："_s, 195, 3150);
    cmbGas = StoredText::TypingCombo(this, u"cmbGas"_s);
    place(cmbGas, kBoxLeft, 3090, kBoxRight - kBoxLeft, 315);
    captionOf(lblGas, cmbGas);

    auto* lblGS = label(this, u"ガソリンスタンド(&S)："_s, 195, 3660);
    cmbGS = StoredText::TypingCombo(this, u"cmbGS"_s);
    place(cmbGS, kBoxLeft, 3615, kBoxRight - kBoxLeft, 315);
    captionOf(lblGS, cmbGS);
}

void fMileage::CreateFuelAddList()
{
    auto* lblFuelAdd = label(this, u"燃料添加剤(&A)："_s, 4740, 240);
    cmdFuelAdd = new QPushButton(u"編集(&E)"_s, this);
    cmdFuelAdd->setObjectName(u"cmdFuelAdd"_s);
    {
        QFont small = font();
        small.setPointSizeF(9);
        cmdFuelAdd->setFont(small);
    }
    place(cmdFuelAdd, 7050, 120, 825, 375);

    lvwFuelAdd = new QTreeWidget(this);
    lvwFuelAdd->setObjectName(u"lvwFuelAdd"_s);
    lvwFuelAdd->setRootIsDecorated(false);
    lvwFuelAdd->setColumnCount(3);
    lvwFuelAdd->setHeaderLabels({u"メーカー"_s, u"商品名"_s, u"使用内容量"_s});
    lvwFuelAdd->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwFuelAdd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    place(lvwFuelAdd, 4710, 570, 3255, 1335);
    // The maker and name columns of the Windows layout; "使用内容量" takes
    // what is left, and as much as its title needs.
    FormLayout::FitColumns(lvwFuelAdd, {1050, 1245});
    lblFuelAdd->setBuddy(lvwFuelAdd);
}

void fMileage::CreateMemoAndButtons()
{
    auto* lblMemo = label(this, u"メモ(&M)："_s, 4740, 2010);
    txtMemo = new QPlainTextEdit(this);
    txtMemo->setObjectName(u"txtMemo"_s);
    txtMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(txtMemo, 4710, 2340, 3255, 1575);
    lblMemo->setBuddy(txtMemo);

    const InputButtons::Buttons buttons = InputButtons::AddBelowLine(this, 4020, 4140);
    cmdInput = buttons.input;
    cmdCancel = buttons.cancel;
    InputButtons::SetTabOrder({dtpDate, cmbDistance, txtOd, txtAmount, cmbPrice, txtPrice[0], txtPrice[1],
                               cmbCalc, cmbGas, cmbGS, cmdFuelAdd, lvwFuelAdd, txtMemo, cmdInput, cmdCancel});
}

void fMileage::WireControls()
{
    for (QLineEdit* box : {txtOd, txtAmount, txtPrice[0], txtPrice[1]}) {
        EntryFocus::SelectAllOnFocus(box);
    }
    EntryFocus::MemoTakesEnter(txtMemo, cmdInput);
    InputButtons::FocusedButtonTakesEnter(this);

    connect(cmdInput, &QPushButton::clicked, this, &fMileage::cmdInput_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &fMileage::cmdCancel_Click);
    connect(cmdFuelAdd, &QPushButton::clicked, this, &fMileage::cmdFuelAdd_Click);
    connect(cmbDistance, &QComboBox::currentIndexChanged, this, &fMileage::cmbDistance_Click);
    connect(cmbPrice, &QComboBox::currentIndexChanged, this, &fMileage::cmbPrice_Click);
    connect(cmbCalc, &QComboBox::currentIndexChanged, this, &fMileage::cmbCalc_Click);
    connect(txtAmount, &QLineEdit::textChanged, this, &fMileage::CalculatePrice);
    connect(txtPrice[0], &QLineEdit::textChanged, this, &fMileage::CalculatePrice);
    // CalculatePrice writes this box itself, so its own change calls it again; the second pass
    // computes the same text from the same inputs and stops there.
    connect(txtPrice[1], &QLineEdit::textChanged, this, &fMileage::CalculatePrice);
    StoredText::LimitMemo(txtMemo);
}

void fMileage::Form_Load()
{
    // A raise ends the whole body, so the steps after it do not run: with a stored distance
    // position of 2, today's date is set but the price modes and the name lists are not. The title
    // is built from the caption set in the constructor, giving "燃費入力エラー".
    Trap(u"fMileage.Form_Load"_s, windowTitle() + u"エラー"_s, [this] {
        // Centred on the screen, in whole halves as the original placed it.
        if (const QScreen* s = screen()) {
            // Takes the whole screen, not just the part free of task bars. Adding area.left()
            // keeps the form on its own screen: at left -1920, width 1920 and a form 544 wide, x
            // is -1920 + 960 - 272 = -1232.
            const QRect area = s->geometry();
            move(area.left() + area.width() / 2 - width() / 2, area.top() + area.height() / 2 - height() / 2);
        }

        m_transparency = MakeWindowTransparency(this);

        if (const auto& factory = shell::Services().extractItem) {
            m_picker = factory(this);
        }
        cmdFuelAdd->setEnabled(m_picker != nullptr);
        cmdFuelAdd->setToolTip(m_picker ? QString() : u"燃料添加剤を選ぶには購入リストが必要です。"_s);

        dtpDate->setDate(Clock::today());

        selectPosition(cmbDistance, m_host.LastDistance());
        // Called by hand because selectPosition blocks the signal; the same holds for the other
        // two mode combos below.
        cmbDistance_Click();

        txtOd->clear();
        txtAmount->clear();
        txtPrice[0]->clear();
        txtPrice[1]->clear();

        selectPosition(cmbPrice, m_host.LastPrice());
        cmbPrice_Click();

        {
            // Adding the first entry to an empty combo makes Qt select it, which would run
            // cmbCalc_Click before the remembered position is chosen.
            const QSignalBlocker block(cmbCalc);
            cmbCalc->addItems({u"そのまま"_s, u"四捨五入"_s, u"切り捨て"_s});
        }
        selectPosition(cmbCalc, m_host.LastCalc());
        cmbCalc_Click();

        AddCatalogueNames(cmbGas, u"ガソリン"_s);
        if (!mRovana::gobjSpec) {
            Raise(vberr::ObjectRequired);
        }
        // Sets the text without needing a matching entry in the list, so a fuel name the catalogue
        // lacks still appears. The station combo below starts from its first entry instead.
        cmbGas->setEditText(mRovana::gobjSpec->Gasoline());

        AddCatalogueNames(cmbGS, u"ガソリンスタンド"_s);
        if (cmbGS->count() > 0) {
            cmbGS->setCurrentIndex(0);
        }

        txtMemo->clear();
    });
}

// Turns the freshly built form into a correction of `r`; call it after construction and before the
// form is shown. It has no trap, so a raise reaches the caller, and the date is checked first so
// that a bad one leaves the form unchanged. `loaded` is kept for FillUp::Write.
void fMileage::PrepareEdit(const fuellog::MileageRecord& r, const LoadedRecord& loaded)
{
    const std::optional<QDate> date = mFormat::ParseDate(r.Date);
    if (!date || *date < dtpDate->minimumDate() || *date > dtpDate->maximumDate()) {
        Raise(vberr::TypeMismatch);
    }
    // Must be set before the two mode handlers run below, as they fill their boxes from the stored
    // values only in an edit.
    m_edit = true;
    setWindowTitle(kEditCaption);
    cmdInput->setText(u"修正"_s);
    m_editSection = r.Section;
    m_editIndex = r.Index;
    m_loaded = loaded;

    dtpDate->setDate(*date);
    setBoxText(txtAmount, mFormat::SingleToText(r.Amount), FillUp::kAmountMaxLength);
    cmbGas->setEditText(r.Gas);
    cmbGS->setEditText(r.GS);
    txtMemo->setPlainText(FillUp::StoredToMemo(r.Memo));

    // The values behind the mode combos, unrounded. The total is read as
    // stored: the record's integer Price would drop a fraction a worked-out
    // total may carry.
    m_distanceValues = {mFormat::SingleToText(r.Od), mFormat::SingleToText(r.Trip)};
    QString total = QString::number(r.Price);
    const QString storedTotal =
        mIniFile::Ini_GetString(r.Section, u"Price"_s, QString(), m_host.LogFile()).trimmed();
    // The stored text wins whenever it parses as a number: "4312.5" stays "4312.5", which the
    // integer Price could not hold. A missing or unreadable entry falls back to that integer.
    if (mFormat::ParseNumber(storedTotal)) {
        total = storedTotal;
    }
    m_priceValues = {mFormat::SingleToText(r.UnitPrice), total};

    // A mode text that is not recognised leaves the position Form_Load chose. The handler runs
    // either way, so the box gets the value belonging to whatever is selected.
    if (const auto mode = FillUp::distanceFromString(r.Distance)) {
        selectPosition(cmbDistance, static_cast<int32_t>(*mode));
    }
    cmbDistance_Click();
    if (const auto mode = FillUp::priceFromString(r.InputPrice)) {
        selectPosition(cmbPrice, static_cast<int32_t>(*mode));
    }
    if (const auto mode = FillUp::calcFromString(r.Decimal)) {
        selectPosition(cmbCalc, static_cast<int32_t>(*mode));
    }
    // Runs after the decimal mode is selected, because it ends in CalculatePrice, which reads both
    // modes. The calculation set off earlier by filling txtAmount did not yet have the record's
    // price.
    cmbPrice_Click();

    lvwFuelAdd->clear();
    m_additives.StartFrom(r.FuelAdd);
    for (const QString& entry : r.FuelAdd) {
        const QStringList fields = entry.split(u"<>"_s);
        // An entry needs at least five parts: "A<>B<>50<>ml<>x" shows as A, B and "50ml". The
        // first shorter one stops the loop, so there is one message and the rows before it stay.
        if (fields.size() < 5) {
            MsgBox(u"燃料添加剤のデータが破損している為、正しく編集できない可能性があります。"_s,
                   platform::MsgIcon::Exclamation, platform::MsgButtons::OK, {}, 0, this);
            break;
        }
        auto* row = new QTreeWidgetItem(lvwFuelAdd, {fields[0], fields[1], fields[2] + fields[3]});
        // The row carries its complete entry, since the three columns show only part of it;
        // EditString reads it back from here.
        row->setData(0, Qt::UserRole, entry);
    }
}

void fMileage::cmbDistance_Click()
{
    Trap(u"fMileage.cmbDistance_Click"_s, u"燃費ログ　走行距離リストクリックエラー"_s, [this] {
        const int position = cmbDistance->currentIndex();
        // In an edit, a switch loads the stored value of the chosen mode in place of the box's
        // text. In a new entry the typed number stays and only its meaning changes.
        if (m_edit && position >= 0 && position < 2) {
            setBoxText(txtOd, m_distanceValues[static_cast<size_t>(position)], FillUp::kOdMaxLength);
        }
    });
}

void fMileage::cmbPrice_Click()
{
    Trap(u"fMileage.cmbPrice_Click"_s, u"燃費ログ　金額リストクリックエラー"_s, [this] {
        const int position = cmbPrice->currentIndex();
        if (position == static_cast<int>(FillUp::PriceMode::Total)) {
            lblPrice[0]->setText(u"合計(&P)："_s);
            lblPrice[1]->setText(u"単価(&U)："_s);
        } else {
            lblPrice[0]->setText(u"単価(&U)："_s);
            lblPrice[1]->setText(u"合計(&P)："_s);
        }
        lblPrice[0]->adjustSize();
        lblPrice[1]->adjustSize();
        if (m_edit && position >= 0 && position < 2) {
            // Without the block, the new text would start a calculation of its own; the single
            // call after the trap covers it.
            const QSignalBlocker block(txtPrice[0]);
            setBoxText(txtPrice[0], m_priceValues[static_cast<size_t>(position)], FillUp::kPriceMaxLength);
        }
    });
    // Outside the trap above and with one of its own, so the result is still worked out when the
    // captions or the box failed.
    CalculatePrice();
}

void fMileage::cmbCalc_Click()
{
    CalculatePrice();
}

void fMileage::CalculatePrice()
{
    Trap(u"fMileage.CalculatePrice"_s, u"燃費ログ　単価・合計の計算エラー"_s, [this] {
        // The selected mode decides which value is typed and which is worked out: under "合計入力" the
        // first box holds the total and the result is the unit price. When no result comes back,
        // the second box keeps its text.
        const std::optional<QString> text = FillUp::CalculatePrice(
            txtAmount->text(), txtPrice[0]->text(), cmbPrice->currentIndex(), cmbCalc->currentIndex());
        if (text && *text != txtPrice[1]->text()) {
            txtPrice[1]->setText(*text);
            // A long unit price shows its leading digits.
            txtPrice[1]->setCursorPosition(0);
        }
    });
}

// Joins the stored entries with "$$", so two rows give "entry1$$entry2". Rows added by a pick
// carry no entry and are skipped, so after a pick the result is empty.
QString fMileage::EditString() const
{
    QStringList entries;
    for (int i = 0; i < lvwFuelAdd->topLevelItemCount(); ++i) {
        const QString entry = lvwFuelAdd->topLevelItem(i)->data(0, Qt::UserRole).toString();
        if (!entry.isEmpty()) {
            entries << entry;
        }
    }
    return entries.join(u"$$"_s);
}

void fMileage::cmdFuelAdd_Click()
{
    if (!m_picker) {
        return;
    }
    Trap(u"fMileage.cmdFuelAdd_Click"_s, u"燃料添加剤編集エラー"_s, [this] {
        // Only the entries the record had when the edit began mark purchases
        // as booked; rows of an earlier pick carry none.
        const QString editString = m_edit && lvwFuelAdd->topLevelItemCount() > 0 ? EditString() : QString();
        // When nothing comes back, both the rows and m_additives stay as they were.
        const auto picked = shell::PickFrom(*m_picker, kAdditiveSubCategory, editString);
        if (!picked) {
            return;
        }
        m_additives.TakePick(*picked);
        lvwFuelAdd->clear();
        for (const UsedItemRecord& r : m_additives.Candidates()) {
            // Only ticked items with an amount used get a row, but TakeInput passes on the
            // complete candidate list, so the rows are a view and not the data to be saved.
            if (r.Checked && r.Use > 0) {
                new QTreeWidgetItem(lvwFuelAdd, {r.Maker, r.ItemName, mFormat::SingleToText(r.Use) + r.Unit});
            }
        }
    });
}

bool fMileage::RequiredBoxesFilled()
{
    const QString missing = FillUp::MissingField(txtOd->text(), txtAmount->text(), txtPrice[0]->text());
    if (missing.isEmpty()) {
        return true;
    }
    MsgBox(missing, platform::MsgIcon::None, platform::MsgButtons::OK, {}, 0, this);
    // The focus goes to the first blank box in the order distance, amount, price. This must match
    // the order in FillUp::MissingField, or the message and the cursor would point at different
    // boxes.
    QLineEdit* box = txtOd->text().trimmed().isEmpty()       ? txtOd
                     : txtAmount->text().trimmed().isEmpty() ? txtAmount
                                                             : txtPrice[0];
    box->setFocus();
    return false;
}

FillUp::Input fMileage::TakeInput() const
{
    FillUp::Input in;
    in.edit = m_edit;
    in.editSection = m_editSection;
    in.editIndex = m_editIndex;
    in.date = dtpDate->date();
    in.distanceMode = cmbDistance->currentIndex();
    in.od = txtOd->text().trimmed();
    in.amount = txtAmount->text().trimmed();
    in.priceMode = cmbPrice->currentIndex();
    in.price0 = txtPrice[0]->text().trimmed();
    in.price1 = txtPrice[1]->text().trimmed();
    in.calcMode = cmbCalc->currentIndex();
    in.gas = cmbGas->currentText();
    in.gs = cmbGS->currentText();
    in.memo = txtMemo->toPlainText();
    // Without a pick the field keeps its default, so rows shown from the stored record are not
    // passed on as newly chosen additives.
    if (m_additives.HasPick()) {
        in.additives = m_additives.Candidates();
    }
    return in;
}

// The log is read through callbacks, so a distance is fetched only when asked for and a missing
// spec object raises only if the delivery mileage is needed. They capture this form, so the result
// must not outlive it.
FillUp::LogState fMileage::HostLogState() const
{
    FillUp::LogState log;
    log.count = m_host.Count();
    log.od = [this](int32_t i) { return m_host.Od(i); };
    log.deliveryMile = [] {
        if (!mRovana::gobjSpec) {
            Raise(vberr::ObjectRequired);
        }
        return mRovana::gobjSpec->DeliveryMile();
    };
    return log;
}

// A mode the plan leaves unset keeps the host's remembered value, which the next form starts from.
void fMileage::RememberModes(const FillUp::SavePlan& plan)
{
    if (plan.lastDistance) {
        m_host.setLastDistance(*plan.lastDistance);
    }
    if (plan.lastPrice) {
        m_host.setLastPrice(*plan.lastPrice);
    }
    if (plan.lastCalc) {
        m_host.setLastCalc(*plan.lastCalc);
    }
}

void fMileage::RegisterNames(const FillUp::Input& in)
{
    if (m_registered) {
        return;
    }
    // A blank name is no item: the catalogue would refuse it with a message.
    if (!in.gs.trimmed().isEmpty()) {
        mItemEditor::ItemAdd(u"ショップ"_s, u"ガソリンスタンド"_s, QString(), in.gs, 0, QString(), 0,
                             QString(), true);
    }
    if (!in.gas.trimmed().isEmpty()) {
        mItemEditor::ItemAdd(u"Other"_s, u"ガソリン"_s, QString(), in.gas, 0, QString(), 0, QString(), true);
    }
    // Set only after both names went through, so a raise in either lets the next attempt try
    // again. The names go under the sub-categories that Form_Load lists, so a later form can offer
    // them.
    m_registered = true;
}

// Returns false only when a required box is blank; other failures raise to cmdInput_Click. On a
// second attempt at a new record, m_savedSection names the section already written, so that record
// is written again instead of another being added.
bool fMileage::Save()
{
    if (!RequiredBoxesFilled()) {
        return false;
    }
    const FillUp::Input in = TakeInput();
    const QString logFile = m_host.LogFile();
    // A new record (no section yet) is named by the write, under its lock.
    const FillUp::SavePlan plan =
        FillUp::BuildSave(in, m_edit ? m_editSection : m_savedSection, HostLogState());

    // The record and its bookings together: the record's entries never
    // claim a booking that did not hold.
    const QString section = SaveTellingNotice([&](QString& notice) {
        return FillUp::Write(plan, logFile, m_additives, shell::PurchaseList(), m_loaded, notice,
                             Clock::now());
    });
    // Kept before the steps that follow, because any of them may raise and both a retry and a
    // cancel need to know the record exists.
    m_savedSection = section;
    RememberModes(plan);
    RegisterNames(in);
    // Only a new record gets a row here, and only once across attempts; the row number 0 is unused
    // when appending.
    if (!m_edit && !m_rowAdded) {
        m_host.LogAdd(section, false, 0);
        m_rowAdded = true;
    }
    // Reloads the log from its file, so it has to come after the write for the labels to include
    // this record.
    m_host.LogGetData();
    m_host.setFormCancel(false);
    return true;
}

void fMileage::cmdInput_Click()
{
    if (DateBox::HoldsBackSave(this)) {
        return;
    }
    // Stays false when Save raises or a box is blank, so the form remains open with its contents
    // for another try.
    bool saved = false;
    const std::optional<ErrObject> err = CatchFailure([this, &saved] { saved = Save(); });
    if (err) {
        ReportFailure(u"fMileage.cmdInput_Click"_s, u"燃費ログ　入力・編集エラー"_s, *err, this);
    }
    if (saved) {
        QDialog::accept();
    }
}

void fMileage::cmdCancel_Click()
{
    if (!m_savedSection.isEmpty()) {
        // An earlier attempt wrote the record and failed later: the log must
        // show what its file holds, so the form closes as saved.
        Trap(u"fMileage.cmdCancel_Click"_s, u"燃費ログ　入力・編集エラー"_s, [this] {
            if (!m_edit && !m_rowAdded) {
                m_host.LogAdd(m_savedSection, false, 0);
                m_rowAdded = true;
            }
            m_host.LogGetData();
        });
        // Outside the trap, so the form still closes as saved when refreshing the list fails.
        m_host.setFormCancel(false);
        QDialog::accept();
        return;
    }
    m_host.setFormCancel(true);
    // Named with its class on purpose: a plain reject() would call the override below, which calls
    // this method again without end.
    QDialog::reject();
}

// Qt calls this on Escape, so that key follows the same path as the cancel button, including the
// case of a record already written.
void fMileage::reject()
{
    cmdCancel_Click();
}
