#include "common/ProgramFolder.h"
#include "common/ui/QtUi.h"
#include "shell/ShellServices.h"
#include "shell/mRovana.h"
#include "shell/ui/ShellMain.h"
#include "shell/ui/cHelp.h"

#ifdef ROVANA_HAVE_CATALOG
#include "catalog/mItemEditor.h"
#endif
#ifdef ROVANA_HAVE_CATALOG_UI
#include "catalog/ui/ItemEditorEntry.h"
#endif
#ifdef ROVANA_HAVE_VEHICLE_UI
#include "vehicle/ui/RegisterVehicleBook.h"
#endif
#ifdef ROVANA_HAVE_FUELLOG_UI
#include "fuellog/ui/RegisterFuelLogBook.h"
#endif
#ifdef ROVANA_HAVE_TICKER_UI
#include "ticker/ui/HostedGlidecap.h"
#include "ticker/ui/RegisterTools.h"
#endif
#ifdef ROVANA_HAVE_PURCHASE_UI
#include "purchase/ui/RegisterPurchaseBook.h"
#endif
#ifdef ROVANA_HAVE_EXCHANGE_UI
#include "exchange/ui/RegisterExchangeBook.h"
#endif
#ifdef ROVANA_HAVE_NOTES_UI
#include "notes/ui/RegisterNotesBook.h"
#endif

#include <QApplication>

using namespace Qt::StringLiterals;

// The record books and services this program was built with plug into the
// shell here, so the shell itself links to none of them.
static void RegisterSubsystems()
{
    [[maybe_unused]] shell::ShellServices& services = shell::Services();
    RegisterHelpBook();
#ifdef ROVANA_HAVE_CATALOG
    services.getItemEditorSetting = [] {
        mItemEditor::GetItemEditorSetting(mRovana::DataFolder, mRovana::ScreenSizeTwips,
                                          mRovana::LogonUserName);
    };
    services.writeItemEditorSetting = [] { mItemEditor::SetItemEditorSetting(); };
    services.itemFilePath = [] { return mItemEditor::ItemFilePath; };
    services.setItemFilePath = [](const QString& path) { mItemEditor::ItemFilePath = path; };
#endif
#ifdef ROVANA_HAVE_CATALOG_UI
    services.showItemEditor = [](QWidget* owner) { ShowItemEditor(owner); };
    services.closeItemEditor = [] { CloseItemEditor(); };
#endif
#ifdef ROVANA_HAVE_VEHICLE_UI
    RegisterVehicleBook();
#endif
#ifdef ROVANA_HAVE_FUELLOG_UI
    RegisterFuelLogBook();
#endif
#ifdef ROVANA_HAVE_TICKER_UI
    ticker::RegisterTicker();
    RegisterTools();
#endif
#ifdef ROVANA_HAVE_PURCHASE_UI
    RegisterPurchaseBook();
#endif
#ifdef ROVANA_HAVE_EXCHANGE_UI
    RegisterExchangeBook();
#endif
#ifdef ROVANA_HAVE_NOTES_UI
    RegisterNotesBook();
#endif
}

int main(int argc, char* argv[])
{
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
