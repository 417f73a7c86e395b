#include "ticker/ui/cExtension.h"

#include "common/failure/NamedFailure.h"
#include "common/failure/Trap.h"
#include "common/files/ProgramFolder.h"
#include "shell/mRovana.h"
#include "shell/ui/fMain.h"
#include "ticker/ToolScan.h"

#include <QScopeGuard>
#include <QTimer>

using namespace Qt::StringLiterals;

cExtension::cExtension(shell::MainWindowHost& host)
{
    Trap(u"cExtension.Class_Initialize"_s, u"ツールズ　クラス生成エラー"_s, [&] {
        m_form = host.form();
        if (m_form) {
            connect(m_form->tmrStartUpTool, &QTimer::timeout, this, &cExtension::tmrStartUp_Timer);
        }
    });
    Search();
}

cExtension::~cExtension()
{
    *m_alive = false;
    Trap(u"cExtension.Class_Terminate"_s, u"ツールズ　クラス解放エラー"_s, [&] {
        if (m_form) {
            disconnect(m_form->tmrStartUpTool, nullptr, this, nullptr);
        }
        m_tools.reset();
    });
}

void cExtension::Search()
{
    Trap(u"cExtension.Search"_s, u"ツール検索又は読み込みエラー"_s, [&] {
        const QStringList files = tools::findToolFiles(ProgramFolder() + u"/tool"_s);
        for (const QString& file : files) {
            Tools().Add(m_form, file, QString::number(Tools().Count() + 1));
        }
    });
}

cTools& cExtension::Tools()
{
    if (!m_tools) {
        m_tools = std::make_unique<cTools>();
    }
    return *m_tools;
}

void cExtension::mctltmrStartUp(bool enabled)
{
    if (!m_form) {
        return;
    }
    if (enabled) {
        m_form->tmrStartUpTool->start();
    } else {
        m_form->tmrStartUpTool->stop();
    }
}

tools::StartUpBounds& cExtension::startUpBounds()
{
    static tools::StartUpBounds bounds;
    return bounds;
}

namespace
{

/// A start-up run is under way somewhere in the program. Its waits process
/// events, so a timer armed meanwhile (a vehicle opened, the options closed)
/// fires into it; the runs must still go one after another.
bool s_runUnderWay = false;

} // namespace

void cExtension::tmrStartUp_Timer()
{
    // Once per arming; the runs below wait with events processed, so the
    // timer must not fire into them.
    if (m_form) {
        m_form->tmrStartUpTool->stop();
    }
    if (s_runUnderWay) {
        // Armed again during a run: the vehicle's tools run afresh once the
        // run under way has ended; the run under way starts no further tool.
        m_runAgain = true;
        if (!m_running) {
            // The run is another manager's, ending since that one was
            // released: look again shortly.
            QTimer::singleShot(startUpBounds().pollMs, this, &cExtension::tmrStartUp_Timer);
        }
        return;
    }
    s_runUnderWay = true;
    const auto ended = qScopeGuard([] { s_runUnderWay = false; });
    m_running = true;
    const std::shared_ptr<bool> alive = m_alive;
    const tools::StartUpBounds bounds = startUpBounds();
    do {
        m_runAgain = false;
        // Everything the runs use is copied first: the options dialog may
        // release this manager, or the window its ticker, while one waits.
        std::vector<tools::StartUpJob> jobs;
        for (int32_t i = 1; i <= Tools().Count(); ++i) {
            cExTool& tool = Tools().Item(i);
            if (tool.StartUp()) {
                jobs.push_back(tool.startUpJob());
            }
        }
        for (const tools::StartUpJob& job : jobs) {
            // Released, or armed again: this manager's members may be gone,
            // so only the copied flag is read first.
            if (!*alive || m_runAgain) {
                break;
            }
            // Said once per tool: the run comes again at every vehicle opened.
            NamedFailure::TrapOnce(u"cExTool.StartUpRun"_s, u"ツール　スタートアップ実行エラー"_s,
                                   job.FileName, [&] {
                                       tools::runStartUp(
                                           job, [] { return mRovana::gobjTicker.get(); }, bounds, alive);
                                   });
        }
        if (!*alive) {
            return;
        }
    } while (m_runAgain);
    m_running = false;
}
