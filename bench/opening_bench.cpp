// Opening and releasing the full vehicle through the real books, offscreen:
// the main window of the program with the spec sheet, the fuel log, the
// exchange log, the notes, the purchases and the help tab, given the vehicle
// of 1,600 fill-ups, 1,600 purchases, 300 notes and twelve part logs of 300
// entries (bench/FullVehicle.h). Browsers only record where they are sent.
//
// BM_ReadAndParse is the floor: the same files read and taken apart with
// nothing kept (the INI logs decoded and split into keys, the part logs run
// through the stream reader). Opening plus release is to stay under 100 ms
// and within four times the floor.
//
// BM_LongestStepAfterShown is what the driver feels once the window shows:
// the longest event the main thread handles before every list is filled, to
// stay within a frame (16 ms) with the 10x vehicle.

#include "FullVehicle.h"
#include "OffscreenMain.h"

#include "catalog/mItemEditor.h"
#include "common/files/ProgramFolder.h"
#include "common/ini/IniCache.h"
#include "exchange/ui/RegisterExchangeBook.h"
#include "fuellog/ui/RegisterFuelLogBook.h"
#include "notes/ui/RegisterNotesBook.h"
#include "purchase/ui/RegisterPurchaseBook.h"
#include "shell/ShellServices.h"
#include "shell/mRovana.h"
#include "shell/ui/BrowserControl.h"
#include "shell/ui/ListBook.h"
#include "shell/ui/cHelp.h"
#include "shell/ui/fMain.h"
#include "vehicle/ui/RegisterVehicleBook.h"

// The tests' ticker keeps slots as the real one does.
#include "../tests/support/SlotTicker.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace
{

/// What the application measures of the events it delivers while `on`: the
/// longest one handled at the top (not one delivered inside another's
/// handling), which is one uninterrupted step of the main thread, and what
/// it was.
struct StepClock {
    bool on = false;
    int depth = 0;
    qint64 steps = 0;
    qint64 longestNs = 0;
    QString longestWhat;

    void start()
    {
        steps = 0;
        longestNs = 0;
        longestWhat.clear();
        on = true;
    }
};

StepClock& stepClock()
{
    static StepClock clock;
    return clock;
}

class StepTimedApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        StepClock& clock = stepClock();
        if (!clock.on || clock.depth > 0) {
            return QApplication::notify(receiver, event);
        }
        const QEvent::Type type = event->type();
        QElapsedTimer timer;
        timer.start();
        ++clock.depth;
        const bool handled = QApplication::notify(receiver, event);
        --clock.depth;
        const qint64 ns = timer.nsecsElapsed();
        ++clock.steps;
        if (ns > clock.longestNs) {
            clock.longestNs = ns;
            clock.longestWhat = QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(type)) +
                                u" to "_s + QString::fromLatin1(receiver->metaObject()->className());
        }
        return handled;
    }
};

/// The staged program folder's skins, part definitions and item file, copied.
void copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

void registerBooks()
{
    shell::ShellServices& services = shell::Services();
    services.getItemEditorSetting = [] {
        mItemEditor::GetItemEditorSetting(mRovana::DataFolder, mRovana::ScreenSizeTwips,
                                          mRovana::LogonUserName);
    };
    services.ticker = [](shell::MainWindowHost&) { return std::make_unique<testsupport::SlotTicker>(); };
    shell::BrowserControl::setFactory([](QWidget* parent) { return new shell::RecordingBrowser(parent); });
    RegisterHelpBook();
    RegisterVehicleBook();
    RegisterFuelLogBook();
    RegisterPurchaseBook();
    RegisterExchangeBook();
    RegisterNotesBook();
}

/// A program folder with the full vehicle as the last one opened, started
/// as the program starts, its main window loaded and shown.
struct Program {
    QTemporaryDir dir;
    QString car;
    QString none;
    std::unique_ptr<fMain> window;

    Program()
    {
        for (const char* part : {"Skin", "xml", "tool", "Help"}) {
            copyTree(QStringLiteral(ROVANA_PROGRAM_FOLDER "/") + QLatin1String(part),
                     dir.path() + u'/' + QLatin1String(part));
        }
        QFile::copy(QStringLiteral(ROVANA_PROGRAM_FOLDER "/Default.dat"), dir.path() + u"/Default.dat"_s);
        SetProgramFolder(dir.path());
        // ROVANA_BENCH_SCALE=10 opens the 10x vehicle.
        const int scale = std::clamp(qEnvironmentVariableIntValue("ROVANA_BENCH_SCALE"), 1, 100);
        car = fullvehicle::write(dir.path(), dir.path() + u"/xml/ExchangeParts"_s, scale);
        none = dir.path() + u"/Data/None/None.rvd"_s;
        samplelogs::write(dir.path() + u"/Rovana.ini"_s,
                          "[Data]\r\nPath=.\\Data\r\n[History]\r\nFile1=.\\Data\\Car\\Car.rvd\r\n");
        registerBooks();
        if (mRovana::StartUp([] { return QStringList(); })) {
            return;
        }
        window = std::make_unique<fMain>();
        if (!window->Form_Load()) {
            window.reset();
            return;
        }
        window->resize(1280, 900);
        window->show();
        QCoreApplication::processEvents();
    }

    /// Opens `path` as the option re-apply reopens a vehicle, and lets the
    /// window run what comes after (the lists of the tabs not selected are
    /// filled one per turn of the event loop).
    void open(const QString& path) const
    {
        mRovana::SetDataFile(path, -1);
        settle();
    }
    static void settle()
    {
        for (int turn = 0; turn < 10; ++turn) {
            QCoreApplication::processEvents();
        }
    }
};

Program& program()
{
    static Program p;
    return p;
}

bool ready(benchmark::State& state)
{
    if (!program().window) {
        state.SkipWithError("the main window did not load");
        return false;
    }
    return true;
}

/// Each iteration opens `from` untimed, then `to` timed; with `cold` no INI
/// file is parsed yet when `to` opens, as at start.
void TimedSwitch(benchmark::State& state, const QString& from, const QString& to, bool cold)
{
    if (!ready(state)) {
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        program().open(from);
        if (cold) {
            IniCache::clear();
        }
        state.ResumeTiming();
        program().open(to);
    }
}

// The vehicle opened as at start, what waits for the shown window included.
void BM_Open(benchmark::State& state)
{
    TimedSwitch(state, program().none, program().car, true);
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

// The part of the opening that comes before the window shows: the event
// loop not turned (at start the window is shown right after).
void BM_OpenUntilShown(benchmark::State& state)
{
    if (!ready(state)) {
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        program().open(program().none);
        IniCache::clear();
        state.ResumeTiming();
        mRovana::SetDataFile(program().car, -1);
        state.PauseTiming();
        Program::settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenUntilShown)->Unit(benchmark::kMillisecond);

// The vehicle let go of: the books released (their settings and, where
// needed, their logs written) and the books of no vehicle made.
void BM_Release(benchmark::State& state)
{
    TimedSwitch(state, program().car, program().none, false);
}
BENCHMARK(BM_Release)->Unit(benchmark::kMillisecond);

/// Opening, `visit` (the tabs the driver looks at), release; from a cold start.
void Stay(benchmark::State& state, const std::function<void()>& visit)
{
    if (!ready(state)) {
        return;
    }
    for (auto _ : state) {
        IniCache::clear();
        program().open(program().car);
        visit();
        program().open(program().none);
    }
}

// Opening plus release, on the start tab: the whole of a vehicle's stay.
void BM_OpenAndRelease(benchmark::State& state)
{
    Stay(state, [] {});
}
BENCHMARK(BM_OpenAndRelease)->Unit(benchmark::kMillisecond);

// Opening, every tab visited (so every list is filled and every page
// made), and the release: the most a vehicle's stay asks of the books.
void BM_OpenVisitEveryTabAndRelease(benchmark::State& state)
{
    Stay(state, [] {
        for (int32_t tab = 2; tab <= program().window->tabCount(); ++tab) {
            program().window->selectTab(tab);
        }
        program().window->selectTab(1);
    });
}
BENCHMARK(BM_OpenVisitEveryTabAndRelease)->Unit(benchmark::kMillisecond);

// The first click on a tab after the opening (the book's rows made then):
// one benchmark per tab, in tab order from the second.
void BM_FirstTabClick(benchmark::State& state)
{
    if (!ready(state)) {
        return;
    }
    const auto tab = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        program().open(program().car);
        state.ResumeTiming();
        program().window->selectTab(tab);
        Program::settle();
        state.PauseTiming();
        program().window->selectTab(1);
        state.ResumeTiming();
    }
    state.SetLabel(program().window->tabCaption(tab).toStdString());
}
BENCHMARK(BM_FirstTabClick)->DenseRange(2, 7)->Unit(benchmark::kMillisecond);

// A list refilled on its shown tab: every row freed and made again, in one
// batch ("すべて" chosen again in the filter or parts combo). Arg: the tab.
void BM_RefillList(benchmark::State& state)
{
    if (!ready(state)) {
        return;
    }
    const auto tab = static_cast<int32_t>(state.range(0));
    program().open(program().car);
    program().window->selectTab(tab);
    Program::settle();
    const QString caption = program().window->tabCaption(tab);
    const char* combo = caption == u"交換ログ"_s     ? "cmbExParts"
                        : caption == u"整備ノート"_s ? "cmbNoteExtract"
                                                     : "cmbPurchaseExtract";
    auto* filter = program().window->findChild<QComboBox*>(QLatin1String(combo));
    if (filter == nullptr) {
        state.SkipWithError("no filter combo");
        return;
    }
    for (auto _ : state) {
        Q_EMIT filter->activated(0);
    }
    state.SetLabel(caption.toStdString());
    program().window->selectTab(1);
}
BENCHMARK(BM_RefillList)->Arg(4)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);

// The vehicle opened again (the options dialog closed): release and opening
// in one switch, the INI files still parsed.
void BM_Reopen(benchmark::State& state)
{
    if (!ready(state)) {
        return;
    }
    program().open(program().car);
    for (auto _ : state) {
        program().open(program().car);
    }
}
BENCHMARK(BM_Reopen)->Unit(benchmark::kMillisecond);

// The longest single step of the main thread once the window shows the
// vehicle opened as at start: every event the window and the books handle
// until no list waits for its rows, each timed on its own (the idle fills of
// the lists whose tabs are not selected among them). The time reported is
// that longest step; the label says how many steps ran and which was it.
void BM_LongestStepAfterShown(benchmark::State& state)
{
    if (!ready(state)) {
        return;
    }
    StepClock& clock = stepClock();
    qint64 steps = 0;
    QString what;
    for (auto _ : state) {
        program().open(program().none);
        IniCache::clear();
        mRovana::SetDataFile(program().car, -1);
        clock.start();
        while (shell::ListBook::IdleFillsWaiting()) {
            QCoreApplication::processEvents();
        }
        Program::settle();
        clock.on = false;
        state.SetIterationTime(static_cast<double>(clock.longestNs) / 1e9);
        steps = clock.steps;
        what = clock.longestWhat;
    }
    state.SetLabel(std::to_string(steps) + " steps, the longest " + what.toStdString());
}
BENCHMARK(BM_LongestStepAfterShown)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- The floor ---------------------------------------------------------------

/// An INI file decoded and split into sections and keys, nothing kept.
qsizetype splitIni(const QByteArray& bytes)
{
    qsizetype keys = 0;
    const QString text = cp932::decode(bytes);
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView l = line.trimmed();
        if (l.startsWith(u'[')) {
            benchmark::DoNotOptimize(l.sliced(1, l.size() - 2));
        } else if (const qsizetype eq = l.indexOf(u'='); eq > 0) {
            benchmark::DoNotOptimize(l.first(eq));
            benchmark::DoNotOptimize(l.sliced(eq + 1));
            ++keys;
        }
    }
    return keys;
}

/// An XML file run through the stream reader, every token visited.
qsizetype streamXml(const QByteArray& bytes)
{
    qsizetype tokens = 0;
    QXmlStreamReader stream(bytes);
    while (!stream.atEnd()) {
        stream.readNext();
        benchmark::DoNotOptimize(stream.text());
        ++tokens;
    }
    return tokens;
}

void BM_ReadAndParse(benchmark::State& state)
{
    if (!ready(state)) {
        return;
    }
    const QString folder = QFileInfo(program().car).path();
    QStringList ini{program().car};
    for (const char* log : {"Mileage.log", "Purchase.log", "Note.log"}) {
        ini << folder + u'/' + QLatin1String(log);
    }
    const QStringList xml = QDir(folder).entryList({u"*.xml"_s}, QDir::Files);
    for (auto _ : state) {
        qsizetype n = 0;
        for (const QString& file : ini) {
            n += splitIni(samplelogs::read(file));
        }
        for (const QString& file : xml) {
            n += streamXml(samplelogs::read(folder + u'/' + file));
        }
        benchmark::DoNotOptimize(n);
    }
    // A label, not a counter: the CSV reporter takes its columns from the first
    // benchmark and aborts on a counter the others lack.
    state.SetLabel(std::to_string(xml.size()) + " xml files");
}
BENCHMARK(BM_ReadAndParse)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks<StepTimedApplication>(argc, argv, [] {
        if (program().window) {
            program().window->Form_Unload();
            program().window.reset();
        }
    });
}
