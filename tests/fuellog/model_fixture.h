#pragma once

#include "common/VbError.h"
#include "common/mDebug.h"
#include "common/mIniFile.h"
#include "fuellog/MileageLog.h"
#include "support/TestEnv.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <functional>

namespace fuellogtest
{

using Keys = QList<QPair<QString, QString>>;

/// The number of the VbError `body` raises; 0 when it raises none.
inline int32_t errorNumberOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const VbError& e) {
        return e.err().Number;
    }
    return 0;
}

/// One section of an INI text, keys in the order given.
inline QString Section(const QString& name, const Keys& keys)
{
    QString text = u'[' + name + u"]\n";
    for (const auto& [key, value] : keys) {
        text += key + u'=' + value + u'\n';
    }
    return text;
}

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
