#pragma once

#include "fuellog/MileageLog.h"
#include "fuellog/MileageSettings.h"
#include "fuellog/ui/MileageFormHost.h"
#include "shell/BookRegistry.h"
#include "shell/ui/ListBook.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace fuellog
{
class MileageChart;
struct MileageBar;
} // namespace fuellog

/// The fuel log book: tabs "燃費ログ" (the list of fill-ups, or one fill-up
/// as a page) and "燃費グラフ" (the chart).
///
/// It owns no window. Constructed by SetDataFile, it builds its panel in the
/// main window's containers (fraMileBar with its view combo, labels and
/// stepper in the side bar; lvwMileage and brwMileage in the content host;
/// through fuellog::MileageChart the chart tab's frame and chart), appends
/// its two tabs and reads Mileage.ini; setFileName binds it to the vehicle
/// and loads Mileage.log. Destroying it writes Mileage.ini with the widths
/// of the columns the driver dragged and deletes its panel.
///
/// Rows of the list are found by their key, the record's section name,
/// never by position: the list can be sorted by any column and a new row is
/// appended at the end until the next rebuild.
///
/// Without a main window (the host gives no containers) it keeps the data
/// side only; the list, page and chart operations then do nothing.
class cMileage final : public shell::ListBookOf<shell::IMileage>, public fuellog::MileageFormHost
{
public:
    explicit cMileage(shell::MainWindowHost& host);
    ~cMileage() override;

    // ---- The vehicle ----------------------------------------------------------
    /// Binds to the vehicle data file: an existing file sets up the list,
    /// loads the log, rebuilds the list and chart and selects the stored
    /// view; a missing one leaves the book unbound. Traps
    /// "cMileage.FileName_Let" / "燃費ログ　データファイル設定エラー".
    void setFileName(const QString& path) override;
    QString FileName() const override { return m_log.FileName(); }
    QString FilePath() const { return m_log.FilePath(); }

    // ---- What the other books read ----------------------------------------------
    int32_t LogCount() const override { return m_log.LogCount(); }
    float Od(int32_t index) const override { return m_log.Od(index); }
    const fuellog::MileageLog& log() const { return m_log; }
    const fuellog::MileageSettings& settings() const { return m_settings; }

    int32_t DefColumnCount() const override { return fuellog::kDefColumnCount; }
    QString DefColumnWidth() const override;
    QString DefColumnText() const override;
    QString DefColumnCheck() const override;
    QString DefColumnKey() const override;
    QString DefColumnAlign() const override;
    QString ColumnWidth() const override { return m_settings.Columns.Width; }
    QString ColumnText() const override { return m_settings.Columns.Text; }
    QString ColumnCheck() const override { return m_settings.Columns.Check; }
    QString ColumnKey() const override { return m_settings.Columns.Key; }
    QString ColumnAlign() const override { return m_settings.Columns.Align; }
    void setColumnWidth(const QString& list) override { m_settings.Columns.Width = list; }
    void setColumnText(const QString& list) override { m_settings.Columns.Text = list; }
    void setColumnCheck(const QString& list) override { m_settings.Columns.Check = list; }
    void setColumnKey(const QString& list) override { m_settings.Columns.Key = list; }
    void setColumnAlign(const QString& list) override { m_settings.Columns.Align = list; }

    // ---- fuellog::MileageFormHost -------------------------------------------------
    int32_t LastDistance() const override { return m_settings.LastDistance; }
    void setLastDistance(int32_t value) override { m_settings.LastDistance = value; }
    int32_t LastPrice() const override { return m_settings.LastPrice; }
    void setLastPrice(int32_t value) override { m_settings.LastPrice = value; }
    int32_t LastCalc() const override { return m_settings.LastCalc; }
    void setLastCalc(int32_t value) override { m_settings.LastCalc = value; }
    int32_t Count() const override { return m_log.Count(); }
    QString LogFile() const override { return m_log.LogFile(); }
    /// Loads the log and sets the four labels beside the list.
    void LogGetData() override;
    /// Appends the row of `section` at the end (edit false) or rewrites the
    /// 1-based row `row` (edit true). Traps "cMileage.LogAdd" /
    /// "燃費ログ リスト追加エラー"; the row keeps the cells set so far.
    void LogAdd(const QString& section, bool edit, int32_t row) override;
    void setFormCancel(bool cancel) override { m_formCancel = cancel; }
    bool FormCancel() const { return m_formCancel; }

    // ---- Record commands ------------------------------------------------------------
    /// Load, list, chart.
    void LogRead();
    /// A new fill-up through the form. No trap: failures reach the caller.
    void LogInput();
    /// Edits the current row's record through the form. Traps
    /// "cMileage.LogEdit" / "燃費ログ 編集エラー".
    void LogEdit();
    /// Deletes the current row's record after asking. Traps
    /// "cMileage.LogDelete" / "燃費ログ削除エラー".
    void LogDelete();
    /// The recalculation of every record, then the labels and LogRead.
    void LogCalculate();
    /// Sets the list up from the column and list-view settings. Traps
    /// "cMileage.List_Initialize" / "燃費ログリスト初期化エラー".
    void List_Initialize();

    // ---- Handlers ----------------------------------------------------------------------
    /// The view switch ("一覧表示" / "個別表示").
    void mctlcmbLogType_Click();

    /// The record last read (GetItem).
    const fuellog::MileageRecord& CurrentRecord() const { return m_current; }
    fuellog::MileageChart* chart() const { return m_chart.get(); }

    // The panel; nullptr without a window.
    const fuellog::MileageBar* bar() const { return m_bar.get(); }
    QTreeWidget* lvwMileage() const { return m_panel.Tree(); }
    shell::BrowserControl* brwMileage() const { return m_panel.Browser(); }

private:
    void GetItem(const QString& section);
    void MakeLogList();
    /// The steps that append the rows of a load none of whose rows can
    /// fail, each cell made when the row is first shown.
    shell::ListBook::RowSteps AddQuietRows(const QStringList& keys);
    /// A row of the rebuild: the row of `record` appended (trapped as LogAdd).
    void AddRow(const fuellog::MileageRecord& record, const QStringList& keys);
    /// The cells of `record` under the columns `keys`.
    static void FillCells(QTreeWidgetItem* item, const fuellog::MileageRecord& record,
                          const QStringList& keys);
    void LogShow();
    void RedrawChart();
    void SetLabels(const fuellog::LabelTexts& texts);
    void CreatePanel();
    void DeletePanel();
    /// The panel, the chart with it, was built and its window has not gone.
    bool HasPanel() const override;
    void HideOwnControls() override;
    /// The tabs: the list's side frame, or the chart's.
    void ShowLogTab();
    void ShowGraphTab();
    /// The chart's frame over the side bar and the chart on ContentArea.
    void PlaceChart();
    /// The section name of the 1-based row; a row that is not there raises 9.
    QString RowKey(int32_t row) const;
    QTreeWidgetItem* RowItem(int32_t row) const;
    /// The current row's record, read again into CurrentRecord; a row that
    /// is not there raises 9.
    fuellog::MileageRecord ReadCurrentRow();

    fuellog::MileageLog m_log;
    fuellog::MileageSettings m_settings;
    /// Receiver of the panel's signals: deleting it unbinds them all.
    std::unique_ptr<fuellog::MileageBar> m_bar;
    std::unique_ptr<fuellog::MileageChart> m_chart;
    fuellog::MileageRecord m_current;
    bool m_formCancel = false;
    /// The last load read the whole log (its arrays hold every record).
    bool m_loadedWhole = false;
};
