#pragma once

#include <QDate>
#include <QDateTime>

/// "Now" for model code, so due checks, record names and date defaults can be
/// tested against a fixed time.
namespace Clock
{
QDateTime now();
inline QDate today()
{
    return now().date();
}
/// Fixes "now" (tests); an invalid value returns to the system clock.
void setFixed(const QDateTime& fixed);
} // namespace Clock
