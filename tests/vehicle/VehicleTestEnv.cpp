#include "VehicleTestEnv.h"

#include "catalog/mItemEditor.h"
#include "common/VbError.h"

#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vehicletest
{

void VehicleFolderTest::SetUp()
{
    ProgramFolderTest::SetUp();
    testsupport::ResetShellState();
    mRovana::SettingsFile = path(u"Rovana.ini"_s);
    mRovana::PrefectureFile = path(u"xml/CarSensorAPI/Prefecture.xml"_s);
    mRovana::DataFolder = data();
    mRovana::SkinFolder = path(u"Skin/"_s);
    mRovana::SkinTemplateFolder = path(u"Skin/Default/Template/"_s);
    mRovana::OpacityWindowTransparency = false;
    mRovana::MainTopMost = false;
    QDir().mkpath(data());
    QDir().mkpath(path(u"xml/CarSensorAPI"_s));
    const QString sourceTemplate =
        QStringLiteral(ROVANA_SOURCE_DIR) + u"/resources/Skin/Default/Template/spec.html"_s;
    testsupport::writeBytes(mRovana::SkinTemplateFolder + u"spec.html"_s,
                            testsupport::readBytes(sourceTemplate));
    testsupport::writeCp932(mRovana::SkinTemplateFolder + u"welcome.html"_s, u"<html>ようこそ</html>\n"_s);
    testsupport::writeCp932(path(u"Data/user.dat"_s),
                            u"[Main]\nVersion=1.00\nCategory=ガソリン\n[Category]\nガソリン=ガソリン\n"
                            u"[ガソリン]\nItem1=<>レギュラー<><>0<><>3\nItem2=<>ハイオク<><>0<><>1\n"_s);
    mItemEditor::ItemFilePath = path(u"Data/user.dat"_s);
    mItemEditor::ItemEditorIniFile = path(u"ItemEditor.ini"_s);
}

void VehicleFolderTest::TearDown()
{
    testsupport::ReleaseShellState();
    mItemEditor::ItemFilePath.clear();
    ProgramFolderTest::TearDown();
}

QString VehicleFolderTest::vehicleFile(const QString& model) const
{
    return data() + u'/' + model + u'/' + model + u".rvd"_s;
}

QString VehicleFolderTest::writeVehicle(const QString& model, const QString& text)
{
    testsupport::writeCp932(vehicleFile(model), text);
    return vehicleFile(model);
}

FakeExchange::FakeExchange(shell::MainWindowHost& host) : shell::IExchange(host)
{
    m_parts[0].name = u"oil"_s;
    m_parts[1].name = u"tyre"_s;
}

shell::IExParts& FakeExchange::PartsItem(int32_t index)
{
    if (index < 1 || index > 2) {
        Raise(vberr::SubscriptOutOfRange);
    }
    return m_parts[index - 1];
}

TinyHttpServer::TinyHttpServer()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            ++connections;
            QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                m_buffers[s] += s->readAll();
                if (!m_buffers[s].contains("\r\n\r\n")) {
                    return;
                }
                requests.append(QString::fromLatin1(m_buffers[s].left(m_buffers[s].indexOf("\r\n"))));
                if (!silent) {
                    s->write(response);
                    s->disconnectFromHost();
                }
            });
        }
    });
    m_server.listen(QHostAddress::LocalHost);
}

QString TinyHttpServer::base() const
{
    return u"http://127.0.0.1:"_s + QString::number(m_server.serverPort());
}

QByteArray TinyHttpServer::reply(int status, const QByteArray& body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/xml\r\n" +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void UseNoProxy()
{
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

} // namespace vehicletest
