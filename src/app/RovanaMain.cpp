#include "catalog/mItemEditor.h"
#include "catalog/ui/ItemEditorEntry.h"
#include "common/files/ProgramFolder.h"
#include "common/startup/WarmHeap.h"
#include "common/ui/ProgramStart.h"
#include "common/ui/QtUi.h"
#include "converter/mVantorm.h"
#include "exchange/ui/RegisterExchangeBook.h"
#include "fuellog/ui/RegisterFuelLogBook.h"
#include "notes/ui/RegisterNotesBook.h"
#include "purchase/ui/RegisterPurchaseBook.h"
#include "shell/ShellServices.h"
#include "shell/mRovana.h"
#include "shell/ui/ShellMain.h"
#include "shell/ui/cHelp.h"
#include "ticker/ui/HostedGlidecap.h"
#include "ticker/ui/RegisterTools.h"
#include "vehicle/ui/RegisterVehicleBook.h"

#include <QApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

// The record books and services plug into the shell here, so the shell
// itself links to none of them.
static void RegisterSubsystems()
{
    shell::ShellServices& services = shell::Services();
    RegisterHelpBook();
    services.getItemEditorSetting = [] {
        mItemEditor::GetItemEditorSetting(mRovana::DataFolder, mRovana::ScreenSizeTwips,
                                          mRovana::LogonUserName);
    };
    services.writeItemEditorSetting = [] { mItemEditor::SetItemEditorSetting(); };
    services.itemFilePath = [] { return mItemEditor::ItemFilePath; };
    services.setItemFilePath = [](const QString& path) { mItemEditor::ItemFilePath = path; };
    services.showItemEditor = [](QWidget* owner) { ShowItemEditor(owner); };
    services.closeItemEditor = [] { CloseItemEditor(); };
    // The converter knows the old layout; the main program only keeps out of it.
    services.oldLayoutVehicle = [](const QString& file) { return mVantorm::IsOldLayoutVehicle(file); };
    RegisterVehicleBook();
    RegisterFuelLogBook();
    ticker::RegisterTicker();
    RegisterTools();
    RegisterPurchaseBook();
    RegisterExchangeBook();
    RegisterNotesBook();
}

/// About what the program's own start and a full vehicle's books take on
/// the main thread.
constexpr size_t kWarmMainHeap = 16u << 20;

int main(int argc, char* argv[])
{
    // Populated once the web engine has forked its helpers (ShellMain).
    WarmHeap::reserve(kWarmMainHeap);
    // Said before anything starts, display or not: the web engine would end
    // the program with a segmentation fault at the first page.
    if (const QString refusal = programstart::SandboxRefusal(); !refusal.isEmpty()) {
        std::fprintf(stderr, "%s\n", refusal.toUtf8().constData());
        return 1;
    }
    // The web views of the record books share one GL context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    SetAppTitle(u"Rovana"_s);
    QtUi ui;
    platform::setUi(&ui);
    RegisterSubsystems();
    const int code = mRovana::Main(app);
    platform::setUi(nullptr);
    return code;
}
