#pragma once

#include <QString>

/// What the kernel's process table (/proc) tells of other programs.
namespace ProcessTable
{

/// The other program that holds a lock on the file open as `fd`, as its
/// name and process number; empty when none does or it cannot be told.
QString lockHolder(int fd);

/// True when any process, this one too, holds a lock on the file open as
/// `fd`. Only looked at, never taken: a program taking its lock meanwhile
/// is not kept from it.
bool locked(int fd);

} // namespace ProcessTable
