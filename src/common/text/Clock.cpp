/*
 * Serves one shared override time while it is valid, else the system clock.
 */
#include "common/text/Clock.h"

namespace
{
QDateTime& fixedNow()
{
    // Default-constructed invalid, so real time applies until setFixed().
    static QDateTime t;
    return t;
}
} // namespace

QDateTime Clock::now()
{
    return fixedNow().isValid() ? fixedNow() : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime& fixed)
{
    fixedNow() = fixed;
}
