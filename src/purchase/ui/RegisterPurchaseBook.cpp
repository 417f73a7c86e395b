/*
 * Hands the shell three callbacks: one creates the purchase tab, one reads its settings and log
 * ahead, and one creates the item picker. Registering creates none of these objects.
 */
#include "purchase/ui/RegisterPurchaseBook.h"

#include "common/files/ProgramFolder.h"
#include "common/ini/IniCache.h"
#include "common/text/Clock.h"
#include "purchase/PurchaseList.h"
#include "purchase/PurchaseLog.h"
#include "purchase/ui/cExtractItem.h"
#include "purchase/ui/cPurchase.h"
#include "shell/ShellServices.h"
#include "shell/mRovana.h"

#include <memory>

void RegisterPurchaseBook()
{
    shell::Books().purchase = [](shell::MainWindowHost& host) { return std::make_unique<cPurchase>(host); };
    shell::Books().readAhead.purchase = [](const QString& vehicleFile) {
        IniCache::document(purchase::PurchaseSettings::PathIn(ProgramFolder()));
        purchase::PurchaseLog::LoadAhead(vehicleFile, Clock::today());
    };
    // Without the purchase tab there is nothing to book in: the forms then
    // offer no pick.
    shell::Services().extractItem = [](QWidget* owner) -> std::unique_ptr<shell::IExtractItem> {
        // The cast gives null both when no tab exists and when the object is no cPurchase.
        auto* book = dynamic_cast<cPurchase*>(mRovana::gobjPurchase.get());
        if (book == nullptr) {
            return nullptr;
        }
        // The picker keeps a plain pointer to the tab's own log, so it must not be used after the
        // tab is released.
        return std::make_unique<cExtractItem>(owner, &book->log());
    };
}
