#include "RegisterPurchaseBook.h"

#include "cExtractItem.h"
#include "cPurchase.h"

#include "shell/ShellServices.h"
#include "shell/mRovana.h"

#include <memory>

void RegisterPurchaseBook()
{
    shell::Books().purchase = [](shell::MainWindowHost& host) { return std::make_unique<cPurchase>(host); };
    // Without the purchase tab there is nothing to book in: the forms then
    // offer no pick.
    shell::Services().extractItem = [](QWidget* owner) -> std::unique_ptr<shell::IExtractItem> {
        auto* book = dynamic_cast<cPurchase*>(mRovana::gobjPurchase.get());
        if (book == nullptr) {
            return nullptr;
        }
        return std::make_unique<cExtractItem>(owner, &book->log());
    };
}
