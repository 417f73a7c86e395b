#pragma once

#include "catalog/ui/EditorSupport.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class cTransparency;

/// What the item editor hands the item dialog.
struct ItemDialogSetup {
    bool editMode = false;
    QString category;
    /// The section the item belongs to.
    QString subCategory;
    /// The category's column flags; a field whose flag is 0 is disabled.
    editorsupport::ColumnFlags flags{1, 1, 1, 1, 1, 1};
    /// Edit mode: the 1-based row of the editor's list.
    int32_t row = 0;
    /// Edit mode: the key the row's item is stored under.
    QString key;
    /// Edit mode: the row's six cells.
    QStringList cells;
};

/// The modal dialog that adds an item to a sub-category or edits one. It
/// validates the fields, writes the item into the current item file itself
/// and reports the new row's cells back to the editor.
class fItemAdd final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(fItemAdd)

public:
    explicit fItemAdd(ItemDialogSetup setup, QWidget* parent = nullptr);
    ~fItemAdd() override;

    /// An item was written under `key`; its row's cells.
    std::function<void(const QString& key, const QStringList& cells)> onAdded;
    /// Row `row` was rewritten; its new cells.
    std::function<void(int32_t row, const QStringList& cells)> onEdited;

    void cmdItemAdd_Click();
    void cmdItemEdit_Click();
    void cmdCountReset_Click();

private:
    void CreateFields();
    void CreateUseFrame();
    void CreateButtons();
    /// The caption, buttons and fields of adding or of editing.
    void ApplyMode();
    void Form_Load();
    void applyFlags();
    void fillFromRow();
    /// The first validation message's check; true when everything may be written.
    bool validate();
    /// The item value and the row's cells of the fields as they stand.
    QString itemValue() const;
    QStringList rowCellsNow() const;
    QString quantityCell() const;
    bool used(int flag) const { return m_setup.flags[static_cast<size_t>(flag)] != 0; }
    void clearForNext();

    ItemDialogSetup m_setup;
    std::unique_ptr<cTransparency> m_transparency;

    QLabel* lblMaker = nullptr;
    QLineEdit* txtMaker = nullptr;
    QLabel* lblName = nullptr;
    QLineEdit* txtName = nullptr;
    QLabel* lblQuantity = nullptr;
    QLineEdit* txtQuantity = nullptr;
    QLabel* lblUnit = nullptr;
    QComboBox* cmbUnit = nullptr;
    QLabel* lblPrice = nullptr;
    QLineEdit* txtPrice = nullptr;
    QLabel* lblURI = nullptr;
    QLineEdit* txtURI = nullptr;
    QGroupBox* fraUse = nullptr;
    QLabel* lblUse0 = nullptr;
    QLabel* lblCount = nullptr;
    QLabel* lblUse1 = nullptr;
    QPushButton* cmdCountReset = nullptr;
    QCheckBox* chkContinue = nullptr;
    QPushButton* cmdItemAdd = nullptr;
    QPushButton* cmdItemEdit = nullptr;
    QPushButton* cmdCancel = nullptr;
};
