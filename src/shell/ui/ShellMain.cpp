#include "ShellMain.h"

#include "ProgramIcon.h"
#include "SignalClose.h"
#include "fInitialize.h"
#include "fMain.h"
#include "fOption.h"
#include "fVersion.h"

#include "common/Platform.h"
#include "common/Twips.h"
#include "shell/mRovana.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace mRovana
{

void InstallFontSubstitutes()
{
    const QString sans = u"Noto Sans CJK JP"_s;
    const QString mono = u"Noto Sans Mono CJK JP"_s;
    for (const QString& name : {u"ＭＳ Ｐゴシック"_s, u"MS PGothic"_s, u"MS UI Gothic"_s, u"ＭＳ Ｐ明朝"_s,
                                u"Meiryo"_s, u"メイリオ"_s, u"Meiryo UI"_s}) {
        QFont::insertSubstitution(name, sans);
    }
    for (const QString& name : {u"ＭＳ ゴシック"_s, u"MS Gothic"_s, u"ＭＳ 明朝"_s}) {
        QFont::insertSubstitutions(name, {mono, sans});
    }
    // The forms were designed in "ＭＳ Ｐゴシック" 9 pt.
    QApplication::setFont(QFont(u"ＭＳ Ｐゴシック"_s, 9));
}

void InstallQtTranslations(QApplication& app)
{
    // Qt's own texts (message box buttons, file dialogs, edit menus) are English
    // unless its Japanese catalogue is loaded; without the catalogue they stay so.
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), u"qtbase"_s, u"_"_s,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

int Main(QApplication& app)
{
    InstallQtTranslations(app);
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
    InstallFontSubstitutes();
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

        bool ok = false;
        const int smokeMs = qEnvironmentVariableIntValue("ROVANA_SMOKE_EXIT_MS", &ok);
        if (ok && smokeMs >= 0) {
            QTimer::singleShot(smokeMs, &window, [&window] {
                const QString grab = qEnvironmentVariable("ROVANA_SMOKE_GRAB");
                if (!grab.isEmpty()) {
                    window.grab().save(grab);
                }
                window.close();
            });
        }
        result = QApplication::exec();
        window.Form_Unload();
    }
    ReleaseInstanceLock();
    return result;
}

} // namespace mRovana
