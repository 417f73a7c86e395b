// The converter as it is staged: a tool two folder levels below the main program.
#include "StagedProgram.h"
#include "common/text/Twips.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

using StagedConverter = testsupport::StagedProgram;

TEST_F(StagedConverter, StartsShowsItsWindowAndExitsCleanlyWithoutStartingTheMainProgram)
{
    const QString shot = dir.path() + u"/converter.png"_s;
    start(1500, shot, u"tool/Vantorm/Vantorm"_s);
    expectCleanEnd();

    // The window was up at its fixed size.
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), TwipsToPixels(8130));
    EXPECT_EQ(image.height(), TwipsToPixels(4590));

    // The close asked whether to start the main program and took the Esc
    // answer: the main program beside the tool folder did not run.
    EXPECT_FALSE(QFile::exists(at(u"Rovana.ini"_s)));
    EXPECT_FALSE(QFileInfo::exists(at(u"Data"_s)));
    // The converter keeps no settings and writes nothing of its own.
    EXPECT_EQ(QDir(at(u"tool/Vantorm"_s)).entryList(QDir::Files), QStringList{u"Vantorm"_s});
}

} // namespace
