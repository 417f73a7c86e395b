#pragma once

#include "exchange/ExPart.h"
#include "exchange/ExchangeList.h"
#include "shell/BookRegistry.h"
#include "shell/ui/ListBook.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;

/// One exchangeable part as the shell sees it: its due check reads the
/// vehicle from gobjSpec and gobjMileage and talks to gobjTicker, and
/// reports its own failures.
class cExParts final : public shell::IExParts
{
public:
    /// Tells the book a purchase date its check could not read.
    using DateNotice = std::function<void(const QString& purchaseDate)>;

    explicit cExParts(exchange::ExPart part, DateNotice unreadablePurchaseDate = {})
        : m_part(std::move(part)), m_unreadablePurchaseDate(std::move(unreadablePurchaseDate))
    {
    }

    void CycleCheckRemove() override;
    void CycleCheck() override;

    exchange::ExPart& part() { return m_part; }
    const exchange::ExPart& part() const { return m_part; }

    /// What the due check reads of the open vehicle now: the last fill-up
    /// (none while the fuel log is switched off or empty), the delivery
    /// odometer, the purchase date and today.
    static exchange::VehicleReading Reading();

private:
    exchange::ExPart m_part;
    DateNotice m_unreadablePurchaseDate;
};

/// The side frame of the "交換ログ" tab, fraExchangeBar: the view combo, the
/// total, the parts combo, the cycle button and the (hidden) stepper.
struct ExchangeBar {
    /// Builds the frame, hidden, in the side bar; the book deletes `frame`.
    explicit ExchangeBar(QWidget* sideBar);

    QPointer<QFrame> frame;
    QComboBox* cmbExchange = nullptr;
    QLabel* lblExLogTP = nullptr;
    QComboBox* cmbExParts = nullptr;
    QPushButton* cmdExchangeCycle = nullptr;
    shell::UpDown* udExchangeLog = nullptr;
};

/// The parts exchange log book, tab "交換ログ": one part per definition of
/// the program's "xml/ExchangeParts" folder, their entries listed all
/// together ("すべて") or for one part, the toolbar's input, edit and remove
/// on the chosen part, and the cycle dialog.
///
/// It owns no window: it builds its panel in the main window's containers,
/// appends its tab and reads Exchange.ini; setFileName loads the parts and
/// runs every due check. Destroying it writes Exchange.ini, writes every
/// part's log and deletes the panel.
///
/// The remembered row is the entry's key: edit and remove act on the entry
/// the driver clicked, however the list has been sorted since.
class cExchange final : public shell::ListBookOf<shell::IExchange>
{
public:
    explicit cExchange(shell::MainWindowHost& host);
    ~cExchange() override;

    void setFileName(const QString& path) override;
    QString FileName() const override { return m_fileName; }
    QString FilePath() const { return m_filePath; }

    int32_t PartsCount() const override { return static_cast<int32_t>(m_parts.size()); }
    /// 1-based; outside 1..PartsCount() raises a VbError (9).
    cExParts& PartsItem(int32_t index) override;

    /// Resets the parts combo, the total and the list columns.
    void List_Initialize();

    void mctlcmbLogType_Click();
    /// The parts combo: entry 0 "すべて", entry i part i.
    void mctlcmbParts_Click();
    void mctlcmdCycle_Click();
    void mctllvwLog_DblClick();

    /// The part chosen in the parts combo (1-based); 0 for all parts or none.
    int32_t SelectedPart() const;

    // The panel; nullptr without a window.
    const ExchangeBar* bar() const { return m_bar.get(); }
    QTreeWidget* lvwExchange() const { return m_panel.Tree(); }
    shell::BrowserControl* brwExchange() const { return m_panel.Browser(); }

private:
    void CreatePanel();
    void ReportLoadMessages(const exchange::ExPart& part);
    /// Says once per date text that the due checks cannot count months from it.
    void SayUnreadablePurchaseDate(const QString& purchaseDate);
    /// The live widths of the dragged columns into the Width list.
    void Save_ColumnWidth();
    /// Empties the list and lists the view's entries, sorted once, with the
    /// total; the remembered row stays marked when it is still listed.
    void FillRows();
    /// The steps that append the rows of every part in view (`selected`, or
    /// all for 0), each cell made when the row is first shown.
    shell::ListBook::RowSteps AppendRows(int32_t selected);
    /// Runs one of the part operations on the remembered entry.
    enum class Operation { Input, Edit, Remove };
    void RunOperation(Operation op, bool forget);

    exchange::ExchangeSettings m_settings;
    QString m_fileName;
    QString m_filePath;
    std::vector<std::unique_ptr<cExParts>> m_parts;
    QString m_purchaseDateSaid;
    std::unique_ptr<ExchangeBar> m_bar;
};
