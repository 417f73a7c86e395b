#include "cMileage.h"

#include "MileageBar.h"
#include "MileageChart.h"
#include "fMileage.h"

#include "common/ProgramFolder.h"
#include "common/Trap.h"
#include "common/Twips.h"
#include "common/VbError.h"
#include "common/mFileOperation.h"
#include "common/mIniFile.h"
#include "fuellog/MileageList.h"
#include "fuellog/MileagePage.h"
#include "shell/mRovana.h"
#include "shell/ui/BookPanel.h"
#include "shell/ui/BrowserControl.h"
#include "shell/ui/ListBook.h"
#include "shell/ui/UpDown.h"
#include "shell/ui/fMain.h"

#include <QChartView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QScopedValueRollback>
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

// The error of a control refusing a value set from code.
constexpr int32_t kInvalidPropertyValue = 380;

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
        m_owner = this->host().form();
        CreatePanel();
        this->host().addTab(kTabLog);
        this->host().addTab(kTabGraph);
        if (m_bar) {
            QComboBox* view = m_bar->cmbMileage;
            const QSignalBlocker block(view);
            view->addItem(kViewList);
            view->addItem(kViewRecord);
            // Qt selects the first entry of an empty combo by itself; the
            // view is chosen only when the book is bound.
            view->setCurrentIndex(-1);
        }
        m_settings.Read(fuellog::MileageSettings::DefaultPath(ProgramFolder()));
        mctlfrmMain_Resize();
    });
}

cMileage::~cMileage()
{
    Trap(u"cMileage.Class_Terminate"_s, u"燃費ログ　クラス解放エラー"_s, [this] {
        if (HasPanel()) {
            // Live widths, taken before anything touches the list.
            m_settings.Columns.RefreshWidths(m_panel.List()->DraggedWidths());
        }
        m_settings.Write(fuellog::MileageSettings::DefaultPath(ProgramFolder()));
    });
    DeletePanel();
}

bool cMileage::HasPanel() const
{
    // The panel goes with the window when the window is destroyed first.
    return m_bar && m_panel.Exists() && m_chart;
}

QTreeWidget* cMileage::lvwMileage() const
{
    return m_panel.Tree();
}

void cMileage::CreatePanel()
{
    if (!m_panel.Create(host(), u"lvwMileage"_s, u"brwMileage"_s)) {
        return;
    }
    QWidget* sideBar = host().sideBar();
    m_bar = std::make_unique<fuellog::MileageBar>(sideBar);
    m_panel.SetFrame(m_bar->frame);
    m_chart = std::make_unique<fuellog::MileageChart>(sideBar, host().contentHost(), m_log, m_settings);

    QObject* ctx = m_panel.Events();
    QObject::connect(m_bar->cmbMileage, &QComboBox::activated, ctx, [this] { mctlcmbLogType_Click(); });

    shell::ListBookEvents events;
    events.listening = [this] { return !m_listBusy && HasPanel(); };
    events.itemClick = [this](QTreeWidgetItem* item) {
        TrapLogOnly(u"cMileage.mctllvwLog_ItemClick"_s, [&] { mctllvwLog_ItemClick(item); });
    };
    events.isCurrent = [this](QTreeWidgetItem* item) {
        return lvwMileage()->indexOfTopLevelItem(item) + 1 == m_currentRow &&
               shell::ListBook::RowKey(item) == m_current.Section;
    };
    events.columnClick = [this](int32_t column) { mctllvwLog_ColumnClick(column); };
    events.dblClick = [this] {
        TrapLogOnly(u"cMileage.mctllvwLog_DblClick"_s, [this] { mctllvwLog_DblClick(); });
    };
    events.keyDown = [this](int16_t code, int16_t shift) {
        TrapLogOnly(u"cMileage.mctllvwLog_KeyDown"_s, [&] { mctllvwLog_KeyDown(code, shift); });
    };
    m_panel.List()->Connect(std::move(events));

    QObject::connect(m_bar->udMileageLog, &shell::UpDown::DownClick, ctx, [this] {
        TrapLogOnly(u"cMileage.mctludLog_DownClick"_s, [this] { mctludLog_DownClick(); });
    });
    QObject::connect(m_bar->udMileageLog, &shell::UpDown::UpClick, ctx, [this] {
        TrapLogOnly(u"cMileage.mctludLog_UpClick"_s, [this] { mctludLog_UpClick(); });
    });
}

void cMileage::DeletePanel()
{
    // The signals go first, so deleting the widgets runs none of the handlers.
    m_panel.Disconnect();
    m_chart.reset();
    m_panel.Delete();
    m_bar.reset();
}

void cMileage::HideOwnControls()
{
    if (!HasPanel()) {
        return;
    }
    m_panel.Hide();
    m_chart->fraMileGraph->hide();
    m_chart->chMileageChart->hide();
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
        if (!shell::VehicleFileExists(path)) {
            return;
        }
        List_Initialize();
        m_log.Bind(path);
        m_currentRow = 0;
        m_templatePath = fuellog::MileageTemplatePath(mRovana::SkinTemplateFolder);
        m_pagePath = fuellog::MileagePagePath(mRovana::DataFolder);
        LogRead();
        if (!HasPanel()) {
            return;
        }
        QComboBox* view = m_bar->cmbMileage;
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
    if (!HasPanel()) {
        return;
    }
    m_bar->lblMileageTP->setText(texts.TotalPrice);
    m_bar->lblAverageMile->setText(texts.AverageMile);
    m_bar->lblAverageAmount->setText(texts.AverageAmount);
    m_bar->lblAverageUnit->setText(texts.AverageUnit);
}

void cMileage::RedrawChart()
{
    if (HasPanel()) {
        m_chart->Chart_Initialize();
        m_chart->Chart_Draw();
    }
}

// ---- The list -------------------------------------------------------------------------------

void cMileage::List_Initialize()
{
    Trap(u"cMileage.List_Initialize"_s, u"燃費ログリスト初期化エラー"_s, [this] {
        SetLabels({});
        if (HasPanel()) {
            m_panel.List()->ApplyLook();
        }
        m_log.ResetCount();
        m_currentRow = 0;
        if (!HasPanel()) {
            return;
        }
        const fuellog::ShownColumns shown = m_settings.Columns.Shown();
        QList<shell::ListBookColumn> columns;
        for (const fuellog::ListColumn& column : shown.columns) {
            columns.append({column.Key, column.Text, column.Width, column.Align});
        }
        {
            const QScopedValueRollback<bool> busy(m_listBusy, true);
            m_panel.List()->SetColumns(columns);
        }
        if (shown.failure) {
            RaiseErr(*shown.failure);
        }
    });
}

void cMileage::MakeLogList()
{
    Trap(u"cMileage.MakeLogList"_s, u"燃費ログリスト作成エラー"_s, [this] {
        if (!HasPanel()) {
            return;
        }
        QTreeWidget* list = lvwMileage();
        const QScopedValueRollback<bool> busy(m_listBusy, true);
        m_panel.List()->ClearRows();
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
        if (!HasPanel()) {
            return;
        }
        const QScopedValueRollback<bool> busy(m_listBusy, true);
        // The row exists whether or not the Date column is shown, so a list
        // without it still lists every record.
        QTreeWidgetItem* item = edit ? RowItem(row) : m_panel.List()->AppendRow(section);
        for (int c = 0; c < lvwMileage()->columnCount(); ++c) {
            const std::optional<QString> text =
                fuellog::ListCellText(m_current, m_panel.List()->ColumnKey(c));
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
    QTreeWidgetItem* item = HasPanel() ? lvwMileage()->topLevelItem(row - 1) : nullptr;
    if (item == nullptr) {
        Raise(vberr::SubscriptOutOfRange);
    }
    return item;
}

QString cMileage::RowKey(int32_t row) const
{
    return shell::ListBook::RowKey(RowItem(row));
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
        fMileage form(*this, m_owner);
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
            fMileage form(*this, m_owner);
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
                   platform::MsgButtons::YesNo, u"燃費ログ削除"_s, 0, m_owner) != platform::MsgResult::Yes) {
            return;
        }
        const int32_t result = Ini_DelSection(record.Section, LogFile());
        if (result == 0) {
            MsgBox(record.Date + u"の燃費ログを削除できません。エラーコード："_s + QString::number(result),
                   platform::MsgIcon::Critical, platform::MsgButtons::OK, {}, 0, m_owner);
            return;
        }
        if (HasPanel()) {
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
    if (!HasPanel()) {
        return;
    }
    shell::BrowserControl* browser = m_panel.Browser();
    QTreeWidget* list = lvwMileage();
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
    GetItem(shell::ListBook::RowKey(item));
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
            if (HasPanel()) {
                host().sideBar()->show();
                m_bar->frame->show();
                m_chart->fraMileGraph->hide();
                m_chart->chMileageChart->hide();
                mctlcmbLogType_Click();
            }
            SetToolButtons({kKeyInput, u"燃費ログ入力"_s}, {kKeyEdit, u"燃費ログ編集"_s},
                           {kKeyRemove, u"燃費ログ削除"_s}, {kKeyCalculate, u"燃費再計算"_s});
        } else if (caption == kTabGraph) {
            if (HasPanel()) {
                host().sideBar()->show();
                m_bar->frame->hide();
                m_chart->fraMileGraph->show();
                lvwMileage()->hide();
                m_chart->chMileageChart->show();
                m_panel.Browser()->hide();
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
        if (!HasPanel()) {
            return;
        }
        m_panel.Place(host());
        m_chart->fraMileGraph->setGeometry(QRect(QPoint(0, 0), host().sideBar()->size()));
        m_chart->chMileageChart->setGeometry(TwipsRectToPixels(mRovana::ContentArea));
    });
}

// ---- View switch and stepping ---------------------------------------------------------------

void cMileage::mctlcmbLogType_Click()
{
    Trap(u"cMileage.mctlcmbLogType_Click"_s, u"燃費ログ　コンボボックスクリックエラー"_s, [this] {
        if (!HasPanel()) {
            return;
        }
        const int index = m_bar->cmbMileage->currentIndex();
        // With no entry selected (a tab click before any vehicle was bound)
        // the stored view stays: -1 written to Mileage.ini would hide the
        // list at every later opening.
        if (index >= 0) {
            m_settings.setLogType(index);
        }
        const QString text = m_bar->cmbMileage->currentText();
        if (text == kViewList) {
            lvwMileage()->show();
            m_bar->udMileageLog->hide();
            m_panel.Browser()->hide();
        } else if (text == kViewRecord) {
            lvwMileage()->hide();
            m_panel.Browser()->show();
            m_bar->udMileageLog->show();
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
        if (!HasPanel()) {
            return;
        }
        QTreeWidget* list = lvwMileage();
        QTreeWidgetItem* current = list->topLevelItem(m_currentRow - 1);
        {
            const QScopedValueRollback<bool> busy(m_listBusy, true);
            m_panel.List()->SortOnce(column - 1);
        }
        // The current row is the record the driver chose, wherever the sort
        // has put it: F2 and Delete act on the row that is marked.
        if (current != nullptr) {
            m_currentRow = list->indexOfTopLevelItem(current) + 1;
        }
    });
}

void cMileage::mctllvwLog_ItemClick(QTreeWidgetItem* item)
{
    if (!HasPanel() || item == nullptr) {
        return;
    }
    m_currentRow = lvwMileage()->indexOfTopLevelItem(item) + 1;
    GetItem(shell::ListBook::RowKey(item));
}

void cMileage::mctllvwLog_DblClick()
{
    LogEdit();
}

void cMileage::mctllvwLog_KeyDown(int16_t keyCode, int16_t shift)
{
    shell::HandleListKey(
        keyCode, shift, [this] { LogEdit(); }, [this] { LogDelete(); });
}

shell::BrowserControl* cMileage::brwMileage() const
{
    return m_panel.Browser();
}
