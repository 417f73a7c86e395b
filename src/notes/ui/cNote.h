#pragma once

#include "notes/NoteLog.h"
#include "notes/NoteSettings.h"
#include "shell/BookRegistry.h"
#include "shell/ui/ListBook.h"

#include <QString>

#include <cstdint>

class QLabel;

/// The maintenance notes book, tab "整備ノート": the list of notes (with the
/// filter by kind of work, the total cost and a photo thumbnail with its own
/// stepper) or one note as a page.
///
/// It owns no window: it builds fraNoteBar (cmbNote, lblNoteTP,
/// cmbNoteExtract, udNoteLog, udNotePhoto, imgNotePhoto) in the side bar and
/// lvwNote and brwNote in the content host, and deletes them at release,
/// when it also writes Note.ini.
///
/// The current note is held by its section: a filter change, a sort or a
/// reload keeps it where it is listed, so the page, the marked row and the
/// note that edit and delete act on are always the same note.
class cNote final : public shell::ListBookOf<shell::INote>
{
public:
    explicit cNote(shell::MainWindowHost& host);
    ~cNote() override;

    void setFileName(const QString& path) override;
    QString FileName() const override { return m_log.FileName(); }
    QString FilePath() const { return m_log.FilePath(); }
    QString LogFile() const { return m_log.LogFile(); }
    const notes::NoteLog& log() const { return m_log; }
    int32_t LogCount() const { return m_log.LogCount(); }
    int64_t TotalPrice() const { return m_log.TotalPrice(); }

    /// Reloads the notes, sets the total, refills the filter and the list.
    void LogGetData();
    /// Resets the list, the filter, the total and the thumbnail.
    void List_Initialize();
    /// A new note through the input form; it becomes the current note.
    void LogInput();
    /// Edits the current note through the input form. Traps "cNote.LogEdit".
    void LogEdit();
    /// Deletes the current note after asking. Traps "cNote.LogDelete".
    void LogDelete();
    /// The filter text the list shows ("すべて" for every note).
    QString FilterText() const { return m_filter; }

    void mctlcmbLogType_Click();
    void mctlcmbExtract_Click();
    void mctllvwLog_DblClick();
    void mctludPhoto_UpClick();
    void mctludPhoto_DownClick();

    const notes::NoteRecord& CurrentRecord() const { return m_current; }

    // The panel; nullptr without a window.
    QFrame* fraNoteBar() const { return m_panel.Frame(); }
    QComboBox* cmbNote() const { return m_cmbNote; }
    QComboBox* cmbNoteExtract() const { return m_cmbExtract; }
    QLabel* lblNoteTP() const { return m_lblTotal; }
    shell::UpDown* udNoteLog() const { return m_udLog; }
    shell::UpDown* udNotePhoto() const { return m_udPhoto; }
    QLabel* imgNotePhoto() const { return m_imgPhoto; }
    QTreeWidget* lvwNote() const { return m_panel.Tree(); }
    shell::BrowserControl* brwNote() const { return m_panel.Browser(); }

private:
    void CreatePanel();
    /// The thumbnail and its stepper at the foot of the side frame.
    void PlacePhoto();
    /// The filter's fill: the steps that append a row for each loaded note
    /// `filter` lists, its cells made when the row is first shown (each row
    /// trapped as LogAdd).
    shell::ListBook::RowSteps AddRows(const QString& filter);
    void ExtractCheck(const QString& kind);
    void LogShow();
    /// The row became the current one: its note, its photos' stepper and
    /// its first photo.
    void ReadRow(QTreeWidgetItem* item);
    void ShowPhoto(int32_t number, bool report);

    notes::NoteLog m_log;
    notes::NoteSettings m_settings;
    QComboBox* m_cmbNote = nullptr;
    QComboBox* m_cmbExtract = nullptr;
    QLabel* m_lblTotal = nullptr;
    shell::UpDown* m_udLog = nullptr;
    shell::UpDown* m_udPhoto = nullptr;
    QLabel* m_imgPhoto = nullptr;
    QString m_filter = notes::kAllKinds;
    notes::NoteRecord m_current;
};
