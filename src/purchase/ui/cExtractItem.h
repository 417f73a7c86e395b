#pragma once

#include "purchase/ItemPicker.h"
#include "shell/BookRegistry.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

class QLabel;
class cTransparency;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace purchase
{
class PurchaseLog;
}

/// The item picker's window: the purchases of one sub-category as a list
/// with check boxes (maker, goods, section), the content, pieces and used
/// amount of the row last clicked, the amount this record uses, and the
/// buttons "入力" and "キャンセル". Hidden, not destroyed, between showings.
class fExtractItem final : public QDialog
{
    Q_OBJECT

public:
    explicit fExtractItem(QWidget* owner);
    ~fExtractItem() override;

    QTreeWidget* lvwExtract = nullptr;
    QLabel* lblQuantity = nullptr;
    QLabel* lblCount = nullptr;
    QLabel* lblUsed = nullptr;
    QLabel* lblUnit[3] = {};
    QLineEdit* txtUse = nullptr;
    QPushButton* cmdInput = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    std::unique_ptr<cTransparency> m_look;
};

/// The item picker (cExtractItem) over purchase::ItemPicker: one per item
/// field of a form, with a window of its own. The candidates come from the
/// purchase list's loaded log.
class cExtractItem final : public shell::IExtractItem
{
public:
    /// `log` is the purchase list to pick from; without one nothing is offered.
    cExtractItem(QWidget* owner, purchase::PurchaseLog* log);
    ~cExtractItem() override;

    void SetItem(const QString& subCategory, const QString& editString) override;
    bool Cancel() const override { return m_picker.Cancel(); }
    int32_t ItemCount() const override { return m_picker.ItemCount(); }
    UsedItemRecord Item(int32_t index) const override { return m_picker.Item(index); }
    bool Readed() const { return m_picker.Readed(); }
    void setReaded(bool readed) override { m_picker.setReaded(readed); }
    int32_t CheckCount() const { return m_picker.CheckCount(); }

    fExtractItem* window() const { return m_window; }

    // The window's events.
    void mctllvwExtract_ItemCheck(QTreeWidgetItem* row);
    void mctllvwExtract_ItemClick(QTreeWidgetItem* row);
    void mctltxtUse_Change();
    void mctlcmdInput_Click();
    void mctlcmdCancel_Click();

private:
    /// Loads the candidates (a load that fails leaves the list empty and
    /// the next showing loads again).
    void GetPurchaseItem(const QString& subCategory);
    void FillRows();
    /// No row is current: the amount box is emptied and takes no typing.
    void ChooseNoRow();

    QPointer<fExtractItem> m_window;
    purchase::PurchaseLog* m_log = nullptr;
    purchase::ItemPicker m_picker;
    /// The candidate of the row last clicked; -1 before any.
    int32_t m_current = -1;
    bool m_filling = false;
};
