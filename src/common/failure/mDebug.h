#pragma once

#include "common/failure/VbError.h"

#include <QString>

/// The error log "Error.log" in the program folder.
namespace mDebug
{

/// Build-time switch of the logger; false makes WriteErrorLog do nothing.
inline constexpr bool kLogging = true;

/// Appends one entry (place, date and time, description, number, source, an
/// empty line) to Error.log, starting the file afresh when it has grown past
/// 300000 bytes. Never throws; a log that cannot be written is dropped.
void WriteErrorLog(const QString& place, const ErrObject& err) noexcept;

/// The full path of Error.log.
QString ErrorLogPath();

} // namespace mDebug

using mDebug::WriteErrorLog;
