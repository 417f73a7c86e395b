#pragma once

#include "Platform.h"
#include "VbError.h"
#include "mDebug.h"

#include <QString>

#include <exception>
#include <utility>

/// The error convention of every procedure that traps its own failures: run
/// the body; on a failure write Error.log with the place, show one critical
/// message and return normally. Returns true when the body completed.
template <typename F>
bool Trap(const QString& place, const QString& message, F&& body) noexcept
{
    ErrObject err;
    try {
        std::forward<F>(body)();
        return true;
    } catch (const std::exception& e) {
        err = ErrFromException(e);
    } catch (...) {
        err = ErrObject{5, StandardErrorDescription(5), QString()};
    }
    WriteErrorLog(place, err);
    try {
        MsgBox(message, platform::MsgIcon::Critical);
    } catch (...) {
    }
    return false;
}

/// As Trap, but only logs (the INI enumerations and other silent traps).
template <typename F>
bool TrapLogOnly(const QString& place, F&& body) noexcept
{
    ErrObject err;
    try {
        std::forward<F>(body)();
        return true;
    } catch (const std::exception& e) {
        err = ErrFromException(e);
    } catch (...) {
        err = ErrObject{5, StandardErrorDescription(5), QString()};
    }
    WriteErrorLog(place, err);
    return false;
}

/// Runs the body and hands any failure to `onError` instead of logging
/// (for the few places that show the error number and log nothing).
template <typename F, typename E>
bool TrapWith(F&& body, E&& onError) noexcept
{
    ErrObject err;
    try {
        std::forward<F>(body)();
        return true;
    } catch (const std::exception& e) {
        err = ErrFromException(e);
    } catch (...) {
        err = ErrObject{5, StandardErrorDescription(5), QString()};
    }
    try {
        std::forward<E>(onError)(err);
    } catch (...) {
    }
    return false;
}
