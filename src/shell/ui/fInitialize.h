#pragma once

#include "shell/ResetActions.h"

#include <QDialog>

#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QTreeWidget;
class cTransparency;

/// The settings reset dialog "設定初期化": the user ticks what to return to
/// its first-start state; "初期化" releases the tool manager and the record
/// books, carries out the ticked items (ResetActions), lists what could not
/// be deleted, sets mRovana::SettingsInitialized and closes, after which the
/// main window ends the program. "キャンセル" changes nothing.
class fInitialize final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(fInitialize)

public:
    explicit fInitialize(QWidget* parent = nullptr);
    ~fInitialize() override;

    void cmdOK_Click();
    void cmdCancel_Click();

    /// The ticked items, in list order.
    ResetActions::Choice Checked() const;

    QTreeWidget* lvwItem = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblNote = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;

private:
    void Form_Load();

    std::unique_ptr<cTransparency> m_transparency;
};

/// Shows the dialog modally over `owner` (the main window's hook for "設定初期化(&I)").
void ShowInitialize(QWidget* owner);
