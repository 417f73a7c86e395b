/*
 * Pins the text that GoogleTest prints for Qt strings, bytes, lists and variants, so that a failed
 * comparison can be read.
 */
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// A failure shows Qt values as they read, never as memory (support/QtPrinters.h).
TEST(QtPrinters, ShowValuesAsTheyRead)
{
    using ::testing::PrintToString;
    EXPECT_EQ(PrintToString(u"変更\r\n\t\"a\\\x01"_s), "\"変更\\r\\n\\t\\\"a\\\\\\x01\"");
    EXPECT_EQ(PrintToString(QChar(u'変')), "'変' (U+5909)");
    // Bytes are shown one by one and not decoded: 0x83 becomes a hex escape, while 0x5C is a
    // backslash and is doubled.
    EXPECT_EQ(PrintToString(QByteArray("[S]\r\nK=\x83\x5C\n")), "\"[S]\\r\\nK=\\x83\\\\\\n\"");
    // The length is given because the constructor would otherwise stop at the zero byte.
    EXPECT_EQ(PrintToString(QByteArray("a\0b", 3)), "\"a\\x00b\"");
    EXPECT_EQ(PrintToString(QStringList{u"a"_s, u"b"_s}), "{\"a\", \"b\"}");
    EXPECT_EQ(PrintToString(QList<int>{1, 2}), "{1, 2}");
    EXPECT_EQ(PrintToString(QList<QByteArray>{"x\r"}), "{\"x\\r\"}");
    EXPECT_EQ(PrintToString(QVariant(5)), "QVariant(int, \"5\")");
    EXPECT_EQ(PrintToString(QVariant(QByteArray("\x83"))), "QVariant(QByteArray, \"\\x83\")");
    EXPECT_EQ(PrintToString(QVariant(QStringList{u"a"_s})), "QVariant(QStringList, {\"a\"})");
    EXPECT_EQ(PrintToString(QVariant()), "QVariant()");
}

} // namespace
