// Finding tool files in the tool folder and planning how they start.
#include "common/failure/VbError.h"
#include "support/TestEnv.h"
#include "ticker/ToolLauncher.h"
#include "ticker/ToolScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace
{

// Each test gets its own temporary folder, which goes with the fixture object. The helpers return
// the path they wrote, in the form the tests compare with the scan's result.
class ToolFolder : public ::testing::Test
{
protected:
    QString make(const QString& relative, const QByteArray& bytes = "x")
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        testsupport::writeBytes(path, bytes);
        return path;
    }
    // Copies the running test program itself, so the file holds a real executable of this platform
    // whatever its name says.
    QString nativeProgram(const QString& relative)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::copy(QCoreApplication::applicationFilePath(), path);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ToolFolder, TakesTheFirstCandidateOfEachFolderInNameOrder)
{
    // b is made before a, so the expected order cannot come from the order of creation. b.exe also
    // keeps b.js out of the list, since a folder yields one tool at most.
    const QString both = make(u"b/b.exe"_s);
    make(u"b/b.js"_s);
    const QString js = make(u"a/a.js"_s);
    make(u"c/other.js"_s);                 // named after nothing: no tool, no number
    QDir(dir.path()).mkpath(u"d/d.hta"_s); // a folder of the name is no tool file
    const QString dVbs = make(u"d/d.vbs"_s);
    // The program without an extension wins over e.js beside it.
    const QString native = nativeProgram(u"e/e"_s);
    make(u"e/e.js"_s);
    make(u"f/f"_s, "#!/bin/sh\n"); // not a program: the scripts' turn
    const QString vbs = make(u"f/f.vbs"_s);
    EXPECT_EQ(tools::findToolFiles(dir.path()), (QStringList{js, both, dVbs, native, vbs}));
}

// A tool folder copied from Windows: names in any letter case are found,
// under their own names, and a FIFO of a tool's name is never opened.
TEST_F(ToolFolder, NamesInAnotherCaseAreFoundAndAFifoIsNoTool)
{
    const QString hta = make(u"Tool/Clock/CLOCK.HTA"_s);
    QDir().mkpath(dir.filePath(u"Tool/Pipe"_s));
    // Opening a FIFO for reading blocks until a writer comes, so a scan that opened this one would
    // hang the test. The scan has to pass over it and take pipe.VBS from the same folder.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(u"Tool/Pipe/Pipe.js"_s)).constData(), 0644), 0);
    const QString pipeVbs = make(u"Tool/Pipe/pipe.VBS"_s);
    EXPECT_EQ(tools::findToolFiles(dir.filePath(u"tool"_s)), (QStringList{hta, pipeVbs}));
}

TEST_F(ToolFolder, MissingFolderFails)
{
    // A missing folder is an error, which keeps it apart from a folder without tools.
    EXPECT_THROW(tools::findToolFiles(dir.filePath(u"none"_s)), VbError);
}

TEST_F(ToolFolder, FileTypeIsTheLowerCaseExtensionOrAProgramsOwnKind)
{
    // The type is taken from the name, here "JS" turned into "js".
    EXPECT_EQ(tools::toolFileType(u"/p/tool/A/A.JS"_s), u"js"_s);
    // Only a dot in the file's own name counts: the one in "to.ol" must not give the type
    // "ol/A/A".
    EXPECT_EQ(tools::toolFileType(u"/p/to.ol/A/A"_s), QString());
    // A program named after a folder with dots in its name is still a program.
    for (const QString& name : {u"News.v2"_s, u"Check.js"_s}) {
        // By name alone these would have the types "v2" and "js". Their content makes them
        // programs, so the type is empty and the plan starts them directly, without asking for a
        // helper.
        const QString program = nativeProgram(name + u'/' + name);
        EXPECT_TRUE(tools::findToolFiles(dir.path()).contains(program));
        EXPECT_EQ(tools::toolFileType(program), QString()) << name.toStdString();
        const tools::LaunchPlan p = tools::planLaunch(program, {}, [](const QString&) { return QString(); });
        EXPECT_EQ(p.program, program) << name.toStdString();
        EXPECT_TRUE(p.failure.isEmpty()) << p.failure.toStdString();
    }
}

TEST(Shebang, InterpreterAndOneArgument)
{
    EXPECT_EQ(tools::shebang("#!/usr/bin/env node\nx"), (QStringList{u"/usr/bin/env"_s, u"node"_s}));
    EXPECT_EQ(tools::shebang("#! /bin/sh\r\n"), (QStringList{u"/bin/sh"_s}));
    // Everything after the interpreter stays one argument, as Linux passes it, so "-u -B" is not
    // split in two.
    EXPECT_EQ(tools::shebang("#!/usr/bin/python3 -u -B\n"), (QStringList{u"/usr/bin/python3"_s, u"-u -B"_s}));
    EXPECT_TRUE(tools::shebang("// no line\n").isEmpty());
    // A line that names no interpreter gives the same empty list as a file without the line.
    EXPECT_TRUE(tools::shebang("#!\n").isEmpty());
}

TEST_F(ToolFolder, LaunchPlansAreArgumentLists)
{
    const QString script = make(u"s/s.js"_s, "#!/usr/bin/env node\n/*ScriptInfo\n*/\n");
    const QString bare = make(u"n/n.vbs"_s, "' no interpreter\n");
    const QString exe = make(u"w/w.exe"_s, "MZ");
    const QString hta = make(u"h/h.hta"_s, "<html>");
    const QString native = nativeProgram(u"p/p"_s);
    const QString odd = make(u"q/q.txt"_s);
    // The lookup is passed in, so the plans do not depend on whether this machine has Wine.
    const auto withWine = [](const QString& name) {
        return name == u"wine"_s ? u"/usr/bin/wine"_s : QString();
    };
    const auto noWine = [](const QString&) { return QString(); };

    tools::LaunchPlan p = tools::planLaunch(script, {u"/T"_s}, noWine);
    EXPECT_EQ(p.program, u"/usr/bin/env"_s);
    // The order is the interpreter's own argument, then the script, then the caller's options.
    EXPECT_EQ(p.arguments, (QStringList{u"node"_s, script, u"/T"_s}));
    EXPECT_EQ(p.workingFolder, dir.filePath(u"s"_s));
    EXPECT_TRUE(p.failure.isEmpty());

    // Wine being present does not help a script without an interpreter line: the plan has a
    // failure and no program.
    p = tools::planLaunch(bare, {}, withWine);
    EXPECT_EQ(p.failure, tools::kNoScriptHost);
    EXPECT_TRUE(p.program.isEmpty());

    // "a b" stays one list element, so the space needs no quoting.
    p = tools::planLaunch(exe, {u"a b"_s}, withWine);
    EXPECT_EQ(p.program, u"/usr/bin/wine"_s);
    EXPECT_EQ(p.arguments, (QStringList{exe, u"a b"_s}));
    EXPECT_EQ(tools::planLaunch(exe, {}, noWine).failure, tools::kNoWine);

    // An HTML application needs no Wine; the plan only asks for the web window.
    EXPECT_TRUE(tools::planLaunch(hta, {}, noWine).webWindow);

    p = tools::planLaunch(native, {}, noWine);
    EXPECT_EQ(p.program, native);
    EXPECT_TRUE(p.arguments.isEmpty());

    EXPECT_EQ(tools::planLaunch(odd, {}, noWine).failure, tools::kUnknownTool);
}

} // namespace
