// Saves that book purchases, killed at random moments.
//
// A child process saves fill-ups with fuel additives (or exchanges with an
// oil and an additive) one after another through the functions the forms
// call, picking through the item picker's rules, each new record followed
// by an edit of it that changes its picks. The test kills it with SIGKILL
// at a random moment, opens the vehicle again as the program does (the
// interrupted save finished, leftovers swept) and checks that every
// purchase's Used is what the records book of it and that no record
// written before is missing. Then the next child goes on from there.
//
// After each kill, before the vehicle is opened again, its folder is also
// copied to a second vehicle, edited there (a purchase's Used set by hand,
// or a save of the second vehicle's own) and opened: the journal the kill
// left is finished on the copy only while its files are provably in their
// before or after state (the save finds it so and finishes it), never after
// the hand edit.
//
// The short form (CI) kills a few dozen times; ROVANA_KILL_TEST_KILLS sets
// the number of kills of each test for a long run.

#include "BookingSaves.h"

#include "support/RecordText.h"
#include "support/RecordingUi.h"
#include "support/TestEnv.h"

#include "common/failure/VbError.h"
#include "common/files/AtomicFile.h"
#include "common/files/SaveJournal.h"
#include "common/files/StoredFile.h"
#include "common/ini/IniCache.h"
#include "common/ini/mIniFile.h"
#include "common/text/mFormat.h"
#include "exchange/PartLog.h"
#include "fuellog/RecordLog.h"
#include "shell/UsedItem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace bookings;

namespace
{

constexpr int kShortKills = 20;

int killCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ROVANA_KILL_TEST_KILLS", &ok);
    return ok && n > 0 ? n : kShortKills;
}

/// Whole saves made before the kills, to time one.
constexpr int kCalibrationSaves = 4;

/// The figures of one run.
struct Figures {
    int kills = 0;
    int generations = 0; ///< saves completed in all
    int repaired = 0;    ///< openings that finished an interrupted save
    int disagreements = 0;
    int losses = 0;
    int copiedJournals = 0; ///< copies to the second vehicle that held a journal
    int copyFaults = 0;     ///< openings of the second vehicle that went wrong
};

using Generation = std::function<void(const QString& carFile)>;

/// The regular files of a folder (hidden ones too) with their bytes.
QMap<QString, QByteArray> filesOf(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        files.insert(name, testsupport::readBytes(folder + u'/' + name));
    }
    return files;
}

class KillTest : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        QDir().mkpath(vehicleFolder());
        testsupport::writeCp932(path(u"Data/Car/Car.rvd"_s), u"[SPEC]\n"_s);
    }

    QString vehicleFolder() const { return path(u"Data/Car"_s); }
    QString purchaseFile() const { return path(u"Data/Car/Purchase.log"_s); }

    /// Purchase.log without its Used lines: what no save may change.
    QByteArray purchaseWithoutUsed() const
    {
        QByteArray kept;
        for (const QByteArray& line : testsupport::readBytes(purchaseFile()).split('\n')) {
            if (!line.startsWith("Used=")) {
                kept += line + '\n';
            }
        }
        return kept;
    }

    /// Kills children running `generation` in a loop and checks `verify`
    /// after each restart; `verify` counts disagreements and losses and
    /// returns the number of generations completed so far. `edited` is a
    /// purchase the second vehicle's hand edit changes.
    Figures run(const Generation& generation, const std::function<int(Figures&)>& verify,
                const QString& edited)
    {
        Figures f;
        const QByteArray kept = purchaseWithoutUsed();
        const auto save = [&] { generation(carFile()); };
        const qint64 saveUs = timeOneSave(save);
        f.generations = verify(f);
        const int kills = killCount();
        for (int k = 0; k < kills; ++k) {
            killSavingChild(save, saveUs);
            ++f.kills;
            openCopy(k, generation, edited, f);
            f.repaired += reopenVehicle() ? 1 : 0;
            if (purchaseWithoutUsed() != kept) {
                ++f.losses;
            }
            f.generations = verify(f);
        }
        report(f, saveUs);
        return f;
    }

    QString carFile() const { return path(u"Data/Car/Car.rvd"_s); }
    QString secondFolder() const { return path(u"Data/Car2"_s); }

    /// Copies the vehicle as the kill left it to a second vehicle, edits it
    /// there and opens it. Right is: after the hand edit the first vehicle's
    /// journal is never finished on the second's files, it is set aside and
    /// said once by the opening, and the edit stays; the save of the copy's
    /// own finds the copied files in their before or after state, finishes
    /// the journal and asks for the save again, which then goes through.
    /// The opening writes nothing else.
    void openCopy(int k, const Generation& generation, const QString& edited, Figures& f)
    {
        const QString second = secondFolder();
        QDir(second).removeRecursively();
        QDir().mkpath(second);
        for (const QString& name : filesOf(vehicleFolder()).keys()) {
            QFile::copy(vehicleFolder() + u'/' + name, second + u'/' + name);
        }
        const QString journal = second + u'/' + SaveJournal::kFileName;
        const bool hadJournal = QFileInfo::exists(journal);
        const bool byHand = k % 2 == 0;
        f.copiedJournals += hadJournal ? 1 : 0;
        ui->clear();
        IniCache::clear();
        bool finishedBySave = false;
        if (byHand) {
            Ini_SetString(edited, u"Used"_s, u"12345"_s, second + u"/Purchase.log"_s);
        } else {
            try {
                generation(second + u"/Car.rvd"_s);
            } catch (const VbError& e) {
                finishedBySave = e.err().Description.contains(u"中断していた前回の保存を完了しました"_s);
                if (!finishedBySave) {
                    throw;
                }
                generation(second + u"/Car.rvd"_s);
            }
        }
        const size_t toldBySave = ui->messages.size();
        QMap<QString, QByteArray> expected = filesOf(second);
        const SaveJournal::Recovery opened = SaveJournal::Finish(second);
        if (opened.state == SaveJournal::Recovery::State::SetAside) {
            expected.insert(QFileInfo(opened.kept).fileName(), expected.take(SaveJournal::kFileName));
        }
        // The opening's box, as the shell shows it.
        const size_t told = toldBySave + (opened.Message().isEmpty() ? 0 : 1);
        const bool setAsideOnce =
            byHand ? told == (hadJournal ? 1U : 0U) &&
                         (!hadJournal || (opened.state == SaveJournal::Recovery::State::SetAside &&
                                          opened.reason == SaveJournal::Recovery::Reason::OtherFolder))
                   : told == 0U && finishedBySave == hadJournal && keptJournals(second).isEmpty();
        const bool right =
            setAsideOnce && opened.state != SaveJournal::Recovery::State::Finished &&
            !QFileInfo::exists(journal) && filesOf(second) == expected &&
            (!byHand || Ini_GetString(edited, u"Used"_s, {}, second + u"/Purchase.log"_s) == u"12345"_s);
        if (!right) {
            ++f.copyFaults;
            ADD_FAILURE() << "the copy after kill " << k << " opened wrong: journal " << hadJournal
                          << ", state " << static_cast<int>(opened.state) << ", files kept "
                          << (filesOf(second) == expected) << ", told " << told << ": "
                          << ui->messageTexts().join(u'|').toStdString();
        }
        ui->clear();
    }

    static QStringList keptJournals(const QString& folder)
    {
        return QDir(folder).entryList({SaveJournal::kFileName + u".*"_s},
                                      QDir::AllEntries | QDir::Hidden | QDir::System);
    }

    /// In a child: `count` generations, or generations for ever when
    /// `count` is negative; exits 0 when done, 2 when one threw.
    [[noreturn]] static void runGenerations(const std::function<void()>& generation, int count)
    {
        try {
            for (int g = 0; count < 0 || g < count; ++g) {
                generation();
            }
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }

    /// A few whole saves in a child first, to learn how long one takes
    /// here: microseconds a save, at least 100.
    static qint64 timeOneSave(const std::function<void()>& generation)
    {
        QElapsedTimer timer;
        timer.start();
        const pid_t first = ::fork();
        if (first == 0) {
            runGenerations(generation, kCalibrationSaves);
        }
        int status = 0;
        ::waitpid(first, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return std::max<qint64>(timer.nsecsElapsed() / 1000 / kCalibrationSaves, 100);
    }

    /// Starts a child saving for ever and kills it anywhere from its start
    /// to a few saves into it.
    static void killSavingChild(const std::function<void()>& generation, qint64 saveUs)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            runGenerations(generation, -1);
        }
        sleepWhole(QRandomGenerator::global()->bounded(static_cast<qint64>(0), 3 * saveUs));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child stopped by itself";
    }

    /// Starts a child saving for ever and kills it as soon as a save's
    /// journal is there (or the child ended by itself).
    void killAtJournal(const std::function<void()>& generation) const
    {
        const pid_t child = ::fork();
        if (child == 0) {
            runGenerations(generation, -1);
        }
        const QByteArray journal = QFile::encodeName(vehicleFolder() + u'/' + SaveJournal::kFileName);
        QElapsedTimer waited;
        waited.start();
        int status = 0;
        // A generous bound: each save of this vehicle reads and writes a
        // hundred megabytes or more.
        while (::access(journal.constData(), F_OK) != 0 && waited.elapsed() < 600000) {
            if (::waitpid(child, &status, WNOHANG) == child) {
                ADD_FAILURE() << "the child stopped by itself";
                return;
            }
            // wait-ok: the step of a bounded poll for the journal; the kill must come soon after it shows.
            ::usleep(200);
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }

    /// Sleeps `us` microseconds. The INI layer's change signal (SIGIO) cuts
    /// a sleep short: sleep on.
    static void sleepWhole(qint64 us)
    {
        QElapsedTimer slept;
        slept.start();
        for (qint64 left = us; left > 0; left = us - slept.nsecsElapsed() / 1000) {
            // wait-ok: the kill comes at a moment drawn at random; the time is the point.
            ::usleep(static_cast<useconds_t>(left));
        }
    }

    /// Opens the vehicle again as a new process does: nothing cached, the
    /// interrupted save finished, leftovers swept. True when it finished one.
    bool reopenVehicle() const
    {
        IniCache::clear();
        const SaveJournal::Recovery recovery = SaveJournal::Finish(vehicleFolder());
        EXPECT_NE(recovery.state, SaveJournal::Recovery::State::Failed);
        EXPECT_NE(recovery.state, SaveJournal::Recovery::State::SetAside) << recovery.Message().toStdString();
        AtomicFile::removeLeftovers(vehicleFolder());
        return recovery.state == SaveJournal::Recovery::State::Finished;
    }

    void report(const Figures& f, qint64 saveUs) const
    {
        std::printf("one save %lld us\n", static_cast<long long>(saveUs));
        EXPECT_TRUE(testsupport::leftoverTemps(vehicleFolder()).isEmpty());
        std::printf("kills %d, generations %d, repaired openings %d, disagreements %d, losses %d\n", f.kills,
                    f.generations, f.repaired, f.disagreements, f.losses);
        std::printf("copies to a second vehicle %d, with a journal %d, opened wrong %d\n", f.kills,
                    f.copiedJournals, f.copyFaults);
        RecordProperty("kills", f.kills);
        RecordProperty("generations", f.generations);
        RecordProperty("disagreements", f.disagreements);
        RecordProperty("losses", f.losses);
        RecordProperty("copiedJournals", f.copiedJournals);
        RecordProperty("copyFaults", f.copyFaults);
    }

    /// Used of each purchase in the file.
    QHash<QString, double> storedUsed(const QStringList& sections) const
    {
        QHash<QString, double> used;
        for (const QString& s : sections) {
            used.insert(
                s, mFormat::ParseNumber(Ini_GetString(s, u"Used"_s, u"?"_s, purchaseFile())).value_or(-1));
        }
        return used;
    }

    /// The fill-ups' check: every record there is, complete, the older
    /// ones edited, and the purchases booked as they say; the generations.
    int verifyFillUps(Figures& fig) const
    {
        const QString logFile = path(u"Data/Car/Mileage.log"_s);
        const RecordLog::Ordered records = RecordLog::Load(logFile);
        const int n = static_cast<int>(records.sections.size());
        QHash<QString, double> booked;
        int generations = 0;
        for (int k = 1; k <= n; ++k) {
            const QString s = u"R"_s + QString::number(k);
            const int g = generationOf(Ini_GetString(s, u"Memo"_s, {}, logFile));
            // Every record there is, complete, the older ones edited.
            const bool whole = records.sections.contains(s) &&
                               Ini_GetString(s, u"Od"_s, {}, logFile) == QString::number(10000 + g * 100) &&
                               !Ini_GetString(s, u"Mileage"_s, {}, logFile).isEmpty() &&
                               (g == 2 * k || (k == n && g == 2 * k - 1));
            if (!whole) {
                ++fig.losses;
                ADD_FAILURE() << "record " << k << " is missing or incomplete";
            }
            generations = std::max(generations, g);
            for (int i = 1; i <= 5; ++i) {
                const auto use = BookedUse(Ini_GetString(s, u"FuelAdd"_s + QString::number(i), {}, logFile));
                if (use) {
                    booked[use->first] += use->second;
                }
            }
        }
        compare(storedUsed(kAdditives), booked, fig);
        return generations;
    }

    /// One more purchase than the records book of it, or less, is a disagreement.
    static void compare(const QHash<QString, double>& stored, const QHash<QString, double>& booked,
                        Figures& f)
    {
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (it.value() != booked.value(it.key(), 0)) {
                ++f.disagreements;
                ADD_FAILURE() << it.key().toStdString() << ": Used " << it.value() << ", the records book "
                              << booked.value(it.key(), 0);
                return;
            }
        }
    }
};

// ---------------------------------------------------------------- fill-ups

TEST_F(KillTest, FillUpAndItsAdditivesAgreeAfterEveryKill)
{
    testsupport::writeCp932(purchaseFile(), Purchase(u"P1"_s, u"燃料添加剤"_s) +
                                                Purchase(u"P2"_s, u"燃料添加剤"_s) +
                                                Purchase(u"P3"_s, u"燃料添加剤"_s));
    const Figures f = run(
        fillUpGeneration, [&](Figures& fig) { return verifyFillUps(fig); }, u"P1"_s);
    EXPECT_EQ(f.disagreements, 0);
    EXPECT_EQ(f.losses, 0);
    EXPECT_GT(f.generations, 0);
}

// ---------------------------------------------------------------- the largest vehicle

TEST_F(KillTest, TheLargestVehicleASaveWritesIsFinishedAfterAKill)
{
    // Both files of the save as large as a save reads them, but for the few
    // records the saves add: lines before the first record, which every
    // save keeps as they are.
    const qint64 room = 256 * 1024;
    QByteArray pad;
    pad.reserve(StoredFile::kDefaultMaxBytes);
    const QByteArray line = "; " + QByteArray(96, 'x') + "\r\n";
    while (pad.size() + line.size() < StoredFile::kDefaultMaxBytes - room) {
        pad += line;
    }
    testsupport::writeBytes(path(u"Data/Car/Mileage.log"_s), pad);
    testsupport::writeCp932(purchaseFile(), Purchase(u"P1"_s, u"燃料添加剤"_s) +
                                                Purchase(u"P2"_s, u"燃料添加剤"_s) +
                                                Purchase(u"P3"_s, u"燃料添加剤"_s));
    testsupport::writeBytes(purchaseFile(), pad + testsupport::readBytes(purchaseFile()));
    const auto save = [&] { fillUpGeneration(carFile()); };
    Figures f;
    int finished = 0;
    // Killed while its journal is there; a save that ended before the kill
    // came is followed by the next.
    for (int attempt = 0; attempt < 20 && finished == 0; ++attempt) {
        killAtJournal(save);
        ++f.kills;
        IniCache::clear();
        const SaveJournal::Recovery r = SaveJournal::Finish(vehicleFolder());
        ASSERT_NE(r.state, SaveJournal::Recovery::State::SetAside) << r.Message().toStdString();
        ASSERT_NE(r.state, SaveJournal::Recovery::State::Failed) << r.Message().toStdString();
        finished += r.state == SaveJournal::Recovery::State::Finished ? 1 : 0;
        AtomicFile::removeLeftovers(vehicleFolder());
    }
    EXPECT_EQ(finished, 1);
    f.generations = verifyFillUps(f);
    std::printf("kills %d, generations %d, disagreements %d, losses %d\n", f.kills, f.generations,
                f.disagreements, f.losses);
    EXPECT_EQ(f.disagreements, 0);
    EXPECT_EQ(f.losses, 0);
    EXPECT_TRUE(testsupport::readBytes(purchaseFile()).startsWith(pad));
    EXPECT_TRUE(testsupport::readBytes(path(u"Data/Car/Mileage.log"_s)).startsWith(pad));
}

// ---------------------------------------------------------------- exchanges

TEST_F(KillTest, ExchangeAndItsPicksAgreeAfterEveryKill)
{
    ASSERT_TRUE(deliveredOil().ok()) << deliveredOil().error.toStdString();
    testsupport::writeCp932(purchaseFile(),
                            Purchase(u"O1"_s, u"エンジンオイル"_s) + Purchase(u"O2"_s, u"エンジンオイル"_s) +
                                Purchase(u"O3"_s, u"エンジンオイル"_s) +
                                Purchase(u"A1"_s, u"オイル添加剤"_s) + Purchase(u"A2"_s, u"オイル添加剤"_s));
    const QString folder = vehicleFolder();
    const Figures f = run([](const QString& car) { exchangeGeneration(QFileInfo(car).absolutePath(), car); },
                          [&](Figures& fig) {
                              const exchange::PartLog log = exchange::PartLog::open(oilDefinition(), folder);
                              EXPECT_TRUE(log.usable());
                              const auto& entries = log.entries();
                              const int n = static_cast<int>(entries.size());
                              QHash<QString, double> booked;
                              int generations = 0;
                              for (int k = 1; k <= n; ++k) {
                                  const exchange::ExLogData& e = entries[static_cast<size_t>(k - 1)];
                                  const int g = generationOf(e.memo);
                                  if (!(g == 2 * k || (k == n && g == 2 * k - 1)) || e.item.isEmpty() ||
                                      e.extend[0].isEmpty()) {
                                      ++fig.losses;
                                      ADD_FAILURE() << "entry " << k << " is missing or incomplete";
                                  }
                                  generations = std::max(generations, g);
                                  for (const QString& stored : {e.item, e.extend[0]}) {
                                      if (const auto use = BookedUse(stored)) {
                                          booked[use->first] += use->second;
                                      }
                                  }
                              }
                              compare(storedUsed(kOils + kOilAdditives), booked, fig);
                              return generations;
                          },
                          u"O1"_s);
    EXPECT_EQ(f.disagreements, 0);
    EXPECT_EQ(f.losses, 0);
    EXPECT_GT(f.generations, 0);
}

} // namespace
