#include "RegisterFuelLogBook.h"

#include "cMileage.h"

#include "common/IniCache.h"
#include "common/ProgramFolder.h"
#include "fuellog/MileageLog.h"
#include "fuellog/MileageSettings.h"

#include <memory>

void RegisterFuelLogBook()
{
    shell::Books().mileage = [](shell::MainWindowHost& host) { return std::make_unique<cMileage>(host); };
    shell::Books().readAhead.mileage = [](const QString& vehicleFile) {
        IniCache::document(fuellog::MileageSettings::DefaultPath(ProgramFolder()));
        fuellog::MileageLog::LoadAhead(vehicleFile);
    };
}
