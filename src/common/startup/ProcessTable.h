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

/// The other program that holds the open-file-description lock of the byte
/// at `start` of the file open as `fd` (a lock the kernel's list names no
/// process for), as lockHolder gives it; empty when none does or it cannot
/// be told.
QString byteLockHolder(int fd, qint64 start);

} // namespace ProcessTable
