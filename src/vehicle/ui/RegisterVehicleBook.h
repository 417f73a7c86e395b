#pragma once

/// Registers the vehicle book (cSpec, tab "スペック") as the shell's first
/// record book; the program's main calls it before start-up.
void RegisterVehicleBook();
