#pragma once

#include "common/files/CaseResolver.h"

#include <QString>

/// Paths as the settings and data files store them, and the way back.
///
/// Stored paths keep the Windows form so that files move between the Windows
/// program and this one: relative to the program folder, backslash as the
/// separator (".", ".\Data", "..\CarData\Car.rvd"). In memory every path is a
/// native absolute path.
namespace StoredPath
{

/// The absolute native path of a stored path, joined with `base` (the program
/// folder when empty) and with "." and ".." resolved lexically; "\" and "/"
/// both separate. ".." never climbs above "/".
///
/// - A path that begins with a single "/" is taken as a native absolute path
///   (written by hand on Linux) and only cleaned.
/// - A Windows absolute path ("C:\...", "C:Data", "\\server\share", "\Data")
///   found in copied data cannot name anything here: the result is empty,
///   which FileExists and FolderExists report as missing. Callers must test
///   the result before they build further paths on it.
/// - An empty stored path gives the empty text too.
QString toNative(const QString& stored, const QString& base = {});

/// The stored form of an absolute native path, relative to `base` (the
/// program folder when empty): ".", ".\Data", "..\Other\Car.rvd". Empty when
/// the path is not absolute or the result would not fit in 260 characters,
/// the limit the Windows program reads.
QString toStored(const QString& native, const QString& base = {});

} // namespace StoredPath
