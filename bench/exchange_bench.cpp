// Opening a vehicle on the exchange tab: twelve part logs of 300 exchanges
// each and a fuel log of 1,600 fill-ups are read, every part is checked for
// being due and every entry of every part listed. It must stay well under
// 200 ms.

#include "common/files/ProgramFolder.h"
#include "common/text/cp932.h"
#include "exchange/ExPart.h"
#include "fuellog/MileageLog.h"
#include "shell/ShellServices.h"

// The tests' ticker keeps slots as the real one does.
#include "../tests/support/SlotTicker.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace
{

// Exchanges written to each part log; the check at the end of BM_OpenVehicle counts on it.
constexpr int kEntries = 300;
constexpr int kFillUps = 1600;

// Generates a complete vehicle in a temporary program folder: the vehicle file, the fuel log and
// one log for each part definition. The definitions themselves are read from the source tree,
// which must therefore be present when the benchmark runs.
struct Vehicle {
    QTemporaryDir dir;
    QString definitions = QStringLiteral(ROVANA_SOURCE_DIR "/resources/xml/ExchangeParts");
    QString folder;
    QString carFile;

    Vehicle()
    {
        SetProgramFolder(dir.path());
        folder = dir.path() + u"/Data/Car"_s;
        QDir().mkpath(folder);
        carFile = folder + u"/Car.rvd"_s;
        write(carFile, cp932::encode(u"[SPEC]\r\nDelivery=12000\r\n"_s));
        QString fuel;
        QDate day(2005, 4, 1);
        for (int i = 0; i < kFillUps; ++i) {
            // The day moves on before it is used, so the records run from 2005/04/05 to October
            // 2022, already in date order. The values agree with each other: 400 km on 30 litres
            // gives 13.3, and 30 at 150 costs 4500. The last odometer is 12000 + 400 * 1600 =
            // 652000.
            day = day.addDays(4);
            const QString date = day.toString(u"yyyy/MM/dd"_s);
            fuel += u'[' + date + u" 8:00:00]\r\nDate="_s + date + u"\r\nAmount=30\r\nOd="_s +
                    QString::number(12000 + 400 * (i + 1)) +
                    u"\r\nTrip=400\r\nDistance=Od\r\nMileage=13.3\r\n"
                    u"UnitPrice=150\r\nPrice=4500\r\nInputPrice=Total\r\n"
                    u"Decimal=Intact\r\nGas=レギュラー\r\n\r\n"_s;
        }
        write(folder + u"/Mileage.log"_s, cp932::encode(fuel));
        for (const auto& r : exchange::readPartDefinitions(definitions)) {
            const auto& d = *r.definition;
            // The part logs are XML in UTF-8, unlike the CP932 vehicle and fuel files, so the
            // declaration here and the toUtf8() at the write must agree.
            QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<"_s + d.rootTag +
                          u"><Version><Major>1</Major><Minor>1</Minor></Version><Cycle><Month>"_s +
                          QString::number(d.cycleMonth) + u"</Month><KM>"_s + QString::number(d.cycleKm) +
                          u"</KM></Cycle>\n"_s;
            QDate when(2005, 5, 1);
            for (int i = 0; i < kEntries; ++i) {
                // Twenty days and 2,000 km apart, the last exchange falls in October 2021 at 12000
                // + 2000 * 299 = 610000, which is 42,000 km before the last fill-up.
                when = when.addDays(20);
                const QString date = when.toString(u"yyyy/MM/dd"_s);
                // The <> between the fields of Item and Memo is escaped as &lt;&gt;, or the parser
                // would take it for markup.
                xml += u"<Log><Key>"_s + date + u" 10:00:00 0."_s + QString::number(i) + u"</Key><Date>"_s +
                       date + u"</Date><Od>"_s + QString::number(12000 + 2000 * i) +
                       u"</Od><Item>純正&lt;&gt;"_s + d.title + u"&lt;&gt;1&lt;&gt;個&lt;&gt;"_s + date +
                       u" 9:00:00&lt;&gt;0</Item><Price>3000</Price><Place>駅前店</Place>"
                       u"<PlaceCategory>ディーラー</PlaceCategory><Memo>定期交換&lt;&gt;異常なし</Memo>"_s;
                // The extra elements follow the definition, so each log carries just the tags its
                // part logs.
                for (const auto& h : d.loggedExtends())
                    xml += u'<' + h.tag + u">未使用</"_s + h.tag + u'>';
                xml += u"</Log>\n"_s;
            }
            xml += u"</"_s + d.rootTag + u">\n"_s;
            write(folder + u'/' + d.logFile, xml.toUtf8());
        }
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
};

// Built once on first use; the benchmark fetches it before the timed loop, so writing the files is
// not measured.
Vehicle& vehicle()
{
    static Vehicle v;
    return v;
}

void BM_OpenVehicle(benchmark::State& state)
{
    auto& v = vehicle();
    for (auto _ : state) {
        fuellog::MileageLog fuel;
        fuel.Bind(v.carFile);
        fuel.LogGetData();
        auto parts = exchange::loadParts(v.definitions, v.folder);
        testsupport::SlotTicker ticker;
        // The odometer starts out unknown and 12000 repeats the Delivery value of the vehicle
        // file. The current date goes in too, so what is found due can depend on the day of the
        // run.
        exchange::VehicleReading reading{std::nullopt, 12000, u"2005/04/01"_s, QDate::currentDate()};
        // With an empty log the index would be -1, so the reading then stays without an odometer;
        // here it becomes 652000.
        if (fuel.LogCount() > 0)
            reading.lastFuelOd = fuel.Od(fuel.LogCount() - 1);
        for (auto& p : parts)
            p.cycleCheck(ticker, reading);
        // The list of all parts: one row text per entry.
        QStringList rows;
        for (const auto& p : parts)
            for (const auto& e : p.log()->entries())
                rows << e.date + u' ' + QString::number(e.od) + u' ' + p.definition().subCategory + u' ' +
                            e.item;
        benchmark::DoNotOptimize(rows);
        // Guards against timing a vehicle that was only partly read: 12 * 300 = 3600 rows and
        // 1,600 fill-ups are expected. The 12 is the number of part definitions, so adding one
        // gives 3900 rows and an error until it is raised.
        if (rows.size() != 12 * kEntries || fuel.LogCount() != kFillUps)
            state.SkipWithError(qPrintable(u"rows %1 fill-ups %2"_s.arg(rows.size()).arg(fuel.LogCount())));
    }
}
BENCHMARK(BM_OpenVehicle)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
