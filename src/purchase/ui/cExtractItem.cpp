#include "cExtractItem.h"

#include "common/Trap.h"
#include "common/Twips.h"
#include "common/mFormat.h"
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

QLabel* value(QWidget* parent, const QString& name, int32_t left, int32_t top)
{
    QLabel* l = text(parent, {}, left, top, 1100);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

} // namespace

fExtractItem::fExtractItem(QWidget* owner) : QDialog(owner)
{
    setObjectName(u"fExtraction"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(TwipsToPixels(7200), TwipsToPixels(4200));

    lvwExtract = new QTreeWidget(this);
    lvwExtract->setObjectName(u"lvwExtract"_s);
    lvwExtract->setRootIsDecorated(false);
    lvwExtract->setHeaderLabels({u"メーカー"_s, u"商品名"_s, u"購入ID"_s});
    lvwExtract->header()->setStretchLastSection(true);
    lvwExtract->setColumnWidth(0, TwipsToPixels(1500));
    lvwExtract->setColumnWidth(1, TwipsToPixels(2400));
    place(lvwExtract, 120, 120, 6960, 2400);

    // Value boxes behind the widest caption of their column in the fonts
    // found on Linux ("使用済内容量：", "使用内容量(Q)：").
    const int32_t top = 2640;
    text(this, u"内容量："_s, 120, top);
    lblQuantity = value(this, u"lblQuantity"_s, 1440, top);
    lblUnit[0] = text(this, {}, 2600, top, 600);
    text(this, u"個数："_s, 3360, top);
    lblCount = value(this, u"lblCount"_s, 4860, top);
    text(this, u"使用済内容量："_s, 120, top + 420);
    lblUsed = value(this, u"lblUsed"_s, 1440, top + 420);
    lblUnit[1] = text(this, {}, 2600, top + 420, 600);
    QLabel* useCaption = text(this, u"使用内容量(&Q)："_s, 3360, top + 420);
    txtUse = new QLineEdit(this);
    txtUse->setObjectName(u"txtUse"_s);
    txtUse->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(txtUse, 4860, top + 420, 1100, 300);
    useCaption->setBuddy(txtUse);
    lblUnit[2] = text(this, {}, 6020, top + 420, 600);
    for (QLabel* unit : lblUnit) {
        unit->setObjectName(u"lblUnit"_s);
    }

    cmdInput = new QPushButton(u"入力"_s, this);
    cmdInput->setObjectName(u"cmdInput"_s);
    cmdInput->setDefault(true);
    place(cmdInput, 4260, 3660, 1335, 375);
    cmdCancel = new QPushButton(u"キャンセル"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    place(cmdCancel, 5745, 3660, 1335, 375);
    InputButtons::FocusedButtonTakesEnter(this);
}

cExtractItem::cExtractItem(QWidget* owner, purchase::PurchaseLog* log)
    : m_window(new fExtractItem(owner)), m_log(log)
{
    fExtractItem* w = m_window;
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(w->lvwExtract, &QTreeWidget::itemChanged, w, [this](QTreeWidgetItem* row, int column) {
        if (column == 0 && !m_filling) {
            mctllvwExtract_ItemCheck(row);
        }
    });
    QObject::connect(w->lvwExtract, &QTreeWidget::currentItemChanged, w, [this](QTreeWidgetItem* row) {
        if (row && !m_filling) {
            mctllvwExtract_ItemClick(row);
        }
    });
    QObject::connect(w->txtUse, &QLineEdit::textChanged, w, [this] { mctltxtUse_Change(); });
    QObject::connect(w->cmdInput, &QPushButton::clicked, w, [this] { mctlcmdInput_Click(); });
    QObject::connect(w->cmdCancel, &QPushButton::clicked, w, [this] { mctlcmdCancel_Click(); });
    QObject::connect(w, &QDialog::rejected, w, [this] { m_picker.CancelPick(); });
}

cExtractItem::~cExtractItem()
{
    delete m_window.data();
}

void cExtractItem::SetItem(const QString& subCategory, const QString& editString)
{
    if (!m_window) {
        return;
    }
    if (m_picker.NeedsLoad(editString)) {
        m_window->setWindowTitle(subCategory);
        const purchase::PurchaseLog empty;
        m_picker.Load(m_log ? *m_log : empty, subCategory);
        if (!editString.trimmed().isEmpty()) {
            m_picker.MarkStored(editString);
        }
        FillRows();
    }
    m_window->exec();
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
}

void cExtractItem::mctllvwExtract_ItemCheck(QTreeWidgetItem* row)
{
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
}

void cExtractItem::mctllvwExtract_ItemClick(QTreeWidgetItem* row)
{
    m_current = row->data(0, kRoleCandidate).toInt();
    const UsedItemRecord& r = m_picker.Item(m_current);
    for (QLabel* unit : m_window->lblUnit) {
        unit->setText(r.Unit);
    }
    m_window->lblQuantity->setText(mFormat::SingleToText(r.Quantity));
    m_window->lblCount->setText(QString::number(r.Count));
    m_window->lblUsed->setText(mFormat::SingleToText(r.Used));
    m_window->txtUse->setText(mFormat::SingleToText(r.Use));
}

void cExtractItem::mctltxtUse_Change()
{
    if (m_current < 0 || m_current >= m_picker.ItemCount()) {
        return;
    }
    if (const std::optional<QString> refusal = m_picker.SetUse(m_current, m_window->txtUse->text())) {
        MsgBox(*refusal, platform::MsgIcon::None, platform::MsgButtons::OK, {}, 0, m_window);
        const QSignalBlocker block(m_window->txtUse);
        m_window->txtUse->clear();
    }
}

void cExtractItem::mctlcmdInput_Click()
{
    if (const std::optional<QString> refusal = m_picker.Accept()) {
        MsgBox(*refusal, platform::MsgIcon::None, platform::MsgButtons::OK, {}, 0, m_window);
        return;
    }
    m_window->accept();
}

void cExtractItem::mctlcmdCancel_Click()
{
    m_picker.CancelPick();
    m_window->reject();
}
