#pragma once

#include <QString>

/// The existing path that `path` names on a case-sensitive file system when
/// letter case may differ from data copied from Windows: the exact path when
/// it exists, otherwise, component by component, the exact name or else the
/// one entry that matches it ignoring case. When a component has no match,
/// or more than one entry matches it ignoring case, `path` is returned
/// unchanged. Existence tests, opens and copies go through here.
QString ResolvePath(const QString& path);

/// Like ResolvePath, but for a path whose last components may not exist yet
/// (a file about to be written): the leading components that exist are
/// resolved and the rest is kept as given.
QString ResolvePathForWrite(const QString& path);
