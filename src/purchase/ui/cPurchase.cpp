/*
 * Runs the purchase list tab: it loads a vehicle's purchases, lists them by category or shows one
 * as a page, and opens the form that adds or edits them. Binding a file resets the list and then
 * loads; each load refreshes the total, extends the filter and refills the rows through
 * mctlcmbExtract_Click. The shared state is m_current: GetItem reads one section of the log file
 * into it, and the thumbnail, the edit form and the delete question work from it. Edit and delete
 * identify a purchase by its row's section key, not by its position.
 */
#include "purchase/ui/cPurchase.h"

#include "common/failure/NamedFailure.h"
#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/files/ProgramFolder.h"
#include "common/ini/mIniFile.h"
#include "common/text/Clock.h"
#include "common/text/Twips.h"
#include "common/ui/StoredPicture.h"
#include "purchase/PurchasePage.h"
#include "purchase/ui/fPurchase.h"
#include "shell/mRovana.h"
#include "shell/ui/BookPanel.h"
#include "shell/ui/BrowserControl.h"
#include "shell/ui/ListBook.h"
#include "shell/ui/UpDown.h"
#include "shell/ui/fMain.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

PurchaseBar::PurchaseBar(QWidget* sideBar)
{
    using namespace shell::panel;
    // The frame comes first because the filter, the stepper and the thumbnail are created with it.
    // Only `frame` is a QPointer, which turns null when its widget is destroyed; the other members
    // are plain pointers and must not be used once the panel is gone.
    std::tie(frame, cmbPurchase, lblPurchaseTP) =
        ListFrame(sideBar, u"fraPurchaseBar"_s, u"cmbPurchase"_s, u"lblPurchaseTP"_s);
    cmbPurchaseExtract = CaptionedList(frame, u"抽出条件："_s, u"cmbPurchaseExtract"_s, 1200);
    udPurchaseLog = Stepper(frame, u"udPurchaseLog"_s, 1950);
    imgPurchasePhoto = Thumbnail(frame, u"imgPurchasePhoto"_s);
}

// ---- Creation and release ------------------------------------------------------------

cPurchase::cPurchase(shell::MainWindowHost& host) : ListBookOf(host)
{
    // The handlers capture `this` and are stored by the base, so they run long after the
    // constructor has returned. Edit and delete are each registered twice, as a tool button and as
    // a list action, and both ways lead to the same method.
    Define({.book = u"cPurchase"_s,
            .listName = u"lvwPurchase"_s,
            .browserName = u"brwPurchase"_s,
            .tabs = {{.caption = u"購入リスト"_s,
                      .buttons = {{u"PurchaseInput"_s, u"入力"_s, [this] { LogInput(); }},
                                  {u"PurchaseEdit"_s, u"編集"_s, [this] { LogEdit(); }},
                                  {u"PurchaseRemove"_s, u"削除"_s, [this] { LogDelete(); }}}}},
            .tabClickMessage = u"購入リスト　タブクリックエラー"_s,
            .toolClickMessage = u"購入リスト　ツールボタンクリックエラー"_s,
            .resizeMessage = u"Rovana リサイズエラー(購入リスト)"_s,
            .list = {.itemClickMessage = u"購入リスト　アイテムクリックエラー"_s,
                     .columnClickMessage = u"購入リスト　カラムクリックエラー"_s,
                     .itemClick = [this](QTreeWidgetItem* item) { ReadRow(item); },
                     .edit = [this] { LogEdit(); },
                     .remove = [this] { LogDelete(); }},
            .showView = [this] { mctlcmbLogType_Click(); },
            .showRecord = [this] { LogShow(); },
            .place = [this] { PlaceThumbnail(); },
            .templateIn = &purchase::TemplatePathIn,
            .pageIn = &purchase::PagePathIn});
    // The settings are read before the panel is built and the views are set, and the resize comes
    // last because it places widgets that must exist by then. A step that fails ends the whole
    // sequence.
    Trap(u"cPurchase.Class_Initialize"_s, u"購入リスト　クラス生成エラー"_s, [this] {
        m_settings.Read(purchase::PurchaseSettings::PathIn(ProgramFolder()));
        CreatePanel();
        AddTabs();
        SetViews(purchase::kViews);
        mctlfrmMain_Resize();
    });
}

cPurchase::~cPurchase()
{
    // Written while the panel still exists, since the column widths the driver dragged are saved
    // with the settings. The bar goes last: it only holds pointers to widgets of the panel.
    WriteSettings(u"cPurchase.Terminate"_s, u"購入リスト　クラス解放エラー"_s, m_settings,
                  purchase::PurchaseSettings::PathIn(ProgramFolder()));
    m_panel.Delete();
    m_bar.reset();
}

void cPurchase::CreatePanel()
{
    // The callback fills m_bar and hands back the three parts the base works with; the filter and
    // the thumbnail stay this class's own business. Without a panel there is no filter combo to
    // connect, hence the early return.
    const bool built = BuildPanel([this](QWidget* sideBar) {
        m_bar = std::make_unique<PurchaseBar>(sideBar);
        return shell::SideFrameParts{m_bar->frame, m_bar->cmbPurchase, m_bar->udPurchaseLog};
    });
    if (!built) {
        return;
    }
    // With this object as the connection's context, Qt drops the connection when the object is
    // destroyed, so the lambda can't be called through it afterwards.
    QObject* ctx = m_panel.Events();
    QObject::connect(m_bar->cmbPurchaseExtract, &QComboBox::activated, ctx,
                     [this] { mctlcmbExtract_Click(); });
}

void cPurchase::PlaceThumbnail()
{
    // Pixels are turned into twips because ThumbnailArea calculates in twips, like the rest of the
    // layout.
    const QSize side = host().sideBar()->size();
    shell::panel::Place(m_bar->imgPurchasePhoto, shell::panel::ThumbnailArea(PixelsToTwips(side.width()),
                                                                             PixelsToTwips(side.height())));
}

// ---- Binding and loading -------------------------------------------------------------------

void cPurchase::setFileName(const QString& path)
{
    // The order matters: the old rows, total and filter entries are cleared before the log is
    // bound to the new file, and the load then adds the new vehicle's categories to a filter that
    // holds only the "all" entry.
    const auto load = [&] {
        List_Initialize();
        m_log.Bind(path);
        LogGetData();
    };
    OpenVehicle(path, u"購入リスト　データファイル設定エラー"_s, load,
                [this] { return m_settings.Columns.LogType; });
}

void cPurchase::LogGetData()
{
    // Today's date is passed in rather than looked up by the log, so one load works with a single
    // date.
    m_log.LogGetData(Clock::today());
    // What could be read is listed; the driver learns once what could not.
    m_log.ReportNewProblem(u"cPurchase.LogGetData"_s, u"購入リスト　ログ取得エラー"_s, Owner());
    if (HasPanel()) {
        m_bar->lblPurchaseTP->setText(purchase::TotalLabel(m_log));
    }
    // Categories are only ever added here, and the driver's choice in the filter stays as it is.
    // One whose last purchase was deleted remains in the combo until List_Initialize resets it.
    for (const QString& category : m_log.Categories()) {
        ExtractChek(category);
    }
    mctlcmbExtract_Click();
}

void cPurchase::BookingsWritten()
{
    // The bookings have changed the log file behind the loaded records, so everything is loaded
    // again instead of patching single rows.
    LogGetData();
}

// ---- The list -------------------------------------------------------------------------------

void cPurchase::List_Initialize()
{
    NamedFailure::TrapOnce(u"cPurchase.List_Initialize"_s, u"購入リスト　初期化エラー"_s,
                           purchase::PurchaseSettings::PathIn(ProgramFolder()), [this] {
                               // Emptied before the panel check, so that without a panel, or after
                               // a failure further down, no columns of an earlier set-up remain.
                               m_columns.clear();
                               if (!HasPanel()) {
                                   return;
                               }
                               m_panel.List()->ClearCurrent();
                               m_bar->lblPurchaseTP->clear();
                               shell::panel::ResetChoices(m_bar->cmbPurchaseExtract, purchase::kAllCategories,
                                                          0);
                               m_bar->imgPurchasePhoto->clear();
                               m_panel.List()->ApplyLook();
                               // One Shown() result feeds both m_columns and the list. FillRow
                               // relies on this: cell c of a record goes to column c of the list.
                               const fuellog::ShownColumns shown = m_settings.Columns.Shown();
                               m_columns = shown.columns;
                               m_panel.List()->SetShownColumns(shown);
                           });
}

QString cPurchase::FilterText() const
{
    return HasPanel() ? m_bar->cmbPurchaseExtract->currentText() : purchase::kAllCategories;
}

void cPurchase::ExtractChek(const QString& category)
{
    Trap(u"cPurchase.ExtractChek"_s, u"購入リスト　抽出条件クリックエラー"_s, [&] {
        if (!HasPanel()) {
            return;
        }
        QComboBox* filter = m_bar->cmbPurchaseExtract;
        // The comparison is exact, so a category enters the filter once however many purchases
        // have it. That lets LogGetData, LogAdd, AddRows and LogEdit all call this freely.
        for (int i = 0; i < filter->count(); ++i) {
            if (filter->itemText(i) == category) {
                return;
            }
        }
        const QSignalBlocker block(filter);
        filter->addItem(category);
    });
}

void cPurchase::mctlcmbExtract_Click()
{
    const QString place = u"cPurchase.mctlcmbExtract_Click"_s;
    const QString message = u"購入リスト　抽出条件クリックエラー"_s;
    Trap(place, message, [&] {
        if (!HasPanel()) {
            return;
        }
        // These are positions within the loaded records, in list order. When the filter matches
        // nothing, m_current keeps the purchase it held before.
        const QList<int32_t> listed = purchase::Listed(m_log, FilterText());
        if (!listed.isEmpty()) {
            // The purchase last read, as a fill reading row by row leaves it.
            m_current = m_log.Record(listed.constLast());
        }
        // The rows come from the records just loaded, and wait while the tab
        // is not shown.
        RefillRowsWhenNeeded([this, filter = FilterText()] { return AddRows(filter); }, place, message);
        // The marked purchase is the one edit and delete act on, read anew
        // (a booking may have changed it); one no longer listed leaves its
        // position within the rows.
        m_panel.List()->FollowCurrent(true);
    });
}

void cPurchase::LogAdd(const QString& section)
{
    Trap(u"cPurchase.LogAdd"_s, u"購入リスト　ログ追加エラー"_s, [&] {
        // Reads the new record from the file into m_current even when there is no panel; only the
        // row and the filter entry need one.
        GetItem(section);
        if (!HasPanel()) {
            return;
        }
        FillRow(m_panel.List()->AppendRow(section), m_current);
        ExtractChek(m_current.Category);
    });
}

shell::ListBook::RowSteps cPurchase::AddRows(const QString& filter)
{
    // What the rows show, taken now (the loaded records, shared with the log
    // until it changes): a reload refills the list.
    const auto records = std::make_shared<const QList<purchase::PurchaseRecord>>(m_log.Records());
    // Maps a row to a record. If the filter lists the positions 0, 2 and 5, row 1 shows record 2.
    // The shared pointers keep both lists alive for as long as the steps or the cells refer to
    // them.
    const auto listed = std::make_shared<const QList<int32_t>>(purchase::Listed(m_log, filter));
    const QStringList keys = m_panel.List()->ColumnKeys();
    // Called when a row's cells are needed, which can be well after this method has returned. It
    // therefore captures the lists and the keys by value, and not `this`. A column without a key
    // gets an empty text.
    const auto cells =
        std::make_shared<const shell::ListBook::CellSource>([records, listed, keys](int32_t row, int column) {
            return column < keys.size() ? purchase::CellText(records->at(listed->at(row)), keys.at(column))
                                        : QString();
        });
    return shell::ListBook::EachRow(static_cast<int32_t>(listed->size()),
                                    [this, records, listed, cells](int32_t row) {
                                        const purchase::PurchaseRecord& record = records->at(listed->at(row));
                                        // The trap sits inside the step, so a record that fails
                                        // doesn't take the remaining rows with it.
                                        Trap(u"cPurchase.LogAdd"_s, u"購入リスト　ログ追加エラー"_s, [&] {
                                            m_panel.List()->AppendRow(record.Section, cells, row);
                                            ExtractChek(record.Category);
                                        });
                                    });
}

void cPurchase::FillRow(QTreeWidgetItem* item, const purchase::PurchaseRecord& record)
{
    const QStringList cells = purchase::RowTexts(record, m_columns);
    // Stops at the shorter of the two, so a column set that differs from the list's never writes
    // past its last column.
    for (int c = 0; c < cells.size() && c < lvwPurchase()->columnCount(); ++c) {
        item->setText(c, cells[c]);
    }
}

void cPurchase::GetItem(const QString& section)
{
    // Read from the file, not from the loaded records, so m_current shows what is stored at this
    // moment. Every call replaces the purchase held before.
    m_current = purchase::ReadRecord(m_log.LogFile(), section, Clock::today());
}

QTreeWidgetItem* cPurchase::RowItem(int32_t row) const
{
    // Rows count from 1 here and from 0 in Qt: row 1 is item 0. Row 0, meaning nothing is current,
    // becomes -1, for which Qt returns null, and so ends in the error below, as does a row past
    // the end.
    QTreeWidgetItem* item = HasPanel() ? lvwPurchase()->topLevelItem(row - 1) : nullptr;
    if (item == nullptr) {
        Raise(vberr::SubscriptOutOfRange);
    }
    return item;
}

void cPurchase::ShowThumbnail()
{
    QLabel* image = m_bar->imgPurchasePhoto;
    const purchase::PhotoView view = purchase::ThumbnailFor(m_current.Photo);
    // Cleared first, so that no failure or early return below leaves the previous purchase's photo
    // on show.
    image->clear();
    if (view.state == purchase::PhotoView::State::Found) {
        if (!Stepping()) {
            // A file that holds no picture is reported by the row click's trap.
            image->setPixmap(StoredPicture::photo(view.file));
            return;
        }
        // The stepper has no message of its own: say which photo it is.
        const QPixmap picture = StoredPicture::pixmap(view.file);
        if (picture.isNull()) {
            MsgBox(m_current.Photo + u"\nは画像として読み込めないのでサムネイル表示できません。"_s,
                   platform::MsgIcon::Critical, platform::MsgButtons::OK, {}, 0, Owner());
            return;
        }
        image->setPixmap(picture);
        return;
    }
    // A missing file is reported only while the list is visible; in the page view the thumbnail is
    // hidden and no message appears.
    if (view.state == purchase::PhotoView::State::Missing && m_panel.View()->isVisible()) {
        MsgBox(view.message, platform::MsgIcon::Critical, platform::MsgButtons::OK, {}, 0, Owner());
    }
}

void cPurchase::LogShow()
{
    ShowRecordPage([this](int32_t& row, const QStringList& listed) {
        purchase::HtmlConv(row, listed, m_log.LogCount(), m_log.LogFile(), TemplatePath(), PagePath(),
                           Clock::today());
    });
}

// ---- Record commands --------------------------------------------------------------------

void cPurchase::LogInput(const QString& category, const QString& subCategory)
{
    // Without a bound file there is nowhere to save a purchase, so the form isn't opened.
    if (FileName().trimmed().isEmpty()) {
        return;
    }
    // Position and key are noted before the form opens, because the save can append a row and the
    // reload below refills the list.
    const int32_t noted = CurrentRow();
    const QString notedKey = HasPanel() ? m_panel.List()->CurrentKey() : QString();
    {
        fPurchase form(*this, Owner());
        if (!category.trimmed().isEmpty()) {
            form.LockCategory(category, subCategory);
        }
        form.exec();
    }
    if (shell::TakeFormCancel(m_formCancel)) {
        return;
    }
    if (!HasPanel()) {
        LogGetData();
        return;
    }
    // Taken once, after the reload: the last listed row, or the noted one.
    m_panel.List()->ClearCurrent();
    LogGetData();
    // With row 5 of 5 current and one purchase added, 5 < 6 holds, so the last row is selected and
    // its page shown. If the count is still 5, the noted key is selected again.
    if (noted < LogCount()) {
        m_panel.List()->SetCurrentRow(m_panel.List()->RowCount());
        LogShow();
    } else {
        m_panel.List()->SetCurrentKey(notedKey, noted);
        m_panel.List()->FollowCurrent(true);
    }
}

void cPurchase::LogEdit()
{
    OnCurrentRecord(u"LogEdit"_s, u"購入リスト　ログ編集エラー"_s, [this] {
        QTreeWidgetItem* item = RowItem(CurrentRow());
        const QString section = shell::ListBook::RowKey(item);
        // The form's record and what its save compares with, from one reading.
        const auto [record, loaded] = LoadedRecord::ReadWith(LogFile(), section, [&] {
            GetItem(section);
            return m_current;
        });
        {
            fPurchase form(*this, Owner());
            form.PrepareEdit(record, loaded);
            form.exec();
        }
        if (shell::TakeFormCancel(m_formCancel)) {
            return;
        }
        // The save wrote to the file, so the record is read anew before its row is refilled. The
        // driver may have typed a new category, which ExtractChek then adds to the filter.
        GetItem(section);
        FillRow(item, m_current);
        // The save reloaded the log: the total follows the edited price.
        m_bar->lblPurchaseTP->setText(purchase::TotalLabel(m_log));
        ExtractChek(m_current.Category);
        LogShow();
    });
}

void cPurchase::LogDelete()
{
    // GetItem reads the file, and the question and the failure message are worded from that. The
    // loaded record is passed along as well, for the comparison made before removal.
    const auto read = [this] {
        QTreeWidgetItem* item = RowItem(CurrentRow());
        GetItem(shell::ListBook::RowKey(item));
        // The record as the list shows it: removed only while the log holds it so.
        return shell::RecordDeletion{LogFile(),
                                     m_log.Loaded(m_current.Section),
                                     item,
                                     u"購入リスト削除"_s,
                                     purchase::DeleteQuestion(m_current),
                                     purchase::DeleteFailedMessage(m_current)};
    };
    DeleteCurrentRecord(u"購入リスト　ログ削除エラー"_s, read, [this] {
        // Nothing is taken by the reload: the row above is, once.
        m_panel.List()->ClearCurrent();
        LogGetData();
    });
}

// ---- View switch and stepping ---------------------------------------------------------------

void cPurchase::mctlcmbLogType_Click()
{
    // Keeps the chosen view in the settings, which the destructor writes out.
    const auto keep = [this](int32_t index) { m_settings.Columns.LogType = index; };
    SwitchView(u"購入リスト　コンボボックスクリックエラー"_s, keep, [this] {
        // Index 0 is the list, 1 the single page. The filter and the thumbnail belong to the list,
        // the stepper to the page. The page is produced last, once the browser is showing. Any
        // other index, such as -1 for no choice, changes nothing.
        const int index = m_bar->cmbPurchase->currentIndex();
        if (index == 0) {
            m_panel.View()->show();
            m_panel.Browser()->hide();
            m_bar->cmbPurchaseExtract->setEnabled(true);
            m_bar->imgPurchasePhoto->show();
            m_bar->udPurchaseLog->hide();
        } else if (index == 1) {
            m_panel.Browser()->show();
            m_panel.View()->hide();
            m_bar->cmbPurchaseExtract->setEnabled(false);
            m_bar->udPurchaseLog->show();
            m_bar->imgPurchasePhoto->hide();
            LogShow();
        }
    });
}

// ---- List events ------------------------------------------------------------------------------

void cPurchase::ReadRow(QTreeWidgetItem* item)
{
    // ShowThumbnail uses m_bar without a check of its own, so the panel has to be tested here.
    if (!HasPanel() || item == nullptr) {
        return;
    }
    GetItem(shell::ListBook::RowKey(item));
    ShowThumbnail();
}
