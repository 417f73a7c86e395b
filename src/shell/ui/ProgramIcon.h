#pragma once

#include <QIcon>

namespace shell
{

/// The program's own icon (a car with a fuel gauge, 16 to 256 pixels), built
/// into the program; every window takes it as its window icon once start-up
/// has set it for the application, and the version dialog shows it.
QIcon ProgramIcon();

} // namespace shell
