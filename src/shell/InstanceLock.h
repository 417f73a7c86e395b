#pragma once

class QLockFile;

namespace shell
{

/// What became of the single-instance lock at start-up.
enum class InstanceLockResult {
    /// This process holds the lock.
    Taken,
    /// A running instance holds it.
    Running,
    /// The lock file can be neither made nor replaced: the program folder
    /// takes no writes (read-only, full disk, no permission).
    FolderNotWritable,
};

/// Takes `lock` for this process. A lock whose process has ended is taken
/// over, and so is a lock file left empty or unreadable (a crash or a full
/// disk while it was written), once it is old enough not to be one that
/// another instance is writing just now.
InstanceLockResult TakeInstanceLock(QLockFile& lock);

} // namespace shell

namespace mRovana
{

/// Start-up's first step: takes the instance lock (AcquireInstanceLock) or
/// says why not. Another instance running: "すでに起動しています"
/// (information icon, title "Rovana") and false, the program ends at once.
/// A program folder that takes no writes: a warning that the settings cannot
/// be saved, and start-up goes on without the lock.
bool ClaimInstance();

} // namespace mRovana
