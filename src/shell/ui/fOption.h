#pragma once

#include "common/text/Twips.h"
#include "shell/ColumnEditor.h"
#include "shell/OptionSettings.h"

#include <QDialog>

#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;
class NumUpDown;
class cTransparency;

/// The options dialog "Rovana 設定": a tree of pages on the left (全般, データ,
/// スキン, ティッカー, ウィンドウ, リストビュー, 燃費ログ表示項目) over a working
/// copy of the settings (shell::OptionSettings) and of the fuel log's columns
/// (shell::ColumnEditor). OK checks and stores both into the settings record
/// and the fuel log object; Cancel drops them. Either way the dialog writes
/// its own place (OptionWindow) when it closes; the main window re-applies
/// the settings afterwards.
///
/// Without a fuel log object (its tab switched off) the column page is
/// disabled with a note, and OK stores the rest.
///
/// Controls carry the names of the original form; tests find them by name.
class fOption final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(fOption)

public:
    explicit fOption(QWidget* parent = nullptr);
    ~fOption() override;

    /// Shows the dialog modally (the main window's "オプション(&O)").
    static void ShowModal(QWidget* owner);

    /// A click on the node with this key ("General", "General2", "Data", ...).
    void tvwOption_NodeClick(const QString& key);
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdFolderChange_Click();
    void picColor_Click(int index);
    void picTickerColor_Click(int index);
    void cmdTickerFont_Click();
    void chkOpacity_Click();
    void lvwMileItem_ItemClick(int row);
    void cmdMileItemUp_Click();
    void cmdMileItemDown_Click();
    void cmdMileItemInit_Click();
    void cmdMileChange_Click();

    /// The working copies (for the main window's tests and the dialog's own).
    const shell::OptionSettings& settings() const { return m_settings; }
    const shell::ColumnEditor& columns() const { return m_columns; }
    /// The column page works on a fuel log object.
    bool columnsAvailable() const { return m_columnsAvailable; }

    // ---- Controls -------------------------------------------------------------
    QTreeWidget* tvwOption = nullptr;
    QLabel* lblTitle = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    QFrame* fraGeneral = nullptr;
    QCheckBox* chkTopMost = nullptr;
    QCheckBox* chkSelectTab = nullptr;

    QFrame* fraData = nullptr;
    QLineEdit* txtDataFolder = nullptr;
    QPushButton* cmdFolderChange = nullptr;

    QFrame* fraSkin = nullptr;
    QComboBox* cmbSkinSet = nullptr;
    QComboBox* cmbTlbSize = nullptr;

    QFrame* fraTicker = nullptr;
    QComboBox* cmbTickerBehavior = nullptr;
    QComboBox* cmbTickerCapDelay = nullptr;
    QComboBox* cmbTickerFade = nullptr;
    NumUpDown* numTickerScrollDelay = nullptr;
    NumUpDown* numTickerScrollAmount = nullptr;
    std::array<QPushButton*, 2> picTickerColor{};
    std::array<QLineEdit*, 2> txtTickerHexColor{};
    QPushButton* cmdTickerFont = nullptr;

    QFrame* fraWindow = nullptr;
    QCheckBox* chkOpacity = nullptr;
    QGroupBox* fraOpacity = nullptr;
    std::array<QLabel*, 2> lblWindow{};
    QSlider* sldOpacity = nullptr;
    QGroupBox* fraTarget = nullptr;
    std::array<QRadioButton*, 3> optOpacity{};

    QFrame* fraFont = nullptr;
    QComboBox* cmbFontName = nullptr;
    QComboBox* cmbFontSize = nullptr;
    QCheckBox* chkFontBold = nullptr;
    QCheckBox* chkFontItalic = nullptr;
    std::array<QPushButton*, 2> picColor{};
    std::array<QLineEdit*, 2> txtHexColor{};
    QCheckBox* chkListGrid = nullptr;

    QFrame* fraMileageList = nullptr;
    QTreeWidget* lvwMileItem = nullptr;
    QPushButton* cmdMileItemUp = nullptr;
    QPushButton* cmdMileItemDown = nullptr;
    QPushButton* cmdMileItemInit = nullptr;
    QLineEdit* txtMileColumn = nullptr;
    QLineEdit* txtMileWidth = nullptr;
    QPushButton* cmdMileChange = nullptr;
    /// Shown instead of the editor's use when there is no fuel log object.
    QLabel* lblMileageNote = nullptr;

protected:
    void done(int result) override;

private:
    void CreateControls();
    void CreateGeneralPages();
    void CreateTickerPage();
    void CreateWindowPage();
    void CreateFontPage();
    void CreateMileagePage();
    void CreateMileageList();
    /// The column page's buttons and boxes beside and below the list.
    void CreateMileageEditor();
    void Form_Load();
    /// Moves the dialog to its stored place, kept on a screen.
    void PlaceWindow();
    void FillTree();
    void FillFontLists();
    /// The working copy of the settings, corrected for the controls.
    void LoadWorkingCopy();
    /// The general, data and skin pages.
    void FillGeneralPages();
    void FillWindowPage();
    void FillTickerPage();
    void LoadColumns();
    void ApplyTranslucencyRule();
    void FillFontPage();
    void ShowPage(QFrame* page, const QString& title);
    /// Selects the tree node of that key without acting on the selection.
    void SelectNode(const QString& key);
    void ShowProblem(const shell::OptionProblem& problem);
    /// Fills lvwMileItem from the column rows and selects the selected row.
    void RefreshMileItems();
    void MileItemButtons();
    void SetColourBox(QPushButton* box, QLineEdit* hex, int32_t colour);
    void ClosePlace();

    shell::OptionSettings m_settings;
    shell::ColumnEditor m_columns;
    bool m_columnsAvailable = false;
    std::unique_ptr<cTransparency> m_transparency;
    QButtonGroup* m_target = nullptr;
    TwipsRect m_place;
    bool m_filling = false;
    bool m_closed = false;
};
