// Telling a vehicle of the 0.7x layout from one of this program's, and the
// destination the converter offers first.

#include "ConverterFixture.h"
#include "support/RowName.h"

#include "converter/ConvertRun.h"
#include "converter/mVantorm.h"

#include "common/startup/InstanceName.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

/// Every file below `folder` with its bytes.
QMap<QString, QByteArray> Contents(const QString& folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        out.insert(file, testsupport::readBytes(file));
    }
    return out;
}

TEST_F(ConverterTest, TheOldFixtureVehiclesAreOfTheOldLayoutAndAreNotTouched)
{
    const QMap<QString, QByteArray> before = Contents(oldFolder());
    EXPECT_TRUE(mVantorm::IsOldLayoutVehicle(oldFile(u"Car1/Car1.rvd"_s)));
    // No data file at all: its one part log tells.
    EXPECT_TRUE(mVantorm::IsOldLayoutVehicle(oldFile(u"Car2/Car2.rvd"_s)));
    EXPECT_EQ(Contents(oldFolder()), before);
}

TEST_F(ConverterTest, AConvertedVehicleIsOfTheNewLayout)
{
    // The fixture holds records no run can convert; the vehicles are converted all the same.
    ASSERT_EQ(
        mVantorm::LogChange(oldFolder(), newFolder(), mVantorm::Kinds{true, true, true, true}, collector()),
        mVantorm::RunResult::WithFailures)
        << lines.join(u'\n').toStdString();
    EXPECT_FALSE(mVantorm::IsOldLayoutVehicle(newFile(u"Car1/Car1.rvd"_s)));
    EXPECT_FALSE(mVantorm::IsOldLayoutVehicle(newFile(u"Car2/Car2.rvd"_s)));
}

struct LayoutRow {
    const char* name;
    /// Files of the vehicle folder "Car": name and CP932 text; "Car.rvd" is the data file.
    QMap<QString, QString> files;
    bool old;
};
void PrintTo(const LayoutRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class Layout : public testsupport::ProgramFolderTest, public ::testing::WithParamInterface<LayoutRow>
{
};

TEST_P(Layout, IsToldByTheDataFileThenByThePartLogs)
{
    for (auto it = GetParam().files.cbegin(); it != GetParam().files.cend(); ++it) {
        testsupport::writeCp932(path(u"Car/"_s + it.key()), it.value());
    }
    EXPECT_EQ(mVantorm::IsOldLayoutVehicle(path(u"Car/Car.rvd"_s)), GetParam().old);
}

const QString kOldSpec = u"[SPEC]\r\nDealer=トヨタ\r\nModel=カローラ\r\nGas=ハイオク\r\n"_s;
const QString kNewSpec = u"[SPEC]\r\nBrand=トヨタ\r\nModel=カローラ\r\nGasoline=ハイオク\r\n"_s;
const QString kNoKeys = u"[SPEC]\r\n"_s;
const QString kPartLog = u"[2008/05/01]\r\nOd=12000\r\n"_s;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Layout, ::testing::Values(
    LayoutRow{"OldKeys", {{u"Car.rvd"_s, kOldSpec}}, true},
    LayoutRow{"OldKeysInAnotherCase", {{u"Car.rvd"_s, u"[spec]\r\ndealer=トヨタ\r\n"_s}}, true},
    // What an earlier version wrote into an old folder does not make it new.
    LayoutRow{"OldKeysBesideNewEmptyPartLogs",
              {{u"Car.rvd"_s, kOldSpec}, {u"EngineOil_Log.xml"_s, u"<EngineOil/>"_s}}, true},
    LayoutRow{"NewKeysBesideAnOldPartLog", {{u"Car.rvd"_s, kNewSpec}, {u"EOil.log"_s, kPartLog}}, false},
    LayoutRow{"SharedKeysOnly", {{u"Car.rvd"_s, u"[SPEC]\r\nModel=カローラ\r\nGear=AT\r\n"_s}}, false},
    LayoutRow{"NoKeysAndAnOldPartLog", {{u"Car.rvd"_s, kNoKeys}, {u"Battery.log"_s, kPartLog}}, true},
    LayoutRow{"NoKeysAndAnOldPartLogInAnotherCase", {{u"Car.rvd"_s, kNoKeys}, {u"eoil.LOG"_s, kPartLog}}, true},
    LayoutRow{"NoKeysAndBothPartLogs",
              {{u"Car.rvd"_s, kNoKeys}, {u"Battery.log"_s, kPartLog}, {u"Battery_Log.xml"_s, u"<Battery/>"_s}},
              false},
    LayoutRow{"NoKeysNoPartLogs", {{u"Car.rvd"_s, kNoKeys}, {u"Mileage.log"_s, kPartLog}}, false},
    LayoutRow{"NoFileAtAll", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---- The destination offered first --------------------------------------------

struct DestinationRow {
    const char* name;
    /// The main program's settings file two levels above the converter; none when null.
    const char16_t* settings;
    /// Relative to the program folder.
    QString destination;
};
void PrintTo(const DestinationRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class Destination : public testsupport::ProgramFolderTest,
                    public ::testing::WithParamInterface<DestinationRow>
{
};

TEST_P(Destination, IsTheDataFolderTheMainProgramsSettingsName)
{
    if (GetParam().settings != nullptr) {
        testsupport::writeCp932(path(u"Rovana.ini"_s), QString::fromUtf16(GetParam().settings));
    }
    EXPECT_EQ(mVantorm::DefaultDestination(path(u"tool/Vantorm"_s)),
              QDir::cleanPath(path(GetParam().destination)));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Destination, ::testing::Values(
    DestinationRow{"NoSettingsFile", nullptr, u"Data"_s},
    DestinationRow{"NoDataKey", u"[Main]\r\nTopMost=True\r\n", u"Data"_s},
    DestinationRow{"BlankPath", u"[Data]\r\nPath= \r\n", u"Data"_s},
    DestinationRow{"BelowTheProgram", u"[Data]\r\nPath=.\\Records\\\r\n", u"Records"_s},
    DestinationRow{"BesideTheProgram", u"[Data]\r\nPath=..\\Shared\\Data\r\n", u"../Shared/Data"_s},
    // A drive path copied from Windows names nothing here: the default.
    DestinationRow{"WindowsDrivePath", u"[Data]\r\nPath=D:\\Rovana\\Data\r\n", u"Data"_s},
    DestinationRow{"WindowsServerPath", u"[Data]\r\nPath=\\\\server\\Data\r\n", u"Data"_s}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---- Whether an always-on-top main program runs above the converter ---------------

enum class Lock {
    NoFile,
    Free,       // left by a main program that ended
    LockFile,   // held as Qt's lock file holds it
    KernelLock, // held by a lock on the open file for the life of the process
    // A folder in the lock file's place: the running program holds only
    // the name of its folder.
    FolderName
};

struct OnTopRow {
    const char* name;
    Lock lock;
    /// The main program's settings file; none when null.
    const char16_t* settings;
    bool onTop;
};
void PrintTo(const OnTopRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class MainProgramOnTop : public testsupport::ProgramFolderTest, public ::testing::WithParamInterface<OnTopRow>
{
};

TEST_P(MainProgramOnTop, IsTheRunningMainProgramsSetting)
{
    const OnTopRow& row = GetParam();
    if (row.settings != nullptr) {
        testsupport::writeCp932(path(u"Rovana.ini"_s), QString::fromUtf16(row.settings));
    }
    const QString lockFile = path(u"Rovana.lock"_s);
    QLockFile qtLock(lockFile);
    int held = -1;
    int name = -1;
    switch (row.lock) {
    case Lock::NoFile:
        break;
    case Lock::Free:
        testsupport::writeCp932(lockFile, u"12345\nRovana\nhost\n"_s);
        break;
    case Lock::LockFile:
        ASSERT_TRUE(qtLock.tryLock(0));
        break;
    case Lock::KernelLock:
        held = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        break;
    case Lock::FolderName: {
        ASSERT_TRUE(QDir().mkpath(lockFile));
        bool inUse = false;
        name = InstanceName::bind(folder(), inUse);
        ASSERT_GE(name, 0);
        break;
    }
    }
    EXPECT_EQ(mVantorm::MainProgramOnTop(path(u"tool/Vantorm"_s)), row.onTop);
    // Asked twice: the first look took nothing from the main program.
    EXPECT_EQ(mVantorm::MainProgramOnTop(path(u"tool/Vantorm"_s)), row.onTop);
    if (row.lock == Lock::LockFile) {
        EXPECT_TRUE(qtLock.isLocked());
    }
    if (held >= 0) {
        ::close(held);
    }
    if (name >= 0) {
        ::close(name);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, MainProgramOnTop, ::testing::Values(
    OnTopRow{"NotRunningOnTop", Lock::NoFile, u"[Main]\r\nTopMost=True\r\n", false},
    OnTopRow{"EndedOnTop", Lock::Free, u"[Main]\r\nTopMost=True\r\n", false},
    OnTopRow{"RunningOnTop", Lock::LockFile, u"[Main]\r\nTopMost=True\r\n", true},
    OnTopRow{"RunningOnTopKernelLock", Lock::KernelLock, u"[Main]\r\nTopMost=True\r\n", true},
    OnTopRow{"RunningNotOnTop", Lock::KernelLock, u"[Main]\r\nTopMost=False\r\n", false},
    OnTopRow{"RunningOnTopLockFileAFolder", Lock::FolderName, u"[Main]\r\nTopMost=True\r\n", true},
    // The main program's own default: on top.
    OnTopRow{"RunningWithoutSettings", Lock::LockFile, nullptr, true},
    OnTopRow{"RunningWithoutTheKey", Lock::LockFile, u"[Data]\r\nPath=.\\Data\r\n", true},
    OnTopRow{"RunningWithAnUnreadableValue", Lock::LockFile, u"[Main]\r\nTopMost=maybe\r\n", false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
