// A full fuel log (1,600 records of 15 keys with Japanese values) read key by
// key, written one key, and parsed once, to compare the three.

#include "common/files/ProgramFolder.h"
#include "common/ini/IniDocument.h"
#include "common/ini/mIniFile.h"
#include "common/text/cp932.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace
{

constexpr int kRecords = 1600;

// The order here pairs with the value list built in Log(), which is read by the same index, so a
// key added here needs a value at the same place there.
const QStringList& keys()
{
    static const QStringList k{u"Date"_s, u"Od"_s,      u"Trip"_s,    u"Fuel"_s,     u"Price"_s,
                               u"Unit"_s, u"Total"_s,   u"Mileage"_s, u"Gasoline"_s, u"Stand"_s,
                               u"Full"_s, u"Payment"_s, u"Weather"_s, u"Memo"_s,     u"Additive"_s};
    return k;
}

// Owns the temporary folder, which is deleted with the object, so the file lasts as long as the
// Log does. `bytes` keeps the text as first generated, while the write benchmarks change the file.
struct Log {
    QTemporaryDir dir;
    QString file;
    QStringList sections;
    QByteArray bytes;

    Log()
    {
        SetProgramFolder(dir.path());
        file = dir.path() + u"/Mileage.log"_s;
        const QDateTime start(QDate(2001, 4, 1), QTime(7, 30, 0));
        QString text;
        for (int i = 0; i < kRecords; ++i) {
            // Records lie two days and 37 seconds apart, which keeps the section names distinct:
            // record 0 is "2001/04/01 7:30:00", record 1 "2001/04/03 7:30:37".
            const QDateTime when = start.addSecs(i * 86400LL * 2 + i * 37);
            const QString section = when.toString(u"yyyy/MM/dd H:mm:ss"_s);
            sections << section;
            // The remainders make the numbers vary but repeat: record 45 gets the mileage 10.7 + 5
            // / 10.0, written as "11.20".
            const QStringList values{when.toString(u"yyyy/MM/dd"_s),
                                     QString::number(12000 + i * 412),
                                     QString::number(412.3 + i % 50, 'f', 1),
                                     QString::number(38.5 + i % 9, 'f', 2),
                                     QString::number(128 + i % 30),
                                     u"円/L"_s,
                                     QString::number(4928 + i * 3),
                                     QString::number(10.7 + (i % 40) / 10.0, 'f', 2),
                                     u"レギュラー"_s,
                                     u"ＥＮＥＯＳ 表参道ソフトサービスステーション①"_s,
                                     u"True"_s,
                                     u"現金"_s,
                                     u"晴れ～くもり"_s,
                                     u"高速道路で帰省。渋滞あり<>エアコン使用、ﾀｲﾔ空気圧調整済み"_s,
                                     u"ワコーズ<>フューエルワン<>1<>本<>2001/03/01 9:00:00<>True"_s};
            text += u'[' + section + u"]\r\n"_s;
            for (int k = 0; k < keys().size(); ++k) {
                text += keys()[k] + u'=' + values[k] + u"\r\n"_s;
            }
        }
        bytes = cp932::encode(text);
        // `out` is closed when the constructor ends, so the whole log is on disk before a
        // benchmark reads it.
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }
};

Log& log()
{
    // Built on the first call, which the benchmarks make ahead of their timed loops, so generating
    // the log is not measured.
    static Log l;
    return l;
}

void BM_ReadEveryKey(benchmark::State& state)
{
    const Log& l = log();
    for (auto _ : state) {
        for (const QString& section : l.sections) {
            for (const QString& key : keys()) {
                benchmark::DoNotOptimize(Ini_GetString(section, key, QString(), l.file));
            }
        }
    }
    // 1,600 sections times 15 keys make 24,000 calls per iteration; divide the reported time by
    // this for the cost of one read.
    state.counters["calls"] = static_cast<double>(l.sections.size() * keys().size());
}
BENCHMARK(BM_ReadEveryKey)->Unit(benchmark::kMillisecond);

void BM_WriteOneKey(benchmark::State& state)
{
    const Log& l = log();
    const QString section = l.sections[kRecords / 2];
    int n = 0;
    for (auto _ : state) {
        // The last digit runs 1 to 9, then 0, so a write differs from the one before it in the
        // loop while the value's length stays the same.
        Ini_SetString(section, u"Memo"_s, u"給油メモ その"_s + QString::number(++n % 10), l.file);
    }
}
BENCHMARK(BM_WriteOneKey)->Unit(benchmark::kMillisecond);

// A form saves a key and its book reads the record back at once: the read
// finds the program's own write in the cache.
void BM_WriteOneKeyThenRead(benchmark::State& state)
{
    const Log& l = log();
    const QString section = l.sections[kRecords / 2];
    int n = 0;
    for (auto _ : state) {
        Ini_SetString(section, u"Memo"_s, u"給油メモ その"_s + QString::number(++n % 10), l.file);
        benchmark::DoNotOptimize(Ini_GetString(section, u"Memo"_s, QString(), l.file));
    }
}
BENCHMARK(BM_WriteOneKeyThenRead)->Unit(benchmark::kMillisecond);

// Parses from memory, with no file access in the timed loop.
void BM_ParseOnce(benchmark::State& state)
{
    const Log& l = log();
    for (auto _ : state) {
        benchmark::DoNotOptimize(IniDocument::parse(l.bytes));
    }
    state.counters["bytes"] = static_cast<double>(l.bytes.size());
}
BENCHMARK(BM_ParseOnce)->Unit(benchmark::kMillisecond);

// Opens the file itself instead of going through Ini_GetString. The gap to BM_ParseOnce is roughly
// the cost of opening, reading and closing the file.
void BM_ReadFileAndParseOnce(benchmark::State& state)
{
    const Log& l = log();
    for (auto _ : state) {
        QFile in(l.file);
        in.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(IniDocument::parse(in.readAll()));
    }
}
BENCHMARK(BM_ReadFileAndParseOnce)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
