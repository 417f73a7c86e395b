#pragma once

#include "common/StoredFile.h"

#include <QString>

class QObject;

/// Why a stored text file in the INI form (code page 932, CR LF lines: the
/// vehicle data file, the record logs, the converter's old logs) cannot be
/// read as it was written, in words for the driver.
///
/// What is looked for: a folder or a special file in its place, a file too
/// large, no permission or a read error, bytes no text file holds (NUL),
/// text in another encoding (UTF-16, UTF-8), a last line cut short and
/// bytes that are no code page 932.
namespace TextDamage
{

/// The damage of `file`; empty when it reads as written (a missing file is
/// an empty one, and so is a file of no bytes).
QString Of(const QString& file);

/// The same for what StoredFile::read gave of the file, for a reader that
/// has read the bytes already.
QString OfRead(const StoredFile::Contents& contents, const QString& file);

/// Says what could not be read: Error.log with `place`, and a critical
/// message of `message`, the file and `problem` on three lines.
void Report(const QString& place, const QString& message, const QString& file, const QString& problem,
            QObject* owner = nullptr);

} // namespace TextDamage
