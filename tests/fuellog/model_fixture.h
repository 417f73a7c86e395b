#pragma once

#include "common/VbError.h"
#include "common/mDebug.h"
#include "common/mIniFile.h"
#include "fuellog/MileageLog.h"
#include "support/RecordText.h"
#include "support/TestEnv.h"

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
class MileageLogTest : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        testsupport::writeCp932(carFile(), QStringLiteral("[SPEC]\n"));
        log.Bind(carFile());
    }

    QString carFile() const { return path(QStringLiteral("Data/Car/Car.rvd")); }
    QString logFile() const { return path(QStringLiteral("Data/Car/Mileage.log")); }
    void writeLog(const QString& text) const { testsupport::writeCp932(logFile(), text); }
    QString stored(const QString& section, const QString& key) const
    {
        return Ini_GetString(section, key, QStringLiteral("<none>"), logFile());
    }
    QByteArray errorLog() const { return testsupport::readBytes(mDebug::ErrorLogPath()); }

    int32_t delivery = 0;
    fuellog::MileageLog log{[this] { return delivery; }};
};

} // namespace fuellogtest
