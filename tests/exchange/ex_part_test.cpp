/*
 * Checks the parts that loadParts builds from a definitions folder and a vehicle folder. The
 * definition comes from the first, the log it names from the second, and a fault in either makes
 * the part unusable. Such a part stays in the list with its message, and the cycle check leaves
 * the ticker and its log alone.
 */
#include "exchange/ExPart.h"
#include "support/SlotTicker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace exchange;

namespace
{

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The kilometre cycle is 0, so only the 36 months can make this part due.
const QByteArray kDefinition =
    "<D><Title>バッテリー</Title><Category>電装品</Category><SubCategory>バッテリー"
    "</SubCategory><RootTag>Battery</RootTag><LogFile>Battery_Log.xml</LogFile>"
    "<CycleMonth>36</CycleMonth><CycleKilometer>0</CycleKilometer><HeaderCount>8"
    "</HeaderCount><Default>True</Default><ExtendItem>False</ExtendItem>"
    "<ExtendItemCount>0</ExtendItemCount></D>";

TEST(ExPart, PartsThatFailedToLoadAreKeptReportedOnceAndTakeNothing)
{
    QTemporaryDir defs, vehicle;
    write(QDir(defs.path()).filePath(QStringLiteral("01_bad.xml")), "<D><Title>x</Title>");
    write(QDir(defs.path()).filePath(QStringLiteral("02_battery.xml")), kDefinition);
    // The definition is good here and the log is broken, as Log is never closed. Together with
    // 01_bad.xml this covers both ways a part can fail.
    write(QDir(vehicle.path()).filePath(QStringLiteral("Battery_Log.xml")), "<Battery><Log></Battery>");

    auto parts = loadParts(defs.path(), vehicle.path());
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_EQ(parts[0].loadMessages().size(), 1);
    // The reason stands beneath the file's message.
    const QStringList lines = parts[0].loadMessages()[0].split(u'\n');
    ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("交換パーツ　01_bad.xml読込エラー"));
    EXPECT_EQ(lines[1], parts[0].loadReasons()[0]);
    EXPECT_FALSE(parts[0].usable());
    EXPECT_EQ(parts[1].loadMessages().size(), 1);
    EXPECT_FALSE(parts[1].usable());
    EXPECT_FALSE(parts[1].refusal().isEmpty());

    testsupport::SlotTicker ticker;
    // A purchase in 2000 would be long overdue for a cycle of 36 months, so the silent ticker
    // shows that unusable parts are not judged.
    const VehicleReading v{std::nullopt, 0, QStringLiteral("2000/01/01"), QDate(2024, 1, 1)};
    for (auto& p : parts)
        EXPECT_EQ(p.cycleCheck(ticker, v), CheckOutcome::Checked);
    EXPECT_TRUE(ticker.calls.isEmpty());
    QFile log(QDir(vehicle.path()).filePath(QStringLiteral("Battery_Log.xml")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The broken log must keep its bytes, since writing a fresh one over it would destroy the
    // user's entries.
    EXPECT_EQ(log.readAll(), QByteArray("<Battery><Log></Battery>"));
}

TEST(ExPart, WithoutAFuelLogTheDeliveryOdometerAndPurchaseDateAreTheLastExchange)
{
    QTemporaryDir defs, vehicle;
    write(QDir(defs.path()).filePath(QStringLiteral("battery.xml")), kDefinition);
    auto parts = loadParts(defs.path(), vehicle.path());
    ASSERT_TRUE(parts[0].usable());
    testsupport::SlotTicker ticker;
    // From 2020/05/10 to 2023/05/10 is exactly 36 months, the first day the part is due. The
    // vehicle folder holds no log, so there is no entry to measure from.
    const VehicleReading v{std::nullopt, 8000, QStringLiteral("2020/05/10"), QDate(2023, 5, 10)};
    EXPECT_EQ(parts[0].cycleCheck(ticker, v), CheckOutcome::Checked);
    EXPECT_EQ(ticker.slots,
              QStringList{QStringLiteral("バッテリーの交換時期です。(前回の交換日　2020/05/10)")});
}

} // namespace
