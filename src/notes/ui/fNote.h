#pragma once

#include "common/ui/KeptDate.h"
#include "notes/NoteForm.h"
#include "notes/NoteLog.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class cTransparency;

/// The note input form: a new note ("整備ノート入力") or an edit of one
/// ("整備ノート修正"). Made anew for every use; a save writes the note in one
/// rewrite, registers the shop and the work once, and a retry after a
/// failure writes no second note.
class fNote final : public QDialog
{
public:
    /// A new note for `logFile`, the vehicle's Note.log.
    fNote(QWidget* owner, QString logFile);
    /// An edit of `edited`, with its section as it was read with it
    /// (LoadedRecord::ReadWith): the save is refused when the log no longer
    /// holds it so. The two come together, so an edit always has its reading.
    fNote(QWidget* owner, QString logFile, const notes::NoteRecord& edited, const LoadedRecord& loaded);
    ~fNote() override;

    /// Checks, then saves; closes accepted when the note is written.
    void cmdInput_Click();
    void cmdPhotoAdd_Click();
    void cmdPhotoEdit_Click();
    void cmdPhotoRemove_Click();
    /// The photo row last clicked, 1-based; 0 when none is chosen (also
    /// right after a removal).
    int32_t SelectedPhoto() const { return m_selectedPhoto; }
    /// The section the note was written to; empty before.
    QString SavedSection() const { return m_state.savedSection; }

    /// The photo rows as they stand: folder, file name and comment columns.
    QList<notes::NotePhoto> Photos() const;

    QDateEdit* dtpDate = nullptr;
    QComboBox* cmbAssortment = nullptr;
    QComboBox* cmbContent = nullptr;
    QComboBox* cmbPlace = nullptr;
    QLineEdit* txtPrice = nullptr;
    QLineEdit* txtOd = nullptr;
    QTreeWidget* lvwPhoto = nullptr;
    QPushButton* cmdPhotoAdd = nullptr;
    QPushButton* cmdPhotoEdit = nullptr;
    QPushButton* cmdPhotoRemove = nullptr;
    QPlainTextEdit* txtMemo = nullptr;
    QPushButton* cmdInput = nullptr;
    QPushButton* cmdCancel = nullptr;
    /// Says that a stored date the picker cannot show is kept; hidden
    /// otherwise.
    QLabel* lblDateKept = nullptr;

private:
    fNote(QWidget* owner, QString logFile, const std::optional<notes::NoteRecord>& edited,
          const LoadedRecord& loaded);
    void CreateFields(QGridLayout& grid);
    void CreatePhotoAndMemo(QGridLayout& grid);
    void CreateButtons(QGridLayout& grid);
    /// The kinds and shops from the catalogue (the form's load).
    void FillLists();
    /// The stored record, shown and kept as it is.
    void ShowRecord(const notes::NoteRecord& edited);
    void WireControls();
    void FillContents(const QString& kind);
    void SetPhotoRow(int row, const notes::NotePhoto& photo);
    /// The box a failed check puts the focus on.
    QWidget* FieldBox(notes::Form::Field field) const;

    QString m_logFile;
    bool m_edit = false;
    QString m_section;
    notes::Form::SaveState m_state;
    /// The stored Date text kept while the user leaves the date alone.
    KeptDate m_keptDate;
    int32_t m_selectedPhoto = 0;
    std::unique_ptr<cTransparency> m_transparency;
};
