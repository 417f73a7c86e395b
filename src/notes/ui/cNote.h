#pragma once

#include "notes/NoteLog.h"
#include "notes/NoteSettings.h"
#include "shell/BookRegistry.h"
#include "shell/ui/ListBook.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace shell
{
class BrowserControl;
class UpDown;
} // namespace shell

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
class cNote final : public shell::INote, public shell::ListBookBase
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

    void mctltabMain_Click() override;
    void mctltlbMain_ButtonClick(const shell::ToolButton& button) override;
    void mctlfrmMain_Resize() override;
    void mctlcmbLogType_Click();
    void mctlcmbExtract_Click();
    void mctllvwLog_DblClick();
    void mctludLog_UpClick();
    void mctludLog_DownClick();
    void mctludPhoto_UpClick();
    void mctludPhoto_DownClick();

    const notes::NoteRecord& CurrentRecord() const { return m_current; }

    // The panel; nullptr without a window.
    QFrame* fraNoteBar() const;
    QComboBox* cmbNote() const { return m_cmbNote; }
    QComboBox* cmbNoteExtract() const { return m_cmbExtract; }
    QLabel* lblNoteTP() const { return m_lblTotal; }
    shell::UpDown* udNoteLog() const { return m_udLog; }
    shell::UpDown* udNotePhoto() const { return m_udPhoto; }
    QLabel* imgNotePhoto() const { return m_imgPhoto; }
    QTreeWidget* lvwNote() const;
    shell::BrowserControl* brwNote() const;

private:
    void CreatePanel();
    void DeletePanel();
    bool HasPanel() const;
    void LogAdd(const QString& section);
    void ExtractCheck(const QString& kind);
    void LogShow();
    /// The row became the current one: its note, its photos' stepper and
    /// its first photo.
    void ReadRow(QTreeWidgetItem* item);
    void ShowPhoto(int32_t number, bool report);

    notes::NoteLog m_log;
    notes::NoteSettings m_settings;
    QPointer<QWidget> m_owner;
    QComboBox* m_cmbNote = nullptr;
    QComboBox* m_cmbExtract = nullptr;
    QLabel* m_lblTotal = nullptr;
    shell::UpDown* m_udLog = nullptr;
    shell::UpDown* m_udPhoto = nullptr;
    QLabel* m_imgPhoto = nullptr;
    QString m_templatePath;
    QString m_pagePath;
    QString m_filter = notes::kAllKinds;
    notes::NoteRecord m_current;
};
