#pragma once

#include "catalog/CatalogItem.h"
#include "common/ui/KeptDate.h"
#include "purchase/PurchaseForm.h"

#include <QList>

#include <QDialog>
#include <QString>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class cPurchase;
class cTransparency;

namespace purchase
{
struct PurchaseRecord;
}

/// The purchase input form: one purchase entered ("購入リスト入力", button
/// "入力") or edited ("購入リスト修正", button "編集"). The combo boxes offer the
/// catalogue in the cascade category → sub-category → maker → goods, and the
/// goods propose their content amount, unit and price. OK checks the boxes
/// in screen order (the first refusal is shown and its box takes the focus),
/// writes the record in one rewrite of the book's log, registers shop and
/// goods in the catalogue and, for a new purchase the filter shows, appends
/// its row. Cancel sets the book's FormCancel. Made anew for each use.
class fPurchase final : public QDialog
{
    Q_OBJECT

public:
    fPurchase(cPurchase& book, QWidget* owner);
    ~fPurchase() override;

    /// A new purchase for a fixed category and sub-category: each combo
    /// selects its last entry equal to the text (the first entry when none
    /// is) and is disabled.
    void LockCategory(const QString& category, const QString& subCategory);
    /// Edit mode, preset from the stored purchase; `loaded` its section as
    /// it was read with it (LoadedRecord::ReadWith): the save is refused
    /// when the log no longer holds it so.
    void PrepareEdit(const purchase::PurchaseRecord& record, const LoadedRecord& loaded);

    /// OK and Cancel.
    void cmdInput_Click();
    void cmdCancel_Click();
    /// The photo dialog; a cancel changes nothing.
    void imgPhoto_Click();
    void cmdPhotoClear_Click();
    /// Takes `file` as the photo (what a pick does).
    void SetPhoto(const QString& file);
    QString PhotoPath() const { return m_photo; }

    QDateEdit* dtpDate = nullptr;
    QComboBox* cmbCategory = nullptr;
    QComboBox* cmbSubCategory = nullptr;
    QComboBox* cmbMaker = nullptr;
    QComboBox* cmbGoods = nullptr;
    QComboBox* cmbPlace = nullptr;
    QPlainTextEdit* txtMemo = nullptr;
    QLineEdit* txtQuantity = nullptr;
    QComboBox* cmbUnit = nullptr;
    QLineEdit* txtNumber = nullptr;
    QLineEdit* txtUsed = nullptr;
    QLineEdit* txtPrice = nullptr;
    QLabel* imgPhoto = nullptr;
    /// Says that a stored date the picker cannot show is kept; hidden
    /// otherwise.
    QLabel* lblDateKept = nullptr;
    QPushButton* cmdPhotoClear = nullptr;
    QPushButton* cmdInput = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    /// The date, the item's combos from category to shop, and the memo.
    void CreateItemColumn();
    /// The quantity with its unit, the number, the amount used and the price.
    void CreateAmountColumn();
    void CreatePhoto();
    /// The kept-date note and the two buttons.
    void CreateFoot();
    void WireControls();
    void Form_Load();
    void cmbCategory_Click();
    void cmbSubCategory_Click();
    void cmbMaker_Click();
    void cmbGoods_Click();
    void ClearItemBoxes();
    purchase::Form::Input Gather() const;
    QWidget* FieldWidget(purchase::Form::Field field) const;

    cPurchase& m_book;
    std::unique_ptr<cTransparency> m_transparency;
    bool m_edit = false;
    QString m_editSection;
    QString m_photo;
    /// The stored Date text kept while the user leaves the date alone.
    KeptDate m_keptDate;
    /// The folder the photo dialog opens in (the stored photo's).
    QString m_photoTag;
    purchase::Form::SaveState m_state;
    /// The catalogue items of the chosen sub-category; the goods entries
    /// carry their positions.
    QList<mItemEditor::CatalogItem> m_items;
};
