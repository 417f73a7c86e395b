#pragma once

#include "common/failure/VbError.h"
#include "common/failure/mDebug.h"
#include "common/ini/mIniFile.h"
#include "fuellog/MileageLog.h"
#include "support/RecordText.h"
#include "support/TestEnv.h"
#include "support/VehicleLogTest.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <functional>

namespace fuellogtest
{

using testsupport::errorNumberOf;
using testsupport::Keys;
using testsupport::Section;

/// A vehicle folder in the program folder with its data file, and a fuel log
/// bound to it whose delivery odometer is `delivery`.
class MileageLogTest : public testsupport::VehicleLogTest<fuellog::MileageLog>
{
protected:
    MileageLogTest() : VehicleLogTest(QStringLiteral("Mileage.log"))
    {
        log.setDeliveryMileSource([this] { return delivery; });
    }

    QByteArray errorLog() const { return testsupport::readBytes(mDebug::ErrorLogPath()); }

    int32_t delivery = 0;
};

} // namespace fuellogtest
