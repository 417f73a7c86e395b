#include "RegisterVehicleBook.h"

#include "cSpec.h"

#include <memory>

void RegisterVehicleBook()
{
    shell::Books().spec = [](shell::MainWindowHost& host) { return std::make_unique<cSpec>(host); };
}
