/*
 * Checks the help pages as files in the source tree, without a window. Each page is read as code
 * page 932, its links are resolved against the disk, and the linked pages are collected so that
 * one without a link to it is found.
 */
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// resources/ is staged as the program folder, so a link that resolves here
// resolves in the program folder too.
QString helpFolder()
{
    return QStringLiteral(ROVANA_SOURCE_DIR) + u"/resources/Help"_s;
}

QStringList pages()
{
    return QDir(helpFolder()).entryList({u"*.html"_s}, QDir::Files, QDir::Name);
}

TEST(HelpPages, StartAtReadmeAndAvoidTheOldVersionsPageName)
{
    const QStringList names = pages();
    EXPECT_TRUE(names.contains(u"readme.html"_s));
    // The reset's old-version item deletes Help/help.html (letter case ignored).
    for (const QString& name : names) {
        EXPECT_NE(name.toLower(), u"help.html"_s);
    }
}

TEST(HelpPages, AreShiftJisWithTheSkinsLookAndEveryLinkResolves)
{
    // Captures the target without its anchor: "a.html#top" gives a.html. A colon or a leading #
    // prevents a match, which leaves out web addresses and jumps within a page.
    const QRegularExpression link(uR"((?:href|src)="([^"#:]+)(?:#[^"]*)?")"_s);
    // The start page counts as reached without a link.
    QStringList reached{u"readme.html"_s};
    for (const QString& name : pages()) {
        const QString path = helpFolder() + u'/' + name;
        const QString text = testsupport::readCp932(path);
        EXPECT_FALSE(text.contains(QChar::ReplacementCharacter)) << name.toStdString();
        EXPECT_TRUE(text.contains(u"charset=Shift_JIS"_s)) << name.toStdString();
        EXPECT_TRUE(text.contains(u"href=\"../Skin/Default/Template/style.css\""_s)) << name.toStdString();
        // Equal counts mean that no line feed stands without a carriage return.
        EXPECT_EQ(text.count(u'\n'), text.count(u"\r\n"_s)) << name.toStdString() << ": CR LF";
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            const QFileInfo info(QFileInfo(path).absolutePath() + u'/' + target);
            EXPECT_TRUE(info.isFile()) << name.toStdString() << " -> " << target.toStdString();
            if (target.endsWith(u".html"_s)) {
                reached << target;
            }
        }
    }
    // Needs the finished list, since a later page may link to an earlier one.
    for (const QString& name : pages()) {
        EXPECT_TRUE(reached.contains(name)) << name.toStdString() << " is linked from no page";
    }
}

} // namespace
