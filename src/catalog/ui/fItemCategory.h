#pragma once

#include "catalog/ui/EditorSupport.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class cTransparency;

/// What the item editor hands the category dialog.
struct CategoryDialogSetup {
    /// False: add a category; true: rename `oldName` and change its flags.
    bool rename = false;
    QString oldName;
    editorsupport::ColumnFlags flags{1, 1, 1, 1, 1, 1};
};

/// The modal dialog that adds a category to the current item file, or renames
/// one and changes which item fields it uses. It writes the item file itself
/// and tells the editor which tree node to add or rename.
class fItemCategory final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(fItemCategory)

public:
    explicit fItemCategory(CategoryDialogSetup setup, QWidget* parent = nullptr);
    ~fItemCategory() override;

    /// A category was added; the tree appends its root node.
    std::function<void(const QString& name)> onAddNode;
    /// A category was renamed; the tree renames its node.
    std::function<void(const QString& oldName, const QString& newName)> onRenameNode;

    void cmdCtgAdd_Click();
    void cmdCtgEdit_Click();

private:
    void CreateControls();
    /// The caption, the button and the boxes of adding or of renaming.
    void ApplyMode();
    /// The six boxes as "1"/"0" joined with "<>".
    QString flagsText() const;
    /// The checks both buttons make on the typed name before the catalogue's own.
    static bool nameTyped(const QString& name);

    CategoryDialogSetup m_setup;
    std::unique_ptr<cTransparency> m_transparency;
    QLabel* lblCategory = nullptr;
    QLineEdit* txtCategory = nullptr;
    QGroupBox* fraColumn = nullptr;
    std::array<QCheckBox*, 6> chkColumn{};
    QPushButton* cmdCtgAdd = nullptr;
    QPushButton* cmdCtgEdit = nullptr;
    QPushButton* cmdCancel = nullptr;
};
