// Writes the full vehicle into a program folder, as the last one opened:
// "Data/Car/Car.rvd" with its logs (the part logs after the folder's own
// "xml/ExchangeParts") and a "Rovana.ini" whose history names it.
//
//     full_vehicle <program folder>

#include "../FullVehicle.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    using namespace Qt::StringLiterals;
    if (argc != 2) {
        std::fprintf(stderr, "usage: full_vehicle <program folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    fullvehicle::write(folder, folder + u"/xml/ExchangeParts"_s);
    samplelogs::write(folder + u"/Rovana.ini"_s,
                      "[Data]\r\nPath=.\\Data\r\n[History]\r\nFile1=.\\Data\\Car\\Car.rvd\r\n");
    return 0;
}
