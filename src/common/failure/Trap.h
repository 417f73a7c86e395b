#pragma once

#include "common/failure/Platform.h"
#include "common/failure/VbError.h"
#include "common/failure/mDebug.h"

#include <QString>

#include <exception>
#include <optional>
#include <utility>

/// Runs the body; the error value of the failure it raised, if any.
template <typename F> std::optional<ErrObject> CatchFailure(F&& body) noexcept
{
    try {
        std::forward<F>(body)();
        return std::nullopt;
    } catch (const std::exception& e) {
        return ErrFromException(e);
    } catch (...) {
        return ErrObject{5, StandardErrorDescription(5), QString()};
    }
}

/// The second half of a trap: writes Error.log with the place and shows the
/// critical message, over `owner` when given. A refused save or booking has
/// its reason (and its file) beneath the message (NamedFailure::TrapText).
void ReportFailure(const QString& place, const QString& message, const ErrObject& err,
                   QObject* owner = nullptr) noexcept;

/// The error convention of every procedure that traps its own failures: run
/// the body; on a failure write Error.log with the place, show one critical
/// message and return normally. Returns true when the body completed.
template <typename F> bool Trap(const QString& place, const QString& message, F&& body) noexcept
{
    const std::optional<ErrObject> err = CatchFailure(std::forward<F>(body));
    if (err) {
        ReportFailure(place, message, *err);
    }
    return !err;
}

/// As Trap, but only logs (the INI enumerations and other silent traps).
template <typename F> bool TrapLogOnly(const QString& place, F&& body) noexcept
{
    const std::optional<ErrObject> err = CatchFailure(std::forward<F>(body));
    if (err) {
        WriteErrorLog(place, *err);
    }
    return !err;
}

/// Runs the body and hands any failure to `onError` instead of logging
/// (for the few places that show the error number and log nothing).
template <typename F, typename E> bool TrapWith(F&& body, E&& onError) noexcept
{
    const std::optional<ErrObject> err = CatchFailure(std::forward<F>(body));
    if (err) {
        try {
            std::forward<E>(onError)(*err);
        } catch (...) {
        }
    }
    return !err;
}
