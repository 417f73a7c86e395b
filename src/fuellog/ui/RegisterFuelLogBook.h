#pragma once

/// Registers the fuel log book (cMileage, tabs "燃費ログ" and "燃費グラフ")
/// with the shell; the program's main calls it before start-up.
void RegisterFuelLogBook();
