#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

/// Every rewrite of a stored file goes here: the new content is written to a
/// temporary file in the same folder and renamed over the original, so a
/// crash midway never leaves a half-written file.
namespace AtomicFile
{

/// Suffix of the temporary file beside the target.
QString tempPathFor(const QString& path);

/// Writes through `writer` (which returns false on failure) and replaces the
/// target. On any failure the old file is left intact and the temporary removed.
bool save(const QString& path, const std::function<bool(QIODevice&)>& writer);

bool writeFile(const QString& path, const QByteArray& data);

/// Removes temporary files that a crash left in the folder (start-up).
void removeLeftovers(const QString& folder);

} // namespace AtomicFile
