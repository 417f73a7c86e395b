#pragma once

/// Registers the vehicle specification book (cSpec) as the shell's first
/// record book; the program's main calls it before start-up.
void RegisterVehicleBook();
