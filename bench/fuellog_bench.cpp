// Opening a fuel log of 1,600 fill-ups and one recalculation of the whole
// log. Opening the fuel log tab must feel instant (well under 200 ms); the
// model's part here is reading, ordering, the per-entry arrays and the
// averages. The list, chart and page steps join BM_OpenTab through
// OpenSteps() (see the end of the file).

#include "SampleLogs.h"

#include "common/files/ProgramFolder.h"
#include "common/ini/IniCache.h"
#include "common/ini/mIniFile.h"
#include "common/text/cp932.h"
#include "common/text/mFormat.h"
#include "fuellog/FillUp.h"
#include "fuellog/MileageChartModel.h"
#include "fuellog/MileageList.h"
#include "fuellog/MileageLog.h"
#include "fuellog/MileagePage.h"
#include "fuellog/RecordLog.h"
#include "shell/UsedItem.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

constexpr int kRecords = 1600;
constexpr int32_t kDeliveryMile = 12000;

/// A vehicle folder in a temporary program folder with a Mileage.log of
/// kRecords fill-ups, CP932 with CR LF, as the Windows program left it:
/// one fill-up every four to five days over some twenty years, odometer or
/// trip typed, either price typed, every rounding choice, a few memos and
/// additives, and now and then a fill-up entered late (saved after later
/// dates), so the load has to reorder.
struct FuelLogFolder {
    QTemporaryDir dir;
    QString carFile;
    QString logFile;
    QByteArray original;

    FuelLogFolder()
    {
        // FUELLOG_BENCH_KEEP=1 keeps the folder to look at the generated log.
        if (qEnvironmentVariableIsSet("FUELLOG_BENCH_KEEP")) {
            dir.setAutoRemove(false);
            fprintf(stderr, "fuel log folder: %s\n", qPrintable(dir.path()));
        }
        SetProgramFolder(dir.path());
        const QString folder = dir.path() + u"/Data/Car"_s;
        QDir().mkpath(folder);
        carFile = folder + u"/Car.rvd"_s;
        logFile = folder + u"/Mileage.log"_s;
        write(carFile, cp932::encode(u"[SPEC]\r\nDelivery=12000\r\n"_s));

        original = cp932::encode(samplelogs::fuelLog(kRecords, kDeliveryMile));
        restore();
    }

    void restore() const { write(logFile, original); }

    static void write(const QString& path, const QByteArray& bytes) { samplelogs::write(path, bytes); }
};

FuelLogFolder& folder()
{
    static FuelLogFolder f;
    return f;
}

/// A fuel log bound to the benchmark's vehicle.
fuellog::MileageLog boundLog()
{
    fuellog::MileageLog log([] { return kDeliveryMile; });
    log.Bind(folder().carFile);
    return log;
}

/// The model's opening: read, order, the arrays and the label texts.
void OpenModel(fuellog::MileageLog& log)
{
    log.LogGetData();
    benchmark::DoNotOptimize(log.Labels());
}

// ---- Opening -------------------------------------------------------------------

// The first opening after the file changed (the INI layer parses it again).
void BM_OpenLog(benchmark::State& state)
{
    folder().restore();
    fuellog::MileageLog log = boundLog();
    for (auto _ : state) {
        IniCache::clear();
        OpenModel(log);
    }
    state.counters["records"] = log.LogCount();
}
BENCHMARK(BM_OpenLog)->Unit(benchmark::kMillisecond);

// A reopening while the parsed file is still current (after a save the form
// and the book read the log twice).
void BM_OpenLogCached(benchmark::State& state)
{
    folder().restore();
    fuellog::MileageLog log = boundLog();
    OpenModel(log);
    for (auto _ : state) {
        OpenModel(log);
    }
}
BENCHMARK(BM_OpenLogCached)->Unit(benchmark::kMillisecond);

// The averages alone, which the labels read on every load.
void BM_Averages(benchmark::State& state)
{
    folder().restore();
    fuellog::MileageLog log = boundLog();
    log.LogGetData();
    for (auto _ : state) {
        benchmark::DoNotOptimize(log.TotalPrice());
        benchmark::DoNotOptimize(log.AverageMileage());
        benchmark::DoNotOptimize(log.AverageAmount());
        benchmark::DoNotOptimize(log.AverageUnit());
    }
}
BENCHMARK(BM_Averages)->Unit(benchmark::kMicrosecond);

// ---- Recalculation ---------------------------------------------------------------

// One recalculation pass over a log whose trips and economies are stale: the
// reads, the arithmetic and the one rewrite of the file.
void BM_Recalculate(benchmark::State& state)
{
    fuellog::MileageLog log = boundLog();
    for (auto _ : state) {
        state.PauseTiming();
        folder().restore();
        IniCache::clear();
        state.ResumeTiming();
        log.LogCalculate();
    }
    state.counters["records"] = log.LogCount();
}
BENCHMARK(BM_Recalculate)->Unit(benchmark::kMillisecond);

// The button as the driver presses it: the pass, then the reload the book
// does after it (list and chart steps join through OpenSteps()).
void BM_RecalculateAndReload(benchmark::State& state)
{
    fuellog::MileageLog log = boundLog();
    for (auto _ : state) {
        state.PauseTiming();
        folder().restore();
        IniCache::clear();
        state.ResumeTiming();
        if (log.LogCalculate()) {
            OpenModel(log);
        }
    }
}
BENCHMARK(BM_RecalculateAndReload)->Unit(benchmark::kMillisecond);

// ---- Saving a fill-up ----------------------------------------------------------------

/// A new fill-up after the latest one, as the form hands it over.
fuellog::FillUp::Input NewFillUp(const fuellog::MileageLog& log)
{
    fuellog::FillUp::Input in;
    in.date = QDate::fromString(log.Dates(log.LogCount() - 1), u"yyyy/MM/dd"_s).addDays(5);
    in.distanceMode = 0;
    in.od = mFormat::SingleToText(log.Od(log.LogCount() - 1) + 412.5f);
    in.amount = u"32.75"_s;
    in.priceMode = 1;
    in.price0 = u"4388"_s;
    in.price1 = u"134"_s;
    in.calcMode = 0;
    in.gas = u"レギュラー"_s;
    in.gs = u"[ENEOS] 駅前店"_s;
    in.memo = u"高速道路を走行\nタイヤ空気圧調整"_s;
    return in;
}

/// The save as the form does it: the section, the keys, the write, and the
/// reload the book does after it.
[[gnu::noinline]] QString SaveFillUp(fuellog::MileageLog& log, const QDateTime& now)
{
    const QString section = RecordLog::SectionToWrite(QString(), log.LogFile(), now);
    fuellog::FillUp::LogState state;
    state.count = log.LogCount();
    state.od = [&log](int32_t i) { return log.Od(i); };
    state.deliveryMile = [] { return kDeliveryMile; };
    const fuellog::FillUp::SavePlan plan = fuellog::FillUp::BuildSave(NewFillUp(log), section, state);
    UsedItems::Ledger additives;
    QString notice;    // a fresh folder holds no journal to set aside
    LoadedRecord none; // a new record, given its name
    fuellog::FillUp::Write(plan, log.LogFile(), additives, nullptr, none, notice);
    OpenModel(log);
    return section;
}

// A new fill-up saved into the full log, the file already read; the record
// is taken out again, unmeasured, so that every save finds the same log.
void BM_SaveFillUp(benchmark::State& state)
{
    folder().restore();
    IniCache::clear();
    fuellog::MileageLog log = boundLog();
    OpenModel(log);
    const QDateTime now(QDate(2026, 12, 16), QTime(9, 30, 0));
    for (auto _ : state) {
        const QString section = SaveFillUp(log, now);
        state.PauseTiming();
        mIniFile::Ini_DelSection(section, log.LogFile());
        state.ResumeTiming();
    }
    state.counters["records"] = log.LogCount();
}
BENCHMARK(BM_SaveFillUp)->Unit(benchmark::kMillisecond);

// ---- The whole tab ------------------------------------------------------------------

/// The steps of opening the fuel log tab after the model's load, in order:
/// the list fill, the chart series, the page of the last record. Each takes
/// the loaded log. Add a step with a static registration in this file, e.g.
///
///     const bool kListStep = (OpenSteps().push_back([](fuellog::MileageLog& log) {
///         benchmark::DoNotOptimize(fuellog::MileageList::Rows(log, columns));
///     }), true);
using OpenStep = std::function<void(fuellog::MileageLog&)>;
std::vector<OpenStep>& OpenSteps()
{
    static std::vector<OpenStep> steps;
    return steps;
}

// The chart's table at its largest window, every fill-up on view.
void ChartStep(fuellog::MileageLog& log)
{
    QList<fuellog::chart::ChartPoint> points;
    points.reserve(log.LogCount());
    for (int32_t i = 0; i < log.LogCount(); ++i) {
        points.append({log.Dates(i), log.Mileage(i), log.Amount(i), log.UnitPrice(i), log.Trip(i)});
    }
    benchmark::DoNotOptimize(fuellog::chart::ChartTable(points));
}

// The page of the last fill-up, from a template holding every placeholder.
void PageStep(fuellog::MileageLog& log)
{
    static const QString templateFolder = folder().dir.path() + u"/Skin/Default/Template/"_s;
    static const QString dataFolder = folder().dir.path() + u"/Data"_s;
    static const bool skin = [] {
        QDir().mkpath(templateFolder);
        QString page = u"<html><head><link href=\"{tool_lightbox_css}\">"
                       u"<script src=\"{tool_spica}\"></script>"
                       u"<script src=\"{tool_lightbox}\"></script></head><body>"_s;
        for (const QString& name :
             {u"index"_s, u"count"_s, u"date"_s, u"od"_s, u"trip"_s, u"amount"_s, u"mileage"_s, u"fueladd"_s,
              u"unit"_s, u"price"_s, u"gs"_s, u"gas"_s, u"memo"_s}) {
            page += u"<p>燃費ログ {mileage_"_s + name + u"}</p>\r\n"_s;
        }
        FuelLogFolder::write(fuellog::MileageTemplatePath(templateFolder),
                             cp932::encode(page + u"</body></html>\r\n"_s));
        return true;
    }();
    int32_t last = log.LogCount();
    benchmark::DoNotOptimize(skin && fuellog::HtmlConv(last, log.SectionList(), log.LogFile(),
                                                       fuellog::MileageTemplatePath(templateFolder),
                                                       fuellog::MileagePagePath(dataFolder)));
}

const bool kChartAndPageSteps = (OpenSteps().push_back(ChartStep), OpenSteps().push_back(PageStep), true);

// The list fill: every record read again by its section, as each row is,
// and the texts of the eleven default columns.
const bool kListStep = (OpenSteps().push_back([](fuellog::MileageLog& log) {
    static const QStringList keys{u"Date"_s,    u"Od"_s,       u"Trip"_s,      u"Amount"_s,
                                  u"Mileage"_s, u"FuelAdd1"_s, u"UnitPrice"_s, u"Price"_s,
                                  u"GS"_s,      u"Gas"_s,      u"Memo"_s};
    for (const QString& section : log.SectionList()) {
        const fuellog::MileageRecord record = log.GetItem(section);
        for (const QString& key : keys) {
            benchmark::DoNotOptimize(fuellog::ListCellText(record, key));
        }
    }
}),
                        true);

// Opening the fuel log tab: the model's load and every registered step.
void BM_OpenTab(benchmark::State& state)
{
    folder().restore();
    fuellog::MileageLog log = boundLog();
    for (auto _ : state) {
        IniCache::clear();
        OpenModel(log);
        for (const OpenStep& step : OpenSteps()) {
            step(log);
        }
    }
    state.counters["steps"] = static_cast<double>(OpenSteps().size());
}
BENCHMARK(BM_OpenTab)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
