#pragma once

#include <QString>

/// The name a running main program holds for its program folder: an
/// abstract Unix socket named after the folder's device and inode. One
/// process on the machine binds a name at a time, and the kernel drops it
/// when that process ends, however it ends; it lies in no folder, so neither
/// the folder's permissions nor what lies in it matter
/// (scripts/check-running.sh looks for it in /proc/net/unix).
namespace InstanceName
{

/// Binds the name of `folder` for this process: the socket, not handed to
/// programs started from here, or -1 when another process holds it
/// (`inUse`) or the system gives none.
int bind(const QString& folder, bool& inUse);

/// True when a process holds the name of `folder` now.
bool held(const QString& folder);

} // namespace InstanceName
