// The fill-up form's catalogue lookups (fuel kinds and gas stations, most
// used first; all shops for the purchase and note forms) and one use
// registration, against an item file of 5,000 items. Every lookup a form
// makes must stay well under a frame (16 ms).

#include "catalog/mItemEditor.h"
#include "common/files/ProgramFolder.h"
#include "common/ini/IniCache.h"
#include "common/text/cp932.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace mItemEditor;

namespace
{

// The exact total of entries in the file: the goods sections take whatever the shops and fuel
// kinds leave, so a change here moves only the goods.
constexpr int kItems = 5000;

// Writes one generated item file into a temporary folder and points the catalogue's global paths
// at it. The file lives as long as this object, since QTemporaryDir removes the folder when it is
// destroyed.
struct ItemFile {
    QTemporaryDir dir;
    int32_t shopIndex = 0;

    ItemFile()
    {
        // The lookups take no path, so these globals must be set before the first of them runs.
        SetProgramFolder(dir.path());
        ItemEditorIniFile = dir.path() + u"/ItemEditor.ini"_s;
        ItemFilePath = dir.path() + u"/user.dat"_s;

        // Shops: 400 across four kinds; fuel kinds: 3; the rest are goods in
        // 46 purchase sub-categories of about 100 items each.
        const QStringList shopKinds{u"ガソリンスタンド"_s, u"カー用品店"_s, u"ディーラー"_s, u"その他"_s};
        const int shopsPerKind[] = {200, 100, 50, 50};
        QString sections;
        int items = 0;
        // Appends one section of `n` entries numbered from 1 and advances `items`, which later
        // tells how much room is left for goods. Both layouts have six fields parted by <>, with
        // the count last; a shop fills only its name and count.
        auto add = [&](const QString& sub, int n, bool goods) {
            sections += u"\r\n["_s + sub + u"]\r\n"_s;
            for (int i = 1; i <= n; ++i, ++items) {
                // 7919 leaves 1 when divided by 37, so the counts run 1, 2 ... 36, 0 and start
                // over. Within a run they mostly rise, so sorting by most used has real moves to
                // make, and the 200 gas stations contain many ties.
                const QString count = QString::number((i * 7919) % 37);
                sections +=
                    u"Item"_s + QString::number(i) + u'=' +
                    (goods
                         ? QString(u"メーカー"_s + QString::number(i % 13) + u"<>商品名"_s +
                                   QString::number(i) + u"<>"_s + QString::number(i % 5 + 1) + u" [L]<>"_s +
                                   QString::number(980 + i) + u"<><>"_s + count)
                         : QString(u"<>"_s + sub + u"店舗"_s + QString::number(i) + u"<><><><>"_s + count)) +
                    u"\r\n"_s;
            }
        };
        for (int k = 0; k < 4; ++k) {
            add(shopKinds[k], shopsPerKind[k], false);
        }
        add(u"ガソリン"_s, 3, false);
        QStringList goodsSubs;
        const int goodsSubCount = 46;
        for (int s = 0; s < goodsSubCount; ++s) {
            goodsSubs << u"部品"_s + QString::number(s);
        }
        // Must follow the shops and fuel kinds: 5000 - 403 = 4597 goods. Divided by 46 that is 99
        // with 43 over, so the first 43 sub-categories get 100 items and the last three 99.
        const int remaining = kItems - items;
        for (int s = 0; s < goodsSubCount; ++s) {
            add(goodsSubs[s], remaining / goodsSubCount + (s < remaining % goodsSubCount ? 1 : 0), true);
        }
        QStringList cats{u"ショップ"_s, u"Other"_s};
        QString categoryKeys = u"ショップ="_s + shopKinds.join(u"<>"_s) + u"\r\nOther=ガソリン\r\n"_s;
        // Eight categories of six would need 48 sub-categories; mid() stops at the end of the
        // list, so the last category gets the four from 42 to 45.
        for (int c = 0; c < 8; ++c) {
            const QString cat = u"カテゴリー"_s + QString::number(c);
            cats << cat;
            categoryKeys += cat + u'=' + goodsSubs.mid(c * 6, 6).join(u"<>"_s) + u"\r\n"_s;
        }
        // The names listed under [Main] must be the same as the keys under [Category], so both are
        // built from the same loop. Each item section brings its own leading blank line.
        const QString text = u"[Main]\r\nVersion=1.00\r\nCategory="_s + cats.join(u"<>"_s) +
                             u"\r\n\r\n[Category]\r\n"_s + categoryKeys +
                             u"\r\n[Column]\r\nショップ=0<>1<>0<>0<>1<>1\r\nOther=0<>1<>0<>0<>0<>1\r\n"_s +
                             sections;
        QFile f(ItemFilePath);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(cp932::encode(text));
        }
    }
};

// Built on the first call and shared by every benchmark here. Each calls it before its timed loop,
// so that generating the file is not measured.
ItemFile& itemFile()
{
    static ItemFile file;
    return file;
}

void BM_Categories(benchmark::State& state)
{
    itemFile();
    for (auto _ : state) {
        GetCategory();
        benchmark::DoNotOptimize(CategoryCount);
    }
}
BENCHMARK(BM_Categories)->Unit(benchmark::kMillisecond);

void BM_FuelKindsMostUsedFirst(benchmark::State& state)
{
    itemFile();
    for (auto _ : state) {
        GetItemList(u"ガソリン"_s);
        // Takes no argument: it works on the list that GetItemList has just left in the module's
        // globals, so the two calls must stay together and in this order.
        ItemSort();
        benchmark::DoNotOptimize(ItemListCount);
    }
}
BENCHMARK(BM_FuelKindsMostUsedFirst)->Unit(benchmark::kMillisecond);

void BM_GasStationsMostUsedFirst(benchmark::State& state)
{
    itemFile();
    for (auto _ : state) {
        GetItemList(u"ガソリンスタンド"_s);
        ItemSort();
        benchmark::DoNotOptimize(ItemListCount);
    }
    state.counters["items"] = ItemListCount;
}
BENCHMARK(BM_GasStationsMostUsedFirst)->Unit(benchmark::kMillisecond);

// The same lookup when the file has just changed and is parsed again (the
// first lookup after any write).
void BM_GasStationsAfterAChange(benchmark::State& state)
{
    itemFile();
    for (auto _ : state) {
        // Inside the timed loop on purpose, so that each pass pays for parsing the file again; the
        // file itself stays as it is.
        IniCache::clear();
        GetItemList(u"ガソリンスタンド"_s);
        ItemSort();
        benchmark::DoNotOptimize(ItemListCount);
    }
}
BENCHMARK(BM_GasStationsAfterAChange)->Unit(benchmark::kMillisecond);

void BM_AllShops(benchmark::State& state)
{
    itemFile();
    // Loads the categories once, outside the timed loop, so that only the shop listing is
    // measured.
    GetCategory();
    QStringList entries;
    for (auto _ : state) {
        entries.clear();
        ShopList(0, entries);
        benchmark::DoNotOptimize(entries.size());
    }
    state.counters["shops"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_AllShops)->Unit(benchmark::kMillisecond);

// The fill-up form's save: one more use of a station it already knows.
void BM_RegisterOneUse(benchmark::State& state)
{
    itemFile();
    for (auto _ : state) {
        // The name is the one the generator gives entry 17 of the gas station section, so the call
        // meets a known shop. Nothing is put back between passes: they all work on the same shared
        // file.
        ItemAdd(u"ショップ"_s, u"ガソリンスタンド"_s, QString(), u"ガソリンスタンド店舗17"_s, 0.0F, QString(),
                0, QString(), true);
    }
}
BENCHMARK(BM_RegisterOneUse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
