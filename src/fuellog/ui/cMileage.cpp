#include "cMileage.h"

#include "MileageChart.h"
#include "fMileage.h"

#include "common/ProgramFolder.h"
#include "common/Trap.h"
#include "common/Twips.h"
#include "common/VbError.h"
#include "common/mFileOperation.h"
#include "common/mIniFile.h"
#include "common/ui/mWndFunction.h"
#include "fuellog/MileageList.h"
#include "fuellog/MileagePage.h"
#include "shell/mRovana.h"
#include "shell/ui/BrowserControl.h"
#include "shell/ui/UpDown.h"
#include "shell/ui/fMain.h"

#include <QChartView>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace
{

const QString kTabLog = u"燃費ログ"_s;
const QString kTabGraph = u"燃費グラフ"_s;
const QString kViewList = u"一覧表示"_s;
const QString kViewRecord = u"個別表示"_s;
const QString kKeyInput = u"MileInput"_s;
const QString kKeyEdit = u"MileEdit"_s;
const QString kKeyRemove = u"MileRemove"_s;
const QString kKeyCalculate = u"MileCalculate"_s;

// Where a list column keeps what its set-up gave it.
constexpr int kRoleKey = Qt::UserRole;
constexpr int kRoleTwips = Qt::UserRole + 1;
constexpr int kRoleAlign = Qt::UserRole + 2;
// Where a row keeps its record's section name.
constexpr int kRoleSection = Qt::UserRole;

// Key codes and the Shift bit of the original list's KeyDown.
constexpr int16_t kKeyCodeF2 = 113;
constexpr int16_t kKeyCodeDelete = 46;
constexpr int16_t kShiftMask = 1;
constexpr int16_t kCtrlMask = 2;
constexpr int16_t kAltMask = 4;

// The error of a control refusing a value set from code.
constexpr int32_t kInvalidPropertyValue = 380;

/// Grid lines between the cells, as the list view's grid option drew them.
class GridDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        const QRect r = option.rect;
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
};

/// Hands F2 and Delete typed in the list to the book, with the Shift, Ctrl
/// and Alt bits of the original KeyDown.
class ListKeyFilter final : public QObject
{
public:
    explicit ListKeyFilter(std::function<void(int16_t, int16_t)> keyDown) : m_keyDown(std::move(keyDown)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        int16_t code = 0;
        if (key->key() == Qt::Key_F2) {
            code = kKeyCodeF2;
        } else if (key->key() == Qt::Key_Delete) {
            code = kKeyCodeDelete;
        } else {
            return false;
        }
        int16_t shift = 0;
        if (key->modifiers() & Qt::ShiftModifier) {
            shift |= kShiftMask;
        }
        if (key->modifiers() & Qt::ControlModifier) {
            shift |= kCtrlMask;
        }
        if (key->modifiers() & Qt::AltModifier) {
            shift |= kAltMask;
        }
        m_keyDown(code, shift);
        return true;
    }

private:
    std::function<void(int16_t, int16_t)> m_keyDown;
};

Qt::Alignment AlignmentOf(int32_t align)
{
    return (align == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

/// Raises a failure that a helper handed back as a value.
[[noreturn]] void RaiseErr(const ErrObject& err)
{
    Raise(err.Number, err.Description, err.Source);
}

} // namespace

// ---- Creation and release ------------------------------------------------------------

cMileage::cMileage(shell::MainWindowHost& host) : shell::IMileage(host)
{
    m_log.setDeliveryMileSource([] { return mRovana::gobjSpec ? mRovana::gobjSpec->DeliveryMile() : 0; });
    Trap(u"cMileage.Class_Initialize"_s, u"燃費ログ　クラス生成エラー"_s, [this] {
        m_form = this->host().form();
        BindControls();
        this->host().addTab(kTabLog);
        this->host().addTab(kTabGraph);
        if (m_form) {
            const QSignalBlocker block(m_form->cmbMileage);
            m_form->cmbMileage->clear();
            m_form->cmbMileage->addItem(kViewList);
            m_form->cmbMileage->addItem(kViewRecord);
            // Qt selects the first entry of an empty combo by itself; the
            // view is chosen only when the book is bound.
            m_form->cmbMileage->setCurrentIndex(-1);
        }
        m_settings.Read(fuellog::MileageSettings::DefaultPath(ProgramFolder()));
    });
}

cMileage::~cMileage()
{
    Trap(u"cMileage.Class_Terminate"_s, u"燃費ログ　クラス解放エラー"_s, [this] {
        if (m_form) {
            // Live widths, taken before anything touches the list. Only the
            // columns the user dragged count: an undragged one keeps the
            // stored entry, which is also where a width typed in the options
            // dialog since the list was set up waits for the next opening.
            QList<QPair<QString, double>> widths;
            const QTreeWidget* list = m_form->lvwMileage;
            const QTreeWidgetItem* header = list->headerItem();
            for (int c = 0; c < list->columnCount(); ++c) {
                const int pixels = list->header()->sectionSize(c);
                const int32_t set = header->data(c, kRoleTwips).toInt();
                if (TwipsToPixels(set) != pixels) {
                    widths.append(
                        {header->data(c, kRoleKey).toString(), static_cast<double>(PixelsToTwips(pixels))});
                }
            }
            m_settings.Columns.RefreshWidths(widths);
        }
        m_settings.Write(fuellog::MileageSettings::DefaultPath(ProgramFolder()));
    });
    ReleaseControls();
}

void cMileage::BindControls()
{
    m_events = std::make_unique<QObject>();
    if (!m_form) {
        return;
    }
    fMain& f = *m_form;
    QObject* ctx = m_events.get();
    QObject::connect(f.cmbMileage, &QComboBox::activated, ctx, [this] { mctlcmbLogType_Click(); });

    QTreeWidget* list = f.lvwMileage;
    QHeaderView* header = list->header();
    header->setSectionsClickable(true);
    // Widths stay as stored: a stretched last column would be written back
    // with the window's width.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QObject::connect(header, &QHeaderView::sectionClicked, ctx,
                     [this](int logical) { mctllvwLog_ColumnClick(logical + 1); });
    // A click, or moving through the list with the arrow keys, makes the
    // row the current one.
    QObject::connect(list, &QTreeWidget::itemSelectionChanged, ctx, [this] {
        if (m_listBusy || !m_form) {
            return;
        }
        const QList<QTreeWidgetItem*> selected = m_form->lvwMileage->selectedItems();
        if (selected.size() == 1) {
            TrapLogOnly(u"cMileage.mctllvwLog_ItemClick"_s, [&] { mctllvwLog_ItemClick(selected.first()); });
        }
    });
    QObject::connect(list, &QTreeWidget::itemClicked, ctx, [this](QTreeWidgetItem* item, int) {
        if (m_listBusy || !m_form) {
            return;
        }
        // The selection handler has already taken a newly selected row.
        if (m_form->lvwMileage->indexOfTopLevelItem(item) + 1 == m_currentRow &&
            item->data(0, kRoleSection).toString() == m_current.Section) {
            return;
        }
        TrapLogOnly(u"cMileage.mctllvwLog_ItemClick"_s, [&] { mctllvwLog_ItemClick(item); });
    });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, ctx, [this](QTreeWidgetItem*, int) {
        TrapLogOnly(u"cMileage.mctllvwLog_DblClick"_s, [this] { mctllvwLog_DblClick(); });
    });
    m_keyFilter = std::make_unique<ListKeyFilter>([this](int16_t code, int16_t shift) {
        TrapLogOnly(u"cMileage.mctllvwLog_KeyDown"_s, [&] { mctllvwLog_KeyDown(code, shift); });
    });
    list->installEventFilter(m_keyFilter.get());

    QObject::connect(f.udMileageLog, &shell::UpDown::DownClick, ctx, [this] {
        TrapLogOnly(u"cMileage.mctludLog_DownClick"_s, [this] { mctludLog_DownClick(); });
    });
    QObject::connect(f.udMileageLog, &shell::UpDown::UpClick, ctx, [this] {
        TrapLogOnly(u"cMileage.mctludLog_UpClick"_s, [this] { mctludLog_UpClick(); });
    });

    m_gridDelegate = new GridDelegate(ctx);
    m_plainDelegate = list->itemDelegate();

    m_chart = std::make_unique<fuellog::MileageChart>(f, m_log, m_settings);
}

void cMileage::ReleaseControls()
{
    if (!m_form) {
        // The window has gone before its book: whatever the chart would
        // let go of has gone with it, and its release would reach into it.
        (void)m_chart.release();
        m_keyFilter.reset();
        m_events.reset();
        return;
    }
    TrapLogOnly(u"cMileage.Class_Terminate"_s, [this] {
        fMain& f = *m_form;
        m_chart.reset();
        f.lvwMileage->removeEventFilter(m_keyFilter.get());
        if (m_plainDelegate) {
            f.lvwMileage->setItemDelegate(m_plainDelegate);
        }
        {
            const QSignalBlocker block(f.cmbMileage);
            f.cmbMileage->clear();
        }
        // A book that is not created again (its tab switched off) must not
        // leave its list standing over another book's tab.
        HideOwnControls();
        const QSignalBlocker block(f.lvwMileage);
        f.lvwMileage->clear();
    });
    m_keyFilter.reset();
    m_events.reset();
}

void cMileage::HideOwnControls()
{
    if (!m_form) {
        return;
    }
    fMain& f = *m_form;
    f.fraMileBar->hide();
    f.fraMileGraph->hide();
    f.lvwMileage->hide();
    f.chMileageChart->hide();
    f.brwMileage->hide();
}

// ---- Column lists ------------------------------------------------------------------------

QString cMileage::DefColumnWidth() const
{
    return fuellog::MileageColumnDefaults().Width;
}

QString cMileage::DefColumnText() const
{
    return fuellog::MileageColumnDefaults().Text;
}

QString cMileage::DefColumnCheck() const
{
    return fuellog::MileageColumnDefaults().Check;
}

QString cMileage::DefColumnKey() const
{
    return fuellog::MileageColumnDefaults().Key;
}

QString cMileage::DefColumnAlign() const
{
    return fuellog::MileageColumnDefaults().Align;
}

// ---- Binding and loading -------------------------------------------------------------------

void cMileage::setFileName(const QString& path)
{
    Trap(u"cMileage.FileName_Let"_s, u"燃費ログ　データファイル設定エラー"_s, [&] {
        // A folder is no vehicle data file, though FileExists counts it.
        if (path.trimmed().isEmpty() || !FileExists(path) || FolderExists(path)) {
            return;
        }
        List_Initialize();
        m_log.Bind(path);
        m_currentRow = 0;
        m_templatePath = fuellog::MileageTemplatePath(mRovana::SkinTemplateFolder);
        m_pagePath = fuellog::MileagePagePath(mRovana::DataFolder);
        LogRead();
        if (!m_form) {
            return;
        }
        QComboBox* view = m_form->cmbMileage;
        const int32_t logType = m_settings.LogType();
        if (logType < -1 || logType >= view->count()) {
            Raise(kInvalidPropertyValue);
        }
        {
            const QSignalBlocker block(view);
            view->setCurrentIndex(logType);
        }
        mctlcmbLogType_Click();
    });
}

void cMileage::LogRead()
{
    LogGetData();
    MakeLogList();
    RedrawChart();
}

void cMileage::LogGetData()
{
    if (m_log.LogGetData()) {
        SetLabels(m_log.Labels());
    }
}

void cMileage::LogCalculate()
{
    if (FileName().trimmed().isEmpty()) {
        return;
    }
    if (!m_log.LogCalculate()) {
        return;
    }
    SetLabels(m_log.Labels());
    LogRead();
}

void cMileage::SetLabels(const fuellog::LabelTexts& texts)
{
    if (!m_form) {
        return;
    }
    m_form->lblMileageTP->setText(texts.TotalPrice);
    m_form->lblAverageMile->setText(texts.AverageMile);
    m_form->lblAverageAmount->setText(texts.AverageAmount);
    m_form->lblAverageUnit->setText(texts.AverageUnit);
}

void cMileage::RedrawChart()
{
    if (m_chart) {
        m_chart->Chart_Initialize();
        m_chart->Chart_Draw();
    }
}

// ---- The list -------------------------------------------------------------------------------

void cMileage::List_Initialize()
{
    Trap(u"cMileage.List_Initialize"_s, u"燃費ログリスト初期化エラー"_s, [this] {
        SetLabels({});
        ApplyListLook();
        m_log.ResetCount();
        m_currentRow = 0;
        if (!m_form) {
            return;
        }
        QTreeWidget* list = m_form->lvwMileage;
        {
            const QScopedValueRollback<bool> busy(m_listBusy, true);
            list->clear();
        }
        list->header()->setSortIndicatorShown(false);
        // The column order is the options dialog's to set: a dragged order
        // would not be kept.
        list->header()->setSectionsMovable(false);
        m_sortDescending = false;

        const fuellog::ShownColumns shown = m_settings.Columns.Shown();
        auto* header = new QTreeWidgetItem;
        int c = 0;
        for (const fuellog::ListColumn& column : shown.columns) {
            header->setText(c, column.Text);
            header->setData(c, kRoleKey, column.Key);
            header->setData(c, kRoleTwips, column.Width);
            header->setData(c, kRoleAlign, column.Align);
            header->setTextAlignment(c, AlignmentOf(column.Align));
            ++c;
        }
        list->setColumnCount(c);
        list->setHeaderItem(header);
        for (int i = 0; i < c; ++i) {
            list->header()->resizeSection(i, TwipsToPixels(shown.columns.at(i).Width));
        }
        if (shown.failure) {
            RaiseErr(*shown.failure);
        }
    });
}

void cMileage::ApplyListLook()
{
    if (!m_form) {
        return;
    }
    QTreeWidget* list = m_form->lvwMileage;
    QFont font(mRovana::ListViewFontName);
    if (mRovana::ListViewFontSize > 0) {
        font.setPointSize(mRovana::ListViewFontSize);
    }
    font.setBold(mRovana::ListViewFontBold);
    font.setItalic(mRovana::ListViewFontItalic);
    list->setFont(font);

    QPalette p = list->palette();
    const QColor text = mWndFunction::ColorFromBgr(static_cast<uint32_t>(mRovana::ListViewFontColor));
    const QColor back = mWndFunction::ColorFromBgr(static_cast<uint32_t>(mRovana::ListViewBackColor));
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::Base, back);
    }
    // The current fill-up stays marked while the driver works in the side
    // frame or the browser.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(p);

    list->setItemDelegate(mRovana::ListViewGrid && m_gridDelegate ? m_gridDelegate.data()
                                                                  : m_plainDelegate.data());
    list->viewport()->update();
}

void cMileage::MakeLogList()
{
    Trap(u"cMileage.MakeLogList"_s, u"燃費ログリスト作成エラー"_s, [this] {
        if (!m_form) {
            return;
        }
        QTreeWidget* list = m_form->lvwMileage;
        const QScopedValueRollback<bool> busy(m_listBusy, true);
        list->clear();
        list->header()->setSortIndicatorShown(false);
        if (m_log.LogCount() < 1) {
            return;
        }
        // One rebuild of the view at the end, not one per row.
        list->setUpdatesEnabled(false);
        const QStringList sections = m_log.SectionList();
        for (const QString& section : sections) {
            LogAdd(section, false, 0);
        }
        list->setUpdatesEnabled(true);
    });
}

void cMileage::LogAdd(const QString& section, bool edit, int32_t row)
{
    Trap(u"cMileage.LogAdd"_s, u"燃費ログ リスト追加エラー"_s, [&] {
        GetItem(section);
        if (!m_form) {
            return;
        }
        QTreeWidget* list = m_form->lvwMileage;
        const QScopedValueRollback<bool> busy(m_listBusy, true);
        QTreeWidgetItem* item = nullptr;
        if (edit) {
            item = RowItem(row);
        } else {
            // The row exists whether or not the Date column is shown, so a
            // list without it still lists every record.
            item = new QTreeWidgetItem;
            item->setData(0, kRoleSection, section);
            const QTreeWidgetItem* header = list->headerItem();
            for (int c = 0; c < list->columnCount(); ++c) {
                item->setTextAlignment(c, AlignmentOf(header->data(c, kRoleAlign).toInt()));
            }
            list->addTopLevelItem(item);
            // Appended at the end, out of any sort order.
            list->header()->setSortIndicatorShown(false);
        }
        const QTreeWidgetItem* header = list->headerItem();
        for (int c = 0; c < list->columnCount(); ++c) {
            const std::optional<QString> text =
                fuellog::ListCellText(m_current, header->data(c, kRoleKey).toString());
            if (text) {
                item->setText(c, *text);
            }
        }
    });
}

void cMileage::GetItem(const QString& section)
{
    m_current = m_log.GetItem(section);
}

QTreeWidgetItem* cMileage::RowItem(int32_t row) const
{
    QTreeWidgetItem* item = m_form ? m_form->lvwMileage->topLevelItem(row - 1) : nullptr;
    if (item == nullptr) {
        Raise(vberr::SubscriptOutOfRange);
    }
    return item;
}

QString cMileage::RowKey(int32_t row) const
{
    return RowItem(row)->data(0, kRoleSection).toString();
}

fuellog::MileageRecord cMileage::ReadCurrentRow()
{
    // Read again: CurrentRecord is the last row read, which after a rebuild
    // is another record.
    GetItem(RowKey(m_currentRow));
    return m_current;
}

// ---- Record commands --------------------------------------------------------------------

void cMileage::LogInput()
{
    if (FileName().trimmed().isEmpty()) {
        return;
    }
    const int32_t noted = m_currentRow;
    {
        fMileage form(*this, m_form);
        form.exec();
    }
    if (m_formCancel) {
        m_formCancel = false;
        return;
    }
    LogGetData();
    RedrawChart();
    if (noted < LogCount()) {
        m_currentRow = LogCount();
        LogShow();
    }
}

void cMileage::LogEdit()
{
    if (m_currentRow == 0) {
        return;
    }
    Trap(u"cMileage.LogEdit"_s, u"燃費ログ 編集エラー"_s, [this] {
        const fuellog::MileageRecord record = ReadCurrentRow();
        {
            // Destroyed before the trap's message when preparing it fails.
            fMileage form(*this, m_form);
            form.PrepareEdit(record);
            form.exec();
        }
        if (m_formCancel) {
            m_formCancel = false;
            return;
        }
        LogAdd(record.Section, true, m_currentRow);
        RedrawChart();
        LogShow();
    });
}

void cMileage::LogDelete()
{
    if (m_currentRow == 0) {
        return;
    }
    Trap(u"cMileage.LogDelete"_s, u"燃費ログ削除エラー"_s, [this] {
        const fuellog::MileageRecord record = ReadCurrentRow();
        if (MsgBox(record.Date + u"のログを削除しますか？"_s, platform::MsgIcon::Exclamation,
                   platform::MsgButtons::YesNo, u"燃費ログ削除"_s, 0, m_form) != platform::MsgResult::Yes) {
            return;
        }
        const int32_t result = Ini_DelSection(record.Section, LogFile());
        if (result == 0) {
            MsgBox(record.Date + u"の燃費ログを削除できません。エラーコード："_s + QString::number(result),
                   platform::MsgIcon::Critical, platform::MsgButtons::OK, {}, 0, m_form);
            return;
        }
        if (m_form) {
            const QScopedValueRollback<bool> busy(m_listBusy, true);
            delete RowItem(m_currentRow);
        }
        LogGetData();
        RedrawChart();
        --m_currentRow;
        LogShow();
    });
}

void cMileage::LogShow()
{
    if (!m_form) {
        return;
    }
    shell::BrowserControl* browser = m_form->brwMileage;
    QTreeWidget* list = m_form->lvwMileage;
    if (LogCount() < 1 || list->topLevelItemCount() == 0) {
        browser->Navigate(fuellog::NothingPagePath(mRovana::SkinTemplateFolder));
        return;
    }
    if (m_currentRow == 0) {
        m_currentRow = 1;
    }
    // A rebuild may have left fewer rows than the position held.
    m_currentRow = std::min(m_currentRow, static_cast<int32_t>(list->topLevelItemCount()));
    QTreeWidgetItem* item = RowItem(m_currentRow);
    GetItem(item->data(0, kRoleSection).toString());
    {
        const QScopedValueRollback<bool> busy(m_listBusy, true);
        list->setCurrentItem(item);
        item->setSelected(true);
        list->scrollToItem(item);
    }
    int32_t index = m_current.Index + 1;
    fuellog::HtmlConv(index, m_log.SectionList(), m_log.LogFile(), m_templatePath, m_pagePath);
    browser->Navigate(m_pagePath);
}

// ---- Tab, toolbar and resize ------------------------------------------------------------

void cMileage::mctltabMain_Click()
{
    Trap(u"cMileage.mctltabMain_Click"_s, u"タブクリックエラー"_s, [this] {
        StoreTabIndex();
        const QString caption = host().selectedTabCaption();
        if (caption == kTabLog) {
            if (m_form) {
                fMain& f = *m_form;
                f.picSideBar->show();
                f.fraMileBar->show();
                f.fraMileGraph->hide();
                f.chMileageChart->hide();
                mctlcmbLogType_Click();
            }
            SetToolButtons({kKeyInput, u"燃費ログ入力"_s}, {kKeyEdit, u"燃費ログ編集"_s},
                           {kKeyRemove, u"燃費ログ削除"_s}, {kKeyCalculate, u"燃費再計算"_s});
        } else if (caption == kTabGraph) {
            if (m_form) {
                fMain& f = *m_form;
                f.picSideBar->show();
                f.fraMileBar->hide();
                f.fraMileGraph->show();
                f.lvwMileage->hide();
                f.chMileageChart->show();
                f.brwMileage->hide();
            }
            SetToolButtons(ButtonSpec::Disabled(), ButtonSpec::Disabled(), ButtonSpec::Disabled(),
                           ButtonSpec::Disabled());
        } else {
            HideOwnControls();
        }
    });
}

void cMileage::mctltlbMain_ButtonClick(const shell::ToolButton& button)
{
    const QString key = button.Key;
    Trap(u"cMileage.mctltlbMain_ButtonClick"_s, u"ツールボタンクリックエラー"_s, [this, &key] {
        if (key == kKeyInput) {
            LogInput();
        } else if (key == kKeyEdit) {
            LogEdit();
        } else if (key == kKeyRemove) {
            LogDelete();
        } else if (key == kKeyCalculate) {
            LogCalculate();
        }
    });
}

void cMileage::mctlfrmMain_Resize()
{
    Trap(u"cMileage.mctlfrmMain_Resize"_s, u"Rovana リサイズエラー"_s, [this] {
        if (!m_form) {
            return;
        }
        fMain& f = *m_form;
        const QRect side(QPoint(0, 0), f.picSideBar->size());
        f.fraMileBar->setGeometry(side);
        f.fraMileGraph->setGeometry(side);
        const QRect area = TwipsRectToPixels(mRovana::ContentArea);
        f.lvwMileage->setGeometry(area);
        f.chMileageChart->setGeometry(area);
        f.brwMileage->setGeometry(area);
    });
}

// ---- View switch and stepping ---------------------------------------------------------------

void cMileage::mctlcmbLogType_Click()
{
    Trap(u"cMileage.mctlcmbLogType_Click"_s, u"燃費ログ　コンボボックスクリックエラー"_s, [this] {
        if (!m_form) {
            return;
        }
        fMain& f = *m_form;
        const int index = f.cmbMileage->currentIndex();
        // With no entry selected (a tab click before any vehicle was bound)
        // the stored view stays: -1 written to Mileage.ini would hide the
        // list at every later opening.
        if (index >= 0) {
            m_settings.setLogType(index);
        }
        const QString text = f.cmbMileage->currentText();
        if (text == kViewList) {
            f.lvwMileage->show();
            f.udMileageLog->hide();
            f.brwMileage->hide();
        } else if (text == kViewRecord) {
            f.lvwMileage->hide();
            f.brwMileage->show();
            f.udMileageLog->show();
            LogShow();
        }
    });
}

void cMileage::mctludLog_DownClick()
{
    if (m_currentRow - 1 > 0) {
        --m_currentRow;
        LogShow();
    }
}

void cMileage::mctludLog_UpClick()
{
    if (m_currentRow + 1 <= LogCount()) {
        ++m_currentRow;
        LogShow();
    }
}

// ---- List events ------------------------------------------------------------------------------

void cMileage::mctllvwLog_ColumnClick(int32_t column)
{
    Trap(u"cMileage.mctllvwLog_ColumnClick"_s, u"燃費ログ　カラムクリックエラー"_s, [this, column] {
        if (!m_form) {
            return;
        }
        QTreeWidget* list = m_form->lvwMileage;
        QTreeWidgetItem* current = list->topLevelItem(m_currentRow - 1);
        m_sortDescending = !m_sortDescending;
        const Qt::SortOrder order = m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
        {
            const QScopedValueRollback<bool> busy(m_listBusy, true);
            list->sortItems(column - 1, order);
        }
        list->header()->setSortIndicator(column - 1, order);
        list->header()->setSortIndicatorShown(true);
        // The current row is the record the driver chose, wherever the sort
        // has put it: F2 and Delete act on the row that is marked.
        if (current != nullptr) {
            m_currentRow = list->indexOfTopLevelItem(current) + 1;
        }
    });
}

void cMileage::mctllvwLog_ItemClick(QTreeWidgetItem* item)
{
    if (!m_form || item == nullptr) {
        return;
    }
    m_currentRow = m_form->lvwMileage->indexOfTopLevelItem(item) + 1;
    GetItem(item->data(0, kRoleSection).toString());
}

void cMileage::mctllvwLog_DblClick()
{
    LogEdit();
}

void cMileage::mctllvwLog_KeyDown(int16_t keyCode, int16_t shift)
{
    if ((shift & kShiftMask) != 0) {
        return;
    }
    if (keyCode == kKeyCodeF2) {
        LogEdit();
    } else if (keyCode == kKeyCodeDelete) {
        LogDelete();
    }
}
