/*
 * Loads the icon from a resource path, not from disk.
 */
#include "shell/ui/ProgramIcon.h"

using namespace Qt::StringLiterals;

namespace shell
{

QIcon ProgramIcon()
{
    return QIcon(u":/Rovana.ico"_s);
}

} // namespace shell
