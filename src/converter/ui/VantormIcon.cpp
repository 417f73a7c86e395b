#include "converter/ui/fVantorm.h"

using namespace Qt::StringLiterals;

QIcon fVantorm::ProgramIcon()
{
    // The main program's icon, compiled into the converter too.
    return QIcon(u":/converter/Rovana.ico"_s);
}
