#include "ProgramStart.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace programstart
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

void ArmSmokeExit(QWidget& window)
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ROVANA_SMOKE_EXIT_MS", &ok);
    if (!ok || ms < 0) {
        return;
    }
    QTimer::singleShot(ms, &window, [&window] {
        const QString grab = qEnvironmentVariable("ROVANA_SMOKE_GRAB");
        if (!grab.isEmpty()) {
            window.grab().save(grab);
        }
        // The close may ask first (the converter offers to start the main
        // program); the box runs its own loop, in which this timer answers.
        auto* answer = new QTimer(&window);
        QObject::connect(answer, &QTimer::timeout, &window, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->reject();
            }
        });
        answer->start(100);
        window.close();
    });
}

QString SandboxRefusal(bool asRoot, bool disableSandbox, const QString& chromiumFlags)
{
    if (!asRoot || disableSandbox ||
        chromiumFlags.split(u' ', Qt::SkipEmptyParts).contains(u"--no-sandbox"_s)) {
        return {};
    }
    return u"Rovana is running as root, where the web engine's sandbox cannot start and the web engine "
           "would crash. Start Rovana as a normal user, or, knowing that its web pages then run without "
           "the sandbox, set QTWEBENGINE_DISABLE_SANDBOX=1."_s;
}

QString SandboxRefusal()
{
    return SandboxRefusal(::geteuid() == 0, qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
                          qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS"));
}

} // namespace programstart
