#pragma once

#include "common/ini/IniDocument.h"

#include <QString>

#include <memory>

/// Parsed INI files kept between calls, so that a record log read key by key
/// is parsed once and not once per key.
///
/// A cached file is trusted only while nothing can have changed it unseen:
/// an inotify watch on its folder announces every change (by SIGIO to the
/// main thread, so a read there costs no system call), and each entry is
/// still compared with the disk (device, inode, size, modification and
/// change time to the nanosecond) once a second and after any announcement.
/// Where no watch can be had, on every other thread and in a child forked
/// without exec, every call compares with the disk, and a file whose last
/// change lies so close to the moment it was read that a later change could
/// carry the same time stamps is read again on every call until that has
/// passed.
/// A write through the INI layer hands the cache the document it saved, so
/// the next read takes it as it is, parsing nothing.
namespace IniCache
{

enum class State {
    Present,
    Missing,    // the file (or its folder) does not exist: reads see an empty file
    Unreadable, // exists but cannot be read (a folder, no permission)
    TooLarge,   // larger than any stored file of the program: refused unread
};

struct Snapshot {
    std::shared_ptr<const IniDocument> doc;
    State state = State::Missing;
};

/// The current content of the file; never a null document.
Snapshot document(const QString& path);

/// What a result made from one reading of a file keeps of it: the result
/// stands while the cache still gives that document for the file (a read
/// ahead is taken only then).
struct ReadFrom {
    std::shared_ptr<const IniDocument> doc;

    bool stillAsRead(const QString& path) const { return document(path).doc == doc; }
};

/// Keeps `doc` as the file's content after the caller saved exactly its
/// bytes there (holding the INI layer's write lock, so no other writer of
/// the layer came between). Changes the save itself announced are taken as
/// seen; any later one reads the file again.
void remember(const QString& path, std::shared_ptr<const IniDocument> doc);

/// Drops the file's entry.
void forget(const QString& path);

/// While it lives, `document(path)` on the calling thread gives the content
/// the file had when the pin was made, without a look at the disk: for a
/// worker thread that reads a whole record log key by key ahead of the main
/// thread, where no watch announces a change and each read would compare
/// with the disk again. What it read is taken only while the main thread's
/// own look still gives the very same document.
class Pin
{
public:
    explicit Pin(const QString& path);
    /// The same with the content given: for a writer that works out its
    /// edits from the very bytes it read of the file under its lock.
    Pin(const QString& path, Snapshot snapshot);
    ~Pin();
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;

    const Snapshot& snapshot() const { return m_snapshot; }

private:
    QString m_path;
    Snapshot m_snapshot;
    const Pin* m_outer;
    friend Snapshot document(const QString& path);
};

/// Drops every entry.
void clear();

} // namespace IniCache
