/*
 * Installs the factory through which the shell gets a tool manager for a given host.
 */
#include "ticker/ui/RegisterTools.h"

#include "shell/ShellServices.h"
#include "ticker/ui/cExtension.h"

void RegisterTools()
{
    shell::Services().extension = [](shell::MainWindowHost& host) -> std::unique_ptr<shell::IExtension> {
        return std::make_unique<cExtension>(host);
    };
}
