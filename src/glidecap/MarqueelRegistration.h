#pragma once

#include "glidecap/MarqueelRegistry.h"

#include <QString>

namespace marqueel::registry
{

/// Enters the class Glidecap, its type library and both interfaces, served
/// by `libraryPath`, into the registry file, replacing an older entry of
/// the same ids and keeping every other section. The file is rewritten
/// atomically; false when it cannot be read or written.
bool registerGlidecap(const QString& libraryPath, const QString& file = filePath());

/// Takes those entries out again; the file goes when nothing else is left
/// in it. True also when there was nothing to remove.
bool unregisterGlidecap(const QString& file = filePath());

} // namespace marqueel::registry
