#include "ShellMain.h"

#include "ProgramIcon.h"
#include "SignalClose.h"
#include "fInitialize.h"
#include "fMain.h"
#include "fOption.h"
#include "fVersion.h"

#include "common/Platform.h"
#include "common/Twips.h"
#include "common/ui/ProgramStart.h"
#include "shell/mRovana.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>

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
    {
        fMain window;
        if (!window.Form_Load()) {
            ReleaseInstanceLock();
            return ExitAtOnce;
        }
        window.show();
        // Made after the load, whose web engine start-up resets these signals.
        const shell::SignalClose closeOnSignal(&window);

        programstart::ArmSmokeExit(window);
        result = QApplication::exec();
        window.Form_Unload();
    }
    ReleaseInstanceLock();
    return result;
}

} // namespace mRovana
