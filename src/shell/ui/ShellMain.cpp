#include "shell/ui/ShellMain.h"

#include "common/failure/Platform.h"
#include "common/startup/ReadAhead.h"
#include "common/startup/WarmHeap.h"
#include "common/text/Twips.h"
#include "common/ui/ProgramStart.h"
#include "shell/mRovana.h"
#include "shell/ui/BrowserControl.h"
#include "shell/ui/ProgramIcon.h"
#include "shell/ui/SignalClose.h"
#include "shell/ui/fInitialize.h"
#include "shell/ui/fMain.h"
#include "shell/ui/fOption.h"
#include "shell/ui/fVersion.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

namespace mRovana
{

int Main(QApplication& app)
{
    programstart::InstallQtTranslations(app);
    // Every window the program opens takes it from here.
    QApplication::setWindowIcon(shell::ProgramIcon());
    // The shell's own options, reset and version dialogs, unless the program
    // set others.
    shell::ShellServices& services = shell::Services();
    if (!services.showOptions) {
        services.showOptions = fOption::ShowModal;
    }
    if (!services.showInitialize) {
        services.showInitialize = ShowInitialize;
    }
    if (!services.showVersion) {
        services.showVersion = ShowVersion;
    }
    if (!ClaimInstance()) {
        return ExitAtOnce;
    }
    // The web engine forks its helper processes from this one as it starts,
    // before anything is held (StartEngine), and then waits for them: the
    // vehicle is read meanwhile, once the forks are done.
    ReadAhead::holdUntilForks(shell::BrowserControl::kEngineForks);
    // The heap the program start set aside is populated on a worker
    // meanwhile, after the forks too.
    ReadAhead::run([] { WarmHeap::populateReserved(); });
    ReadAheadAtStart();
    // Whatever ends the run, no worker is left running at the exit.
    const ReadAhead::Finish finish(true);
    shell::BrowserControl::StartEngine();
    ReadAhead::release();
    programstart::InstallFocusFrames();
    programstart::InstallFontSubstitutes();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        ScreenSizeTwips =
            QSize(PixelsToTwips(screen->size().width()), PixelsToTwips(screen->size().height()));
    }
    if (const std::optional<int> exitCode = StartUp([] { return QFontDatabase::families(); })) {
        ReleaseInstanceLock();
        return *exitCode;
    }

    int result = 0;
    bool closedOnSignal = false;
    {
        // Goes after the window: a signal while the window and its books are
        // torn down (after a quick close) must not end the program midway.
        std::unique_ptr<shell::SignalClose> closeOnSignal;
        fMain window;
        if (!window.Form_Load()) {
            ReleaseInstanceLock();
            return ExitAtOnce;
        }
        window.show();
        // Made after the load, whose web engine start-up resets these signals.
        closeOnSignal = std::make_unique<shell::SignalClose>(&window);

        programstart::ArmSmokeExit(window);
        result = QApplication::exec();
        window.Form_Unload();
        closedOnSignal = closeOnSignal->received();
    }
    if (closedOnSignal) {
        // The close a signal asked for is done; one more while the program
        // ends (the web engine's teardown takes a while) changes nothing.
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
            std::signal(signalNumber, SIG_IGN);
        }
    }
    ReleaseInstanceLock();
    return result;
}

} // namespace mRovana
