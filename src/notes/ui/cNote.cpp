#include "cNote.h"

#include "fNote.h"

#include "common/ProgramFolder.h"
#include "common/StoredFile.h"
#include "common/StoredPath.h"
#include "common/Trap.h"
#include "common/Twips.h"
#include "common/VbError.h"
#include "common/mFileOperation.h"
#include "common/mFormat.h"
#include "common/mIniFile.h"
#include "common/ui/StoredPicture.h"
#include "notes/NotePage.h"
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
#include <QTreeWidget>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace
{

const QString kTab = u"整備ノート"_s;
const QString kViewList = u"一覧表示"_s;
const QString kViewRecord = u"個別表示"_s;
const QString kKeyInput = u"NoteInput"_s;
const QString kKeyEdit = u"NoteEdit"_s;
const QString kKeyRemove = u"NoteRemove"_s;

// The error of a control refusing a value set from code.
constexpr int32_t kInvalidPropertyValue = 380;

/// The picture file of a stored photo path, or empty when there is none here.
QString photoFile(const QString& stored)
{
    if (stored.trimmed().isEmpty()) {
        return {};
    }
    const QString native = StoredPath::toNative(stored.trimmed());
    if (native.isEmpty()) {
        return {};
    }
    // A FIFO or a device named as a photo is missing: opening it would wait
    // for a writer that never comes, before the window has even shown.
    return StoredFile::isFile(native) ? ResolvePath(native) : QString();
}

} // namespace

// ---- Creation and release ------------------------------------------------------------

cNote::cNote(shell::MainWindowHost& host) : shell::INote(host)
{
    Trap(u"cNote.Class_Initialize"_s, u"整備ノート　クラス生成エラー"_s, [this] {
        m_settings.Read(notes::NoteIniFileIn(ProgramFolder()));
        m_owner = this->host().form();
        CreatePanel();
        this->host().addTab(kTab);
        if (HasPanel()) {
            const QSignalBlocker block(m_cmbNote);
            m_cmbNote->addItem(kViewList);
            m_cmbNote->addItem(kViewRecord);
            m_cmbNote->setCurrentIndex(-1);
        }
        mctlfrmMain_Resize();
    });
}

cNote::~cNote()
{
    Trap(u"cNote.Class_Terminate"_s, u"整備ノート　クラス解放エラー"_s, [this] {
        if (HasPanel()) {
            m_settings.Columns.RefreshWidths(m_panel.List()->DraggedWidths());
        }
        m_settings.Write(notes::NoteIniFileIn(ProgramFolder()));
    });
    DeletePanel();
}

bool cNote::HasPanel() const
{
    return m_panel.Exists();
}

QFrame* cNote::fraNoteBar() const
{
    return m_panel.Frame();
}

QTreeWidget* cNote::lvwNote() const
{
    return m_panel.Tree();
}

void cNote::CreatePanel()
{
    using namespace shell::panel;
    if (!m_panel.Create(host(), u"lvwNote"_s, u"brwNote"_s)) {
        return;
    }
    QFrame* frame = SideFrame(host().sideBar(), u"fraNoteBar"_s);
    m_panel.SetFrame(frame);
    m_cmbNote = DropDownList(frame, u"cmbNote"_s, 60);
    Caption(frame, u"合計金額："_s, 120, 480);
    m_lblTotal = TotalLabel(frame, u"lblNoteTP"_s, 750);
    Caption(frame, u"抽出条件："_s, 120, 1200);
    m_cmbExtract = DropDownList(frame, u"cmbNoteExtract"_s, 1470);
    m_udLog = Stepper(frame, u"udNoteLog"_s, 2100);
    m_udPhoto = Stepper(frame, u"udNotePhoto"_s, 2700);
    m_udPhoto->setMin(0);
    m_udPhoto->setMax(0);
    m_imgPhoto = Thumbnail(frame, u"imgNotePhoto"_s);

    QObject* ctx = m_panel.Events();
    QObject::connect(m_cmbNote, &QComboBox::activated, ctx, [this] { mctlcmbLogType_Click(); });
    QObject::connect(m_cmbExtract, &QComboBox::activated, ctx, [this] { mctlcmbExtract_Click(); });
    shell::ListBookEvents events;
    events.book = u"cNote"_s;
    events.columnClickMessage = u"整備リスト　カラムクリックエラー"_s;
    events.listening = [this] { return HasPanel(); };
    events.itemClick = [this](QTreeWidgetItem* item) { ReadRow(item); };
    events.edit = [this] { mctllvwLog_DblClick(); };
    events.remove = [this] { LogDelete(); };
    m_panel.List()->Connect(std::move(events));
    shell::ConnectStepper(
        m_udLog, ctx, u"cNote"_s, [this] { mctludLog_UpClick(); }, [this] { mctludLog_DownClick(); });
    QObject::connect(m_udPhoto, &shell::UpDown::UpClick, ctx, [this] { mctludPhoto_UpClick(); });
    QObject::connect(m_udPhoto, &shell::UpDown::DownClick, ctx, [this] { mctludPhoto_DownClick(); });
}

void cNote::DeletePanel()
{
    m_panel.Delete();
}

// ---- Binding and loading -------------------------------------------------------------------

void cNote::setFileName(const QString& path)
{
    Trap(u"cNote.FileName_Let"_s, u"整備ノート　データファイル設定エラー"_s, [&] {
        if (!shell::VehicleFileExists(path)) {
            return;
        }
        List_Initialize();
        m_log.Bind(path);
        m_current = {};
        m_templatePath = notes::TemplatePathIn(mRovana::SkinTemplateFolder);
        m_pagePath = notes::PagePathIn(mRovana::DataFolder);
        LogGetData();
        if (!HasPanel()) {
            return;
        }
        const int32_t logType = m_settings.Columns.LogType;
        if (logType < -1 || logType >= m_cmbNote->count()) {
            Raise(kInvalidPropertyValue);
        }
        {
            const QSignalBlocker block(m_cmbNote);
            m_cmbNote->setCurrentIndex(logType);
        }
        mctlcmbLogType_Click();
    });
}

void cNote::List_Initialize()
{
    Trap(u"cNote.List_Initialize"_s, u"整備ノート　初期化エラー"_s, [this] {
        m_filter = notes::kAllKinds;
        if (!HasPanel()) {
            return;
        }
        m_panel.List()->ClearCurrent();
        m_lblTotal->clear();
        {
            const QSignalBlocker block(m_cmbExtract);
            m_cmbExtract->clear();
            m_cmbExtract->addItem(notes::kAllKinds);
            m_cmbExtract->setCurrentIndex(0);
        }
        m_udPhoto->setMin(0);
        m_udPhoto->setMax(0);
        m_imgPhoto->clear();
        m_panel.List()->ApplyLook();
        m_panel.List()->SetShownColumns(m_settings.Columns.Shown());
    });
}

void cNote::LogGetData()
{
    Trap(u"cNote.LogGetData"_s, u"整備ノート　ログ取得エラー"_s, [this] {
        m_log.LogGetData(QDate::currentDate());
        if (m_log.ProblemIsNew()) {
            // What could be read is listed; the driver learns once what could not.
            RecordLog::ReportLoadProblem(u"cNote.LogGetData"_s, u"整備ノート　ログ取得エラー"_s,
                                         m_log.LogFile(), m_log.Problem(), m_owner);
        }
        if (!HasPanel()) {
            return;
        }
        if (m_log.LogCount() < 1) {
            m_lblTotal->clear();
        } else {
            m_lblTotal->setText(
                mFormat::FormatNumber(static_cast<double>(m_log.TotalPrice()), u"Currency"_s));
        }
        for (const QString& kind : m_log.Assortments()) {
            ExtractCheck(kind);
        }
        mctlcmbExtract_Click();
    });
}

void cNote::ExtractCheck(const QString& kind)
{
    if (HasPanel() && m_cmbExtract->findText(kind, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        m_cmbExtract->addItem(kind);
    }
}

void cNote::mctlcmbExtract_Click()
{
    Trap(u"cNote.mctlcmbExtract_Click"_s, u"整備リスト　抽出条件クリックエラー"_s, [this] {
        if (!HasPanel()) {
            return;
        }
        if (m_cmbExtract->currentIndex() >= 0) {
            m_filter = m_cmbExtract->currentText();
        }
        QTreeWidget* list = lvwNote();
        m_panel.List()->ClearRows();
        list->setUpdatesEnabled(false);
        for (const QString& section : m_log.Listed(m_filter)) {
            LogAdd(section);
        }
        list->setUpdatesEnabled(true);
        // Read anew: an edit may have changed the note and its photos.
        m_panel.List()->FollowCurrent(true);
    });
}

void cNote::LogAdd(const QString& section)
{
    const int32_t index = m_log.IndexOf(section);
    if (index < 0 || !HasPanel()) {
        return;
    }
    const notes::NoteRecord& record = m_log.Record(index);
    QTreeWidgetItem* item = m_panel.List()->AppendRow(section);
    for (int c = 0; c < lvwNote()->columnCount(); ++c) {
        item->setText(c, notes::ColumnText(record, m_panel.List()->ColumnKey(c)));
    }
    ExtractCheck(record.Assortment);
}

// ---- The current note ------------------------------------------------------------------------

void cNote::ReadRow(QTreeWidgetItem* item)
{
    if (!HasPanel() || item == nullptr) {
        return;
    }
    m_current = notes::ReadRecord(m_log.LogFile(), shell::ListBook::RowKey(item), QDate::currentDate());
    if (m_current.Photos.isEmpty()) {
        m_udPhoto->setMin(0);
        m_udPhoto->setMax(0);
        m_imgPhoto->clear();
        return;
    }
    m_udPhoto->setMin(1);
    m_udPhoto->setMax(static_cast<int32_t>(m_current.Photos.size()));
    ShowPhoto(1, lvwNote()->isVisible());
}

void cNote::ShowPhoto(int32_t number, bool report)
{
    if (number < 1 || number > m_current.Photos.size()) {
        m_imgPhoto->clear();
        return;
    }
    const QString stored = m_current.Photos.at(number - 1).path;
    const QString file = photoFile(stored);
    const QPixmap picture = StoredPicture::pixmap(file);
    if (!picture.isNull()) {
        m_imgPhoto->setPixmap(picture);
        return;
    }
    m_imgPhoto->clear();
    if (report) {
        MsgBox(u"写真　"_s + stored + u"  が存在しないのでサムネイル表示できませんでした。"_s,
               platform::MsgIcon::Critical, platform::MsgButtons::OK, {}, 0, m_owner);
    }
}

void cNote::mctludPhoto_UpClick()
{
    if (HasPanel()) {
        ShowPhoto(m_udPhoto->Value(), true);
    }
}

void cNote::mctludPhoto_DownClick()
{
    if (HasPanel() && m_udPhoto->Value() > 0) {
        ShowPhoto(m_udPhoto->Value(), true);
    }
}

void cNote::LogShow()
{
    if (!HasPanel()) {
        return;
    }
    if (m_panel.List()->ShowCurrent() == nullptr) {
        m_panel.Browser()->Navigate(mRovana::SkinTemplateFolder + u"nothing.html"_s);
        return;
    }
    const QStringList listed = m_panel.List()->RowKeys();
    int32_t index = m_panel.List()->CurrentRow();
    notes::HtmlConv(index, listed, m_log.LogCount(), m_log.LogFile(), m_templatePath, m_pagePath,
                    QDate::currentDate());
    m_panel.Browser()->Navigate(m_pagePath);
}

void cNote::LogInput()
{
    if (FileName().trimmed().isEmpty()) {
        return;
    }
    fNote form(m_owner, m_log.LogFile());
    if (form.exec() != QDialog::Accepted) {
        return;
    }
    // The new note becomes the current one wherever its date puts it; a
    // note the filter does not list leaves the last listed one.
    if (HasPanel()) {
        m_panel.List()->SetCurrentKey(form.SavedSection(), std::numeric_limits<int32_t>::max());
    }
    LogGetData();
    if (HasPanel() && lvwNote()->isHidden()) {
        LogShow();
    }
}

void cNote::LogEdit()
{
    if (CurrentRow() == 0) {
        return;
    }
    Trap(u"cNote.LogEdit"_s, u"整備ノート修正エラー"_s, [this] {
        const notes::NoteRecord record =
            notes::ReadRecord(m_log.LogFile(), m_panel.List()->CurrentKey(), QDate::currentDate());
        fNote form(m_owner, m_log.LogFile(), record);
        if (form.exec() != QDialog::Accepted) {
            return;
        }
        LogGetData();
        if (lvwNote()->isHidden()) {
            LogShow();
        }
    });
}

void cNote::LogDelete()
{
    if (CurrentRow() == 0) {
        return;
    }
    Trap(u"cNote.LogDelete"_s, u"整備ノート　ログ削除エラー"_s, [this] {
        // The marked note, read again: the question names what is removed.
        const notes::NoteRecord record =
            notes::ReadRecord(m_log.LogFile(), m_panel.List()->CurrentKey(), QDate::currentDate());
        if (MsgBox(record.Assortment + u" "_s + record.Content + u"のログを削除しますか？"_s,
                   platform::MsgIcon::Exclamation, platform::MsgButtons::YesNo, u"整備ノート削除"_s, 0,
                   m_owner) != platform::MsgResult::Yes) {
            return;
        }
        if (Ini_DelSection(record.Section, m_log.LogFile()) == 0) {
            MsgBox(record.Assortment + u" "_s + record.Content + u" を削除できません。エラーコード：0"_s,
                   platform::MsgIcon::Critical, platform::MsgButtons::OK, {}, 0, m_owner);
            return;
        }
        shell::ListBook* list = m_panel.List();
        const int32_t above = list->CurrentRow() - 1;
        list->RemoveRow(list->CurrentItem());
        // Nothing is taken by the reload: the row above is, once.
        list->ClearCurrent();
        m_current = {};
        LogGetData();
        list->SetCurrentRow(above);
        LogShow();
    });
}

// ---- Tab, toolbar, resize and views -------------------------------------------------------

void cNote::mctltabMain_Click()
{
    Trap(u"cNote.mctltabMain_Click"_s, u"整備ノート　タブクリックエラー"_s, [this] {
        StoreTabIndex();
        if (host().selectedTabCaption() != kTab) {
            m_panel.Hide();
            return;
        }
        if (HasPanel()) {
            m_panel.ShowFrame(host());
            mctlcmbLogType_Click();
        }
        SetToolButtons({kKeyInput, u"整備ログ入力"_s}, {kKeyEdit, u"整備ログ編集"_s},
                       {kKeyRemove, u"整備ログ削除"_s}, ButtonSpec::Disabled());
    });
}

void cNote::mctltlbMain_ButtonClick(const shell::ToolButton& button)
{
    shell::RunToolAction(button.Key,
                         {{kKeyInput, [this] { LogInput(); }},
                          {kKeyEdit, [this] { LogEdit(); }},
                          {kKeyRemove, [this] { LogDelete(); }}},
                         u"cNote.mctltlbMain_ButtonClick"_s, u"整備ノート　ツールボタンクリックエラー"_s);
}

void cNote::mctlfrmMain_Resize()
{
    Trap(u"cNote.mctlfrmMain_Resize"_s, u"Rovana リサイズエラー(整備ノート)"_s, [this] {
        if (!HasPanel()) {
            return;
        }
        m_panel.Place(host());
        const QFrame* frame = m_panel.Frame();
        const TwipsRect thumb =
            shell::panel::ThumbnailArea(PixelsToTwips(frame->width()), PixelsToTwips(frame->height()));
        shell::panel::Place(m_imgPhoto, thumb);
        shell::panel::Place(m_udPhoto, thumb.Left, thumb.Top - 300, thumb.Width, 255);
    });
}

void cNote::mctlcmbLogType_Click()
{
    Trap(u"cNote.mctlcmbLogType_Click"_s, u"整備ノート　コンボボックスクリックエラー"_s, [this] {
        if (!HasPanel()) {
            return;
        }
        const int index = m_cmbNote->currentIndex();
        if (index >= 0) {
            m_settings.Columns.LogType = index;
        }
        const QString text = m_cmbNote->currentText();
        if (text == kViewList) {
            lvwNote()->show();
            m_imgPhoto->show();
            m_udPhoto->show();
            m_panel.Browser()->hide();
            m_udLog->hide();
            m_cmbExtract->setEnabled(true);
        } else if (text == kViewRecord) {
            m_panel.Browser()->show();
            m_udLog->show();
            lvwNote()->hide();
            m_imgPhoto->hide();
            m_udPhoto->hide();
            m_cmbExtract->setEnabled(false);
            LogShow();
        }
    });
}

void cNote::mctludLog_UpClick()
{
    if (HasPanel() && m_panel.List()->Step(1)) {
        LogShow();
    }
}

void cNote::mctludLog_DownClick()
{
    if (HasPanel() && m_panel.List()->Step(-1)) {
        LogShow();
    }
}

void cNote::mctllvwLog_DblClick()
{
    if (CurrentRow() != 0) {
        LogEdit();
    }
}

shell::BrowserControl* cNote::brwNote() const
{
    return m_panel.Browser();
}
