#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <sys/stat.h>

/// What tells one content of a file from another without reading it: its
/// device, inode, size, and modification and change times to the
/// nanosecond. Two reads of a file with equal signatures saw the same bytes
/// when the first of them was `settled`: a change after it cannot carry the
/// time stamps of the change before.
struct FileSignature {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t mtime = 0;
    int64_t ctime = 0;
    friend bool operator==(const FileSignature&, const FileSignature&) = default;

    static FileSignature of(const struct stat& st);
    /// The signature of the file a native path names (links followed); none
    /// when it names nothing or no regular file.
    static std::optional<FileSignature> ofFile(const QByteArray& native);

    /// True when any later change of the file must show in its signature:
    /// the file was read at `readAt` (RealTimeNow) a safe distance after its
    /// last change. File time stamps come from the kernel's coarse clock (a
    /// tick is at most 10 ms); a file system that keeps whole seconds only
    /// needs two seconds.
    bool settledAt(int64_t readAt) const;
};

/// Now, in nanoseconds of the real-time clock (the clock of file time stamps).
int64_t RealTimeNow();
/// Now, in nanoseconds of the monotonic clock.
int64_t MonotonicNow();
