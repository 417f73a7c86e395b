#pragma once

#include <QString>

class IniDocument;
class QObject;

/// Why a stored text file in the INI form (code page 932, CR LF lines: the
/// vehicle data file, the record logs, the converter's old logs) cannot be
/// read as it was written, in words for the driver.
///
/// What is looked for: a folder or a special file in its place, a file too
/// large, no permission or a read error, bytes no text file holds (NUL),
/// text in another encoding (UTF-16, UTF-8), a last line cut short and
/// bytes that are no code page 932.
namespace TextDamage
{

/// How the file is laid out, which tells a file cut short from one whose
/// last line has no line break.
enum class Layout {
    /// Sections of keys of their own (the vehicle data file).
    Sections,
    /// Records the program writes with the same keys (the record logs and
    /// the converter's old logs).
    Records,
};

/// The encoding the bytes of a text file are in: code page 932 first,
/// UTF-8 only when the bytes cannot be CP932 text (Of says which).
enum class Encoding { Cp932, Utf8, Utf16 };
Encoding EncodingOf(const QByteArray& bytes);

/// The damage of `file` as the INI layer reads it: from the bytes its cache
/// holds, read no second time. Empty when it reads as written (a missing
/// file is an empty one, and so is a file of no bytes).
QString Of(const QString& file, Layout layout);

/// The same for a file read into `doc`.
QString OfDocument(const IniDocument& doc, Layout layout);

/// Why a file that is there cannot be read: a folder in its place, a
/// FIFO or device, a link leading round in a circle, no permission.
QString NotAFileReason(const QString& file);
/// Why a file larger than every reader takes is not read.
QString TooLargeReason();

/// The reason for a file that ends before what its writer always writes
/// (a reader that knows its writer tells so), and for an empty one.
QString CutShortReason();
QString EmptyReason();

/// Says what could not be read: Error.log with `place`, and a critical
/// message of `message`, the file and `problem` on three lines.
void Report(const QString& place, const QString& message, const QString& file, const QString& problem,
            QObject* owner = nullptr);

/// Warns once that `file`, a settings or item file of sections, reads but
/// not as it was written: `what`, the file, the reason and `consequence` on
/// four lines. Says nothing of a file that is missing, unreadable (its
/// reader says that) or whole. True when it warned.
bool SayIfDamaged(const QString& what, const QString& file, const QString& consequence);

/// Of() for a sections file, or else EmptyReason() for a file there that
/// holds nothing but blanks: why the file is of no use; empty when it is.
QString UnusableReason(const QString& file);

/// SayIfDamaged, and the same warning for a file that cannot be read at all
/// (a folder, a FIFO, a link leading round in a circle, no permission, too
/// large) or is empty: for a file no other reader says anything of.
bool SayIfUnusable(const QString& what, const QString& file, const QString& consequence);

} // namespace TextDamage
