/*
 * Holds the one set of hooks, built on first call.
 */
#include "shell/ShellServices.h"

namespace shell
{

ShellServices& Services()
{
    static ShellServices services;
    return services;
}

} // namespace shell
