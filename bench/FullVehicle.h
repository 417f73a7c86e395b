#pragma once

// The full vehicle the opening benchmarks and the paired start-up runs use:
// 1,600 fill-ups, 1,600 purchases, 300 notes and a log of 300 exchanges for
// every part definition (twelve are delivered), each file as the programs
// write it. A scale multiplies every count (the 10x vehicle: 16,000
// fill-ups and purchases, 3,000 notes, 3,000 exchanges a part).

#include "SampleLogs.h"

#include "common/text/cp932.h"
#include "common/xml/XmlTree.h"
#include "exchange/PartDefinition.h"

#include <QDate>
#include <QDir>
#include <QString>

namespace fullvehicle
{

using namespace Qt::StringLiterals;

constexpr int kFillUps = 1600;
constexpr int kPurchases = 1600;
constexpr int kNotes = 300;
constexpr int kPartEntries = 300;
constexpr int32_t kDeliveryMile = 12000;

/// The part log of `definition` with `entries` exchanges, in the layout the
/// program writes (CR line ends, tab indents).
inline QByteArray partLog(const exchange::PartDefinition& definition, int entries)
{
    using namespace XmlTree;
    std::unique_ptr<Element> root = Layout::newLog(definition.rootTag, u"1"_s);
    Element& cycle = Layout::appendBlock(*root, u"Cycle"_s);
    Layout::appendValue(cycle, u"Month"_s, QString::number(definition.cycleMonth));
    Layout::appendValue(cycle, u"KM"_s, QString::number(definition.cycleKm));
    QDate when(2005, 5, 1);
    for (int i = 0; i < entries; ++i) {
        when = when.addDays(20);
        const QString date = when.toString(u"yyyy/MM/dd"_s);
        Element& log = Layout::appendBlock(*root, u"Log"_s);
        const auto value = [&log](const QString& name, const QString& text) {
            Layout::appendValue(log, name, text);
        };
        value(u"Key"_s, date + u" 10:00:00 0."_s + QString::number(i));
        value(u"Date"_s, date);
        value(u"Od"_s, QString::number(kDeliveryMile + 2000 * i));
        value(u"Item"_s, u"純正<>"_s + definition.title + u"<>1<>個<>"_s + date + u" 9:00:00<>0"_s);
        value(u"Price"_s, QString::number(3000 + (i * 37) % 500));
        value(u"Place"_s, u"駅前店"_s);
        value(u"PlaceCategory"_s, u"ディーラー"_s);
        value(u"Memo"_s, u"定期交換<>異常なし"_s);
        for (const exchange::ExtendHeader& h : definition.loggedExtends()) {
            value(h.tag, u"未使用"_s);
        }
    }
    return write(*root, Layout::logDeclaration(), Layout::logEnd());
}

/// The vehicle "Data/Car/Car.rvd" of `programFolder` with its logs, every
/// count times `scale`; the part logs after the definitions in
/// `definitions`. Returns the vehicle data file.
inline QString write(const QString& programFolder, const QString& definitions, int scale = 1)
{
    const QString folder = programFolder + u"/Data/Car"_s;
    QDir().mkpath(folder);
    const QString car = folder + u"/Car.rvd"_s;
    samplelogs::write(car,
                      cp932::encode(samplelogs::section(u"SPEC"_s, {
                                                                       {u"Brand"_s, u"ホンダ"_s},
                                                                       {u"Model"_s, u"フィット"_s},
                                                                       {u"ProductionYear"_s, u"2004"_s},
                                                                       {u"Gasoline"_s, u"レギュラー"_s},
                                                                       {u"Delivery"_s, u"12000"_s},
                                                                       {u"PurchaseDate"_s, u"2005/04/01"_s},
                                                                   })));
    samplelogs::write(folder + u"/Mileage.log"_s,
                      cp932::encode(samplelogs::fuelLog(kFillUps * scale, kDeliveryMile)));
    samplelogs::write(folder + u"/Purchase.log"_s,
                      cp932::encode(samplelogs::purchaseLog(kPurchases * scale, folder)));
    samplelogs::write(folder + u"/Note.log"_s, cp932::encode(samplelogs::noteLog(kNotes * scale)));
    for (const exchange::DefinitionResult& r : exchange::readPartDefinitions(definitions)) {
        if (r.definition) {
            samplelogs::write(folder + u'/' + r.definition->logFile,
                              partLog(*r.definition, kPartEntries * scale));
        }
    }
    return car;
}

} // namespace fullvehicle
