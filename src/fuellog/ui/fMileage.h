#pragma once

#include "common/ini/LoadedRecord.h"
#include "shell/BookRegistry.h"
#include "shell/UsedItem.h"
#include <QDialog>

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class cTransparency;

namespace shell
{
class IExtractItem;
}

namespace fuellog
{
class MileageFormHost;
struct MileageRecord;
namespace FillUp
{
struct Input;
struct LogState;
struct SavePlan;
} // namespace FillUp
} // namespace fuellog

/// The fill-up form: one fill-up entered (new mode, as constructed: caption
/// "燃費入力", button "入力") or corrected (edit mode after PrepareEdit:
/// "燃費修正", "修正").
///
/// Use: construct, optionally PrepareEdit, exec(). A save writes the record
/// into the host's LogFile in one rewrite, books the picked fuel additives
/// in the purchase list, registers the station and the fuel kind in the
/// catalogue, has the host append the row (new mode) and reload, clears the
/// host's cancel flag and accepts. Cancel (button or Esc) sets the host's
/// cancel flag and rejects; nothing is written then.
///
/// Every field is checked and converted before the first write. A failed
/// write shows "燃費ログ　入力・編集エラー" and keeps the form open with the
/// user's input; a retry writes the same record again (never a second one)
/// and books nothing twice.
class fMileage final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(fMileage)

public:
    fMileage(fuellog::MileageFormHost& host, QWidget* owner = nullptr);
    ~fMileage() override;

    /// Edit mode, from the record the fuel log read (its section and
    /// date-order index name the record): captions "燃費修正" / "修正"; the
    /// date, amount, fuel kind, station and memo (stored "<>" joins shown as
    /// line breaks); the stored odometer and trip behind the distance modes
    /// and the stored unit price and total behind the price modes, unrounded;
    /// the three mode selections from Distance, InputPrice and Decimal (other
    /// texts keep the remembered choice); one additive row per stored entry,
    /// carrying the entry. An entry of fewer than five fields shows
    /// "燃料添加剤のデータが破損している為、正しく編集できない可能性があります。"
    /// (exclamation icon) and ends the rows. Raises a VbError when the record
    /// cannot be shown (a Date that is no date). `loaded` is the record's
    /// section as it was read with `record` (LoadedRecord::ReadWith): the
    /// save is refused when the log no longer holds it so.
    void PrepareEdit(const fuellog::MileageRecord& record, const LoadedRecord& loaded);

    bool isEditMode() const { return m_edit; }
    /// The section the last successful write went to; empty before.
    QString SavedSection() const { return m_savedSection; }

    // Handlers, public so that tests can drive the form without a modal loop.
    void cmdInput_Click();
    void cmdCancel_Click();
    void cmdFuelAdd_Click();
    void cmbDistance_Click();
    void cmbPrice_Click();
    void cmbCalc_Click();
    /// Works out the second price box from the amount and the typed price.
    void CalculatePrice();

    QDateEdit* dtpDate = nullptr;
    QComboBox* cmbDistance = nullptr;
    QLineEdit* txtOd = nullptr;
    QLineEdit* txtAmount = nullptr;
    QComboBox* cmbPrice = nullptr;
    QFrame* fraPrice = nullptr;
    std::array<QLabel*, 3> lblPrice{};
    std::array<QLineEdit*, 2> txtPrice{};
    QComboBox* cmbCalc = nullptr;
    QComboBox* cmbGas = nullptr;
    QComboBox* cmbGS = nullptr;
    QPushButton* cmdFuelAdd = nullptr;
    QTreeWidget* lvwFuelAdd = nullptr;
    QPlainTextEdit* txtMemo = nullptr;
    QPushButton* cmdInput = nullptr;
    QPushButton* cmdCancel = nullptr;

public Q_SLOTS:
    /// Esc and the window's close: the same as the cancel button.
    void reject() override;

private:
    void CreateControls();
    void CreateEntryFields();
    void CreatePriceFrame();
    void CreateStationFields();
    void CreateFuelAddList();
    void CreateMemoAndButtons();
    void WireControls();
    void Form_Load();
    /// Shows the first blank required box's message and focuses the box.
    bool RequiredBoxesFilled();
    fuellog::FillUp::Input TakeInput() const;
    /// The host's records as the save reads them.
    fuellog::FillUp::LogState HostLogState() const;
    void RememberModes(const fuellog::FillUp::SavePlan& plan);
    /// The station and the fuel kind into the catalogue, once per form.
    void RegisterNames(const fuellog::FillUp::Input& in);
    bool Save();
    QString EditString() const;

    fuellog::MileageFormHost& m_host;
    std::unique_ptr<cTransparency> m_transparency;
    std::unique_ptr<shell::IExtractItem> m_picker;

    bool m_edit = false;
    QString m_editSection;
    int32_t m_editIndex = 0;
    /// The stored values behind the distance (odometer, trip) and price
    /// (unit price, total) modes in edit mode, as text.
    std::array<QString, 2> m_distanceValues;
    std::array<QString, 2> m_priceValues;

    /// What this record has booked (as stored when the edit began, and as
    /// booked by this form since) and the candidates of the last completed pick.
    UsedItems::Ledger m_additives;

    /// Progress of a save, so that a retry after a failure repeats nothing
    /// that already happened.
    QString m_savedSection;
    bool m_registered = false;
    bool m_rowAdded = false;
    /// The record as the edit read it, then as the last write left it.
    LoadedRecord m_loaded;
};
