#include "RegisterFuelLogBook.h"

#include "cMileage.h"

#include <memory>

void RegisterFuelLogBook()
{
    shell::Books().mileage = [](shell::MainWindowHost& host) { return std::make_unique<cMileage>(host); };
}
