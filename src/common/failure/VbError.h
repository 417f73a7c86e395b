#pragma once

#include <QString>

#include <cstdint>
#include <exception>

/// The values of one failure, as every error handler logs and reports them.
struct ErrObject {
    int32_t Number = 0;
    QString Description;
    QString Source;
};

/// Standard error numbers that the system raises and tests for.
namespace vberr
{
inline constexpr int32_t InvalidCall = 5;
inline constexpr int32_t Overflow = 6;
inline constexpr int32_t SubscriptOutOfRange = 9;
inline constexpr int32_t TypeMismatch = 13;
inline constexpr int32_t BadFileName = 52;
inline constexpr int32_t FileNotFound = 53;
inline constexpr int32_t PermissionDenied = 70;
inline constexpr int32_t PathFileAccess = 75;
inline constexpr int32_t PathNotFound = 76;
inline constexpr int32_t ObjectRequired = 424;
inline constexpr int32_t InvalidPicture = 481;
inline constexpr int32_t SaveError = 31036;
/// A booking the purchase list refuses; its description is the message for
/// the driver.
inline constexpr int32_t BookingRefused = 32001;
} // namespace vberr

/// The runtime's standard description of an error number (Japanese), or a
/// generic text for a number it does not know.
QString StandardErrorDescription(int32_t number);

/// A failure carried up to the procedure that traps it.
class VbError final : public std::exception
{
public:
    explicit VbError(ErrObject err) : m_err(std::move(err)) {}
    const ErrObject& err() const noexcept { return m_err; }
    const char* what() const noexcept override { return "VbError"; }

private:
    ErrObject m_err;
};

/// Throws a VbError; an empty description takes the standard one and an
/// empty source the program's title.
[[noreturn]] void Raise(int32_t number, const QString& description = {}, const QString& source = {});

/// The error value of any exception caught by a trap.
ErrObject ErrFromException(const std::exception& e);
