/*
 * Fills two shell slots: the factory that makes the book for a window, and the read-ahead for a
 * vehicle file.
 */
#include "exchange/ui/RegisterExchangeBook.h"

#include "common/files/ProgramFolder.h"
#include "common/files/mFileOperation.h"
#include "common/ini/IniCache.h"
#include "exchange/ExPart.h"
#include "exchange/ExchangeList.h"
#include "exchange/ui/cExchange.h"

#include <memory>

void RegisterExchangeBook()
{
    shell::Books().exchange = [](shell::MainWindowHost& host) { return std::make_unique<cExchange>(host); };
    // Uses the same INI path and parts folder as cExchange, so the book later asks for what was
    // read here.
    shell::Books().readAhead.exchange = [](const QString& vehicleFile) {
        IniCache::document(exchange::ExchangeIniFileIn(ProgramFolder()));
        exchange::readAheadParts(ProgramFolder() + QStringLiteral("/xml/ExchangeParts/"),
                                 mFileOperation::GetParentFolder(vehicleFile));
    };
}
