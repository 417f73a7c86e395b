/*
 * Hooks the vehicle book into the shell through two callbacks, one making the cSpec, one loading
 * the vehicle file into IniCache.
 */
#include "vehicle/ui/RegisterVehicleBook.h"

#include "common/ini/IniCache.h"
#include "vehicle/ui/cSpec.h"

#include <memory>

void RegisterVehicleBook()
{
    shell::Books().spec = [](shell::MainWindowHost& host) { return std::make_unique<cSpec>(host); };
    shell::Books().readAhead.spec = [](const QString& vehicleFile) { IniCache::document(vehicleFile); };
}
