#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

/// A copy of the staged program folder, so the run writes nothing into the build.
bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target)) {
            return false;
        }
        QFile::setPermissions(target, QFile::permissions(source));
    }
    return true;
}

TEST(StagedProgram, StartsShowsItsMainWindowAndExitsCleanly)
{
    const QString staged = QStringLiteral(ROVANA_PROGRAM_FOLDER);
    ASSERT_TRUE(QFile::exists(staged + u"/Rovana"_s)) << "build the Rovana target first";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u"/Rovana"_s;
    ASSERT_TRUE(copyTree(staged, folder));
    // A run of the build tree's own copy must not leak into this one.
    QFile::remove(folder + u"/Rovana.ini"_s);
    QFile::remove(folder + u"/Error.log"_s);

    const QString shot = dir.path() + u"/shot.png"_s;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
    env.insert(u"ROVANA_SMOKE_EXIT_MS"_s, u"1500"_s);
    env.insert(u"ROVANA_SMOKE_GRAB"_s, shot);
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(folder + u"/Rovana"_s, {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool finished = program.waitForFinished(90000);
    const QByteArray output = program.readAll();
    if (!finished) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();

    // The main window was up: it was saved as a picture of its full size.
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 758);
    EXPECT_GE(image.height(), 600);

    // First run: the data folder was made and stored at once; nothing failed.
    EXPECT_TRUE(QFileInfo(folder + u"/Data"_s).isDir());
    EXPECT_TRUE(testsupport::readCp932(folder + u"/Rovana.ini"_s).contains(u"[Data]\r\nPath=.\\Data"_s));
    EXPECT_TRUE(QFile::exists(folder + u"/Data/style.css"_s));
    EXPECT_FALSE(QFile::exists(folder + u"/Error.log"_s))
        << testsupport::readCp932(folder + u"/Error.log"_s).toStdString();
    EXPECT_FALSE(QFile::exists(folder + u"/Rovana.lock"_s)) << "the instance lock is given back";
}

} // namespace
