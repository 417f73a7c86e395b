#pragma once

/// Puts the tool manager into the shell's services.
void RegisterTools();
