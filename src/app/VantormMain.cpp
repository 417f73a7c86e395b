#include "common/files/ProgramFolder.h"
#include "common/files/VersionBlock.h"
#include "common/ui/ProgramStart.h"
#include "common/ui/QtUi.h"
#include "converter/ui/fVantorm.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

ROVANA_VERSION_BLOCK("FileDescription=Rovana 0.7x系ログ変換ツール\n"
                     "FileVersion=" VANTORM_VERSION_TEXT "\n"
                     "FileVersionNumber=" VANTORM_VERSION_NUMBER "\n"
                     "ProductName=Vantorm\n"
                     "ProductVersion=" VANTORM_VERSION_TEXT "\n"
                     "InternalName=Vantorm\n"
                     "OriginalFilename=Vantorm\n"
                     "CompanyName=Rovana\n"
                     "LegalCopyright=Copyright (C) Rovana\n"
                     "Comments=Rovana 0.7x系のデータフォルダを1.00系に変換します\n");

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    programstart::InstallQtTranslations(app);
    programstart::InstallFocusFrames();
    programstart::InstallFontSubstitutes();
    QApplication::setWindowIcon(fVantorm::ProgramIcon());
    // Error.log and everything else of the converter's own lies in its folder.
    SetProgramFolder(QCoreApplication::applicationDirPath());
    SetAppTitle(u"Vantorm"_s);
    QtUi ui;
    platform::setUi(&ui);
    const auto launch = [](const QString& program, const QStringList& args) {
        return QProcess::startDetached(program, args, QFileInfo(program).absolutePath());
    };
    fVantorm window(QCoreApplication::applicationDirPath(), QStringLiteral(VANTORM_VERSION_CAPTION), launch);
    // Started from the main program's tool menu: as always on top as the
    // window it was started from, or it would open beneath it. Started
    // otherwise (the desktop's menu), on top while an always-on-top main
    // program of its program folder runs. Its boxes follow the window they
    // belong to.
    if (qEnvironmentVariableIsSet(programstart::kOnTopVariable)) {
        window.setWindowFlag(Qt::WindowStaysOnTopHint, programstart::StartedOnTop());
    } else {
        window.FollowMainProgramOnTop();
    }
    window.show();
    programstart::ArmSmokeExit(window);
    const int code = app.exec();
    platform::setUi(nullptr);
    return code;
}
