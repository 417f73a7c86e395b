#pragma once

#include "converter/ConvertRun.h"

#include <QDialog>
#include <QIcon>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

/// The converter's one window: the two data folders, the kinds to convert,
/// the status box and the run; on closing it offers to start the main
/// program two folder levels above the converter's own folder.
class fVantorm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(fVantorm)

public:
    /// Starts a program with its arguments (never through a shell); false
    /// when it could not be started.
    using Launcher = std::function<bool(const QString& program, const QStringList& args)>;

    /// `ownFolder` is the converter's folder; `version` the "major.minor" of
    /// the caption.
    fVantorm(const QString& ownFolder, const QString& version, Launcher launcher, QWidget* parent = nullptr);

    /// The icon both programs share; the window and, set for the application
    /// at start-up, every box of the converter show it.
    static QIcon ProgramIcon();

    QString sourceFolder() const;
    QString destinationFolder() const;
    /// The main program the exit prompt starts.
    QString mainProgram() const;

    /// For a converter not started from the main program: the window stays
    /// on top while an always-on-top main program of its program folder runs
    /// (MainProgramOnTop, looked at again every second), so that it never
    /// opens or stays beneath it.
    void FollowMainProgramOnTop();

    /// Appends one status line and scrolls to it.
    void StatusAdd(const QString& text);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    /// Takes the controls the window works with from those made.
    void TakeControls();
    void ConnectButtons();
    void folderChange(int index);
    void logChange();
    /// The exit prompt; false keeps the window open.
    bool mayClose();
    /// Puts the window into the always-on-top band or takes it out.
    void setOnTop(bool onTop);

    QString m_ownFolder;
    Launcher m_launcher;
    QLineEdit* m_folder[2] = {};
    QCheckBox* m_spec = nullptr;
    QCheckBox* m_mileage = nullptr;
    QCheckBox* m_exchange = nullptr;
    QCheckBox* m_note = nullptr;
    QPlainTextEdit* m_status = nullptr;
    bool m_running = false;
    QTimer* m_onTopWatch = nullptr;
};
