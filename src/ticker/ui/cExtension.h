#pragma once

#include "shell/ShellServices.h"
#include "ticker/ToolStartUp.h"
#include "ticker/ui/cExTool.h"

#include <QObject>
#include <QPointer>

#include <memory>

class fMain;

/// The tool manager: scans the tool folder when created, holds the tools,
/// and runs the start-up tools when the start-up timer (tmrStartUpTool)
/// fires, once per arming.
class cExtension final : public QObject, public shell::IExtension
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(cExtension)

public:
    explicit cExtension(shell::MainWindowHost& host);
    ~cExtension() override;

    void mctltmrStartUp(bool enabled) override;
    cTools& Tools() override;

    /// The waits of start-up runs (tests shorten them).
    static tools::StartUpBounds& startUpBounds();

    /// The start-up run of every tool that asks for one, in collection order.
    /// Runs never overlap: firing again while one waits runs the tools
    /// afresh once it has ended.
    void tmrStartUp_Timer();

private:
    void Search();

    QPointer<fMain> m_form;
    std::unique_ptr<cTools> m_tools;
    // Cleared at release: a start-up run still waiting sees it and gives up.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    /// This manager's start-up run is under way.
    bool m_running = false;
    /// The timer fired again during the run: run the tools afresh after it.
    bool m_runAgain = false;
};
