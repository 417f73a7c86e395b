#include "exchange/ui/ExPartForms.h"

#include "exchange/ExPart.h"

// Placeholder until the input form lands: nothing changes.
namespace exchange::ui
{

bool LogInputForm(QWidget*, ExPart&)
{
    return false;
}

bool LogEditForm(QWidget*, ExPart&, const QString&)
{
    return false;
}

bool LogRemove(QWidget*, ExPart&, const QString&)
{
    return false;
}

} // namespace exchange::ui
