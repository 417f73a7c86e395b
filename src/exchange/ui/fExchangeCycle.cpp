/*
 * Lets the user edit the exchange cycles of several parts on working copies and stores them only
 * on OK. ListParts copies each usable part's kilometres and months into m_work, and a row of the
 * list selects the copy that the two boxes show. Typing goes through BoxChanged into the selected
 * copy, while cmdDefault_Click refills every copy from the part definitions. accept then hands the
 * changed copies to the parts' logs; reject drops them and tags the host window. List rows and
 * m_work entries share one index, so they must be filled together and keep the same order.
 */
#include "exchange/ui/fExchangeCycle.h"

#include "common/failure/Trap.h"
#include "common/text/Twips.h"
#include "common/ui/EntryFocus.h"
#include "common/ui/InputButtons.h"
#include "common/ui/cTransparency.h"
#include "common/ui/mWndFunction.h"
#include "exchange/ExPart.h"
#include "shell/TabController.h"
#include "shell/ui/BookPanel.h"
#include "shell/ui/WindowTransparency.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScreen>

#include <tuple>

using namespace Qt::StringLiterals;
using shell::panel::Place;

namespace
{

const QString kCycleOf = u"の交換サイクルを"_s;
const QString kNote =
    u"※半角数字で入力してください。0を入力すると無視します。    両方0にすると計算しません。"_s;

// The client area; the title bar is the window manager's.
constexpr int32_t kWidth = 5790;
// In twips like every position here; the button row ends at 2580 + 375 = 2955, just inside this
// height.
constexpr int32_t kHeight = 3030;

/// A right-aligned box of at most `digits` digits; anything else, typed or
/// pasted, is refused as it comes.
QLineEdit* DigitsBox(QWidget* parent, const QString& name, int digits)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With at most 6 digits the largest value is 999999, so the later toInt cannot overflow.
    box->setMaxLength(digits);
    // For 6 digits the pattern is [0-9]{0,6}. The lower bound 0 lets the user clear the box, which
    // BoxChanged then turns into 0. The box is the validator's parent and deletes it.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,%1}"_s.arg(digits)), box));
    mWndFunction::SetNumberOnly(box);
    return box;
}

QLabel* Label(QWidget* parent, const QString& text, int32_t left, int32_t top, int32_t width,
              int32_t height = 255)
{
    auto* label = new QLabel(text, parent);
    Place(label, left, top, width, height);
    return label;
}

} // namespace

fExchangeCycle::fExchangeCycle(const std::vector<exchange::ExPart*>& parts, shell::MainWindowHost* host,
                               QWidget* owner)
    : QDialog(owner), m_host(host)
{
    setObjectName(u"fExchangeCycle"_s);
    setWindowTitle(u"交換サイクル設定"_s);
    // A fixed dialog border without a close box: Escape and the buttons end it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(TwipsToPixels(kWidth), TwipsToPixels(kHeight));
    CreateCycleFields();
    CreateButtons();

    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        move(s.center() - rect().center());
    }
    m_look = MakeWindowTransparency(this);

    // The list is filled before the signals are connected, and the first row is chosen after that:
    // setCurrentRow(0) then runs lstParts_Click, which sets m_selected and fills the boxes.
    ListParts(parts);
    WireControls();
    // m_selected stays -1 here, so BoxChanged and ShowSelected return without touching the empty
    // m_work.
    if (m_work.empty()) {
        ShowNoParts();
        return;
    }
    lstParts->setCurrentRow(0);
}

void fExchangeCycle::CreateCycleFields()
{
    lstParts = new QListWidget(this);
    lstParts->setObjectName(u"lstParts"_s);
    Place(lstParts, 120, 120, 2160, 2340);

    // This caption is only a start value; lstParts_Click replaces it with the selected part's
    // title, or ShowNoParts with its message.
    lblCycle[0] = Label(this, u"オイル"_s + kCycleOf, 2400, 150, 3300);
    txtKM = DigitsBox(this, u"txtKM"_s, 6);
    Place(txtKM, 2520, 510, 1200, 315);
    lblCycle[1] = Label(this, u"ｋｍごと"_s, 3810, 540, 1800);
    lblCycle[2] = Label(this, u"または"_s, 2520, 930, 1800);
    txtMonth = DigitsBox(this, u"txtMonth"_s, 3);
    Place(txtMonth, 2520, 1290, 1200, 315);
    lblCycle[3] = Label(this, u"ヶ月ごとに設定します"_s, 3810, 1320, 1950);
    // One line of text; the label wraps it to its width.
    lblCycle[4] = Label(this, kNote, 2400, 1620, 3300, 840);
    lblCycle[4]->setWordWrap(true);
    lblCycle[4]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void fExchangeCycle::CreateButtons()
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    Place(line, 60, 2505, kWidth - 120, 30);

    // Each row carries the address of the member pointer it fills, so one loop creates the three
    // buttons and stores them in the class.
    const std::tuple<QPushButton**, const char16_t*, const char16_t*, int32_t> buttons[] = {
        {&cmdDefault, u"cmdDefault", u"デフォルト", 120},
        {&cmdOK, u"cmdOK", u"O   K", 2985},
        {&cmdCancel, u"cmdCancel", u"キャンセル", 4380},
    };
    for (const auto& [member, name, caption, left] : buttons) {
        *member = new QPushButton(QString::fromUtf16(caption), this);
        (*member)->setObjectName(QString::fromUtf16(name));
        Place(*member, left, 2580, 1335, 375);
    }
    cmdOK->setDefault(true);
}

void fExchangeCycle::ListParts(const std::vector<exchange::ExPart*>& parts)
{
    for (exchange::ExPart* part : parts) {
        // A part that did not load has no cycle to set.
        if (part == nullptr || !part->usable()) {
            continue;
        }
        // One entry and one list row are added per part, skipped parts adding neither, so row i is
        // m_work[i].
        m_work.push_back({part, part->cycleKm(), part->cycleMonth()});
        lstParts->addItem(part->title());
    }
}

void fExchangeCycle::WireControls()
{
    connect(lstParts, &QListWidget::currentRowChanged, this, [this] { lstParts_Click(); });
    connect(txtKM, &QLineEdit::textChanged, this, [this] { BoxChanged(txtKM, &Cycle::km); });
    connect(txtMonth, &QLineEdit::textChanged, this, [this] { BoxChanged(txtMonth, &Cycle::month); });
    connect(cmdDefault, &QPushButton::clicked, this, [this] { cmdDefault_Click(); });
    // accept and reject are virtual, so these connections reach the overrides below and not just
    // the base versions.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    InputButtons::FocusedButtonTakesEnter(this);
    // A box selects its whole text when it gets the focus, by click or by Tab.
    EntryFocus::SelectAllOnFocus(txtKM);
    EntryFocus::SelectAllOnFocus(txtMonth);
}

void fExchangeCycle::ShowNoParts()
{
    lblCycle[0]->setText(u"交換サイクルを設定できるパーツがありません。"_s);
    for (QWidget* w : {static_cast<QWidget*>(txtKM), static_cast<QWidget*>(txtMonth),
                       static_cast<QWidget*>(cmdDefault), static_cast<QWidget*>(cmdOK)}) {
        w->setEnabled(false);
    }
    // Enter then closes the dialog through the one button still enabled.
    cmdCancel->setDefault(true);
}

// Defined here because the header only forward-declares cTransparency, and unique_ptr needs the
// complete type to delete it.
fExchangeCycle::~fExchangeCycle() = default;

std::pair<int32_t, int32_t> fExchangeCycle::WorkingCycle(int index) const
{
    // at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and is
    // refused too.
    const Cycle& c = m_work.at(static_cast<size_t>(index));
    return {c.km, c.month};
}

void fExchangeCycle::lstParts_Click()
{
    const int row = lstParts->currentRow();
    // currentRow() is -1 when no row is current; the selection and the boxes then stay as they
    // were.
    if (row < 0 || row >= static_cast<int>(m_work.size())) {
        return;
    }
    m_selected = row;
    lblCycle[0]->setText(m_work[static_cast<size_t>(row)].part->title() + kCycleOf);
    ShowSelected();
}

void fExchangeCycle::ShowSelected()
{
    if (m_selected < 0) {
        return;
    }
    const Cycle& c = m_work[static_cast<size_t>(m_selected)];
    // setText emits textChanged, which would send BoxChanged to write the shown text back into the
    // copy. The flag stops that and falls back to its old value on return. A stored 1234567, for
    // example, is cut to six digits in the box but stays whole in the copy.
    const QScopedValueRollback<bool> showing(m_showing, true);
    txtMonth->setText(QString::number(c.month));
    txtKM->setText(QString::number(c.km));
}

// `field` picks which number of the selected copy the box edits, so both boxes share this handler.
void fExchangeCycle::BoxChanged(QLineEdit* box, int32_t Cycle::*field)
{
    if (m_showing || m_selected < 0) {
        return;
    }
    const QString text = box->text().trimmed();
    if (text.isEmpty()) {
        // An emptied box stands for 0.
        box->setText(u"0"_s);
        // setText has already run this handler again with "0", which stored the zero. Selecting it
        // lets the next digit replace it, so typing 5 gives 5 and not 05.
        box->selectAll();
        return;
    }
    bool ok = false;
    const int32_t value = text.toInt(&ok);
    if (ok) {
        m_work[static_cast<size_t>(m_selected)].*field = value;
    }
}

void fExchangeCycle::cmdDefault_Click()
{
    // Resets the copies of all listed parts, not just the selected one; the logs stay untouched
    // until accept.
    for (Cycle& c : m_work) {
        c.km = c.part->definition().cycleKm;
        c.month = c.part->definition().cycleMonth;
    }
    ShowSelected();
}

void fExchangeCycle::accept()
{
    if (m_work.empty()) {
        return;
    }
    for (const Cycle& c : m_work) {
        exchange::PartLog* log = c.part->log();
        // Compared with what the log holds now, so an unchanged part causes no save.
        if (log == nullptr || (log->cycleMonth() == c.month && log->cycleKm() == c.km)) {
            continue;
        }
        // setCycle takes the months first, the reverse of the (km, month) order in Cycle and
        // WorkingCycle. A failed save is logged and shown, then the loop goes on with the next
        // part and the dialog still closes as accepted.
        if (!log->setCycle(c.month, c.km)) {
            WriteErrorLog(u"cExParts.LogSaveXML"_s, ErrObject{0, log->error(), u"Rovana"_s});
            MsgBox(u"交換パーツ　"_s + c.part->title() + u"ログ保存エラー"_s, platform::MsgIcon::Critical,
                   platform::MsgButtons::OK, {}, 0, this);
        }
    }
    QDialog::accept();
}

void fExchangeCycle::reject()
{
    if (m_host != nullptr) {
        // Set before the base call, so a slot on rejected or finished already finds the tag.
        m_host->setTag(shell::TagCancel);
    }
    QDialog::reject();
}
