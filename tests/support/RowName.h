#pragma once

#include <QString>

#include <ostream>
#include <string>

namespace testsupport
{

inline void PrintText(const char* text, std::ostream* os)
{
    *os << (text ? text : "");
}
inline void PrintText(const std::string& text, std::ostream* os)
{
    *os << text;
}
inline void PrintText(const QString& text, std::ostream* os)
{
    *os << text.toStdString();
}
inline void PrintText(const char16_t* text, std::ostream* os)
{
    PrintText(text ? QString::fromUtf16(text) : QString(), os);
}

/// Prints a table row of a parameterised test as its name (its `name`, or
/// else its `label`), so the test list ("# GetParam() = ...") and failures
/// say which row ran. A row type hands itself over from its own PrintTo:
///     void PrintTo(const ReadRow& row, std::ostream* os) { testsupport::PrintRowName(row, os); }
template <class Row> void PrintRowName(const Row& row, std::ostream* os)
{
    if constexpr (requires { row.name; }) {
        PrintText(row.name, os);
    } else {
        PrintText(row.label, os);
    }
}

} // namespace testsupport
