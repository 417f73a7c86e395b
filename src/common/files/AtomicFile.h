#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/types.h>

class FolderHandle;
class QIODevice;

/// Every rewrite of a stored file goes here: the new content is written to a
/// temporary file in the same folder and renamed over the original, so a
/// crash midway never leaves a half-written file.
///
/// A save through a symbolic link replaces the link's target, never the
/// link, while that target lies in the program folder or below the link's
/// own folder (saveTarget); any other link is refused.
/// Each save has a temporary name of its own (the process id and a random
/// part in it), so two writers of one file never take each other's; the
/// writer holds a lock on it until the rename, by which a sweep tells a live
/// save from the leftover of a killed one.
namespace AtomicFile
{

/// The file a save of `path` replaces: the end of its chain of symbolic
/// links, or the path itself when it is no link. Empty, with errno, for a
/// loop and for a link whose end does not exist (ELOOP), so that nothing is
/// ever created through a dangling link (a link of a restored archive that
/// points outside), and for a link whose end lies neither in the program
/// folder nor below the link's own folder (EXDEV): a save never reaches a
/// file outside through a link.
QString saveTarget(const QString& path);

/// A temporary name beside `target` that no other save uses: hidden, with
/// the form isTempName recognises. The file is not created.
QString newTempPath(const QString& target);
/// The same for a file name without folder: the name of the temporary.
QString newTempName(const QString& fileName);

/// True for a file name (without folder) of the form newTempPath gives.
bool isTempName(const QString& fileName);

/// Writes through `writer` (which returns false on failure) and replaces the
/// target, then syncs its folder so that the rename survives a power cut.
/// The target is the file the path names in any letter case (ResolvePath).
/// A read-only target (EACCES) and one that is no regular file (EISDIR,
/// EINVAL) are refused before anything is written. On any failure the old
/// file is left intact and the temporary removed. The rewrite itself is
/// saveIn's, in the target's folder.
bool save(const QString& path, const std::function<bool(QIODevice&)>& writer);

bool writeFile(const QString& path, const QByteArray& data);

/// What fills the temporary file of a save: writes to the descriptor and
/// returns false, with errno, on failure.
using Fill = std::function<bool(int fd)>;

/// The one way a save makes its new file, for every writer: a temporary file
/// of a name of its own (newTempName) beside `name` in `folder`, created
/// anew without following a link, locked against a sweep, filled, synced
/// and given `mode` (0 leaves the mode it was created with). The failures
/// of failNextSaves strike here. Returns the descriptor, which holds the
/// lock until it is closed, and the temporary's name in `temp`; -1, with
/// errno and nothing left behind, on failure. `name` must be a plain name.
int writeTemp(const FolderHandle& folder, const QString& name, mode_t mode, const Fill& fill,
              QByteArray& temp);

/// Renames the temporary `temp` (of writeTemp, open as `fd`) over `name` in
/// `folder`, the entry itself, never what a link there names; closes `fd`
/// and syncs the folder so that the rename survives a power cut. On failure
/// the temporary is removed and the old file left as it was.
bool replaceWithTemp(const FolderHandle& folder, const QByteArray& temp, const QString& name, int fd);

/// writeTemp, then replaceWithTemp: the whole rewrite of `name` in `folder`,
/// without any of the callers' checks.
bool saveIn(const FolderHandle& folder, const QString& name, mode_t mode, const Fill& fill);

/// Writes `data` as the regular file the path names, never through a link:
/// the name is replaced or created in its own folder only, and a name that
/// is a link (errno ELOOP), a folder or anything else is refused. For what
/// the program writes of its own accord (a log made or brought up to date
/// when a vehicle opens), where no driver asked for a save through a link.
bool writeFileNoFollow(const QString& path, const QByteArray& data);

/// Writes `data` as the regular file the path names, for a file the program
/// makes anew each time and that no driver keeps (a generated page, the
/// style sheet copied beside the pages): a link of that name is replaced by
/// the file and its target never touched; a folder or anything else but a
/// regular file is refused.
bool writeOwnFile(const QString& path, const QByteArray& data);

/// Syncs a folder so that a rename or a removal in it survives a power cut;
/// true also on a file system that cannot sync folders.
bool syncFolder(const QString& folder);

/// Why `target` may not be replaced, as an errno, or 0: EACCES for a
/// read-only file, EISDIR for a folder, EINVAL for a FIFO or a device.
int refusal(const QString& target);

/// Puts a finished temporary file (named by newTempPath, beside `target`) in
/// place of `target` by the rename and folder sync every save ends with, for
/// writers that fill the temporary file themselves. With mustBeNew an
/// existing target is never replaced. On failure the temporary file is
/// removed and the target left as it was.
bool commit(const QString& temp, const QString& target, bool mustBeNew);

/// Removes the temporary files that killed saves left in the folder. A file
/// a save is writing now, in this process or another, is left alone.
void removeLeftovers(const QString& folder);

/// removeLeftovers for the folder of `file`, the first time this process
/// opens a file there; later calls for that folder cost a lookup.
void sweepFolderOf(const QString& file);

/// The next `count` saves, after the next `after` ones, fail as on a full
/// disk, after creating their temporary file; for tests of what callers do
/// when a save fails.
void failNextSaves(int count, int after = 0);

} // namespace AtomicFile
