#pragma once

#include "common/files/FileSignature.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include <sys/types.h>

/// A folder held open by its descriptor, for writers that must never reach
/// past it: every name is a plain name looked up in this folder alone, and
/// nothing here follows a symbolic link. A link is reported as one, and
/// replacing, renaming or removing a name acts on the folder's entry itself,
/// never on what a link names. The checks are made on the entry as opened, so
/// no link put in place between a look and a write is ever written through.
class FolderHandle
{
public:
    /// Opens the folder (the path itself may go through links), found in any
    /// letter case as ResolvePath finds it; path() is the folder as found.
    explicit FolderHandle(const QString& path);
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    /// The folder's descriptor, for the atomic save's calls relative to it;
    /// -1 when closed. It stays the handle's own.
    int descriptor() const { return m_fd; }
    const QString& path() const { return m_path; }

    /// The folder's device and inode as text ("64769:1234"); empty when closed.
    QString identity() const;
    /// The folder's path with links resolved; empty when it cannot be found.
    QString canonicalPath() const;

    /// True for a name that can only mean an entry of this folder: not empty,
    /// not "." or "..", without "/", "\" or NUL, and short enough for the
    /// file system.
    static bool isPlainName(const QString& name);

    /// What a name of the folder is, links not followed.
    enum class Kind {
        Missing,
        File, // a regular file
        Link,
        Other, // a folder, a FIFO, a device, a socket
    };

    struct Entry {
        Kind kind = Kind::Missing;
        /// False when a regular file could not be read whole (an error, or
        /// more than the bound).
        bool read = false;
        QByteArray bytes;
        /// The file as it was read, for a writer that must know whether
        /// another has replaced it since.
        std::optional<FileSignature> signature;
    };

    /// The entry `name` and, for a regular file of at most `maxBytes`, its bytes.
    Entry read(const QString& name, qint64 maxBytes) const;

    /// A descriptor on the regular file `name` opened for reading, or -1 with
    /// `kind` saying what the name is instead. Never blocks on a FIFO.
    int openFile(const QString& name, Kind& kind) const;

    /// The signature of the regular file `name` (links not followed); none
    /// for anything else or nothing.
    std::optional<FileSignature> signature(const QString& name) const;

    /// True when `fd` is still the file the folder names `name` (not removed
    /// or replaced since it was opened).
    bool names(const QString& name, int fd) const;

    /// Replaces or creates the regular file `name` with `data` through a
    /// temporary file of this folder (its permissions kept), then syncs the
    /// folder. Refused, with errno, for a name that is a link (ELOOP), a
    /// folder (EISDIR), anything else but a regular file (EINVAL) or a
    /// read-only file (EACCES); nothing is written then.
    ///
    /// `stillAsRead`, when given, tells whether the file to be replaced is
    /// still the one the caller read, looking at the entry it is given: the
    /// file's own name just before the rename, and (`moved` true, its change
    /// time then the rename's) the name it stands under once it was swapped
    /// with the new content in one step. False leaves the file, or puts it
    /// back, as the other writer left it (errno ESTALE): a writer that takes
    /// no lock and renames its file in place between a look and the rename
    /// is never replaced unseen.
    using StillAsRead = std::function<bool(const QString& entry, bool moved)>;
    bool replace(const QString& name, const QByteArray& data, const StillAsRead& stillAsRead = {}) const;

    /// Writes `data` as the new file `name`, which must not exist, and
    /// returns a descriptor on it that holds an exclusive lock (flock) from
    /// before the file appears under its name until the caller closes it;
    /// -1 on failure (nothing is left then).
    int createLocked(const QString& name, const QByteArray& data) const;

    /// Puts the temporary `temp` of this folder in place as `name`, never
    /// over a file of that name, not even one that appeared meanwhile. On
    /// failure the temporary is removed, with errno kept. The folder is not
    /// synced.
    bool placeNew(const QByteArray& temp, const QString& name) const;

    /// Removes the entry (a link itself, never its target) and syncs the
    /// folder; false when nothing was removed.
    bool remove(const QString& name) const;

    /// Renames an entry of this folder to a name no entry has yet, and syncs
    /// the folder.
    bool renameToNew(const QString& from, const QString& to) const;

    /// Syncs the folder so that renames and removals in it survive a power cut.
    bool sync() const;

    /// Takes the folder's write lock, the one every writer of the INI layer
    /// holds from its read of a file to the rename of the new content, in
    /// this process and in others; waits at most `wait` for another holder.
    /// False only when that time passed (busyReason then says who was in the
    /// way); a file system without locks lets the caller go on unguarded.
    /// Held until the handle is destroyed.
    bool lock(std::chrono::milliseconds wait);

    /// Takes an exclusive lock (flock) on an open file, waiting at most
    /// `wait` for its holder; false only when that time passed. Writers get
    /// it in the order they asked: each waits asleep in the kernel behind a
    /// queue of this user's, not by trying again and again, so one that
    /// saves in a loop never keeps another out. A wait of 0 only tries.
    /// On a time-out `holder`, when given, gets who was in the way: the
    /// holder of the lock, or of the place in the queue in front of this
    /// writer when that is what the wait ran out on (as holderOf tells it).
    static bool lockFile(int fd, std::chrono::milliseconds wait, QString* holder = nullptr);

    /// Who holds the lock on the open file `fd` ("Rovana、プロセス番号 4242"),
    /// as far as the system says; empty when it cannot be told.
    static QString holderOf(int fd);
    /// The reason a save gives when the lock on `fd` (the folder or file
    /// `path`) stayed taken: what the lock is, and who holds it (`holder`
    /// when known, else as holderOf tells it now).
    static QString busyReason(const QString& path, int fd, const QString& holder = {});
    /// busyReason for this folder's write lock, naming who was in the way
    /// when the last lock() timed out.
    QString busyReason() const { return busyReason(m_path, m_fd, m_holder); }

private:
    /// The rename of replace with `stillAsRead`: 1 replaced, 0 refused (the
    /// temporary removed, errno ESTALE), -1 when the file system cannot swap
    /// (the temporary kept for a plain rename).
    int swapIn(const QString& name, const QByteArray& temp, bool existed,
               const StillAsRead& stillAsRead) const;

    QString m_path;
    int m_fd = -1;
    /// Who was in the way when lock() last timed out.
    QString m_holder;
};
