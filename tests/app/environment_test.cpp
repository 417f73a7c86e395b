#include "StagedProgram.h"
#include "common/ui/ProgramStart.h"
#include "support/RowName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

QString buildFolder()
{
    return QDir::cleanPath(QStringLiteral(ROVANA_PROGRAM_FOLDER) + u"/.."_s);
}

bool inBuildFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).absoluteFilePath().startsWith(buildFolder() + u'/');
}

// CTest hands every test the build folder in place of the user's registry
// file, settings, caches, data and runtime folder; a test run that reached
// the user's own would leave a registry entry pointing at a deleted temporary
// folder.
TEST(TestEnvironment, EveryPlaceATestWritesLiesInTheBuildFolder)
{
    for (const char* name : {"ROVANA_REGISTRY_FILE", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                             "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        EXPECT_TRUE(inBuildFolder(qEnvironmentVariable(name)))
            << name << "=" << qEnvironmentVariable(name).toStdString() << " (run the tests through ctest)";
    }
    // Qt refuses a runtime folder that is missing or open to others, and
    // makes one in the system's temporary folder instead.
    for (const auto location : {QStandardPaths::RuntimeLocation, QStandardPaths::AppDataLocation,
                                QStandardPaths::AppConfigLocation, QStandardPaths::CacheLocation}) {
        const QString path = QStandardPaths::writableLocation(location);
        EXPECT_TRUE(inBuildFolder(path))
            << QStandardPaths::displayName(location).toStdString() << ": " << path.toStdString();
    }
    EXPECT_EQ(qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX"), u"1"_s);
    EXPECT_TRUE(qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(u"offscreen"_s));
}

struct SandboxCase {
    const char* name;
    bool asRoot;
    bool disableSandbox;
    const char16_t* chromiumFlags;
    bool refused;
};
void PrintTo(const SandboxCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class SandboxRefusal : public ::testing::TestWithParam<SandboxCase>
{
};

TEST_P(SandboxRefusal, OnlyRootWithTheSandboxOnIsStopped)
{
    const SandboxCase& row = GetParam();
    const QString text =
        programstart::SandboxRefusal(row.asRoot, row.disableSandbox, QString::fromUtf16(row.chromiumFlags));
    EXPECT_EQ(!text.isEmpty(), row.refused) << text.toStdString();
    if (row.refused) {
        EXPECT_TRUE(text.contains(u"root"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"QTWEBENGINE_DISABLE_SANDBOX=1"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"通常のユーザーで起動してください。"_s)) << "said in Japanese";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SandboxRefusal,
    ::testing::Values(SandboxCase{"user", false, false, u"", false},
                      SandboxCase{"rootSandboxOn", true, false, u"", true},
                      SandboxCase{"rootSandboxOff", true, true, u"", false},
                      SandboxCase{"rootNoSandboxFlag", true, false, u"--disable-gpu --no-sandbox", false},
                      SandboxCase{"rootOtherFlagOnly", true, false, u"--no-sandboxes --disable-gpu", true}),
    [](const ::testing::TestParamInfo<SandboxCase>& info) { return info.param.name; });

using StagedProgramAsRoot = testsupport::StagedProgram;

// The web engine would crash at the first page; the program says so at once,
// before it needs a display, and writes nothing.
TEST_F(StagedProgramAsRoot, WithTheSandboxOnStopsAtOnceSayingWhatToSet)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only a program run as root is stopped";
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"QTWEBENGINE_DISABLE_SANDBOX"_s);
    env.remove(u"QTWEBENGINE_CHROMIUM_FLAGS"_s);
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.remove(u"QT_QPA_PLATFORM"_s);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(at(u"Rovana"_s), {});
    ASSERT_TRUE(program.waitForFinished(testsupport::kPatience));
    const QString output = QString::fromLocal8Bit(program.readAll());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 1) << output.toStdString();
    EXPECT_TRUE(output.contains(u"QTWEBENGINE_DISABLE_SANDBOX=1"_s)) << output.toStdString();
    EXPECT_FALSE(QFile::exists(at(u"Rovana.ini"_s)));
    EXPECT_FALSE(QFile::exists(at(u"Rovana.lock"_s)));
}

} // namespace
