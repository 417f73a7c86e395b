#pragma once

/// Registers the parts exchange log book (cExchange, tab "交換ログ") with
/// the shell; the program's main calls it before start-up.
void RegisterExchangeBook();
