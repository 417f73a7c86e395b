#pragma once

#include <QDialog>

#include <memory>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class cTransparency;

/// The item editor's options: what a double click on an item does and which
/// browser opens an item's URI. Changes the catalogue's two option values
/// only; the shell writes them at exit.
class fItemOption final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(fItemOption)

public:
    explicit fItemOption(QWidget* parent = nullptr);
    ~fItemOption() override;

    void cmdOK_Click();

private:
    void Form_Load();

    std::unique_ptr<cTransparency> m_transparency;
    QGroupBox* fraWClick = nullptr;
    QRadioButton* optWClick[2] = {};
    QGroupBox* fraBrowser = nullptr;
    QRadioButton* optBrowser[2] = {};
    QButtonGroup* m_wClick = nullptr;
    QButtonGroup* m_browser = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};
