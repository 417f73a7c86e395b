// Opening a purchase list of 1,600 purchases (load, list texts, total, page)
// and the item picker loading and listing the candidates of one
// sub-category. Opening the purchase tab must feel instant (well under
// 200 ms), and so must opening the picker from the fill-up form.

#include "SampleLogs.h"

#include "common/files/ProgramFolder.h"
#include "common/ini/IniCache.h"
#include "common/text/cp932.h"
#include "common/text/mFormat.h"
#include "purchase/ItemPicker.h"
#include "purchase/PurchaseList.h"
#include "purchase/PurchaseLog.h"
#include "purchase/PurchasePage.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace
{

constexpr int kRecords = 1600;
const QDate kToday(2026, 12, 16);

/// A page template with every field of a purchase.
QString pageTemplate()
{
    QString page = u"<html><head><link href=\"{tool_lightbox_css}\">"
                   u"<script src=\"{tool_spica}\"></script>"
                   u"<script src=\"{tool_lightbox}\"></script></head><body>"_s;
    for (const QString& name :
         {u"index"_s, u"count"_s, u"date"_s, u"category"_s, u"subctg"_s, u"maker"_s, u"goods"_s,
          u"quantity"_s, u"place"_s, u"price"_s, u"number"_s, u"photo"_s, u"used"_s, u"memo"_s}) {
        page += u"<p>購入リスト {purchase_"_s + name + u"}</p>\r\n"_s;
    }
    return page + u"</body></html>\r\n"_s;
}

/// A vehicle folder in a temporary program folder with a Purchase.log of
/// kRecords purchases, CP932 with CR LF, as the Windows program left it:
/// some twenty years of oil, filters, additives and parts in six categories,
/// now and then a purchase entered late, a few memos and photos, additives
/// partly or wholly used.
struct PurchaseFolder {
    QTemporaryDir dir;
    QString carFile;
    QString logFile;
    QString skinFolder;
    QString dataFolder;
    QByteArray original;

    PurchaseFolder()
    {
        // PURCHASE_BENCH_KEEP=1 keeps the folder to look at the generated log.
        if (qEnvironmentVariableIsSet("PURCHASE_BENCH_KEEP")) {
            dir.setAutoRemove(false);
            fprintf(stderr, "purchase folder: %s\n", qPrintable(dir.path()));
        }
        SetProgramFolder(dir.path());
        const QString folder = dir.path() + u"/Data/Car"_s;
        QDir().mkpath(folder);
        carFile = folder + u"/Car.rvd"_s;
        logFile = folder + u"/Purchase.log"_s;
        dataFolder = dir.path() + u"/Data"_s;
        skinFolder = dir.path() + u"/Skin/Default/Template/"_s;
        QDir().mkpath(skinFolder);
        write(carFile, cp932::encode(u"[SPEC]\r\n"_s));
        original = cp932::encode(samplelogs::purchaseLog(kRecords, dir.path()));
        write(logFile, original);
        write(purchase::TemplatePathIn(skinFolder), cp932::encode(pageTemplate()));
    }

    static void write(const QString& path, const QByteArray& bytes) { samplelogs::write(path, bytes); }
};

PurchaseFolder& folder()
{
    static PurchaseFolder f;
    return f;
}

purchase::PurchaseLog boundLog()
{
    purchase::PurchaseLog log;
    log.Bind(folder().carFile);
    return log;
}

/// The tab's opening after the load: the filter, the total label, every row
/// of the eleven default columns, and the page of the last row.
void OpenTab(purchase::PurchaseLog& log, const QList<fuellog::ListColumn>& columns)
{
    log.LogGetData(kToday);
    benchmark::DoNotOptimize(purchase::FilterEntries(log));
    benchmark::DoNotOptimize(purchase::TotalLabel(log));
    QStringList listed;
    for (const int32_t i : purchase::Listed(log, purchase::kAllCategories)) {
        benchmark::DoNotOptimize(purchase::RowTexts(log.Record(i), columns));
        listed << log.Section(i);
    }
    int32_t last = static_cast<int32_t>(listed.size());
    benchmark::DoNotOptimize(purchase::HtmlConv(last, listed, log.LogCount(), log.LogFile(),
                                                purchase::TemplatePathIn(folder().skinFolder),
                                                purchase::PagePathIn(folder().dataFolder), kToday));
}

QList<fuellog::ListColumn> defaultColumns()
{
    purchase::PurchaseSettings settings;
    return settings.Columns.Shown().columns;
}

// The load alone, the file parsed afresh.
void BM_LoadLog(benchmark::State& state)
{
    purchase::PurchaseLog log = boundLog();
    for (auto _ : state) {
        IniCache::clear();
        log.LogGetData(kToday);
    }
    state.counters["records"] = log.LogCount();
}
BENCHMARK(BM_LoadLog)->Unit(benchmark::kMillisecond);

// Opening the purchase tab: load, filter, total, every row's texts, the page.
void BM_OpenTab(benchmark::State& state)
{
    purchase::PurchaseLog log = boundLog();
    const QList<fuellog::ListColumn> columns = defaultColumns();
    for (auto _ : state) {
        IniCache::clear();
        OpenTab(log, columns);
    }
    state.counters["records"] = log.LogCount();
}
BENCHMARK(BM_OpenTab)->Unit(benchmark::kMillisecond);

// One booking from the fill-up form: the checks, the write, the reload.
void BM_Booking(benchmark::State& state)
{
    purchase::PurchaseLog log = boundLog();
    log.setToday(kToday);
    log.LogGetData(kToday);
    QString section;
    for (int32_t i = 0; i < log.LogCount() && section.isEmpty(); ++i) {
        if (log.SubCategory(i) == purchase::ItemPicker::kFuelAdditive && log.Used(i) == 0) {
            section = log.Section(i);
        }
    }
    for (auto _ : state) {
        log.ExtractionUsed(section, 10);
        log.ExtractionUndo(section, 10);
    }
    PurchaseFolder::write(folder().logFile, folder().original);
}
BENCHMARK(BM_Booking)->Unit(benchmark::kMillisecond);

// The picker opened from the fill-up form: the candidates of "燃料添加剤"
// from the loaded list and the rows it offers.
void BM_PickerLoad(benchmark::State& state)
{
    purchase::PurchaseLog log = boundLog();
    log.LogGetData(kToday);
    purchase::ItemPicker picker;
    for (auto _ : state) {
        picker.Load(log, purchase::ItemPicker::kFuelAdditive);
        benchmark::DoNotOptimize(picker.Rows());
    }
    state.counters["candidates"] = picker.ItemCount();
    state.counters["rows"] = static_cast<double>(picker.Rows().size());
}
BENCHMARK(BM_PickerLoad)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
