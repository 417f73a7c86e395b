// Reading XML: one element of many attributes (a prefecture reply can carry
// a megabyte of them), one of many namespace declarations, and a part log of
// 300 entries as the program writes it. Each size is read in time linear in
// it: the attribute benchmarks run at four sizes up to 100,000 and report
// their complexity, which must come out as O(N).

#include "FullVehicle.h"

#include "common/xml/XmlTree.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace
{

/// `<r a0="v0" a1="v1" ... />`, or with `prefixed` each attribute in a
/// namespace of its own declared on the same element.
QByteArray manyAttributes(int64_t count, bool prefixed)
{
    QByteArray doc("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r");
    doc.reserve(static_cast<qsizetype>(count) * (prefixed ? 40 : 16));
    for (int64_t i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (prefixed) {
            doc += " xmlns:p" + n + "=\"urn:" + n + "\" p" + n + ":a=\"" + n + "\"";
        } else {
            doc += " a" + n + "=\"&lt;" + n + "&gt;\"";
        }
    }
    return doc + "/>\n";
}

void readAll(benchmark::State& state, bool prefixed)
{
    const QByteArray doc = manyAttributes(state.range(0), prefixed);
    XmlTree::Limits limits;
    limits.maxBytes = doc.size();
    for (auto _ : state) {
        const XmlTree::ReadResult r = XmlTree::read(doc, limits);
        if (!r.ok()) {
            state.SkipWithError(qPrintable(r.error));
            return;
        }
        benchmark::DoNotOptimize(r.root->attributes().size());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * doc.size());
}

void BM_ManyAttributes(benchmark::State& state)
{
    readAll(state, false);
}
BENCHMARK(BM_ManyAttributes)
    ->RangeMultiplier(2)
    ->Range(12500, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_ManyNamespaces(benchmark::State& state)
{
    readAll(state, true);
}
BENCHMARK(BM_ManyNamespaces)
    ->RangeMultiplier(2)
    ->Range(12500, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One part log of 300 entries, as an opening reads twelve of them.
void BM_PartLog(benchmark::State& state)
{
    exchange::PartDefinition engineOil;
    engineOil.title = u"エンジンオイル"_s;
    engineOil.rootTag = u"EngineOil"_s;
    engineOil.cycleMonth = 6;
    engineOil.cycleKm = 5000;
    const QByteArray log = fullvehicle::partLog(engineOil, fullvehicle::kPartEntries);
    for (auto _ : state) {
        benchmark::DoNotOptimize(XmlTree::read(log).ok());
    }
    state.SetBytesProcessed(state.iterations() * log.size());
}
BENCHMARK(BM_PartLog)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
