#pragma once

#include "common/failure/Trap.h"

#include <QString>

class QObject;

/// Failures that concern one file or one tool. The message keeps its own
/// first line ("INIファイル設定エラー", "ツール　セットエラー"); the file or
/// tool and the reason stand beneath it, so the driver knows what to mend.
namespace NamedFailure
{

/// Why a save failed, in words for the driver, from the errno it left.
QString SaveReason(int error);

/// The message, the name and the reason, one per line; an empty name or
/// reason is left out.
QString Text(const QString& message, const QString& name, const QString& reason);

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
