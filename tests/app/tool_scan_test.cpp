// The main program's tool scan over the tools the build stages.
#include "shell/ui/fMain.h"
#include "support/ShellFixture.h"
#include "support/TestEnv.h"
#include "ticker/ui/cExtension.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// Each test gets its own program folder and main window. The base fixture sets up the folder and
// the shell state is reset before the window is built; teardown runs in the reverse order.
class StagedTools : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        testsupport::ResetShellState();
        window = std::make_unique<fMain>();
    }
    void TearDown() override
    {
        // The window goes first, while the shell state and folder it was built on still exist.
        window.reset();
        testsupport::ReleaseShellState();
        ProgramFolderTest::TearDown();
    }

    std::unique_ptr<fMain> window;
};

TEST_F(StagedTools, ScanListsTheStagedConverterWithItsNameAndVersion)
{
    const QString staged = QStringLiteral(ROVANA_PROGRAM_FOLDER "/tool/Vantorm/Vantorm");
    ASSERT_TRUE(QFile::exists(staged)) << "build the Vantorm target first";
    QDir().mkpath(path(u"tool/Vantorm"_s));
    ASSERT_TRUE(QFile::copy(staged, path(u"tool/Vantorm/Vantorm"_s)));

    // The copy must be in place by now: the tools are already listed once the constructor returns,
    // with no separate scan call.
    cExtension manager(*window);
    ASSERT_EQ(manager.Tools().Count(), 1);
    // The list counts from 1, so the only tool is item 1, and its menu entry is likewise
    // mnuTools[1].
    const cExTool& tool = manager.Tools().Item(1);
    EXPECT_EQ(tool.FileName(), path(u"tool/Vantorm/Vantorm"_s));
    EXPECT_EQ(tool.Title(), u"Vantorm"_s);
    EXPECT_EQ(tool.Version(), u"1.00.0000"_s);
    EXPECT_EQ(tool.Description(), u"Rovana 0.7x系ログ変換ツール"_s);
    EXPECT_TRUE(tool.Menu());
    EXPECT_EQ(window->mnuTools[1]->text(), u"Vantorm"_s);
    EXPECT_TRUE(window->mnuTools[1]->isVisible());
    EXPECT_TRUE(ui->messages.empty());
}

} // namespace
