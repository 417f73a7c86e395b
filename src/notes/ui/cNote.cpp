/*
 * Runs the notes tab: loads a vehicle's notes, lists them through a filter and shows one of them
 * as a page or with its photos. A new file name, an input, an edit and a delete all end in
 * LogGetData, which reloads the log, updates the total and the filter choices, and calls
 * mctlcmbExtract_Click to refill the rows and mark the current one. The book can exist without a
 * window, so code that touches widgets tests HasPanel first. The current note is known by its
 * section key in the list, with its content in m_current.
 */
#include "notes/ui/cNote.h"

#include "common/failure/NamedFailure.h"
#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/files/ProgramFolder.h"
#include "common/files/StoredFile.h"
#include "common/files/StoredPath.h"
#include "common/files/mFileOperation.h"
#include "common/ini/mIniFile.h"
#include "common/text/Twips.h"
#include "common/text/mFormat.h"
#include "common/ui/StoredPicture.h"
#include "notes/NotePage.h"
#include "notes/ui/fNote.h"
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

/// The picture file of a stored photo path, or empty when there is none here.
QString photoFile(const QString& stored)
{
    // A blank path, a path with no native form and a path that is not a file all give the same
    // empty result, so ShowPhoto needs only one test.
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

cNote::cNote(shell::MainWindowHost& host) : ListBookOf(host)
{
    Define({.book = u"cNote"_s,
            .listName = u"lvwNote"_s,
            .browserName = u"brwNote"_s,
            .tabs = {{.caption = u"整備ノート"_s,
                      .buttons = {{u"NoteInput"_s, u"整備ログ入力"_s, [this] { LogInput(); }},
                                  {u"NoteEdit"_s, u"整備ログ編集"_s, [this] { LogEdit(); }},
                                  {u"NoteRemove"_s, u"整備ログ削除"_s, [this] { LogDelete(); }}}}},
            .tabClickMessage = u"整備ノート　タブクリックエラー"_s,
            .toolClickMessage = u"整備ノート　ツールボタンクリックエラー"_s,
            .resizeMessage = u"Rovana リサイズエラー(整備ノート)"_s,
            .list = {.columnClickMessage = u"整備リスト　カラムクリックエラー"_s,
                     .itemClick = [this](QTreeWidgetItem* item) { ReadRow(item); },
                     .edit = [this] { mctllvwLog_DblClick(); },
                     .remove = [this] { LogDelete(); }},
            .showView = [this] { mctlcmbLogType_Click(); },
            .showRecord = [this] { LogShow(); },
            .place = [this] { PlacePhoto(); },
            .templateIn = &notes::TemplatePathIn,
            .pageIn = &notes::PagePathIn});
    // The panel must exist before the resize at the end, which lays out its widgets.
    Trap(u"cNote.Class_Initialize"_s, u"整備ノート　クラス生成エラー"_s, [this] {
        m_settings.Read(notes::NoteIniFileIn(ProgramFolder()));
        CreatePanel();
        AddTabs();
        SetViews({shell::kViewList, shell::kViewRecord});
        mctlfrmMain_Resize();
    });
}

cNote::~cNote()
{
    // The settings are written while the panel still exists; the widgets go only afterwards.
    WriteSettings(u"cNote.Class_Terminate"_s, u"整備ノート　クラス解放エラー"_s, m_settings,
                  notes::NoteIniFileIn(ProgramFolder()));
    m_panel.Delete();
}

void cNote::CreatePanel()
{
    // The callback fills the widget members and hands back the three parts the base class works
    // with. Without a window they stay null and there is nothing to connect.
    const bool built = BuildPanel([this](QWidget* sideBar) {
        using namespace shell::panel;
        QFrame* frame = nullptr;
        std::tie(frame, m_cmbNote, m_lblTotal) =
            ListFrame(sideBar, u"fraNoteBar"_s, u"cmbNote"_s, u"lblNoteTP"_s);
        m_cmbExtract = CaptionedList(frame, u"抽出条件："_s, u"cmbNoteExtract"_s, 1200);
        m_udLog = Stepper(frame, u"udNoteLog"_s, 2100);
        m_udPhoto = Stepper(frame, u"udNotePhoto"_s, 2700);
        // A range of 0 to 0 stands for no photos; ReadRow opens it to 1 and the photo count.
        m_udPhoto->setMin(0);
        m_udPhoto->setMax(0);
        m_imgPhoto = Thumbnail(frame, u"imgNotePhoto"_s);
        return shell::SideFrameParts{frame, m_cmbNote, m_udLog};
    });
    if (!built) {
        return;
    }
    // The connections are tied to this context object, so Qt drops them when it is destroyed and
    // no lambda is called through them after that.
    QObject* ctx = m_panel.Events();
    QObject::connect(m_cmbExtract, &QComboBox::activated, ctx, [this] { mctlcmbExtract_Click(); });
    QObject::connect(m_udPhoto, &shell::UpDown::UpClick, ctx, [this] { mctludPhoto_UpClick(); });
    QObject::connect(m_udPhoto, &shell::UpDown::DownClick, ctx, [this] { mctludPhoto_DownClick(); });
}

void cNote::PlacePhoto()
{
    const QFrame* frame = m_panel.Frame();
    // Everything here is in twips, so the frame's pixel size is converted first. The stepper
    // starts 300 above the thumbnail and is 255 high, which leaves a gap of 45: with a thumbnail
    // top of 3000 it runs from 2700 to 2955.
    const TwipsRect thumb =
        shell::panel::ThumbnailArea(PixelsToTwips(frame->width()), PixelsToTwips(frame->height()));
    shell::panel::Place(m_imgPhoto, thumb);
    shell::panel::Place(m_udPhoto, thumb.Left, thumb.Top - 300, thumb.Width, 255);
}

// ---- Binding and loading -------------------------------------------------------------------

void cNote::setFileName(const QString& path)
{
    // The order counts: the old vehicle's rows and filter go first, then the log is bound to the
    // new path, and only then can LogGetData read it. m_current is emptied between, so that no
    // note of the old vehicle stays behind.
    const auto load = [&] {
        List_Initialize();
        m_log.Bind(path);
        m_current = {};
        LogGetData();
    };
    // The view is passed as a callback, so LogType is read when it is asked for and not when the
    // call is made.
    OpenVehicle(path, u"整備ノート　データファイル設定エラー"_s, load,
                [this] { return m_settings.Columns.LogType; });
}

void cNote::List_Initialize()
{
    NamedFailure::TrapOnce(u"cNote.List_Initialize"_s, u"整備ノート　初期化エラー"_s,
                           notes::NoteIniFileIn(ProgramFolder()), [this] {
                               // Set before the panel test, so FilterText is right without a
                               // window too.
                               m_filter = notes::kAllKinds;
                               if (!HasPanel()) {
                                   return;
                               }
                               // The current key belongs to the vehicle shown before and must not
                               // be followed into the next one's list.
                               m_panel.List()->ClearCurrent();
                               m_lblTotal->clear();
                               shell::panel::ResetChoices(m_cmbExtract, notes::kAllKinds, 0);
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
        // What could be read is listed; the driver learns once what could not.
        m_log.ReportNewProblem(u"cNote.LogGetData"_s, u"整備ノート　ログ取得エラー"_s, Owner());
        if (!HasPanel()) {
            return;
        }
        // With no notes the label is empty. Notes that cost nothing still show a formatted zero.
        // The total comes from the whole log, so choosing a filter does not change it.
        if (m_log.LogCount() < 1) {
            m_lblTotal->clear();
        } else {
            m_lblTotal->setText(
                mFormat::FormatNumber(static_cast<double>(m_log.TotalPrice()), u"Currency"_s));
        }
        // Kinds are only added here; List_Initialize is what takes the choices back to the first
        // entry.
        for (const QString& kind : m_log.Assortments()) {
            ExtractCheck(kind);
        }
        // Called directly, because QComboBox sends activated only for a choice the user makes.
        // This refills the rows with the filter already chosen.
        mctlcmbExtract_Click();
    });
}

void cNote::ExtractCheck(const QString& kind)
{
    Trap(u"cNote.ExtractCheck"_s, u"整備ノート　抽出種別名追加エラー"_s, [&] {
        // The exact, case-sensitive match lists each kind once but keeps "Oil" and "oil" apart.
        // findText gives -1 when the kind is not there yet.
        if (HasPanel() && m_cmbExtract->findText(kind, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
            m_cmbExtract->addItem(kind);
        }
    });
}

void cNote::mctlcmbExtract_Click()
{
    const QString place = u"cNote.mctlcmbExtract_Click"_s;
    const QString message = u"整備リスト　抽出条件クリックエラー"_s;
    Trap(place, message, [&] {
        if (!HasPanel()) {
            return;
        }
        // An index of -1 means nothing is chosen in the box; the filter used last then stays in
        // force.
        if (m_cmbExtract->currentIndex() >= 0) {
            m_filter = m_cmbExtract->currentText();
        }
        // The rows wait while the tab is not shown.
        RefillRowsWhenNeeded([this, filter = m_filter] { return AddRows(filter); }, place, message);
        // Read anew: an edit may have changed the note and its photos.
        m_panel.List()->FollowCurrent(true);
    });
}

shell::ListBook::RowSteps cNote::AddRows(const QString& filter)
{
    // Tested again here because the fill may run long after the click that asked for it.
    if (!HasPanel()) {
        return {};
    }
    // What the rows show, taken now (the loaded notes, shared with the log
    // until it changes): a reload refills the list.
    const auto records = std::make_shared<const QList<notes::NoteRecord>>(m_log.Records());
    // Listed gives the sections to show and their order, while Positions tells where each one lies
    // in the records. If B and A are listed and lie at 1 and 0, list row 0 reads record 1 and row
    // 1 reads record 0. A section without a position gets -1 and is left out.
    const QHash<QString, int32_t> positions = m_log.Positions();
    auto listed = std::make_shared<QList<QPair<QString, int32_t>>>();
    for (const QString& section : m_log.Listed(filter)) {
        if (const int32_t index = positions.value(section, -1); index >= 0) {
            listed->append({section, index});
        }
    }
    // Cell texts are asked for after this method has returned, so the lambda shares ownership of
    // the records and of the row table. A column beyond the known keys gives an empty text.
    const auto cells = std::make_shared<const shell::ListBook::CellSource>(
        [records, listed, keys = m_panel.List()->ColumnKeys()](int32_t row, int column) {
            return column < keys.size()
                       ? notes::ColumnText(records->at(listed->at(row).second), keys.at(column))
                       : QString();
        });
    return shell::ListBook::EachRow(static_cast<int32_t>(listed->size()),
                                    [this, records, listed, cells](int32_t row) {
                                        // The trap is inside the step, so a failure is reported
                                        // for its own row and the step itself still returns
                                        // normally.
                                        Trap(u"cNote.LogAdd"_s, u"整備ノート　ログ追加エラー"_s, [&] {
                                            const auto& [section, index] = listed->at(row);
                                            m_panel.List()->AppendRow(section, cells, row);
                                            ExtractCheck(records->at(index).Assortment);
                                        });
                                    });
}

// ---- The current note ------------------------------------------------------------------------

void cNote::ReadRow(QTreeWidgetItem* item)
{
    Trap(u"cNote.mctllvwLog_ItemClick"_s, u"整備ノート　アイテムクリックエラー"_s, [&] {
        if (!HasPanel() || item == nullptr) {
            return;
        }
        // The note is read from the log file by the row's key, not taken from the loaded records.
        m_current = notes::ReadRecord(m_log.LogFile(), shell::ListBook::RowKey(item), QDate::currentDate());
        if (m_current.Photos.isEmpty()) {
            m_udPhoto->setMin(0);
            m_udPhoto->setMax(0);
            m_imgPhoto->clear();
            return;
        }
        // Photos are numbered from 1: with three of them the stepper runs from 1 to 3, and
        // ShowPhoto subtracts one to find the list index.
        m_udPhoto->setMin(1);
        m_udPhoto->setMax(static_cast<int32_t>(m_current.Photos.size()));
        // A missing file is reported only while the list is visible; in the page view the
        // thumbnail is hidden and a message would refer to nothing on screen.
        ShowPhoto(1, m_panel.View()->isVisible());
    });
}

void cNote::ShowPhoto(int32_t number, bool report)
{
    // Also covers a note without photos, where no number is in range and at() must not be reached.
    if (number < 1 || number > m_current.Photos.size()) {
        m_imgPhoto->clear();
        return;
    }
    const QString stored = m_current.Photos.at(number - 1).path;
    const QString file = photoFile(stored);
    // Cleared before the file is opened, so that a picture that fails to load does not leave the
    // previous photo standing under this note.
    m_imgPhoto->clear();
    if (!file.isEmpty()) {
        // A file that is there but is no picture is a failure of the handler
        // that shows it, not a missing photo.
        m_imgPhoto->setPixmap(StoredPicture::photo(file));
        return;
    }
    if (report) {
        MsgBox(u"写真　"_s + stored + u"  が存在しないのでサムネイル表示できませんでした。"_s,
               platform::MsgIcon::Critical, platform::MsgButtons::OK, {}, 0, Owner());
    }
}

void cNote::mctludPhoto_UpClick()
{
    Trap(u"cNote.mctludPhoto_UpClick"_s, u"整備ノート　サムネイルアップクリックエラー"_s, [this] {
        if (HasPanel()) {
            // The stepper's value is itself the photo number, so no further count is kept.
            ShowPhoto(m_udPhoto->Value(), true);
        }
    });
}

void cNote::mctludPhoto_DownClick()
{
    Trap(u"cNote.mctludPhoto_DownClick"_s, u"整備ノート　サムネイルダウンクリックエラー"_s, [this] {
        // 0 is the value of a stepper without photos, so there is nothing to show.
        if (HasPanel() && m_udPhoto->Value() > 0) {
            ShowPhoto(m_udPhoto->Value(), true);
        }
    });
}

void cNote::LogShow()
{
    ShowRecordPage([this](int32_t& row, const QStringList& listed) {
        notes::HtmlConv(row, listed, m_log.LogCount(), m_log.LogFile(), TemplatePath(), PagePath(),
                        QDate::currentDate());
    });
}

void cNote::LogInput()
{
    // Without a vehicle file there is no log that could take the note.
    if (FileName().trimmed().isEmpty()) {
        return;
    }
    fNote form(Owner(), m_log.LogFile());
    if (form.exec() != QDialog::Accepted) {
        return;
    }
    // The new note becomes the current one wherever its date puts it; a
    // note the filter does not list leaves the last listed one.
    if (HasPanel()) {
        // Must come before LogGetData, whose refill ends in FollowCurrent and looks for this key.
        m_panel.List()->SetCurrentKey(form.SavedSection(), std::numeric_limits<int32_t>::max());
    }
    LogGetData();
    // The reload brings only the rows up to date. While the list is hidden the page is what the
    // user sees, so it is built again.
    if (HasPanel() && m_panel.View()->isHidden()) {
        LogShow();
    }
}

void cNote::LogEdit()
{
    OnCurrentRecord(u"LogEdit"_s, u"整備ノート修正エラー"_s, [this] {
        // The form's record and what its save compares with, from one reading.
        const QString section = m_panel.List()->CurrentKey();
        const auto [record, loaded] = LoadedRecord::ReadWith(m_log.LogFile(), section, [&] {
            return notes::ReadRecord(m_log.LogFile(), section, QDate::currentDate());
        });
        fNote form(Owner(), m_log.LogFile(), record, loaded);
        if (form.exec() != QDialog::Accepted) {
            return;
        }
        // The current key is left as it is, so the reload comes back to the note just edited and
        // reads its photos again.
        LogGetData();
        if (m_panel.View()->isHidden()) {
            LogShow();
        }
    });
}

void cNote::LogDelete()
{
    const auto read = [this] {
        // Kind and content for the question are read from the file, while the copy to compare with
        // comes from the loaded log, which is what the user has on screen.
        const notes::NoteRecord record =
            notes::ReadRecord(m_log.LogFile(), m_panel.List()->CurrentKey(), QDate::currentDate());
        const QString named = record.Assortment + u" "_s + record.Content;
        // The record as the list shows it: removed only while the log holds it so.
        return shell::RecordDeletion{m_log.LogFile(),
                                     m_log.Loaded(record.Section),
                                     m_panel.List()->CurrentItem(),
                                     u"整備ノート削除"_s,
                                     named + u"のログを削除しますか？"_s,
                                     named + u" を削除できません。エラーコード：0"_s};
    };
    DeleteCurrentRecord(u"整備ノート　ログ削除エラー"_s, read, [this] {
        // Nothing is taken by the reload: the row above is, once.
        m_panel.List()->ClearCurrent();
        // Emptied together with the list's key, so CurrentRecord does not go on giving the deleted
        // note.
        m_current = {};
        LogGetData();
    });
}

// ---- Views ------------------------------------------------------------------------------------

void cNote::mctlcmbLogType_Click()
{
    // The index goes into the settings, which setFileName reads when it opens a vehicle and the
    // destructor passes on to be written.
    const auto keep = [this](int32_t index) { m_settings.Columns.LogType = index; };
    SwitchView(u"整備ノート　コンボボックスクリックエラー"_s, keep, [this] {
        // The view is told by the entry's text, not by its index; a text that is neither view
        // changes nothing.
        const QString text = m_cmbNote->currentText();
        if (text == shell::kViewList) {
            m_panel.View()->show();
            m_imgPhoto->show();
            m_udPhoto->show();
            m_panel.Browser()->hide();
            m_udLog->hide();
            // The filter acts on the rows, so it can be changed only while they are shown.
            m_cmbExtract->setEnabled(true);
        } else if (text == shell::kViewRecord) {
            m_panel.Browser()->show();
            m_udLog->show();
            m_panel.View()->hide();
            m_imgPhoto->hide();
            m_udPhoto->hide();
            m_cmbExtract->setEnabled(false);
            // Comes last, when the browser that shows the page is already visible.
            LogShow();
        }
    });
}

void cNote::mctllvwLog_DblClick()
{
    // 0 means that no row is current, as after a double click on an empty list.
    if (CurrentRow() != 0) {
        LogEdit();
    }
}
