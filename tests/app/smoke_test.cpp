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
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFile::exists(at(u"Data/spec.html"_s)) && catchesSignal(pid, SIGTERM); },
                        testsupport::kEnginePatience))
        << program.readAll().toStdString();
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // A second signal while it closes changes nothing.
    // wait-ok: the second signal comes a moment later, while the program closes; a slower
    // machine only moves that moment within the close.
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

TEST_F(StagedProgram, PartLogsOpenedAndClosedUnchangedStayByteForByte)
{
    withVehicle();
    // Logs as another writer left them: a comment, attributes, a namespace,
    // an element the program does not know, an entry without a Key. (A
    // number that does not read would stop the run at its message box.)
    const QByteArray oil =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- by hand -->\r\n"
        "<EngineOil xmlns:x=\"urn:x\" a='1'>\r\n <Version><Major>1</Major><Minor>1</Minor>"
        "</Version>\r\n <Cycle><Month>6</Month><KM>5000</KM></Cycle>\r\n <x:Note>n</x:Note>\r\n"
        " <Log id=\"7\"><Key>k1</Key><Date>2024/01/10</Date><Od>012000</Od><Item>不明</Item>"
        "<Price>3000</Price><Place>店</Place><PlaceCategory>その他</PlaceCategory>"
        "<Memo>a &amp; b</Memo><OilAdditive/><FlushingOil/><Extra><Deep/></Extra></Log>\r\n"
        "</EngineOil>\r\n";
    const QByteArray battery =
        "<Battery><Version><Major>1</Major><Minor>1</Minor></Version><Cycle><Month>36"
        "</Month><KM>0</KM></Cycle><Log><Date>2023/04/01</Date><Od>1000</Od></Log></Battery>";
    testsupport::writeBytes(at(u"Data/MyCar/EngineOil_Log.xml"_s), oil);
    testsupport::writeBytes(at(u"Data/MyCar/Battery_Log.xml"_s), battery);
    start(2500);
    expectCleanEnd();
    EXPECT_EQ(testsupport::readBytes(at(u"Data/MyCar/EngineOil_Log.xml"_s)), oil);
    EXPECT_EQ(testsupport::readBytes(at(u"Data/MyCar/Battery_Log.xml"_s)), battery);
    // The parts without a log got a new one.
    EXPECT_TRUE(QFile::exists(at(u"Data/MyCar/OilFilter_Log.xml"_s)));
}

// A vehicle folder copied from Windows, where every name may differ in
// letter case from what the program asks for, opens as if it did not: its
// values are read, and each file stays the one file of its name.
TEST_F(StagedProgram, AWindowsMadeVehicleFolderOpensWhateverTheCaseOfItsNames)
{
    testsupport::writeCp932(at(u"DATA/MYCAR/MYCAR.RVD"_s),
                            u"[SPEC]\r\nBrand=大文字自動車\r\nModel=MyCar\r\n"_s);
    const QByteArray fuel = "[2009/03/15 8:05:09]\r\nDate=2009/03/15\r\nOd=1200\r\nAmount=30\r\n";
    testsupport::writeBytes(at(u"DATA/MYCAR/MILEAGE.LOG"_s), fuel);
    testsupport::writeBytes(at(u"DATA/MYCAR/engineoil_log.xml"_s),
                            "<?xml version=\"1.0\"?><EngineOil><Version><Major>1</Major><Minor>1</Minor>"
                            "</Version><Cycle><Month>6</Month><KM>5000</KM></Cycle><Log><Key>k1</Key>"
                            "<Date>2009/03/01</Date><Od>1000</Od><Item>x</Item><Price>0</Price><Place/>"
                            "<PlaceCategory/><Memo/><OilAdditive/><FlushingOil/></Log></EngineOil>");
    testsupport::writeCp932(at(u"ROVANA.INI"_s),
                            u"[Data]\r\nPath=.\\Data\r\n[History]\r\nFile1=.\\Data\\MyCar\\MyCar.rvd\r\n"_s);
    start(-1);
    const auto pid = static_cast<pid_t>(program.processId());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFile::exists(at(u"DATA/spec.html"_s)) && catchesSignal(pid, SIGTERM); },
                        testsupport::kEnginePatience))
        << program.readAll().toStdString();
    EXPECT_TRUE(testsupport::readCp932(at(u"DATA/spec.html"_s)).contains(u"大文字自動車"_s));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    expectCleanEnd();

    // One file per name: nothing was made beside the copied ones.
    EXPECT_EQ(QDir(folder).entryList({u"rovana.ini"_s}, QDir::Files), QStringList{u"ROVANA.INI"_s});
    EXPECT_EQ(QDir(folder).entryList({u"data"_s}, QDir::Dirs), QStringList{u"DATA"_s});
    const QDir car(at(u"DATA/MYCAR"_s));
    EXPECT_EQ(car.entryList({u"mycar.rvd"_s}, QDir::Files), QStringList{u"MYCAR.RVD"_s});
    EXPECT_EQ(car.entryList({u"mileage.log"_s}, QDir::Files), QStringList{u"MILEAGE.LOG"_s});
    EXPECT_EQ(car.entryList({u"engineoil_log.xml"_s}, QDir::Files), QStringList{u"engineoil_log.xml"_s});
    EXPECT_EQ(testsupport::readBytes(at(u"DATA/MYCAR/MILEAGE.LOG"_s)), fuel);
    EXPECT_TRUE(testsupport::readBytes(at(u"DATA/MYCAR/engineoil_log.xml"_s)).contains("<Key>k1</Key>"));
    EXPECT_TRUE(testsupport::readCp932(at(u"ROVANA.INI"_s)).contains(u"[Window]"_s));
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
