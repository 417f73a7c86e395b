#include "RegisterExchangeBook.h"

#include "cExchange.h"

#include "common/IniCache.h"
#include "common/ProgramFolder.h"
#include "common/mFileOperation.h"
#include "exchange/ExPart.h"
#include "exchange/ExchangeList.h"

#include <memory>

void RegisterExchangeBook()
{
    shell::Books().exchange = [](shell::MainWindowHost& host) { return std::make_unique<cExchange>(host); };
    shell::Books().readAhead.exchange = [](const QString& vehicleFile) {
        IniCache::document(exchange::ExchangeIniFileIn(ProgramFolder()));
        exchange::readAheadParts(ProgramFolder() + QStringLiteral("/xml/ExchangeParts/"),
                                 mFileOperation::GetParentFolder(vehicleFile));
    };
}
