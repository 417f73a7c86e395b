#pragma once

#include "purchase/PurchaseList.h"
#include "purchase/PurchaseLog.h"
#include "shell/BookRegistry.h"
#include "shell/ui/ListBook.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class QLabel;

/// The side frame of the "購入リスト" tab, fraPurchaseBar: the view combo, the
/// total, the category filter, the record stepper and the photo thumbnail.
struct PurchaseBar {
    /// Builds the frame, hidden, in the side bar; the book deletes `frame`.
    explicit PurchaseBar(QWidget* sideBar);

    QPointer<QFrame> frame;
    QComboBox* cmbPurchase = nullptr;
    QLabel* lblPurchaseTP = nullptr;
    QComboBox* cmbPurchaseExtract = nullptr;
    shell::UpDown* udPurchaseLog = nullptr;
    QLabel* imgPurchasePhoto = nullptr;
};

/// The purchase list book: tab "購入リスト", the purchases of the vehicle as a
/// list filtered by category or one purchase as a page, with the total price
/// and the photo of the current purchase.
///
/// It owns no window: its constructor builds the panel in the main window's
/// containers, appends its tab and reads Purchase.ini; setFileName binds it
/// to the vehicle and loads Purchase.log. Destroying it writes Purchase.ini
/// with the widths the driver dragged and deletes its panel.
///
/// Rows carry their purchase's section name and are found by it: the list
/// can be sorted by any column.
class cPurchase final : public shell::ListBookOf<shell::IPurchase>
{
public:
    explicit cPurchase(shell::MainWindowHost& host);
    ~cPurchase() override;

    void setFileName(const QString& path) override;
    QString FileName() const override { return m_log.FileName(); }
    QString LogFile() const { return m_log.LogFile(); }
    int32_t LogCount() const { return m_log.LogCount(); }
    /// The loaded purchases (the item picker's source).
    purchase::PurchaseLog& log() { return m_log; }

    bool FormCancel() const { return m_formCancel; }
    void setFormCancel(bool cancel) { m_formCancel = cancel; }

    /// The bookings of a save go to the loaded log's file; once written,
    /// the list, the total and the filter are refreshed. No trap: failures
    /// reach the caller.
    QString BookingFile() const override { return m_log.BookingFile(); }
    QList<mIniFile::IniEdit> PlanBookings(const QList<UsedItems::Booking>& calls) override
    {
        return m_log.PlanBookings(calls);
    }
    void BookingsWritten() override;

    // ---- Record commands ------------------------------------------------------
    /// A new purchase through the input form; a non-blank category (and
    /// sub-category) is preselected and locked. No trap.
    void LogInput(const QString& category = {}, const QString& subCategory = {}) override;
    void LogEdit();
    void LogDelete();
    /// Appends the row of `section` (the form's save of a new purchase).
    void LogAdd(const QString& section);
    /// The text of the filter combo ("すべて" without a panel).
    QString FilterText() const;
    void List_Initialize();

    // ---- Handlers -------------------------------------------------------------
    void mctlcmbExtract_Click();
    void mctlcmbLogType_Click();

    const purchase::PurchaseRecord& CurrentRecord() const { return m_current; }
    const PurchaseBar* bar() const { return m_bar.get(); }
    QTreeWidget* lvwPurchase() const { return m_panel.Tree(); }
    shell::BrowserControl* brwPurchase() const { return m_panel.Browser(); }

private:
    void CreatePanel();
    /// The thumbnail at the foot of the side frame.
    void PlaceThumbnail();
    /// Loads the log and refreshes the total, the filter entries and the rows.
    void LogGetData();
    void ExtractChek(const QString& category);
    void LogShow();
    /// The row became the current one: its purchase and its thumbnail.
    void ReadRow(QTreeWidgetItem* item);
    void ShowThumbnail();
    QTreeWidgetItem* RowItem(int32_t row) const;
    /// The filter's fill: the steps that append a row for each loaded record
    /// `filter` lists, its cells made when the row is first shown (each row
    /// trapped as LogAdd).
    shell::ListBook::RowSteps AddRows(const QString& filter);
    void FillRow(QTreeWidgetItem* item, const purchase::PurchaseRecord& record);
    void GetItem(const QString& section);

    purchase::PurchaseLog m_log;
    purchase::PurchaseSettings m_settings;
    std::unique_ptr<PurchaseBar> m_bar;
    /// The shown columns, in list order, as the last set-up made them.
    QList<fuellog::ListColumn> m_columns;
    purchase::PurchaseRecord m_current;
    bool m_formCancel = false;
};
