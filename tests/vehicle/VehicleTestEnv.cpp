/*
 * Gives the vehicle tests a program folder of their own, a filled record, a fake exchange and a
 * small local HTTP server. The fixture points the global paths of the shell and the item editor
 * into that folder and writes the templates and the category file there. Tests then add vehicle
 * files, or let the code under test talk to the server through the address from base(). The server
 * needs a running event loop, because it accepts and answers through Qt signals.
 */
#include "VehicleTestEnv.h"

#include "catalog/mItemEditor.h"
#include "common/failure/VbError.h"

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
    // Ends with a slash because file names are appended to it directly.
    mRovana::SkinTemplateFolder = path(u"Skin/Default/Template/"_s);
    mRovana::OpacityWindowTransparency = false;
    mRovana::MainTopMost = false;
    QDir().mkpath(data());
    QDir().mkpath(path(u"xml/CarSensorAPI"_s));
    // The specification template is the real one from the source tree, so a change to it reaches
    // these tests.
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
    // The path points into this test's folder and must not be used by a later test.
    mItemEditor::ItemFilePath.clear();
    ProgramFolderTest::TearDown();
}

QString VehicleFolderTest::vehicleFile(const QString& model) const
{
    // Folder and file share the model's name: "Alpha" gives Alpha/Alpha.rvd below the data folder.
    return data() + u'/' + model + u'/' + model + u".rvd"_s;
}

QString VehicleFolderTest::writeVehicle(const QString& model, const QString& text)
{
    testsupport::writeCp932(vehicleFile(model), text);
    return vehicleFile(model);
}

SpecRecord FilledRecord()
{
    SpecRecord r;
    r.Brand = u"スバル"_s;
    r.Model = u"Alpha"_s;
    r.Series = u"GH-1"_s;
    r.ProductionYear = u"2005"_s;
    r.EngineCapacity = u"1990"_s;
    r.Gear = u"MT"_s;
    r.Turbo = u"ターボ付き"_s;
    r.Gasoline = u"ハイオク"_s;
    r.DeliveryMile = 12345;
    r.Delivery = u"12345"_s;
    r.DeliveryIndex = 1;
    r.PurchaseDate = u"2008/04/01"_s;
    r.Prefecture = u"東京都"_s;
    // The memo contains "<>", which also separates the fields in user.dat, and characters that
    // depend on the CP932 table.
    r.Memo = u"一行目<>二行目①～"_s;
    for (int i = 0; i < kPhotoCount; ++i) {
        // The index starts at 0 but the names at 1, so the first photo is p1.jpg.
        r.PhotoFile[static_cast<size_t>(i)] = u"/photos/p"_s + QString::number(i + 1) + u".jpg"_s;
        r.PhotoTitle[static_cast<size_t>(i)] = u"写真"_s + QString::number(i + 1);
    }
    // The summer sizes differ from each other while the winter ones are equal, so the record
    // covers both cases.
    r.tires(TireGroup::SummerTire) = {u"BS"_s, u"Potenza"_s, u"205/55R16"_s, u"225/45R17"_s};
    r.tires(TireGroup::SummerWheel) = {u"RAYS"_s, u"TE37"_s, u"16x7"_s, u"17x8"_s};
    r.tires(TireGroup::WinterTire) = {u"YH"_s, u"iceGUARD"_s, u"195/65R15"_s, u"195/65R15"_s};
    r.tires(TireGroup::WinterWheel) = {u"Weds"_s, u"Joker"_s, u"15x6"_s, u"15x6"_s};
    return r;
}

FakeExchange::FakeExchange(shell::MainWindowHost& host) : shell::IExchange(host)
{
    m_parts[0].name = u"oil"_s;
    m_parts[1].name = u"tyre"_s;
}

shell::IExParts& FakeExchange::PartsItem(int32_t index)
{
    // Parts are numbered from 1: index 1 gives "oil", 2 gives "tyre", and 0 or 3 raises the error.
    if (index < 1 || index > 2) {
        Raise(vberr::SubscriptOutOfRange);
    }
    return m_parts[index - 1];
}

TinyHttpServer::TinyHttpServer()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            ++connections;
            QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                // A request may arrive in pieces, so the bytes are collected per socket until the
                // blank line that ends the headers.
                m_buffers[s] += s->readAll();
                if (!m_buffers[s].contains("\r\n\r\n")) {
                    return;
                }
                requests.append(QString::fromLatin1(m_buffers[s].left(m_buffers[s].indexOf("\r\n"))));
                // A silent server records the request but leaves the client waiting with the
                // connection open.
                if (!silent) {
                    s->write(response);
                    s->disconnectFromHost();
                }
            });
        }
    });
    // Without a port number the system picks a free one, which base() then reads.
    m_server.listen(QHostAddress::LocalHost);
}

QString TinyHttpServer::base() const
{
    return u"http://127.0.0.1:"_s + QString::number(m_server.serverPort());
}

QByteArray TinyHttpServer::reply(int status, const QByteArray& body)
{
    // The length counts bytes, not characters, and has to match the body, or the client would cut
    // it off or wait for more.
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/xml\r\n" +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void UseNoProxy()
{
    // Both settings hold for the whole process and make requests go straight to the local server,
    // whatever proxy the machine has set.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

} // namespace vehicletest
