#pragma once

#include "support/RecordText.h"
#include "support/TestEnv.h"
#include "support/VehicleLogTest.h"

#include "common/failure/VbError.h"
#include "common/ini/mIniFile.h"
#include "purchase/PurchaseLog.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <functional>

namespace purchasetest
{

using testsupport::errorNumberOf;
using testsupport::Keys;
using testsupport::Section;

/// A purchase with every key: goods `goods` of sub-category "燃料添加剤",
/// `quantity` × `number` in ml, `used` so far, bought on `date` for `price`.
inline QString Purchase(const QString& section, const QString& goods, const QString& quantity,
                        const QString& number, const QString& used,
                        const QString& date = QStringLiteral("2009/01/10"),
                        const QString& price = QStringLiteral("1200"))
{
    return Section(section, {{QStringLiteral("Date"), date},
                             {QStringLiteral("Category"), QStringLiteral("ケミカル")},
                             {QStringLiteral("SubCategory"), QStringLiteral("燃料添加剤")},
                             {QStringLiteral("Maker"), QStringLiteral("ワコーズ")},
                             {QStringLiteral("Goods"), goods},
                             {QStringLiteral("Quantity"), quantity},
                             {QStringLiteral("Unit"), QStringLiteral("ml")},
                             {QStringLiteral("Place"), QStringLiteral("[カー用品] オートバックス")},
                             {QStringLiteral("Price"), price},
                             {QStringLiteral("Number"), number},
                             {QStringLiteral("Used"), used},
                             {QStringLiteral("Photo"), QString()},
                             {QStringLiteral("Memo"), QString()}});
}

/// A vehicle folder in the program folder, its data file, and the purchase
/// log bound to it (not loaded).
class PurchaseLogTest : public testsupport::VehicleLogTest<purchase::PurchaseLog>
{
protected:
    PurchaseLogTest() : VehicleLogTest(QStringLiteral("Purchase.log")) {}

    void SetUp() override
    {
        VehicleLogTest::SetUp();
        log.setToday(today);
    }

    void load() { log.LogGetData(today); }

    const QDate today{2009, 3, 15};
};

} // namespace purchasetest
