// Writes the full vehicle into a program folder, as the last one opened:
// "Data/Car/Car.rvd" with its logs (the part logs after the folder's own
// "xml/ExchangeParts") and a "Rovana.ini" whose history names it.
//
//     full_vehicle <program folder> [scale]
//
// A scale (a whole number, default 1) multiplies every count of the vehicle.

#include "../FullVehicle.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    using namespace Qt::StringLiterals;
    int scale = 1;
    if (argc == 3) {
        char* end = nullptr;
        const long n = std::strtol(argv[2], &end, 10);
        scale = (end != argv[2] && *end == '\0' && n >= 1 && n <= 100) ? static_cast<int>(n) : 0;
    }
    if ((argc != 2 && argc != 3) || scale == 0) {
        std::fprintf(stderr, "usage: full_vehicle <program folder> [scale, 1 to 100]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    fullvehicle::write(folder, folder + u"/xml/ExchangeParts"_s, scale);
    samplelogs::write(folder + u"/Rovana.ini"_s,
                      "[Data]\r\nPath=.\\Data\r\n[History]\r\nFile1=.\\Data\\Car\\Car.rvd\r\n");
    return 0;
}
