#include "RegisterTools.h"

#include "cExtension.h"

#include "shell/ShellServices.h"

void RegisterTools()
{
    shell::Services().extension = [](shell::MainWindowHost& host) -> std::unique_ptr<shell::IExtension> {
        return std::make_unique<cExtension>(host);
    };
}
