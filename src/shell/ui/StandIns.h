#pragma once

#include "shell/ShellServices.h"

#include <QObject>
#include <QPointer>

class fMain;

namespace shell
{

class MainWindowHost;

/// The tool manager until the tools subsystem registers its own: no tools;
/// it binds the start-up timer (tmrStartUpTool), which fires once per arming.
class StandInExtension final : public QObject, public IExtension
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StandInExtension)

public:
    explicit StandInExtension(MainWindowHost& host);
    ~StandInExtension() override;
    void mctltmrStartUp(bool enabled) override;
    ITools& Tools() override;

private:
    class NoTools final : public ITools
    {
    public:
        int32_t Count() const override { return 0; }
        IExTool& Item(int32_t index) override;
    };
    QPointer<fMain> m_form;
    NoTools m_tools;
};

} // namespace shell
