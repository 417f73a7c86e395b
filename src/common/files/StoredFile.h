#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include "common/files/FileSignature.h"

#include <optional>

class QFile;

/// The one way to a stored file: data, program-folder and tool files are
/// tested, listed, opened, read and removed through here, so that every
/// reader finds a name copied from Windows in another letter case
/// (ResolvePath) and none blocks on a name that turns out to be a FIFO, a
/// device or a folder. Writes go through AtomicFile, which resolves the same
/// way and refuses read-only and non-regular targets.
namespace StoredFile
{

/// What a stored name names once resolved (links followed).
enum class Kind {
    Missing,
    File, // a regular file
    Folder,
    Special, // a FIFO, a device or a socket: never opened
};

Kind kind(const QString& path);

/// True when the path names a regular file (in any letter case).
bool isFile(const QString& path);

/// The largest file `read` takes by default: more than any stored file of
/// this program holds.
inline constexpr qint64 kDefaultMaxBytes = 64LL * 1024 * 1024;

struct Contents {
    enum class Status {
        Ok,
        Missing,
        NotAFile, // a folder, a FIFO, a device
        TooLarge,
        Unreadable,
    };
    Status status = Status::Missing;
    QByteArray bytes;
    QString path; // the name on disk

    bool ok() const { return status == Status::Ok; }
};

/// The whole file, when it is a regular file of at most `maxBytes`.
Contents read(const QString& path, qint64 maxBytes = kDefaultMaxBytes);

/// `read`, with the file's signature when nothing changed the file while it
/// was read and its last change lay far enough back that any later one must
/// show in the signature (FileSignature::settledAt): whoever keeps the
/// content can tell by the signature alone whether it is still the file's.
struct Steady {
    Contents contents;
    std::optional<FileSignature> signature;
};
Steady readSteady(const QString& path, qint64 maxBytes = kDefaultMaxBytes);

/// The signature the file the path names has now; none for anything but a
/// regular file.
std::optional<FileSignature> signature(const QString& path);

/// `read` for a regular file already open for reading (the descriptor is
/// taken over and closed); `path` is left empty.
Contents readOpened(int fd, qint64 maxBytes = kDefaultMaxBytes);

/// Opens `file` for reading on the regular file the path names, for readers
/// that seek or map (program files). False, with `file` closed, for anything
/// else. The open never blocks: a FIFO swapped in meanwhile is refused too.
bool openForReading(QFile& file, const QString& path);

/// True for an existing regular file that may not be replaced: one we may
/// not write, or one without its owner's write permission, the Linux form of
/// the read-only attribute Windows honours even for an administrator (root
/// passes the access test alone).
bool isReadOnly(const QString& path);

/// Deletes the file the path names; false when nothing was deleted.
bool remove(const QString& path);

/// The names in the folder the path names (resolved), as QDir lists them.
QStringList entries(const QString& folder, QDir::Filters filters, QDir::SortFlags sort = QDir::NoSort,
                    const QStringList& nameFilters = {});

} // namespace StoredFile
