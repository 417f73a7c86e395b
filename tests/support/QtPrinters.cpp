/*
 * Writes Qt values to a stream in readable form for test failure messages. Strings, single
 * characters and byte arrays go through one escaping routine, so a control character looks the
 * same in each of them. Variants are sorted by their stored type and handed back to the overload
 * for that type, so lists nested in variants are printed by recursion. Dates and times use ISO
 * text.
 */
#include "QtPrinters.h"

#include <QMetaType>

#include <cstdio>

QT_BEGIN_NAMESPACE

namespace
{

void printEscaped(std::ostream* os, char32_t c)
{
    switch (c) {
    case U'\r':
        *os << "\\r";
        return;
    case U'\n':
        *os << "\\n";
        return;
    case U'\t':
        *os << "\\t";
        return;
    case U'"':
        *os << "\\\"";
        return;
    case U'\\':
        *os << "\\\\";
        return;
    default:
        break;
    }
    char hex[16];
    if (c < 0x20 || c == 0x7F) {
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(c));
        *os << hex;
    } else if ((c >= 0x80 && c < 0xA0) || (c >= 0xD800 && c < 0xE000)) {
        // C1 controls and lone surrogates show as their code.
        std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
        *os << hex;
    } else {
        const QString one = QString::fromUcs4(&c, 1);
        *os << one.toUtf8().constData();
    }
}

void printText(QStringView text, std::ostream* os)
{
    *os << '"';
    for (const char32_t c : text.toUcs4()) {
        printEscaped(os, c);
    }
    *os << '"';
}

} // namespace

void PrintTo(QStringView text, std::ostream* os)
{
    printText(text, os);
}

void PrintTo(const QString& text, std::ostream* os)
{
    printText(text, os);
}

void PrintTo(QChar c, std::ostream* os)
{
    char code[16];
    std::snprintf(code, sizeof code, " (U+%04X)", static_cast<unsigned>(c.unicode()));
    *os << '\'';
    printEscaped(os, c.unicode());
    *os << '\'' << code;
}

void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"';
    for (const char b : bytes) {
        // Plain char may be signed, so without the cast byte 0x82 would be negative and miss the
        // test below.
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0x80) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(u));
            *os << hex;
        } else {
            printEscaped(os, u);
        }
    }
    *os << '"';
}

void PrintTo(const QVariant& value, std::ostream* os)
{
    if (!value.isValid()) {
        *os << "QVariant()";
        return;
    }
    *os << "QVariant(" << value.typeName() << ", ";
    switch (value.typeId()) {
    case QMetaType::QString:
        PrintTo(value.toString(), os);
        break;
    case QMetaType::QByteArray:
        PrintTo(value.toByteArray(), os);
        break;
    case QMetaType::QStringList:
        PrintTo(value.toStringList(), os);
        break;
    case QMetaType::QVariantList:
        PrintTo(value.toList(), os);
        break;
    default:
        // Other types are shown through their string conversion, quotes included: an int 5 prints
        // as QVariant(int, "5"). A type without such a conversion prints "..." after its name.
        if (value.canConvert<QString>()) {
            PrintTo(value.toString(), os);
        } else {
            *os << "...";
        }
        break;
    }
    *os << ')';
}

// An invalid date formats as an empty string, so it is shown by its type name instead.
void PrintTo(QDate date, std::ostream* os)
{
    *os << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string("QDate()"));
}

void PrintTo(QTime time, std::ostream* os)
{
    *os << (time.isValid() ? time.toString(Qt::ISODateWithMs).toStdString() : std::string("QTime()"));
}

void PrintTo(const QDateTime& when, std::ostream* os)
{
    *os << (when.isValid() ? when.toString(Qt::ISODateWithMs).toStdString() : std::string("QDateTime()"));
}

QT_END_NAMESPACE
