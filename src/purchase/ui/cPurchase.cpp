#include "cPurchase.h"

#include "fPurchase.h"

#include "common/Clock.h"
#include "common/ProgramFolder.h"
#include "common/Trap.h"
#include "common/Twips.h"
#include "common/VbError.h"
#include "common/mIniFile.h"
#include "common/ui/StoredPicture.h"
#include "purchase/PurchasePage.h"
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

namespace
{

const QString kTab = u"購入リスト"_s;
const QString kKeyInput = u"PurchaseInput"_s;
const QString kKeyEdit = u"PurchaseEdit"_s;
const QString kKeyRemove = u"PurchaseRemove"_s;

// The error of a control refusing a value set from code.
constexpr int32_t kInvalidPropertyValue = 380;

} // namespace

PurchaseBar::PurchaseBar(QWidget* sideBar)
{
    using namespace shell::panel;
    frame = SideFrame(sideBar, u"fraPurchaseBar"_s);
    cmbPurchase = DropDownList(frame, u"cmbPurchase"_s, 60);
    Caption(frame, u"合計金額："_s, 120, 480);
    lblPurchaseTP = TotalLabel(frame, u"lblPurchaseTP"_s, 750);
    Caption(frame, u"抽出条件："_s, 120, 1200);
    cmbPurchaseExtract = DropDownList(frame, u"cmbPurchaseExtract"_s, 1470);
    udPurchaseLog = Stepper(frame, u"udPurchaseLog"_s, 1950);
    imgPurchasePhoto = Thumbnail(frame, u"imgPurchasePhoto"_s);
}

// ---- Creation and release ------------------------------------------------------------

cPurchase::cPurchase(shell::MainWindowHost& host) : shell::IPurchase(host)
{
    Trap(u"cPurchase.Class_Initialize"_s, u"購入リスト　クラス生成エラー"_s, [this] {
        m_owner = this->host().form();
        m_settings.Read(purchase::PurchaseSettings::PathIn(ProgramFolder()));
        CreatePanel();
        this->host().addTab(kTab);
        if (m_bar) {
            QComboBox* view = m_bar->cmbPurchase;
            const QSignalBlocker block(view);
            view->addItems(purchase::kViews);
            // The view is chosen when the book is bound.
            view->setCurrentIndex(-1);
        }
        mctlfrmMain_Resize();
    });
}

cPurchase::~cPurchase()
{
    Trap(u"cPurchase.Terminate"_s, u"購入リスト　クラス解放エラー"_s, [this] {
        if (HasPanel()) {
            m_settings.Columns.RefreshWidths(m_panel.List()->DraggedWidths());
        }
        m_settings.Write(purchase::PurchaseSettings::PathIn(ProgramFolder()));
    });
    DeletePanel();
}

bool cPurchase::HasPanel() const
{
    return m_bar && m_panel.Exists();
}

QTreeWidget* cPurchase::lvwPurchase() const
{
    return m_panel.Tree();
}

void cPurchase::CreatePanel()
{
    if (!m_panel.Create(host(), u"lvwPurchase"_s, u"brwPurchase"_s)) {
        return;
    }
    m_bar = std::make_unique<PurchaseBar>(host().sideBar());
    m_panel.SetFrame(m_bar->frame);

    QObject* ctx = m_panel.Events();
    QObject::connect(m_bar->cmbPurchase, &QComboBox::activated, ctx, [this] { mctlcmbLogType_Click(); });
    QObject::connect(m_bar->cmbPurchaseExtract, &QComboBox::activated, ctx,
                     [this] { mctlcmbExtract_Click(); });

    shell::ListBookEvents events;
    events.book = u"cPurchase"_s;
    events.itemClickMessage = u"購入リスト　アイテムクリックエラー"_s;
    events.columnClickMessage = u"購入リスト　カラムクリックエラー"_s;
    events.listening = [this] { return HasPanel(); };
    events.itemClick = [this](QTreeWidgetItem* item) { ReadRow(item); };
    events.edit = [this] { LogEdit(); };
    events.remove = [this] { LogDelete(); };
    m_panel.List()->Connect(std::move(events));

    shell::ConnectStepper(
        m_bar->udPurchaseLog, ctx, u"cPurchase"_s, [this] { mctludLog_UpClick(); },
        [this] { mctludLog_DownClick(); });
}

void cPurchase::DeletePanel()
{
    m_panel.Delete();
    m_bar.reset();
}

void cPurchase::HideOwnControls()
{
    m_panel.Hide();
}

// ---- Binding and loading -------------------------------------------------------------------

void cPurchase::setFileName(const QString& path)
{
    Trap(u"cPurchase.FileName_Let"_s, u"購入リスト　データファイル設定エラー"_s, [&] {
        if (!shell::VehicleFileExists(path)) {
            return;
        }
        List_Initialize();
        m_log.Bind(path);
        m_templatePath = purchase::TemplatePathIn(mRovana::SkinTemplateFolder);
        m_pagePath = purchase::PagePathIn(mRovana::DataFolder);
        LogGetData();
        if (!HasPanel()) {
            return;
        }
        QComboBox* view = m_bar->cmbPurchase;
        const int32_t logType = m_settings.Columns.LogType;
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

void cPurchase::LogGetData()
{
    m_log.LogGetData(Clock::today());
    if (m_log.ProblemIsNew()) {
        // What could be read is listed; the driver learns once what could not.
        RecordLog::ReportLoadProblem(u"cPurchase.LogGetData"_s, u"購入リスト　ログ取得エラー"_s,
                                     m_log.LogFile(), m_log.Problem(), m_owner);
    }
    if (HasPanel()) {
        m_bar->lblPurchaseTP->setText(purchase::TotalLabel(m_log));
    }
    for (const QString& category : m_log.Categories()) {
        ExtractChek(category);
    }
    mctlcmbExtract_Click();
}

void cPurchase::ExtractionUsed(const QString& section, float use)
{
    m_log.ExtractionUsed(section, use);
    LogGetData();
}

void cPurchase::ExtractionUndo(const QString& section, float use)
{
    m_log.ExtractionUndo(section, use);
    LogGetData();
}

// ---- The list -------------------------------------------------------------------------------

void cPurchase::List_Initialize()
{
    Trap(u"cPurchase.List_Initialize"_s, u"購入リスト　初期化エラー"_s, [this] {
        m_columns.clear();
        if (!HasPanel()) {
            return;
        }
        m_panel.List()->ClearCurrent();
        m_bar->lblPurchaseTP->clear();
        {
            QComboBox* filter = m_bar->cmbPurchaseExtract;
            const QSignalBlocker block(filter);
            filter->clear();
            filter->addItem(purchase::kAllCategories);
            filter->setCurrentIndex(0);
        }
        m_bar->imgPurchasePhoto->clear();
        m_panel.List()->ApplyLook();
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
    Trap(u"cPurchase.mctlcmbExtract_Click"_s, u"購入リスト　抽出条件クリックエラー"_s, [this] {
        if (!HasPanel()) {
            return;
        }
        QTreeWidget* list = lvwPurchase();
        m_panel.List()->ClearRows();
        list->setUpdatesEnabled(false);
        for (const int32_t i : purchase::Listed(m_log, FilterText())) {
            LogAdd(m_log.Section(i));
        }
        list->setUpdatesEnabled(true);
        // The marked purchase is the one edit and delete act on, read anew
        // (a booking may have changed it); one no longer listed leaves its
        // position within the rows.
        m_panel.List()->FollowCurrent(true);
    });
}

void cPurchase::LogAdd(const QString& section)
{
    Trap(u"cPurchase.LogAdd"_s, u"購入リスト　ログ追加エラー"_s, [&] {
        GetItem(section);
        if (!HasPanel()) {
            return;
        }
        FillRow(m_panel.List()->AppendRow(section));
        ExtractChek(m_current.Category);
    });
}

void cPurchase::FillRow(QTreeWidgetItem* item)
{
    const QStringList cells = purchase::RowTexts(m_current, m_columns);
    for (int c = 0; c < cells.size() && c < item->columnCount(); ++c) {
        item->setText(c, cells[c]);
    }
}

void cPurchase::GetItem(const QString& section)
{
    m_current = purchase::ReadRecord(m_log.LogFile(), section, Clock::today());
}

QTreeWidgetItem* cPurchase::RowItem(int32_t row) const
{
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
    if (view.state == purchase::PhotoView::State::Shown) {
        image->setPixmap(StoredPicture::pixmap(view.file));
        return;
    }
    image->clear();
    if (view.state == purchase::PhotoView::State::Missing && lvwPurchase()->isVisible()) {
        MsgBox(view.message, platform::MsgIcon::Critical, platform::MsgButtons::OK, {}, 0, m_owner);
    }
}

void cPurchase::LogShow()
{
    if (!HasPanel()) {
        return;
    }
    if (m_panel.List()->ShowCurrent() == nullptr) {
        m_panel.Browser()->Navigate(mRovana::SkinTemplateFolder + u"nothing.html"_s);
        return;
    }
    const QStringList listed = m_panel.List()->RowKeys();
    int32_t row = CurrentRow();
    purchase::HtmlConv(row, listed, m_log.LogCount(), m_log.LogFile(), m_templatePath, m_pagePath,
                       Clock::today());
    m_panel.Browser()->Navigate(m_pagePath);
}

// ---- Record commands --------------------------------------------------------------------

void cPurchase::LogInput(const QString& category, const QString& subCategory)
{
    if (FileName().trimmed().isEmpty()) {
        return;
    }
    const int32_t noted = CurrentRow();
    const QString notedKey = HasPanel() ? m_panel.List()->CurrentKey() : QString();
    {
        fPurchase form(*this, m_owner);
        if (!category.trimmed().isEmpty()) {
            form.LockCategory(category, subCategory);
        }
        form.exec();
    }
    if (m_formCancel) {
        m_formCancel = false;
        return;
    }
    if (!HasPanel()) {
        LogGetData();
        return;
    }
    // Taken once, after the reload: the last listed row, or the noted one.
    m_panel.List()->ClearCurrent();
    LogGetData();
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
    if (CurrentRow() == 0) {
        return;
    }
    Trap(u"cPurchase.LogEdit"_s, u"購入リスト　ログ編集エラー"_s, [this] {
        QTreeWidgetItem* item = RowItem(CurrentRow());
        const QString section = shell::ListBook::RowKey(item);
        GetItem(section);
        const purchase::PurchaseRecord record = m_current;
        {
            fPurchase form(*this, m_owner);
            form.PrepareEdit(record);
            form.exec();
        }
        if (m_formCancel) {
            m_formCancel = false;
            return;
        }
        GetItem(section);
        FillRow(item);
        // The save reloaded the log: the total follows the edited price.
        m_bar->lblPurchaseTP->setText(purchase::TotalLabel(m_log));
        ExtractChek(m_current.Category);
        LogShow();
    });
}

void cPurchase::LogDelete()
{
    if (CurrentRow() == 0) {
        return;
    }
    Trap(u"cPurchase.LogDelete"_s, u"購入リスト　ログ削除エラー"_s, [this] {
        QTreeWidgetItem* item = RowItem(CurrentRow());
        GetItem(shell::ListBook::RowKey(item));
        const purchase::PurchaseRecord record = m_current;
        if (MsgBox(purchase::DeleteQuestion(record), platform::MsgIcon::Exclamation,
                   platform::MsgButtons::YesNo, u"購入リスト削除"_s, 0,
                   m_owner) != platform::MsgResult::Yes) {
            return;
        }
        if (mIniFile::Ini_DelSection(record.Section, LogFile()) == 0) {
            MsgBox(purchase::DeleteFailedMessage(record), platform::MsgIcon::Critical,
                   platform::MsgButtons::OK, {}, 0, m_owner);
            return;
        }
        shell::ListBook* list = m_panel.List();
        const int32_t above = list->CurrentRow() - 1;
        list->RemoveRow(item);
        // Nothing is taken by the reload: the row above is, once.
        list->ClearCurrent();
        LogGetData();
        list->SetCurrentRow(above);
        LogShow();
    });
}

// ---- Tab, toolbar and resize ------------------------------------------------------------

void cPurchase::mctltabMain_Click()
{
    Trap(u"cPurchase.mctltabMain_Click"_s, u"購入リスト　タブクリックエラー"_s, [this] {
        StoreTabIndex();
        if (host().selectedTabCaption() != kTab) {
            HideOwnControls();
            return;
        }
        if (HasPanel()) {
            m_panel.ShowFrame(host());
            mctlcmbLogType_Click();
        }
        SetToolButtons({kKeyInput, u"入力"_s}, {kKeyEdit, u"編集"_s}, {kKeyRemove, u"削除"_s},
                       ButtonSpec::Disabled());
    });
}

void cPurchase::mctltlbMain_ButtonClick(const shell::ToolButton& button)
{
    shell::RunToolAction(button.Key,
                         {{kKeyInput, [this] { LogInput(); }},
                          {kKeyEdit, [this] { LogEdit(); }},
                          {kKeyRemove, [this] { LogDelete(); }}},
                         u"cPurchase.mctltlbMain_ButtonClick"_s, u"購入リスト　ツールボタンクリックエラー"_s);
}

void cPurchase::mctlfrmMain_Resize()
{
    Trap(u"cPurchase.mctlfrmMain_Resize"_s, u"Rovana リサイズエラー(購入リスト)"_s, [this] {
        if (!HasPanel()) {
            return;
        }
        m_panel.Place(host());
        const QSize side = host().sideBar()->size();
        shell::panel::Place(
            m_bar->imgPurchasePhoto,
            shell::panel::ThumbnailArea(PixelsToTwips(side.width()), PixelsToTwips(side.height())));
    });
}

// ---- View switch and stepping ---------------------------------------------------------------

void cPurchase::mctlcmbLogType_Click()
{
    Trap(u"cPurchase.mctlcmbLogType_Click"_s, u"購入リスト　コンボボックスクリックエラー"_s, [this] {
        if (!HasPanel()) {
            return;
        }
        const int index = m_bar->cmbPurchase->currentIndex();
        if (index >= 0) {
            m_settings.Columns.LogType = index;
        }
        if (index == 0) {
            lvwPurchase()->show();
            m_panel.Browser()->hide();
            m_bar->cmbPurchaseExtract->setEnabled(true);
            m_bar->imgPurchasePhoto->show();
            m_bar->udPurchaseLog->hide();
        } else if (index == 1) {
            m_panel.Browser()->show();
            lvwPurchase()->hide();
            m_bar->cmbPurchaseExtract->setEnabled(false);
            m_bar->udPurchaseLog->show();
            m_bar->imgPurchasePhoto->hide();
            LogShow();
        }
    });
}

void cPurchase::mctludLog_DownClick()
{
    if (HasPanel() && m_panel.List()->Step(-1)) {
        LogShow();
    }
}

void cPurchase::mctludLog_UpClick()
{
    if (HasPanel() && m_panel.List()->Step(1)) {
        LogShow();
    }
}

// ---- List events ------------------------------------------------------------------------------

void cPurchase::ReadRow(QTreeWidgetItem* item)
{
    if (!HasPanel() || item == nullptr) {
        return;
    }
    GetItem(shell::ListBook::RowKey(item));
    ShowThumbnail();
}

void cPurchase::mctllvwLog_KeyDown(int16_t keyCode, int16_t shift)
{
    if (HasPanel()) {
        m_panel.List()->KeyDown(keyCode, shift);
    }
}

shell::BrowserControl* cPurchase::brwPurchase() const
{
    return m_panel.Browser();
}
