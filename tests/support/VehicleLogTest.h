#pragma once

#include "TestEnv.h"

#include "common/ini/mIniFile.h"

#include <QString>

#include <utility>

namespace testsupport
{

/// A vehicle folder in the program folder (Data/Car, its data file Car.rvd
/// holding only "[SPEC]") and a record log of type `Log` bound to it, not
/// loaded. The log's file is `logName` in that folder, spelled out here so
/// that a log binding to the wrong file fails the tests.
template <class Log> class VehicleLogTest : public ProgramFolderTest
{
protected:
    explicit VehicleLogTest(QString logName) : m_logName(std::move(logName)) {}

    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        writeCp932(carFile(), QStringLiteral("[SPEC]\n"));
        log.Bind(carFile());
    }

    QString carFile() const { return path(QStringLiteral("Data/Car/Car.rvd")); }
    QString logFile() const { return path(QStringLiteral("Data/Car/") + m_logName); }
    void writeLog(const QString& text) const { writeCp932(logFile(), text); }
    /// The stored text of a key, "<none>" when it is missing.
    QString stored(const QString& section, const QString& key) const
    {
        return Ini_GetString(section, key, QStringLiteral("<none>"), logFile());
    }

    Log log;

private:
    QString m_logName;
};

} // namespace testsupport
