#pragma once

/// Registers the purchase list book (cPurchase, tab "購入リスト") and its
/// item picker with the shell; the program's main calls it before start-up.
void RegisterPurchaseBook();
