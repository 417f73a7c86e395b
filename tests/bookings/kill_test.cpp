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
// The short form (CI) kills a few dozen times; ROVANA_KILL_TEST_KILLS sets
// the number of kills of each test for a long run.

#include "support/RecordText.h"
#include "support/TestEnv.h"

#include "common/AtomicFile.h"
#include "common/IniCache.h"
#include "common/SaveJournal.h"
#include "common/UsedItem.h"
#include "common/mFormat.h"
#include "common/mIniFile.h"
#include "exchange/ExchangeInput.h"
#include "exchange/PartDefinition.h"
#include "exchange/PartLog.h"
#include "fuellog/FillUp.h"
#include "fuellog/RecordLog.h"
#include "purchase/ItemPicker.h"
#include "purchase/PurchaseLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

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

const QDate kToday(2009, 6, 1);

/// The figures of one run.
struct Figures {
    int kills = 0;
    int generations = 0; ///< saves completed in all
    int repaired = 0;    ///< openings that finished an interrupted save
    int disagreements = 0;
    int losses = 0;
};

/// A purchase of `subCategory` with content enough for every save of a run.
QString Purchase(const QString& section, const QString& subCategory)
{
    return testsupport::Section(section, {{u"Date"_s, u"2009/01/0"_s + section.right(1)},
                                          {u"Category"_s, u"ケミカル"_s},
                                          {u"SubCategory"_s, subCategory},
                                          {u"Maker"_s, u"ワコーズ"_s},
                                          {u"Goods"_s, u"商品"_s + section},
                                          {u"Quantity"_s, u"1000000"_s},
                                          {u"Unit"_s, u"ml"_s},
                                          {u"Place"_s, u"[カー用品] オートバックス"_s},
                                          {u"Price"_s, u"1200"_s},
                                          {u"Number"_s, u"1"_s},
                                          {u"Used"_s, u"0"_s},
                                          {u"Photo"_s, QString()},
                                          {u"Memo"_s, u"メモ"_s}});
}

/// The generation a record's memo names ("g12"); 0 for none.
int generationOf(const QString& memo)
{
    return memo.startsWith(u'g') ? memo.mid(1).toInt() : 0;
}

/// Ticks, in a freshly loaded picker, the candidates `uses` names with
/// their amounts and unticks all others, then presses OK, as a user would.
void pick(purchase::ItemPicker& picker, const QHash<QString, int>& uses)
{
    for (int32_t i = 0; i < picker.ItemCount(); ++i) {
        if (!uses.contains(picker.Item(i).Section)) {
            picker.Tick(i, false);
        }
    }
    for (int32_t i = 0; i < picker.ItemCount(); ++i) {
        const QString section = picker.Item(i).Section;
        if (uses.contains(section)) {
            if (!picker.Item(i).Checked && picker.Tick(i, true)) {
                ::_exit(3);
            }
            if (picker.SetUse(i, QString::number(uses.value(section)))) {
                ::_exit(3);
            }
        }
    }
    if (picker.Accept()) {
        ::_exit(3);
    }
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
    /// returns the number of generations completed so far.
    Figures run(const std::function<void()>& generation, const std::function<int(Figures&)>& verify)
    {
        Figures f;
        const QByteArray kept = purchaseWithoutUsed();
        const qint64 saveUs = timeOneSave(generation);
        f.generations = verify(f);
        const int kills = killCount();
        for (int k = 0; k < kills; ++k) {
            killSavingChild(generation, saveUs);
            ++f.kills;
            f.repaired += reopenVehicle() ? 1 : 0;
            if (purchaseWithoutUsed() != kept) {
                ++f.losses;
            }
            f.generations = verify(f);
        }
        report(f, saveUs);
        return f;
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

    /// Sleeps `us` microseconds. The INI layer's change signal (SIGIO) cuts
    /// a sleep short: sleep on.
    static void sleepWhole(qint64 us)
    {
        QElapsedTimer slept;
        slept.start();
        for (qint64 left = us; left > 0; left = us - slept.nsecsElapsed() / 1000) {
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
        EXPECT_NE(recovery.state, SaveJournal::Recovery::State::Damaged);
        AtomicFile::removeLeftovers(vehicleFolder());
        return recovery.state == SaveJournal::Recovery::State::Finished;
    }

    void report(const Figures& f, qint64 saveUs) const
    {
        std::printf("one save %lld us\n", static_cast<long long>(saveUs));
        EXPECT_TRUE(testsupport::leftoverTemps(vehicleFolder()).isEmpty());
        std::printf("kills %d, generations %d, repaired openings %d, disagreements %d, losses %d\n", f.kills,
                    f.generations, f.repaired, f.disagreements, f.losses);
        RecordProperty("kills", f.kills);
        RecordProperty("generations", f.generations);
        RecordProperty("disagreements", f.disagreements);
        RecordProperty("losses", f.losses);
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

const QStringList kAdditives = {u"P1"_s, u"P2"_s, u"P3"_s};

/// The additives generation `g` picks: a new record two, its edit drops
/// one, changes the other's amount and adds the third.
QHash<QString, int> additivesOf(int g)
{
    const int k = (g + 1) / 2;
    const QString a = kAdditives.at(k % 3);
    const QString b = kAdditives.at((k + 1) % 3);
    const QString c = kAdditives.at((k + 2) % 3);
    if (g % 2 == 1) {
        return {{a, k % 7 + 1}, {b, 2}};
    }
    return {{b, k % 5 + 3}, {c, 1}};
}

/// One save of the fill-up form, as its save button makes it, from what
/// the files hold now: a new record, or the edit of the newest one.
void fillUpGeneration(const QString& carFile)
{
    purchase::PurchaseLog purchases;
    purchases.Bind(carFile);
    purchases.setToday(kToday);
    purchases.LogGetData(kToday);
    const QString logFile = mFileOperation::GetParentFolder(carFile) + u"/Mileage.log"_s;
    const RecordLog::Ordered records = RecordLog::Load(logFile);
    const int n = static_cast<int>(records.sections.size());
    const int last =
        n == 0 ? 0 : generationOf(Ini_GetString(u"R"_s + QString::number(n), u"Memo"_s, {}, logFile));
    const int g = last + 1;
    const bool edit = g % 2 == 0;
    const QString section = u"R"_s + QString::number(edit ? n : n + 1);

    QStringList stored;
    for (int i = 1; edit && i <= 5; ++i) {
        const QString e = Ini_GetString(section, u"FuelAdd"_s + QString::number(i), {}, logFile);
        if (!e.isEmpty()) {
            stored << e;
        }
    }
    UsedItems::Ledger additives;
    additives.StartFrom(stored);
    purchase::ItemPicker picker;
    picker.Load(purchases, purchase::ItemPicker::kFuelAdditive);
    picker.MarkStored(stored.join(u"$$"_s));
    pick(picker, additivesOf(g));
    additives.TakePick(picker.Candidates());

    fuellog::FillUp::Input in;
    in.edit = edit;
    in.editSection = section;
    in.date = kToday;
    in.od = QString::number(10000 + g * 100);
    in.amount = u"30"_s;
    in.price0 = u"150"_s;
    in.price1 = u"4500"_s;
    in.gas = u"レギュラー"_s;
    in.gs = u"S"_s;
    in.memo = u"g"_s + QString::number(g);
    in.additives = additives.Candidates();
    fuellog::FillUp::LogState state;
    state.count = 0;
    state.od = [](int32_t) { return 0.0F; };
    state.deliveryMile = [] { return 10000; };
    const fuellog::FillUp::SavePlan plan = fuellog::FillUp::BuildSave(in, section, state);
    fuellog::FillUp::Write(plan, logFile, additives, &purchases);
}

TEST_F(KillTest, FillUpAndItsAdditivesAgreeAfterEveryKill)
{
    testsupport::writeCp932(purchaseFile(), Purchase(u"P1"_s, u"燃料添加剤"_s) +
                                                Purchase(u"P2"_s, u"燃料添加剤"_s) +
                                                Purchase(u"P3"_s, u"燃料添加剤"_s));
    const QString carFile = path(u"Data/Car/Car.rvd"_s);
    const QString logFile = path(u"Data/Car/Mileage.log"_s);
    const Figures f =
        run([&] { fillUpGeneration(carFile); },
            [&](Figures& fig) {
                const RecordLog::Ordered records = RecordLog::Load(logFile);
                const int n = static_cast<int>(records.sections.size());
                QHash<QString, double> booked;
                int generations = 0;
                for (int k = 1; k <= n; ++k) {
                    const QString s = u"R"_s + QString::number(k);
                    const int g = generationOf(Ini_GetString(s, u"Memo"_s, {}, logFile));
                    // Every record there is, complete, the older ones edited.
                    const bool whole =
                        records.sections.contains(s) &&
                        Ini_GetString(s, u"Od"_s, {}, logFile) == QString::number(10000 + g * 100) &&
                        !Ini_GetString(s, u"Mileage"_s, {}, logFile).isEmpty() &&
                        (g == 2 * k || (k == n && g == 2 * k - 1));
                    if (!whole) {
                        ++fig.losses;
                        ADD_FAILURE() << "record " << k << " is missing or incomplete";
                    }
                    generations = std::max(generations, g);
                    for (int i = 1; i <= 5; ++i) {
                        const auto use =
                            BookedUse(Ini_GetString(s, u"FuelAdd"_s + QString::number(i), {}, logFile));
                        if (use) {
                            booked[use->first] += use->second;
                        }
                    }
                }
                compare(storedUsed(kAdditives), booked, fig);
                return generations;
            });
    EXPECT_EQ(f.disagreements, 0);
    EXPECT_EQ(f.losses, 0);
    EXPECT_GT(f.generations, 0);
}

// ---------------------------------------------------------------- exchanges

const QStringList kOils = {u"O1"_s, u"O2"_s, u"O3"_s};
const QStringList kOilAdditives = {u"A1"_s, u"A2"_s};

/// The engine oil as delivered: its oil and its additive (bought under
/// ケミカル) are picked; its flushing oil is left empty.
const exchange::DefinitionResult& deliveredOil()
{
    static const exchange::DefinitionResult delivered = exchange::readPartDefinition(
        QStringLiteral(ROVANA_SOURCE_DIR "/resources/xml/ExchangeParts/01_EngineOil.xml"));
    return delivered;
}

exchange::PartDefinition oilDefinition()
{
    return deliveredOil().definition.value_or(exchange::PartDefinition{});
}

/// A field's ledger and pick as the form's "一覧から選択" makes it.
void pickField(UsedItems::Ledger& ledger, const purchase::PurchaseLog& purchases, const QString& subCategory,
               const QString& stored, const QString& section, int use)
{
    ledger.StartFrom({stored});
    purchase::ItemPicker picker;
    picker.Load(purchases, subCategory);
    picker.MarkStored(stored);
    pick(picker, {{section, use}});
    ledger.TakePick(picker.Candidates());
}

void exchangeGeneration(const QString& folder, const QString& carFile)
{
    purchase::PurchaseLog purchases;
    purchases.Bind(carFile);
    purchases.setToday(kToday);
    purchases.LogGetData(kToday);
    exchange::PartLog log = exchange::PartLog::open(oilDefinition(), folder);
    const int n = static_cast<int>(log.entries().size());
    const int g = (n == 0 ? 0 : generationOf(log.entries().back().memo)) + 1;
    const bool edit = g % 2 == 0;
    const int k = (g + 1) / 2;

    exchange::ExLogData entry = edit ? log.entries().back() : exchange::ExLogData{};
    UsedItems::Ledger item;
    UsedItems::Ledger additive;
    pickField(item, purchases, u"エンジンオイル"_s, entry.item, kOils.at((k + (edit ? 1 : 0)) % 3),
              4 + g % 3);
    pickField(additive, purchases, u"オイル添加剤"_s, entry.extend[0], kOilAdditives.at((k + g) % 2),
              1 + g % 2);
    entry.date = u"2009/06/01"_s;
    entry.od = 10000 + g * 100;
    entry.item = item.Entries().value(0);
    entry.extend[0] = additive.Entries().value(0);
    entry.price = 1500;
    entry.placeCategory = u"ディーラー"_s;
    entry.place = u"D1"_s;
    entry.memo = u"g"_s + QString::number(g);
    exchange::SaveEntry(log, entry, edit ? entry.key : QString(), {&item, &additive}, &purchases);
}

TEST_F(KillTest, ExchangeAndItsPicksAgreeAfterEveryKill)
{
    ASSERT_TRUE(deliveredOil().ok()) << deliveredOil().error.toStdString();
    testsupport::writeCp932(purchaseFile(),
                            Purchase(u"O1"_s, u"エンジンオイル"_s) + Purchase(u"O2"_s, u"エンジンオイル"_s) +
                                Purchase(u"O3"_s, u"エンジンオイル"_s) +
                                Purchase(u"A1"_s, u"オイル添加剤"_s) + Purchase(u"A2"_s, u"オイル添加剤"_s));
    const QString carFile = path(u"Data/Car/Car.rvd"_s);
    const QString folder = vehicleFolder();
    const Figures f = run([&] { exchangeGeneration(folder, carFile); },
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
                          });
    EXPECT_EQ(f.disagreements, 0);
    EXPECT_EQ(f.losses, 0);
    EXPECT_GT(f.generations, 0);
}

} // namespace
