/*
 * Runs the fuel log's two tabs: it loads a vehicle's log into m_log, lists the records, shows one
 * as a page and feeds the chart. Opening a vehicle goes through setFileName, which empties the
 * list, binds the path and calls LogRead to load, fill the rows and draw, in that order. The add,
 * edit and delete commands skip that full refill. m_current holds the record read last, which need
 * not be the marked row, so edit and delete read theirs again. The widgets can go before this
 * object does, hence the HasPanel tests.
 */
#include "fuellog/ui/cMileage.h"

#include "common/failure/NamedFailure.h"
#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/files/ProgramFolder.h"
#include "common/files/mFileOperation.h"
#include "common/ini/mIniFile.h"
#include "common/text/Twips.h"
#include "fuellog/MileageList.h"
#include "fuellog/MileagePage.h"
#include "fuellog/ui/MileageBar.h"
#include "fuellog/ui/MileageChart.h"
#include "fuellog/ui/fMileage.h"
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

// ---- Creation and release ------------------------------------------------------------

cMileage::cMileage(shell::MainWindowHost& host) : ListBookOf(host)
{
    // The callbacks capture this and run later, on a tab, button or list event, so they may name
    // widgets that CreatePanel has yet to build. Edit and remove are reached from both the buttons
    // and the list, through the same two methods.
    Define({.book = u"cMileage"_s,
            .listName = u"lvwMileage"_s,
            .browserName = u"brwMileage"_s,
            .tabs = {{.caption = u"燃費ログ"_s,
                      .buttons = {{u"MileInput"_s, u"燃費ログ入力"_s, [this] { LogInput(); }},
                                  {u"MileEdit"_s, u"燃費ログ編集"_s, [this] { LogEdit(); }},
                                  {u"MileRemove"_s, u"燃費ログ削除"_s, [this] { LogDelete(); }},
                                  {u"MileCalculate"_s, u"燃費再計算"_s, [this] { LogCalculate(); }}},
                      .show = [this] { ShowLogTab(); }},
                     {.caption = u"燃費グラフ"_s, .show = [this] { ShowGraphTab(); }, .showsRows = false}},
            .tabClickMessage = u"タブクリックエラー"_s,
            .toolClickMessage = u"ツールボタンクリックエラー"_s,
            .resizeMessage = u"Rovana リサイズエラー"_s,
            .list = {.columnClickMessage = u"燃費ログ　カラムクリックエラー"_s,
                     .itemClick = [this](QTreeWidgetItem* item) { GetItem(shell::ListBook::RowKey(item)); },
                     .edit = [this] { LogEdit(); },
                     .remove = [this] { LogDelete(); }},
            .showView = [this] { mctlcmbLogType_Click(); },
            .showRecord = [this] { LogShow(); },
            .place = [this] { PlaceChart(); },
            .templateIn = &fuellog::MileageTemplatePath,
            .pageIn = &fuellog::MileagePagePath});
    // Looks gobjSpec up at each call instead of keeping a value, so a specification set or
    // replaced later is seen; without one the delivery mileage counts as 0.
    m_log.setDeliveryMileSource([] { return mRovana::gobjSpec ? mRovana::gobjSpec->DeliveryMile() : 0; });
    // The panel comes first, as the steps after it work on its widgets. The chart is built before
    // the settings are read, which works because it holds m_settings by reference and takes its
    // values in Chart_Initialize.
    Trap(u"cMileage.Class_Initialize"_s, u"燃費ログ　クラス生成エラー"_s, [this] {
        CreatePanel();
        AddTabs();
        SetViews({shell::kViewList, shell::kViewRecord});
        m_settings.Read(fuellog::MileageSettings::DefaultPath(ProgramFolder()));
        mctlfrmMain_Resize();
    });
}

cMileage::~cMileage()
{
    // Written while everything still stands: the chart changes m_settings through its reference,
    // so its last choices are in the object by now.
    WriteSettings(u"cMileage.Class_Terminate"_s, u"燃費ログ　クラス解放エラー"_s, m_settings,
                  fuellog::MileageSettings::DefaultPath(ProgramFolder()));
    DeletePanel();
}

// True only while the bar, the list panel and the chart all exist; methods that can run without a
// window test this before touching a widget.
bool cMileage::HasPanel() const
{
    // The panel goes with the window when the window is destroyed first.
    return m_bar && m_panel.Exists() && m_chart;
}

void cMileage::CreatePanel()
{
    // The bar has to be made inside the callback, since only there is the side bar to put it in at
    // hand; its frame, view box and up-down are passed on to the panel.
    const bool built = BuildPanel([this](QWidget* sideBar) {
        m_bar = std::make_unique<fuellog::MileageBar>(sideBar);
        return shell::SideFrameParts{m_bar->frame, m_bar->cmbMileage, m_bar->udMileageLog};
    });
    // Without a panel no chart is made either, so m_chart stays null and HasPanel answers false
    // from then on.
    if (!built) {
        return;
    }
    m_chart =
        std::make_unique<fuellog::MileageChart>(host().sideBar(), host().contentHost(), m_log, m_settings);
}

void cMileage::DeletePanel()
{
    // The signals go first, so deleting the widgets runs none of the handlers.
    m_panel.Disconnect();
    // The chart goes first, and the bar last because the panel was given the bar's widgets and its
    // Delete should still find their owner alive.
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

// Clears the graph's widgets away and leaves the choice between list and page to the view handler,
// so coming back to this tab restores the view picked in the box.
void cMileage::ShowLogTab()
{
    host().sideBar()->show();
    m_bar->frame->show();
    m_chart->fraMileGraph->hide();
    m_chart->chMileageChart->hide();
    mctlcmbLogType_Click();
}

// Hides both the list and the page, as either may be the one showing, without touching the view
// box; ShowLogTab relies on its text later.
void cMileage::ShowGraphTab()
{
    host().sideBar()->show();
    m_bar->frame->hide();
    m_chart->fraMileGraph->show();
    m_panel.View()->hide();
    m_chart->chMileageChart->show();
    m_panel.Browser()->hide();
}

void cMileage::PlaceChart()
{
    // The frame fills the side bar from its own origin, while the chart takes the shared content
    // area, which is kept in twips and must be converted to pixels.
    m_chart->fraMileGraph->setGeometry(QRect(QPoint(0, 0), host().sideBar()->size()));
    m_chart->chMileageChart->setGeometry(TwipsRectToPixels(mRovana::ContentArea));
}

// ---- Column lists ------------------------------------------------------------------------

QString cMileage::DefColumnWidth() const
{
    // This and the next four methods each hand out one field of the same defaults object, so a
    // change to the columns is made there and not here.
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
    // The old vehicle's labels, count and rows are cleared before the new path is bound, so a load
    // that fails does not leave them on view as if they were the new one's.
    const auto load = [&] {
        List_Initialize();
        m_log.Bind(path);
        LogRead();
    };
    // The view is passed as a callback and not as a number, so LogType is read when OpenVehicle
    // asks for it.
    OpenVehicle(path, u"燃費ログ　データファイル設定エラー"_s, load, [this] { return m_settings.LogType(); });
}

// The rows are built from m_log and m_loadedWhole, both set by LogGetData, so loading has to come
// first.
void cMileage::LogRead()
{
    LogGetData();
    MakeLogList();
    RedrawChart();
}

void cMileage::LogGetData()
{
    // Kept for MakeLogList, which picks its way of filling by it. After a failed load the labels
    // are left as they stand.
    m_loadedWhole = m_log.LogGetData();
    if (m_loadedWhole) {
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
    // Set before the reload because LogGetData sets them only when it succeeds; the recalculated
    // totals stay on view if it does not.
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
        // The order matters: Chart_Initialize resets the chart and its window, and Chart_Draw then
        // fills it. The other way round would wipe what was drawn.
        m_chart->Chart_Initialize();
        m_chart->Chart_Draw();
    }
}

// ---- The list -------------------------------------------------------------------------------

void cMileage::List_Initialize()
{
    NamedFailure::TrapOnce(u"cMileage.List_Initialize"_s, u"燃費ログリスト初期化エラー"_s,
                           fuellog::MileageSettings::DefaultPath(ProgramFolder()), [this] {
                               SetLabels({});
                               if (HasPanel()) {
                                   m_panel.List()->ApplyLook();
                               }
                               // Stands between the two panel tests on purpose: the count belongs
                               // to the log and is reset even when there are no widgets.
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
    const QString place = u"cMileage.MakeLogList"_s;
    const QString message = u"燃費ログリスト作成エラー"_s;
    Trap(place, message, [&] {
        if (!HasPanel()) {
            return;
        }
        // A row that fails says so while the log opens, as it always has;
        // rows that cannot fail wait to be shown, their cells made then.
        const bool quiet = m_loadedWhole && !fuellog::ListRowsCanFail(m_log);
        // The callback asks for the column keys when it runs, so rows filled later follow the
        // columns shown at that time.
        if (quiet) {
            RefillRowsWhenNeeded([this] { return AddQuietRows(m_panel.List()->ColumnKeys()); }, place,
                                 message);
        } else {
            RefillRows([this] {
                // A count of 0 or below gives an empty section list, so the refill just leaves the
                // list without rows.
                const QStringList sections = m_log.LogCount() < 1 ? QStringList() : m_log.SectionList();
                const QStringList keys = m_panel.List()->ColumnKeys();
                for (int32_t i = 0; i < sections.size(); ++i) {
                    // The rows come from the records just loaded; after a
                    // load that failed part way each is read as stored.
                    AddRow(m_loadedWhole ? fuellog::ListedRecord(m_log, i) : m_log.GetItem(sections.at(i)),
                           keys);
                }
            });
        }
        if (m_log.LogCount() >= 1 && !m_log.SectionList().isEmpty()) {
            // The record last read, as a rebuild reading row by row leaves it.
            GetItem(m_log.SectionList().constLast());
        }
        // A recalculation puts the rows in date order: the marked fill-up is
        // still the one the commands act on.
        m_panel.List()->FollowCurrent(false);
    });
}

// Reads the record first, so m_current is up to date even without a panel. With edit false a row
// is appended and `row` is ignored; with edit true and row 3 the third row is rewritten.
void cMileage::LogAdd(const QString& section, bool edit, int32_t row)
{
    Trap(u"cMileage.LogAdd"_s, u"燃費ログ リスト追加エラー"_s, [&] {
        GetItem(section);
        if (!HasPanel()) {
            return;
        }
        // The row exists whether or not the Date column is shown, so a list
        // without it still lists every record.
        FillCells(edit ? RowItem(row) : m_panel.List()->AppendRow(section), m_current,
                  m_panel.List()->ColumnKeys());
    });
}

void cMileage::AddRow(const fuellog::MileageRecord& record, const QStringList& keys)
{
    // Each row has its own trap, under LogAdd's name, so one bad record is reported and the loop
    // in MakeLogList goes on with the next.
    Trap(u"cMileage.LogAdd"_s, u"燃費ログ リスト追加エラー"_s, [&] {
        QStringList cells;
        cells.reserve(keys.size());
        try {
            for (const QString& key : keys) {
                // A column no key fills shows nothing, as a cell never set.
                cells << fuellog::ListCellText(record, key).value_or(QString());
            }
        } catch (...) {
            // A cell that fails fails its row: the row keeps the cells before it.
            m_panel.List()->AppendRow(record.Section, cells);
            // Passed on to the trap so that the failure is still reported. If the third of five
            // columns fails, the row has been added with two cells.
            throw;
        }
        m_panel.List()->AppendRow(record.Section, std::move(cells));
    });
}

// Returns the steps that add the rows instead of adding them. They can run after this method has
// ended, so the records and cells are held by shared pointers the steps carry along.
shell::ListBook::RowSteps cMileage::AddQuietRows(const QStringList& keys)
{
    // What the rows show, taken now: a reload rebuilds the list.
    auto records = std::make_shared<std::vector<fuellog::MileageRecord>>();
    // The count can be -1 before a load; cast to size_t that would be an enormous reservation, so
    // it is raised to 0 first.
    records->reserve(static_cast<size_t>(std::max(0, m_log.LogCount())));
    for (int32_t i = 0; i < m_log.LogCount(); ++i) {
        records->push_back(fuellog::ListedRecord(m_log, i));
    }
    // One source serves all the rows and makes a cell's text when asked, from the copied records
    // and keys, never from m_log.
    const auto cells = std::make_shared<const shell::ListBook::CellSource>(
        [records, keys](int32_t row, int column) -> QString {
            if (column >= keys.size()) {
                return {};
            }
            try {
                return fuellog::ListCellText(records->at(static_cast<size_t>(row)), keys.at(column))
                    .value_or(QString());
            } catch (...) {
                // Not reached: only a log whose rows cannot fail gets here.
                return {};
            }
        });
    // The row number goes along with the shared source, as it is the index by which the source
    // finds the record.
    return shell::ListBook::EachRow(
        static_cast<int32_t>(records->size()), [this, records, cells](int32_t row) {
            m_panel.List()->AppendRow(records->at(static_cast<size_t>(row)).Section, cells, row);
        });
}

void cMileage::FillCells(QTreeWidgetItem* item, const fuellog::MileageRecord& record, const QStringList& keys)
{
    for (int c = 0; c < keys.size(); ++c) {
        // A key without a text leaves the cell alone, so on an edited row the old text stays,
        // whereas AddRow puts in an empty one.
        if (const std::optional<QString> text = fuellog::ListCellText(record, keys.at(c))) {
            item->setText(c, *text);
        }
    }
}

void cMileage::GetItem(const QString& section)
{
    m_current = m_log.GetItem(section);
}

// Turns the 1-based row into Qt's 0-based index: row 1 is item 0. Row 0 asks for item -1, gets
// null and raises, as does a row past the end or a missing panel.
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
        // The inner block destroys the form before the log is reloaded and the chart redrawn.
        fMileage form(*this, Owner());
        form.exec();
    }
    if (shell::TakeFormCancel(m_formCancel)) {
        return;
    }
    // No MakeLogList here, since saving has already appended the new row through LogAdd; only the
    // log and chart need refreshing.
    LogGetData();
    RedrawChart();
    // With row 5 marked before and 6 fill-ups now, the mark moves to row 6. With no more fill-ups
    // than the noted row, it stays put.
    if (noted < LogCount() && HasPanel()) {
        // The form appended the new fill-up's row at the end.
        m_panel.List()->SetCurrentRow(LogCount());
        LogShow();
    }
}

void cMileage::LogEdit()
{
    OnCurrentRecord(u"LogEdit"_s, u"燃費ログ 編集エラー"_s, [this] {
        // The form's record and what its save compares with, from one reading.
        const QString section = RowKey(CurrentRow());
        const auto [record, loaded] = LoadedRecord::ReadWith(LogFile(), section, [&] {
            GetItem(section);
            return m_current;
        });
        {
            // Destroyed before the trap's message when preparing it fails.
            fMileage form(*this, Owner());
            form.PrepareEdit(record, loaded);
            form.exec();
        }
        if (shell::TakeFormCancel(m_formCancel)) {
            return;
        }
        // LogAdd reads the record again by its section, so the row gets the saved values and not
        // those the form started from; LogShow then finds the same record in m_current.
        LogAdd(record.Section, true, CurrentRow());
        RedrawChart();
        LogShow();
    });
}

void cMileage::LogDelete()
{
    // Gathers what the deletion needs from one reading of the marked row; a row outside the list
    // raises in RowItem before any of it is handed over.
    const auto read = [this] {
        const fuellog::MileageRecord record = ReadCurrentRow();
        // The record as the list shows it: removed only while the log holds it so.
        return shell::RecordDeletion{LogFile(),
                                     m_log.Loaded(record.Section),
                                     RowItem(CurrentRow()),
                                     u"燃費ログ削除"_s,
                                     record.Date + u"のログを削除しますか？"_s,
                                     record.Date + u"の燃費ログを削除できません。エラーコード：0"_s};
    };
    DeleteCurrentRecord(u"燃費ログ削除エラー"_s, read, [this] {
        LogGetData();
        RedrawChart();
    });
}

void cMileage::LogShow()
{
    if (!HasPanel()) {
        return;
    }
    shell::BrowserControl* browser = m_panel.Browser();
    QTreeWidget* list = lvwMileage();
    // Both are tested because they can differ: the log may hold records while the list has no
    // rows, and the other way round.
    if (LogCount() < 1 || list->topLevelItemCount() == 0) {
        browser->Navigate(fuellog::NothingPagePath(mRovana::SkinTemplateFolder));
        return;
    }
    // A rebuild may have left fewer rows than the position held.
    m_panel.List()->ShowCurrent();
    // The record's index plus one, so the record at index 0 is passed as 1. The page has to be
    // made before the browser is sent to it.
    int32_t index = m_current.Index + 1;
    fuellog::HtmlConv(index, m_log.SectionList(), m_log.LogFile(), TemplatePath(), PagePath());
    browser->Navigate(PagePath());
}

// ---- View switch ---------------------------------------------------------------

void cMileage::mctlcmbLogType_Click()
{
    SwitchView(
        u"燃費ログ　コンボボックスクリックエラー"_s, [this](int32_t index) { m_settings.setLogType(index); },
        [this] {
            // Decides by the box's text, not its index, so the order of the entries does not
            // matter here; a text that is neither view changes nothing. The list view hides the
            // up-down, which serves the record page.
            const QString text = m_bar->cmbMileage->currentText();
            if (text == shell::kViewList) {
                m_panel.View()->show();
                m_bar->udMileageLog->hide();
                m_panel.Browser()->hide();
            } else if (text == shell::kViewRecord) {
                m_panel.View()->hide();
                m_panel.Browser()->show();
                m_bar->udMileageLog->show();
                LogShow();
            }
        });
}
