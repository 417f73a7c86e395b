/*
 * Puts two callbacks in the shell's book table: one builds a cMileage for a host, the other reads
 * the settings and a vehicle's log, keeping neither result.
 */
#include "fuellog/ui/RegisterFuelLogBook.h"

#include "common/files/ProgramFolder.h"
#include "common/ini/IniCache.h"
#include "fuellog/MileageLog.h"
#include "fuellog/MileageSettings.h"
#include "fuellog/ui/cMileage.h"

#include <memory>

void RegisterFuelLogBook()
{
    shell::Books().mileage = [](shell::MainWindowHost& host) { return std::make_unique<cMileage>(host); };
    shell::Books().readAhead.mileage = [](const QString& vehicleFile) {
        IniCache::document(fuellog::MileageSettings::DefaultPath(ProgramFolder()));
        fuellog::MileageLog::LoadAhead(vehicleFile);
    };
}
