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
    events.book = u"cMileage"_s;
    events.columnClickMessage = u"燃費ログ　カラムクリックエラー"_s;
    events.listening = [this] { return HasPanel(); };
    events.itemClick = [this](QTreeWidgetItem* item) { GetItem(shell::ListBook::RowKey(item)); };
    events.edit = [this] { LogEdit(); };
    events.remove = [this] { LogDelete(); };
    m_panel.List()->Connect(std::move(events));

    shell::ConnectStepper(
        m_bar->udMileageLog, ctx, u"cMileage"_s, [this] { mctludLog_UpClick(); },
        [this] { mctludLog_DownClick(); });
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
        if (!HasPanel()) {
            return;
        }
        m_panel.List()->ClearCurrent();
        m_panel.List()->SetShownColumns(m_settings.Columns.Shown());
    });
}

void cMileage::MakeLogList()
{
    Trap(u"cMileage.MakeLogList"_s, u"燃費ログリスト作成エラー"_s, [this] {
        if (!HasPanel()) {
            return;
        }
        QTreeWidget* list = lvwMileage();
        m_panel.List()->ClearRows();
        if (m_log.LogCount() >= 1) {
            // One rebuild of the view at the end, not one per row.
            list->setUpdatesEnabled(false);
            const QStringList sections = m_log.SectionList();
            for (const QString& section : sections) {
                LogAdd(section, false, 0);
            }
            list->setUpdatesEnabled(true);
        }
        // A recalculation puts the rows in date order: the marked fill-up is
        // still the one the commands act on.
        m_panel.List()->FollowCurrent(false);
    });
}

void cMileage::LogAdd(const QString& section, bool edit, int32_t row)
{
    Trap(u"cMileage.LogAdd"_s, u"燃費ログ リスト追加エラー"_s, [&] {
        GetItem(section);
        if (!HasPanel()) {
            return;
        }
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
    GetItem(RowKey(CurrentRow()));
    return m_current;
}

// ---- Record commands --------------------------------------------------------------------

void cMileage::LogInput()
{
    if (FileName().trimmed().isEmpty()) {
        return;
    }
    const int32_t noted = CurrentRow();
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
    if (noted < LogCount() && HasPanel()) {
        // The form appended the new fill-up's row at the end.
        m_panel.List()->SetCurrentRow(LogCount());
        LogShow();
    }
}

void cMileage::LogEdit()
{
    if (CurrentRow() == 0) {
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
        LogAdd(record.Section, true, CurrentRow());
        RedrawChart();
        LogShow();
    });
}

void cMileage::LogDelete()
{
    if (CurrentRow() == 0) {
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
        shell::ListBook* list = m_panel.List();
        const int32_t above = list->CurrentRow() - 1;
        list->RemoveRow(RowItem(list->CurrentRow()));
        LogGetData();
        RedrawChart();
        list->SetCurrentRow(above);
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
    // A rebuild may have left fewer rows than the position held.
    m_panel.List()->ShowCurrent();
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
    shell::RunToolAction(button.Key,
                         {{kKeyInput, [this] { LogInput(); }},
                          {kKeyEdit, [this] { LogEdit(); }},
                          {kKeyRemove, [this] { LogDelete(); }},
                          {kKeyCalculate, [this] { LogCalculate(); }}},
                         u"cMileage.mctltlbMain_ButtonClick"_s, u"ツールボタンクリックエラー"_s);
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
    if (HasPanel() && m_panel.List()->Step(-1)) {
        LogShow();
    }
}

void cMileage::mctludLog_UpClick()
{
    if (HasPanel() && m_panel.List()->Step(1)) {
        LogShow();
    }
}

// ---- List events ------------------------------------------------------------------------------

shell::BrowserControl* cMileage::brwMileage() const
{
    return m_panel.Browser();
}
