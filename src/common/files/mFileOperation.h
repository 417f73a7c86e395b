#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

/// File and folder tests, copy and delete, taking paths apart and building
/// them, opening a target on the desktop and listing files.
///
/// Paths are native absolute Linux paths with "/" as the separator; the
/// Windows rules these procedures come from are carried over as each comment
/// says. Existence tests, copies and deletes find data copied from Windows in
/// another letter case through ResolvePath (StoredPath.h). Nothing here logs
/// or shows a message: results report failure, and FolderDelete raises.
namespace mFileOperation
{

/// Attribute bit that marks a path given to GetRelativePath as a folder.
inline constexpr int32_t FILE_ATTRIBUTE_DIRECTORY = 16;

/// Result codes of FileDelete and FileCopy. Where a failure has a Windows
/// counterpart its Windows code is returned, so callers and logs see the
/// numbers the Windows program gave; any other failure returns its errno.
namespace ErrorCode
{
inline constexpr int32_t FileNotFound = 2;   // ENOENT, the file itself missing
inline constexpr int32_t PathNotFound = 3;   // ENOENT/ENOTDIR in the folders above
inline constexpr int32_t AccessDenied = 5;   // EACCES, EPERM, EISDIR, EROFS, read-only file
inline constexpr int32_t AlreadyExists = 80; // EEXIST, destination kept (failIfExists)
} // namespace ErrorCode

/// True when a file or a folder exists at the path; False for an empty path.
bool FileExists(const QString& path);
/// True only when a folder exists at the path.
bool FolderExists(const QString& path);

/// Deletes one file: 0, or an ErrorCode / errno. A file without the owner's
/// write permission counts as read-only and is refused with 5, as Windows
/// refuses a read-only file (Linux alone would delete it); a folder gives 5.
int32_t FileDelete(const QString& path);

/// Copies one file: 0, or an ErrorCode / errno. With failIfExists an existing
/// destination is kept and 80 is returned; otherwise it is replaced unless it
/// is read-only (5). The destination is written atomically, so a failed copy
/// never leaves a half-written file, and takes the source's permissions.
int32_t FileCopy(const QString& source, const QString& destination, bool failIfExists);

/// Deletes the folder with everything in it. Without force a read-only file
/// inside stops the delete before anything is removed. Raises 76 (path not
/// found) for a missing folder and 70 (permission denied) when something
/// cannot be deleted. Wildcards are not expanded: the path names one folder.
void FolderDelete(const QString& path, bool force);

/// The folder part: the text before the last "/". A file in the root
/// ("/x") gives "/", so callers appending "/" and a name still get a valid
/// path. No "/" gives the empty text. There are no drives: a ":" is an
/// ordinary character. "/data/car/car.rvd" gives "/data/car"; "/data/car/"
/// gives "/data/car".
QString GetParentFolder(const QString& path);

/// The last component: the text after the last "/" that is followed by more
/// text; a path ending in "/" gives its last folder with that "/" ("/a/b/"
/// gives "b/"); a text without "/" is returned whole.
QString GetFileName(const QString& path);

/// The path without the extension of its last component: from the last "."
/// of the last component, where no blank follows that ".", to the end.
/// "/a/Car.rvd" gives "/a/Car". A name that begins with "." counts as all
/// extension, as on Windows ("/a/.ini" gives "/a/").
QString RemoveExtension(const QString& path);

/// The text after the last "." anywhere in the path, possibly in a folder
/// ("/a.b/c" gives "b/c"); empty when there is none.
QString GetExtension(const QString& path);

/// The text between enclosing double quotes; empty when the text is not so
/// enclosed (a lone quote too).
QString UnquotePath(const QString& text);

/// The path shortened for display to at most maxLength characters: the
/// beginning as far as it fits, "...", and the last component with its
/// leading "/"; when even "..." and that component do not fit, the
/// component is cut and ends in "...". A path that fits, or a maxLength
/// below 1, is returned unchanged.
QString CompactPath(const QString& path, int32_t maxLength);

/// The relative path from `fromPath` to `toPath`, in the STORED Windows form
/// (backslashes), because its callers store it: ".", ".\Data", "..\Other",
/// "..\..\a\b.rvd". An attribute with FILE_ATTRIBUTE_DIRECTORY marks a path
/// as a folder; otherwise the from path's last component is a file name and
/// is dropped. Both paths are cleaned lexically and compared with letter
/// case (Linux names are case-sensitive). Empty when either path is not
/// absolute, or the result is longer than 260 characters.
QString GetRelativePath(const QString& fromPath, int32_t fromAttributes, const QString& toPath,
                        int32_t toAttributes);

/// The path with "." components removed, ".." applied (never above "/") and
/// doubled "/" merged; a trailing "/" is kept. Empty for an empty path.
/// Only "/" separates: a stored path with backslashes goes through
/// StoredPath::toNative instead.
QString GetCanonicalPath(const QString& path);

/// Creates the folder and every missing folder above it; True when it
/// exists afterwards. Appends "/" to the caller's path when it lacks one.
/// Folders that exist in another letter case are reused.
bool MakeFolder(QString& path);

/// Opens a target on the desktop through platform::ui().openExternal: a
/// file in its default application, a folder in the file manager, an http
/// or https link in the browser. Returns 42 (a value above 32) on success
/// and 0 on failure. Never starts a program named by data: executable files
/// (an execute bit, or a launcher or Windows program extension such as
/// ".desktop", ".exe", ".sh"), other URL schemes and missing files give 0.
/// The desktop chooses the opened program's working folder.
int32_t ShellOpen(const QString& target);

/// The names of the normal files in `folder` + `pattern` (callers pass a
/// folder ending in "/" and a pattern such as "*.xml"), in the order the
/// file system gives them. The pattern is a Windows wildcard: "*" and "?",
/// letter case ignored, "*.*" matching every name. Hidden files (names
/// beginning with "."), folders and special files are left out. When
/// nothing matches the result is one empty element.
QStringList GetFileList(const QString& folder, const QString& pattern);

} // namespace mFileOperation

using namespace mFileOperation;
