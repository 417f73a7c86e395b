#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class cTransparency;

/// The program's version numbers, as its version block gives them.
struct ProgramVersion {
    int32_t major = 1;
    int32_t minor = 0;
    int32_t revision = 2116;
};

/// The version dialog "バージョン情報": the program's title with its version
/// and build, and the tools the tool manager found (name, version, author,
/// the description as the row's tooltip). A double-click on a tool opens the
/// web address it publishes, when that is an http or https address.
class fVersion final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(fVersion)

public:
    explicit fVersion(QWidget* parent = nullptr, ProgramVersion version = {});
    ~fVersion() override;

    /// title + "   Version " + major + "." + minor as "00" + " alpha17 (build." +
    /// major + minor as "00" + revision as "0000" + ")".
    static QString TitleLine(const QString& title, const ProgramVersion& version);

    /// A click on row `row` (0-based): that tool becomes the selected one.
    void lvwTool_Click(int row);
    /// Opens the selected tool's address (http/https only); nothing otherwise.
    void lvwTool_DblClick();
    /// 1-based row of the tool last clicked; 0 until a row is clicked.
    int32_t SelectedTool() const { return m_selectedTool; }

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QTreeWidget* lvwTool = nullptr;
    QLabel* lblTool = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load(const ProgramVersion& version);

    std::unique_ptr<cTransparency> m_transparency;
    int32_t m_selectedTool = 0;
};

/// Shows the dialog modally over `owner` (the main window's hook for "バージョン情報(&A)").
void ShowVersion(QWidget* owner);
