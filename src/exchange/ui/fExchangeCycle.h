#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class cTransparency;

namespace exchange
{
class ExPart;
}

namespace shell
{
class MainWindowHost;
}

/// The dialog "交換サイクル設定": the exchange cycle of every loaded part, in
/// km and in months, edited on a working copy. "O   K" gives the parts the
/// copy's cycles (each part's log keeps them); "キャンセル" and Escape leave
/// the parts alone and write "cancel" into the main window's Tag.
///
/// A part whose definition or log did not load is not listed. With no part
/// to list, the boxes stay empty and only "キャンセル" can be pressed.
class fExchangeCycle final : public QDialog
{
    Q_OBJECT

public:
    fExchangeCycle(const std::vector<exchange::ExPart*>& parts, shell::MainWindowHost* host, QWidget* owner);
    ~fExchangeCycle() override;

    QListWidget* lstParts = nullptr;
    /// 0 the part's title + "の交換サイクルを", 1 "ｋｍごと", 2 "または",
    /// 3 "ヶ月ごとに設定します", 4 the note.
    std::array<QLabel*, 5> lblCycle{};
    QLineEdit* txtKM = nullptr;
    QLineEdit* txtMonth = nullptr;
    QPushButton* cmdDefault = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    /// The working copy of the listed part at 0-based `index`: (km, months).
    std::pair<int32_t, int32_t> WorkingCycle(int index) const;

    void accept() override;
    void reject() override;

private:
    struct Cycle {
        exchange::ExPart* part = nullptr;
        int32_t km = 0;
        int32_t month = 0;
    };

    /// The parts' list, and the boxes with their captions and the note.
    void CreateCycleFields();
    /// The line above the buttons, and the buttons.
    void CreateButtons();
    /// A working copy of each part that loaded, in the list.
    void ListParts(const std::vector<exchange::ExPart*>& parts);
    void WireControls();
    /// With no part to set, only "キャンセル" can be pressed.
    void ShowNoParts();
    void lstParts_Click();
    void cmdDefault_Click();
    void BoxChanged(QLineEdit* box, int32_t Cycle::*field);
    void ShowSelected();

    std::vector<Cycle> m_work;
    int m_selected = -1;
    bool m_showing = false;
    shell::MainWindowHost* m_host = nullptr;
    std::unique_ptr<cTransparency> m_look;
};
