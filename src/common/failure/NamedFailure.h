#pragma once

#include "common/failure/Trap.h"

#include <QString>

#include <optional>

class QObject;

/// Failures that concern one file or one tool. The message keeps its own
/// first line ("INIファイル設定エラー", "ツール　セットエラー"); the file or
/// tool and the reason stand beneath it, so the driver knows what to mend.
namespace NamedFailure
{

/// Why a save failed, in words for the driver, from the errno it left.
QString SaveReason(int error);
/// The same, nothing for an errno without words of its own; for a message
/// that already says the save failed and needs only the why.
std::optional<QString> KnownSaveReason(int error);
/// A size for the driver, in whole mebibytes: "64 MB".
QString Megabytes(qint64 bytes);
/// Why a file is not saved that would pass `maxBytes`, what its readers
/// take (EFBIG says it for every reader's bound).
QString PastBoundReason(qint64 maxBytes);
/// "（エラー番号 N）": the errno of a failure that has no words of its own.
QString ErrorNumberText(int error);

/// The message, the name and the reason, one per line; an empty name or
/// reason is left out.
QString Text(const QString& message, const QString& name, const QString& reason);

/// The reason a refused save or booking gives the driver, as its error
/// carries it: the description of a SaveError (31036) or BookingRefused
/// (32001) raised with one of its own (which names the file: a lock and who
/// holds it, another writer, a link out of the program folder, a full disk,
/// a read-only file, an interrupted save just finished). Empty for any other
/// failure, whose description is for Error.log alone.
QString Refusal(const ErrObject& err);

/// What a trap's box shows: the procedure's own text first, the refusal
/// beneath it when the failure has one. Every trap of the program shows its
/// failure through this (ReportFailure).
QString TrapText(const QString& message, const ErrObject& err);

/// A file as a message names it: its whole path, absolute, so that with
/// several vehicles the driver can tell which "Mileage.log" is meant and
/// find it, as the lock messages name their folder.
QString FileShown(const QString& file);

/// The description of a failed save of `file`: the file (FileShown), and
/// the reason beneath it, as the damage messages give them.
QString SaveFailure(const QString& file, const QString& reason);

/// What Error.log gives of the failure: its description as raised, or
/// followed by the name in parentheses (a damage a reader found, whose
/// description names no file).
enum class Logged { AsRaised, NamingFile };

/// Writes Error.log with the place and shows the message with the name and
/// the failure's description beneath, with the critical icon, over `owner`
/// when given. True when shown.
bool Report(const QString& place, const QString& message, const QString& name, const ErrObject& err,
            QObject* owner = nullptr, Logged logged = Logged::AsRaised);

/// As Report, but the message is shown once per run for that message and
/// name; later failures of the same kind are only logged (a settings file
/// written at every close, a tool scanned at every start).
bool ReportOnce(const QString& place, const QString& message, const QString& name, const ErrObject& err);

/// True when this message for this name was already shown in this run.
bool Said(const QString& message, const QString& name);

/// Forgets what was shown (a new run, in tests).
void Clear();

/// The trap of a procedure whose failures concern one file or tool: as Trap,
/// with ReportOnce.
template <typename F>
bool TrapOnce(const QString& place, const QString& message, const QString& name, F&& body) noexcept
{
    return TrapWith(std::forward<F>(body),
                    [&](const ErrObject& err) { ReportOnce(place, message, name, err); });
}

} // namespace NamedFailure
