#pragma once

#include <QString>

/// What the kernel's process table (/proc) tells of other programs.
namespace ProcessTable
{

/// The other program that holds a lock on the file open as `fd`, as its
/// name and process number; empty when none does or it cannot be told.
QString lockHolder(int fd);

} // namespace ProcessTable
