#pragma once

#include <QString>

namespace shell
{

/// What became of the single-instance lock at start-up.
enum class InstanceLockResult {
    /// This process holds the lock (excludes() says whether anything could
    /// be locked at all).
    Taken,
    /// A running instance holds it.
    Running,
};

/// Why the lock file itself could not be locked, though it is there.
enum class LockFileProblem {
    None,
    Folder,
    Fifo,
    /// A device or a socket.
    NotAFile,
    /// A symbolic link that could not be replaced (a read-only folder).
    Link,
    /// A regular file this user may not read.
    Unreadable,
    /// A file that could not be opened for another reason (fileError()).
    Unopenable,
};

/// Whether the program folder takes writes, as start-up finds it.
enum class FolderWrites {
    Yes,
    /// Read-only for this user (permissions) or read-only mounted.
    ReadOnly,
    /// The lock file could not be made for another reason (full disk, ...;
    /// folderError()).
    Failing,
};

/// The single-instance lock, in two parts taken together:
/// - the folder's own lock, an abstract socket named after the program
///   folder's device and inode: bound by one process at a time, dropped by
///   the kernel when the process ends, and whatever the folder and the lock
///   file are (read-only, a folder or a FIFO in the file's place, unreadable)
///   it can be taken. It is no lock on the folder itself, whose flock is the
///   INI layer's write lock that every settings save takes;
/// - a kernel lock (flock) on the lock file "Rovana.lock", the one older
///   builds took and util-linux `flock` sees (scripts/check-running.sh asks
///   both).
/// Both are held by the process for as long as it lives and dropped when it
/// ends, however it ends. What the file holds says nothing: a file left by a
/// process that ended, copied from another machine or written under another
/// host name is taken as it is.
class InstanceLock
{
public:
    explicit InstanceLock(QString path);
    /// Gives the lock back and removes the file, when held.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    /// Takes the lock for this process, without waiting, and finds what the
    /// lock file and the folder are. Never blocks, not even on a FIFO.
    InstanceLockResult take();
    bool held() const { return m_fd >= 0 || m_socket >= 0; }
    /// False when neither part could be locked (a system without either):
    /// nothing can tell a second start then.
    bool excludes() const { return m_socket >= 0 || m_fileLocked; }

    LockFileProblem fileProblem() const { return m_fileProblem; }
    /// The errno of an Unopenable lock file.
    int fileError() const { return m_fileError; }
    FolderWrites folderWrites() const { return m_folderWrites; }
    /// The errno of a Failing folder.
    int folderError() const { return m_folderError; }
    const QString& path() const { return m_path; }

private:
    /// Takes the file's part; false when a running instance holds it.
    bool takeFile();

    QString m_path;
    int m_fd = -1;
    int m_socket = -1;
    /// False for a file held open on a file system without locks.
    bool m_fileLocked = false;
    LockFileProblem m_fileProblem = LockFileProblem::None;
    int m_fileError = 0;
    FolderWrites m_folderWrites = FolderWrites::Yes;
    int m_folderError = 0;
};

} // namespace shell

namespace mRovana
{

/// Start-up's first step: takes the instance lock (AcquireInstanceLock) or
/// says why not. Another instance running: "すでに起動しています"
/// (information icon, title "Rovana") and false, the program ends at once.
/// A read-only program folder, one that takes no writes or a lock file that
/// cannot serve: one warning saying so (the settings are not saved, the
/// file is left as it is), and start-up goes on, a second start still
/// refused.
bool ClaimInstance();

} // namespace mRovana
