/*
 * Runs a staged program as a child process from a temporary copy of its folder and checks how it
 * ends. SetUp makes the copy and strips the leftovers of other runs; a test then calls start() and
 * expectCleanEnd(), which share the process and the folder. TearDown kills a child that is still
 * running.
 */
#include "StagedProgram.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace testsupport
{

// Walks files only and makes folders from their paths, so an empty folder is not copied. With "/a"
// to "/b", "/a/tool/x" becomes "/b/tool/x". The first failure stops the walk and leaves a partial
// copy.
bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy never overwrites, so a file already at the target counts as a failure.
        if (!QFile::copy(source, target)) {
            return false;
        }
        QFile::setPermissions(target, QFile::permissions(source));
    }
    return true;
}

void StagedProgram::SetUp()
{
    const QString staged = QStringLiteral(ROVANA_PROGRAM_FOLDER);
    ASSERT_TRUE(QFile::exists(staged + u"/Rovana"_s)) << "build the Rovana target first";
    ASSERT_TRUE(dir.isValid());
    folder = dir.path() + u"/Rovana"_s;
    ASSERT_TRUE(copyTree(staged, folder));
    // A run of the build tree's own copy must not leak into this one.
    for (const QString& file :
         {u"Rovana.ini"_s, u"Error.log"_s, u"Mileage.ini"_s, u"Rovana.lock"_s, u"tool/Vantorm/Error.log"_s}) {
        QFile::remove(at(file));
    }
    // With the folder gone, a test that finds "Data" afterwards knows its own run made it.
    QDir(at(u"Data"_s)).removeRecursively();
}

void StagedProgram::TearDown()
{
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        // kill() does not wait; the child should be gone before the temporary folder is deleted
        // with the fixture.
        program.waitForFinished(testsupport::kEnginePatience);
    }
}

void StagedProgram::start(int closeAfterMs, const QString& grab, const QString& relative)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
    // Values inherited from the caller's shell are dropped, so a run closes itself or saves a
    // picture only when asked; 0 still counts as asked, a negative time does not.
    env.remove(u"ROVANA_SMOKE_EXIT_MS"_s);
    env.remove(u"ROVANA_SMOKE_GRAB"_s);
    if (closeAfterMs >= 0) {
        env.insert(u"ROVANA_SMOKE_EXIT_MS"_s, QString::number(closeAfterMs));
    }
    if (!grab.isEmpty()) {
        env.insert(u"ROVANA_SMOKE_GRAB"_s, grab);
    }
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    ASSERT_TRUE(QFile::exists(at(relative))) << relative.toStdString() << " is not staged";
    program.start(at(relative), {});
    ASSERT_TRUE(program.waitForStarted(testsupport::kEnginePatience));
}

void StagedProgram::expectCleanEnd()
{
    // A program that ended while the test's own event loop ran (a wait just
    // before) is finished already; waitForFinished says false for it.
    const bool finished =
        program.state() == QProcess::NotRunning || program.waitForFinished(testsupport::kEnginePatience);
    const std::string output = program.readAll().toStdString();
    ASSERT_TRUE(finished) << output;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.exitCode(), 0) << output;
    // For "tool/Vantorm/Vantorm" the log is sought in "tool/Vantorm", but the lock in the main
    // program's folder.
    const QString ownFolder = QFileInfo(program.program()).absolutePath();
    const QString errorLog = ownFolder + u"/Error.log"_s;
    EXPECT_FALSE(QFile::exists(errorLog)) << readCp932(errorLog).toStdString();
    EXPECT_FALSE(QFile::exists(at(u"Rovana.lock"_s))) << "the instance lock is given back";
}

} // namespace testsupport
