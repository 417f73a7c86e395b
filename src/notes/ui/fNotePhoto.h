#pragma once

#include "notes/NoteLog.h"

#include <QDialog>

#include <memory>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class cTransparency;

/// The note photo dialog: one JPEG or GIF picture and its comment, for the
/// note being edited. Nothing is written to disk here; the caller takes
/// Result() into its photo rows when the dialog was accepted.
class fNotePhoto final : public QDialog
{
public:
    /// Add mode ("写真追加") without `photo`; edit mode ("写真編集") with the
    /// row's photo filled in.
    explicit fNotePhoto(QWidget* owner, const std::optional<notes::NotePhoto>& photo = std::nullopt);
    ~fNotePhoto() override;

    /// The checks of "O   K" in order, each with its message under the title
    /// "警告"; the dialog closes accepted once they pass. A cleared comment is
    /// taken as cleared.
    void cmdOK_Click();
    /// The file-open dialog, starting at the file or folder typed.
    void cmdComDlg_Click();

    /// The accepted photo: the path as typed and the comment's lines joined
    /// with "<>".
    const notes::NotePhoto& Result() const { return m_result; }

    QLineEdit* txtFileName = nullptr;
    QPushButton* cmdComDlg = nullptr;
    QPlainTextEdit* txtComment = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    notes::NotePhoto m_result;
    std::unique_ptr<cTransparency> m_transparency;
};
