#pragma once

#include <QString>

namespace shell
{

/// What became of the single-instance lock at start-up.
enum class InstanceLockResult {
    /// This process holds the lock.
    Taken,
    /// A running instance holds it.
    Running,
    /// The lock file can be neither made nor opened: the program folder
    /// takes no writes (read-only, full disk, no permission).
    FolderNotWritable,
};

/// The single-instance lock: a kernel lock (flock) on the lock file, held by
/// the process for as long as it lives and dropped by the kernel when it
/// ends, however it ends. What the file holds says nothing: a file left by a
/// process that ended, copied from another machine or written under another
/// host name is taken as it is. util-linux `flock` sees the same lock, as
/// the install script asks it.
class InstanceLock
{
public:
    explicit InstanceLock(QString path);
    /// Gives the lock back and removes the file, when held.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    /// Takes the lock for this process, without waiting. FolderNotWritable
    /// may come with the lock held (a lock file left in a read-only folder).
    InstanceLockResult take();
    bool held() const { return m_fd >= 0; }

private:
    QString m_path;
    int m_fd = -1;
};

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
