#pragma once

#include "support/Modal.h"
#include "support/ShellFixture.h"
#include "support/TestEnv.h"

#include "shell/BookRegistry.h"
#include "shell/ShellServices.h"
#include "shell/TabController.h"
#include "shell/mRovana.h"
#include "vehicle/SpecRecord.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace vehicletest
{

/// A program folder with the default skin's templates, a data folder and an
/// item file whose "ガソリン" sub-category lists レギュラー and ハイオク; the
/// shell's program-wide record points at them.
class VehicleFolderTest : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString data() const { return path(QStringLiteral("Data")); }
    /// Data/<model>/<model>.rvd
    QString vehicleFile(const QString& model) const;
    /// Writes a vehicle data file (CP932, CR LF) and returns its path.
    QString writeVehicle(const QString& model, const QString& text);
};

/// A record with every value set (model "Alpha", odometer 12345, bought
/// 2008/04/01, six photos, four tyre and wheel groups).
SpecRecord FilledRecord();

/// The main window, ticker and tool manager as the vehicle book sees them.
using FakeHost = testsupport::FakeShellHost;
using FakeTicker = testsupport::FakeShellTicker;
using FakeExtension = testsupport::FakeShellExtension;

/// What the fake ticker, tool manager and exchange log were asked, in order.
inline QStringList& Log()
{
    return testsupport::ShellLog();
}

/// An exchange log with two parts whose due checks are logged.
class FakeExchange final : public shell::IExchange
{
public:
    explicit FakeExchange(shell::MainWindowHost& host);
    void setFileName(const QString&) override {}
    QString FileName() const override { return {}; }
    int32_t PartsCount() const override { return 2; }
    shell::IExParts& PartsItem(int32_t index) override;

private:
    struct Part final : shell::IExParts {
        QString name;
        void CycleCheckRemove() override { Log() << name + QStringLiteral(".CycleCheckRemove"); }
        void CycleCheck() override { Log() << name + QStringLiteral(".CycleCheck"); }
    };
    Part m_parts[2];
};

using testsupport::whenModal;

/// A one-request-at-a-time HTTP server on 127.0.0.1 that answers every
/// request with `response`, or not at all when `silent`.
class TinyHttpServer final : public QObject
{
public:
    TinyHttpServer();
    QString base() const;
    static QByteArray reply(int status, const QByteArray& body);

    QByteArray response;
    bool silent = false;
    int connections = 0;
    QStringList requests;

private:
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

/// Turns off any proxy the environment names, so 127.0.0.1 is reached directly.
void UseNoProxy();

} // namespace vehicletest
