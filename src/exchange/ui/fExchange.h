#pragma once

#include "exchange/PartLog.h"
#include "shell/UsedItem.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class cTransparency;

namespace shell
{
class IExtractItem;
}

namespace exchange
{
class ExPart;
}

/// The exchange form: one exchange of one part entered (as constructed:
/// caption sub-category + "交換の入力") or changed (after PrepareEdit:
/// sub-category + "交換の編集", button "編集").
///
/// The item field and the part's extend slots each take one purchase from
/// the purchase list through a picker of their own ("一覧から選択"), or
/// open the purchase input form first ("購入リストに新規で追加"). OK checks
/// the input in screen order, saves the entry in the part's log together
/// with the bookings of the picks in the purchase list (one transaction),
/// registers the place in the catalogue, and accepts. A save or booking that
/// fails writes nothing; it is reported and the form stays open,
/// so the user can change the pick or cancel; a retry never saves a second
/// entry. Cancel (button or Escape) writes and books nothing.
class fExchange final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(fExchange)

public:
    /// The item field and the three extend slots.
    static constexpr int kSlots = 4;
    /// The fixed entries of an item field; entry 3 is the chosen item.
    enum Entry { kNothing = 0, kPick = 1, kNewPurchase = 2, kChosen = 3 };

    /// The part must be usable (its log loaded).
    explicit fExchange(exchange::ExPart& part, QWidget* owner = nullptr);
    ~fExchange() override;

    /// Edit mode for a stored entry: its date (raises a VbError for a text
    /// that is no date), odometer, item, place kind and place as stored,
    /// price, memo and extend items.
    void PrepareEdit(const exchange::ExLogData& entry);
    bool isEditMode() const { return m_edit; }

    /// The entry as the form holds it now (what OK saves).
    exchange::ExLogData Entry() const;
    /// The used-purchase text of a slot (0 the item, 1 to 3 the extend
    /// slots): a picked or stored item, or empty.
    QString ItemTag(int slot) const { return m_slots.at(static_cast<size_t>(slot)).tag; }
    /// True once the part's log holds what an OK wrote, also when a later
    /// step failed and the form stayed open.
    bool LogChanged() const { return m_logChanged; }

    // Handlers, public so that tests can drive the form without a modal loop.
    void cmdInput_Click();
    void cmdCancel_Click();
    void cmbPlaceCategory_Click();
    /// The user chose `entry` of the field of `slot`.
    void ItemField_Click(int slot, int entry);

    QDateEdit* dtpDate = nullptr;
    QLineEdit* txtOd = nullptr;
    QComboBox* cmbParts = nullptr;
    QComboBox* cmbItem = nullptr;
    QComboBox* cmbPlaceCategory = nullptr;
    QComboBox* cmbPlace = nullptr;
    QLineEdit* txtPrice = nullptr;
    QPlainTextEdit* txtMemo = nullptr;
    QGroupBox* fraExtendItem = nullptr;
    std::array<QLabel*, 3> lblExtendItem{};
    std::array<QComboBox*, 3> cmbExtendItem{};
    QPushButton* cmdInput = nullptr;
    QPushButton* cmdCancel = nullptr;

public Q_SLOTS:
    /// Escape and the window's close: the same as the cancel button.
    void reject() override;

private:
    /// One item field: its combo, picker, what it holds and what it books.
    struct Slot {
        QComboBox* combo = nullptr;
        std::unique_ptr<shell::IExtractItem> picker;
        /// The purchase category and sub-category the field picks from.
        QString category;
        QString subCategory;
        /// The used-purchase text the field hands back.
        QString tag;
        /// The text stored in the entry when its edit began.
        QString stored;
        /// The entry shown before the user's last choice.
        int shown = kNothing;
        /// What the entry has booked and the candidates of the last pick.
        UsedItems::Ledger ledger;
    };

    void CreateControls();
    /// The date, the odometer, the part and its item.
    void CreateEntryFields();
    /// The place's kind and name, and the labour price.
    void CreatePlaceFields();
    void CreateExtendFrame();
    void CreateMemoAndButtons();
    void WireControls();
    void Form_Load();
    void PresetSlots();
    void ExtractItem(Slot& slot);
    void AddPurchase(Slot& slot);
    /// Shows the field's chosen item as entry 3, or entry 0 when none
    /// (`evenEmpty`: an empty stored item as an empty entry 3).
    void ShowChosen(Slot& slot, const QString& caption, bool evenEmpty = false);
    void ShowEntry(Slot& slot, int entry);
    bool Check();
    void Save();

    exchange::ExPart& m_part;
    std::unique_ptr<cTransparency> m_transparency;
    std::array<Slot, kSlots> m_slots;

    bool m_edit = false;
    exchange::ExLogData m_original;
    /// The key of the entry an earlier OK saved (a later step failed and the
    /// form stayed open): a retry changes it instead of adding another.
    QString m_savedKey;
    bool m_logChanged = false;
};
