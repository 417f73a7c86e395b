#include "RegisterExchangeBook.h"

#include "cExchange.h"

#include <memory>

void RegisterExchangeBook()
{
    shell::Books().exchange = [](shell::MainWindowHost& host) { return std::make_unique<cExchange>(host); };
}
