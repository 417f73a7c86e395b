#include "StagedProgram.h"
#include "support/RowName.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace
{

/// Whether the process has a handler for the signal (Linux: SigCgt in /proc).
bool catchesSignal(qint64 pid, int signalNumber)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (1ULL << (signalNumber - 1))) != 0;
        }
    }
    return false;
}

/// The main program, run from a fresh copy of its program folder.
class StagedProgram : public testsupport::StagedProgram
{
protected:
    /// A vehicle the program opens at start, as the last one used.
    void withVehicle()
    {
        testsupport::writeCp932(at(u"Data/MyCar/MyCar.rvd"_s), u"[SPEC]\r\n"_s);
        testsupport::writeCp932(
            at(u"Rovana.ini"_s),
            u"[Data]\r\nPath=.\\Data\r\n[History]\r\nFile1=.\\Data\\MyCar\\MyCar.rvd\r\n"_s);
    }
};

TEST_F(StagedProgram, StartsShowsItsMainWindowAndExitsCleanly)
{
    const QString shot = dir.path() + u"/shot.png"_s;
    start(1500, shot);
    expectCleanEnd();

    // The main window was up: it was saved as a picture of its full size.
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 758);
    EXPECT_GE(image.height(), 600);

    // First run: the data folder was made and stored at once.
    EXPECT_TRUE(QFileInfo(at(u"Data"_s)).isDir());
    EXPECT_TRUE(testsupport::readCp932(at(u"Rovana.ini"_s)).contains(u"[Data]\r\nPath=.\\Data"_s));
    EXPECT_TRUE(QFile::exists(at(u"Data/style.css"_s)));
}

TEST_F(StagedProgram, TerminationSignalClosesThroughTheUnloadOnce)
{
    withVehicle();
    start(-1);
    const auto pid = static_cast<pid_t>(program.processId());
    ASSERT_GT(pid, 0);
    // The vehicle is open once its page has been generated, and the window
    // is up once the program handles the signal.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(at(u"Data/spec.html"_s)) && catchesSignal(pid, SIGTERM); }, 60000))
        << program.readAll().toStdString();
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // A second signal while it closes changes nothing.
    QTest::qWait(50);
    ::kill(pid, SIGTERM);
    expectCleanEnd();

    // Written as at a close: the settings, the fuel log's settings; the
    // generated page is gone.
    const QString settings = testsupport::readCp932(at(u"Rovana.ini"_s));
    EXPECT_TRUE(settings.contains(u"[Window]"_s)) << settings.toStdString();
    EXPECT_TRUE(settings.contains(u"[Ticker]"_s)) << settings.toStdString();
    EXPECT_TRUE(QFile::exists(at(u"Mileage.ini"_s)));
    EXPECT_FALSE(QFile::exists(at(u"Data/spec.html"_s)));
}

struct StoredSizeCase {
    const char* name;
    const char16_t* window;
};
void PrintTo(const StoredSizeCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class StoredWindowSize : public StagedProgram, public ::testing::WithParamInterface<StoredSizeCase>
{
};

TEST_P(StoredWindowSize, StartsAndClosesNormally)
{
    withVehicle();
    QFile ini(at(u"Rovana.ini"_s));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write(u"[Window]\r\n%1\r\n"_s.arg(QString::fromUtf16(GetParam().window)).toLatin1());
    ini.close();
    start(1500);
    expectCleanEnd();
}

INSTANTIATE_TEST_SUITE_P(
    HandEdited, StoredWindowSize,
    ::testing::Values(StoredSizeCase{"width250000000", u"WIDTH=250000000"},
                      StoredSizeCase{"height100000000", u"HEIGHT=100000000"},
                      StoredSizeCase{"wrappingWidth", u"WIDTH=99999999999"},
                      StoredSizeCase{"offEveryScreen", u"LEFT=-2000000000\r\nTOP=2000000000"}),
    [](const ::testing::TestParamInfo<StoredSizeCase>& info) { return info.param.name; });

} // namespace
