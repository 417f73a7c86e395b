#pragma once

// How GoogleTest shows Qt values in a failure: text as text, bytes with C
// escapes, lists element by element. Without these it prints a QString or
// QChar as its raw bytes ("2-byte object <09-59>") and a QByteArray as a
// list of chars. Every test source includes this header (the test support
// library's compile options), so no failure prints Qt values as memory.
//
// GoogleTest finds a PrintTo by argument-dependent lookup: each is declared
// in the namespace of its type, Qt's own (the global one unless Qt was
// built with QT_NAMESPACE).

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>
#include <QVariant>

#include <gtest/gtest-printers.h>

#include <ostream>

QT_BEGIN_NAMESPACE

/// "text" in UTF-8, with \r, \n, \t, \", \\ and other control characters escaped.
void PrintTo(QStringView text, std::ostream* os);
void PrintTo(const QString& text, std::ostream* os);
/// 'c' (U+XXXX) with the character escaped as in text.
void PrintTo(QChar c, std::ostream* os);
/// "bytes" with C escapes: \r, \n, \t, \", \\, and \xHH for every byte below
/// 0x20 or from 0x7F (CP932's lead bytes among them).
void PrintTo(const QByteArray& bytes, std::ostream* os);
/// QVariant(type, value), the value printed as its own kind prints.
void PrintTo(const QVariant& value, std::ostream* os);
void PrintTo(QDate date, std::ostream* os);
void PrintTo(QTime time, std::ostream* os);
void PrintTo(const QDateTime& when, std::ostream* os);

/// {a, b, c}, each element as it prints (QStringList is QList<QString>).
template <typename T> void PrintTo(const QList<T>& list, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        *os << (i == 0 ? "" : ", ");
        ::testing::internal::UniversalPrint(list.at(i), os);
    }
    *os << '}';
}

QT_END_NAMESPACE
