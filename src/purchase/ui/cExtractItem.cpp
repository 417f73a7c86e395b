#include "purchase/ui/cExtractItem.h"

#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/text/Twips.h"
#include "common/text/mFormat.h"
#include "common/ui/EntryFocus.h"
#include "common/ui/FormFont.h"
#include "common/ui/InputButtons.h"
#include "common/ui/cTransparency.h"
#include "purchase/PurchaseLog.h"
#include "shell/ui/WindowTransparency.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTreeWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{

constexpr int kRoleCandidate = Qt::UserRole;

void place(QWidget* w, int32_t left, int32_t top, int32_t width, int32_t height)
{
    w->setGeometry(TwipsRectToPixels({left, top, width, height}));
}

QLabel* text(QWidget* parent, const QString& s, int32_t left, int32_t top, int32_t width = 0)
{
    auto* l = new QLabel(s, parent);
    if (width > 0) {
        place(l, left, top, width, 300);
    } else {
        l->adjustSize();
        l->move(TwipsToPixels(left), TwipsToPixels(top));
    }
    return l;
}

// The client area.
constexpr int32_t kWidth = 5790;
constexpr int32_t kHeight = 3030;
/// Widths of a value box (at most, at least) and of a unit behind it.
constexpr int32_t kBox = 900;
constexpr int32_t kMinBox = 600;
constexpr int32_t kUnit = 390;

QLabel* value(QWidget* parent, const QString& name, int32_t left, int32_t top, int32_t width)
{
    QLabel* l = text(parent, {}, left, top, width);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

/// The twips the widest of the captions takes.
int32_t captionWidth(std::initializer_list<QLabel*> captions)
{
    int width = 0;
    for (const QLabel* c : captions) {
        width = std::max(width, c->sizeHint().width());
    }
    return PixelsToTwips(width);
}

} // namespace

fExtractItem::fExtractItem(QWidget* owner) : QDialog(owner)
{
    setObjectName(u"fExtraction"_s);
    setWindowTitle(u"アイテム抽出"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // 5790 x 3150 twips with its title bar; the title bar is the window
    // manager's, the rest is the client area.
    setFixedSize(TwipsToPixels(kWidth), TwipsToPixels(kHeight));
    setFont(FormFont());

    lvwExtract = new QTreeWidget(this);
    lvwExtract->setObjectName(u"lvwExtract"_s);
    lvwExtract->setRootIsDecorated(false);
    lvwExtract->setHeaderLabels({u"メーカー"_s, u"商品名"_s, u"セクション"_s});
    lvwExtract->header()->setStretchLastSection(true);
    lvwExtract->setColumnWidth(0, TwipsToPixels(1400));
    lvwExtract->setColumnWidth(1, TwipsToPixels(2200));
    place(lvwExtract, 120, 120, kWidth - 240, 1380);

    // Two columns of caption, bordered value and unit; each value box stands
    // behind the widest caption of its column in the font in use, and the
    // boxes take what the captions leave of the window's width.
    const int32_t rows[2] = {1620, 2010};
    QLabel* quantity = text(this, u"内容量："_s, 120, rows[0]);
    QLabel* used = text(this, u"使用済内容量："_s, 120, rows[1]);
    QLabel* count = text(this, u"個数："_s, 0, rows[0]);
    QLabel* useCaption = text(this, u"使用内容量(&Q)："_s, 0, rows[1]);
    const int32_t leftCaptions = captionWidth({quantity, used});
    const int32_t rightCaptions = captionWidth({count, useCaption});
    // The gaps around both boxes and units, and between the columns.
    const int32_t gaps = 2 * (60 + 60 + kUnit) + 60;
    const int32_t box = std::clamp((kWidth - 240 - leftCaptions - rightCaptions - gaps) / 2, kMinBox, kBox);
    const int32_t leftBox = 120 + leftCaptions + 60;
    lblQuantity = value(this, u"lblQuantity"_s, leftBox, rows[0], box);
    lblUsed = value(this, u"lblUsed"_s, leftBox, rows[1], box);
    lblUnit[0] = text(this, {}, leftBox + box + 60, rows[0], kUnit);
    lblUnit[1] = text(this, {}, leftBox + box + 60, rows[1], kUnit);

    const int32_t right = leftBox + box + 60 + kUnit + 60;
    count->move(TwipsToPixels(right), TwipsToPixels(rows[0]));
    useCaption->move(TwipsToPixels(right), TwipsToPixels(rows[1]));
    const int32_t rightBox = right + rightCaptions + 60;
    lblCount = value(this, u"lblCount"_s, rightBox, rows[0], box);
    txtUse = new QLineEdit(this);
    txtUse->setObjectName(u"txtUse"_s);
    txtUse->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Until a row is chosen (cExtractItem::ChooseNoRow).
    txtUse->setReadOnly(true);
    // A ticked row shows its amount, 0: what the driver types replaces it.
    EntryFocus::SelectAllOnFocus(txtUse);
    place(txtUse, rightBox, rows[1], box, 300);
    useCaption->setBuddy(txtUse);
    lblUnit[2] = text(this, {}, rightBox + box + 60, rows[1], kUnit);
    for (QLabel* unit : lblUnit) {
        unit->setObjectName(u"lblUnit"_s);
    }

    cmdInput = new QPushButton(u"入力"_s, this);
    cmdInput->setObjectName(u"cmdInput"_s);
    cmdInput->setDefault(true);
    place(cmdInput, kWidth - 120 - 2 * 1335 - 90, 2520, 1335, 375);
    cmdCancel = new QPushButton(u"キャンセル"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    place(cmdCancel, kWidth - 120 - 1335, 2520, 1335, 375);
    InputButtons::FocusedButtonTakesEnter(this);

    Trap(u"cExtractItem.Form_Load"_s, u"アイテム抽出ウィンドウ　入力・編集エラー"_s,
         [this] { m_look = MakeWindowTransparency(this); });
}

fExtractItem::~fExtractItem() = default;

cExtractItem::cExtractItem(QWidget* owner, purchase::PurchaseLog* log)
    : m_window(new fExtractItem(owner)), m_log(log)
{
    Trap(u"cExtractItem.Class_Initialize"_s, u"抽出アイテム　クラス生成エラー"_s, [this] {
        fExtractItem* w = m_window;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        QObject::connect(w->lvwExtract, &QTreeWidget::itemChanged, w,
                         [this](QTreeWidgetItem* row, int column) {
                             if (column != 0 || m_filling) {
                                 return;
                             }
                             mctllvwExtract_ItemCheck(row);
                             // A tick is a click on its row (the list takes no
                             // click on a box): the amount typed next is its.
                             if (m_window->lvwExtract->currentItem() != row) {
                                 m_window->lvwExtract->setCurrentItem(row);
                             }
                         });
        QObject::connect(w->lvwExtract, &QTreeWidget::currentItemChanged, w, [this](QTreeWidgetItem* row) {
            if (row == nullptr) {
                // No row is chosen any more: an amount typed now is no row's.
                ChooseNoRow();
            } else if (!m_filling) {
                mctllvwExtract_ItemClick(row);
            }
        });
        QObject::connect(w->txtUse, &QLineEdit::textChanged, w, [this] { mctltxtUse_Change(); });
        QObject::connect(w->cmdInput, &QPushButton::clicked, w, [this] { mctlcmdInput_Click(); });
        QObject::connect(w->cmdCancel, &QPushButton::clicked, w, [this] { mctlcmdCancel_Click(); });
        QObject::connect(w, &QDialog::rejected, w, [this] { m_picker.CancelPick(); });
    });
}

cExtractItem::~cExtractItem()
{
    Trap(u"cExtractItem.Class_Terminate"_s, u"抽出アイテム　クラス解放エラー"_s,
         [this] { delete m_window.data(); });
}

void cExtractItem::SetItem(const QString& subCategory, const QString& editString)
{
    if (!m_window) {
        return;
    }
    if (m_picker.NeedsLoad(editString)) {
        m_window->setWindowTitle(subCategory);
        GetPurchaseItem(subCategory);
        if (!editString.trimmed().isEmpty()) {
            m_picker.MarkStored(editString);
        }
        FillRows();
    }
    m_window->exec();
}

void cExtractItem::GetPurchaseItem(const QString& subCategory)
{
    Trap(u"fExtractItem.GetPurchaseItem"_s,
         m_window->windowTitle() + u"抽出ウィンドウ　購入リスト取得エラー"_s, [&] {
             if (m_log == nullptr) {
                 // No purchase list (its tab is switched off): nothing to offer,
                 // and the next showing tries again.
                 m_picker.Load(purchase::PurchaseLog(), subCategory);
                 m_picker.setReaded(false);
                 Raise(vberr::ObjectRequired);
             }
             m_picker.Load(*m_log, subCategory);
         });
}

void cExtractItem::FillRows()
{
    const QScopedValueRollback<bool> filling(m_filling, true);
    QTreeWidget* list = m_window->lvwExtract;
    list->clear();
    for (const int32_t i : m_picker.Rows()) {
        const UsedItemRecord& r = m_picker.Item(i);
        auto* row = new QTreeWidgetItem(list, {r.Maker, r.ItemName, r.Section});
        row->setData(0, kRoleCandidate, i);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, r.Checked ? Qt::Checked : Qt::Unchecked);
    }
    // No row is current until the driver clicks one: the list would make
    // its first row current when it takes the focus, and an amount typed
    // then would go to a row nobody chose. The rows are new, so the labels
    // of an earlier click name none of them.
    list->setCurrentItem(nullptr);
    ChooseNoRow();
    for (QLabel* label : {m_window->lblQuantity, m_window->lblCount, m_window->lblUsed}) {
        label->clear();
    }
    for (QLabel* unit : m_window->lblUnit) {
        unit->clear();
    }
}

void cExtractItem::ChooseNoRow()
{
    m_current = -1;
    // The amount box takes typing only for a row the driver chose: there is
    // nothing to check an amount against before.
    const QSignalBlocker block(m_window->txtUse);
    m_window->txtUse->clear();
    m_window->txtUse->setReadOnly(true);
}

void cExtractItem::mctllvwExtract_ItemCheck(QTreeWidgetItem* row)
{
    Trap(u"fExtractItem.lvwExtract_ItemCheck"_s, u"抽出アイテムチェックエラー"_s, [&] {
        const int32_t index = row->data(0, kRoleCandidate).toInt();
        const bool ticked = row->checkState(0) == Qt::Checked;
        if (ticked == m_picker.Item(index).Checked) {
            return;
        }
        if (const std::optional<QString> refusal = m_picker.Tick(index, ticked)) {
            {
                const QScopedValueRollback<bool> filling(m_filling, true);
                row->setCheckState(0, Qt::Unchecked);
            }
            MsgBox(*refusal, platform::MsgIcon::None, platform::MsgButtons::OK, {}, 0, m_window);
        }
    });
}

void cExtractItem::mctllvwExtract_ItemClick(QTreeWidgetItem* row)
{
    Trap(u"fExtractItem.lvwExtract_ItemClick"_s, m_window->windowTitle() + u"抽出リスト　クリックエラー"_s,
         [&] {
             m_current = row->data(0, kRoleCandidate).toInt();
             const UsedItemRecord& r = m_picker.Item(m_current);
             for (QLabel* unit : m_window->lblUnit) {
                 unit->setText(r.Unit);
             }
             m_window->lblQuantity->setText(mFormat::SingleToText(r.Quantity));
             m_window->lblCount->setText(QString::number(r.Count));
             m_window->lblUsed->setText(mFormat::SingleToText(r.Used));
             m_window->txtUse->setReadOnly(false);
             m_window->txtUse->setText(mFormat::SingleToText(r.Use));
         });
}

void cExtractItem::mctltxtUse_Change()
{
    Trap(u"fExtractItem.txtUse_Change"_s, u"抽出アイテム　使用量変更エラー"_s, [this] {
        const QString typed = m_window->txtUse->text();
        if (!mFormat::ParseNumber(typed)) {
            return; // not a number yet: nothing changes
        }
        if (m_current < 0 || m_current >= m_picker.ItemCount()) {
            return; // no row chosen: the box is read-only, nothing to set
        }
        if (const std::optional<QString> refusal = m_picker.SetUse(m_current, typed)) {
            MsgBox(*refusal, platform::MsgIcon::None, platform::MsgButtons::OK, {}, 0, m_window);
            const QSignalBlocker block(m_window->txtUse);
            m_window->txtUse->clear();
        }
    });
}

void cExtractItem::mctlcmdInput_Click()
{
    Trap(u"fExtractItem.cmdInput_Click"_s, u"抽出アイテム入力エラー"_s, [this] {
        if (const std::optional<QString> refusal = m_picker.Accept()) {
            MsgBox(*refusal, platform::MsgIcon::None, platform::MsgButtons::OK, {}, 0, m_window);
            return;
        }
        m_window->accept();
    });
}

void cExtractItem::mctlcmdCancel_Click()
{
    m_picker.CancelPick();
    m_window->reject();
}
