/*
 * Tests how the prefecture list is read from XML, from its cache file and from a download. The
 * parse table calls ParsePrefectureXml directly, the cache tests write bytes and read them back,
 * and the download tests run GetPrefectureList against a TinyHttpServer on this machine. The
 * download fixture writes a settings file and an old cache before each test, so a failure can be
 * checked by finding the old cache unchanged. Failures of the transfer or the reply share one
 * helper for cache, message and log, while the settings table also checks that the server saw no
 * connection.
 */
#include "VehicleTestEnv.h"

#include "common/failure/mDebug.h"
#include "support/RowName.h"
#include "support/TestEnv.h"
#include "vehicle/mCarSensor.h"

#include <memory>

using namespace Qt::StringLiterals;
using mCarSensor::DownloadResult;
using mCarSensor::ParsedList;
using testsupport::readBytes;
using testsupport::writeBytes;
using testsupport::writeCp932;

namespace
{

// The root declares a default namespace, so the reader has to find pref and name by their local
// names. The download tests also send this good list with a 404 and with bad settings, so the
// outcome there cannot be blamed on the body.
const QByteArray kTwoPrefs = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<results xmlns=\"http://webservice.recruit.co.jp/carsensor/\">"
                             "<api_version>1.0</api_version><results_available>2</results_available>"
                             "<pref><code>01</code><name>北海道</name></pref>"
                             "<pref><code>13</code><name>東京都</name></pref>"
                             "</results>";

// About a megabyte nesting a prefecture 149,000 levels deep.
QByteArray deeplyNested()
{
    // Each level costs 7 bytes, 3 for the opening tag and 4 for the closing one, so 149,000 levels
    // take 1,043,000 bytes; the 64 extra bytes cover the root and the prefecture. The download
    // test expects Malformed and not TooLarge for this body, so it has to stay below
    // kMaxReplyBytes.
    const int depth = 149000;
    QByteArray out = "<r>";
    out.reserve(depth * 7 + 64);
    for (int i = 0; i < depth; ++i) {
        out += "<a>";
    }
    // The innermost prefecture is well formed and has a good name, which leaves the depth as the
    // one ground for refusal.
    out += "<pref><name>東京都</name></pref>";
    for (int i = 0; i < depth; ++i) {
        out += "</a>";
    }
    return out + "</r>";
}

// ---- Reading a reply -------------------------------------------------------

struct ParseCase {
    // Becomes the last part of the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char* name;
    QByteArray xml;
    ParsedList::Status status;
    QStringList names;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const ParseCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class PrefectureParseTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(PrefectureParseTest, Parse)
{
    const ParsedList got = mCarSensor::ParsePrefectureXml(GetParam().xml);
    EXPECT_EQ(got.status, GetParam().status);
    EXPECT_EQ(got.names, GetParam().names);
}

// Names come back in document order from whatever depth their pref sits at, and trimmed: " 京都府 "
// is expected as 京都府. A name outside a pref does not count. The rows with any status but Ok expect
// an empty list, so a caller never gets half a result with an error.
INSTANTIATE_TEST_SUITE_P(
    Replies, PrefectureParseTest,
    ::testing::Values(
        ParseCase{"InDocumentOrder", kTwoPrefs, ParsedList::Status::Ok, {u"北海道"_s, u"東京都"_s}},
        ParseCase{"NestedDeeper",
                  "<a><b><pref><name>大阪府</name></pref></b><pref><name> 京都府 </name></pref></a>",
                  ParsedList::Status::Ok,
                  {u"大阪府"_s, u"京都府"_s}},
        ParseCase{"NameOutsidePrefIgnored",
                  "<r><name>x</name><pref><name>奈良県</name></pref></r>",
                  ParsedList::Status::Ok,
                  {u"奈良県"_s}},
        ParseCase{"Malformed", "<r><pref><name>x</name></r>", ParsedList::Status::Malformed, {}},
        ParseCase{"NotXml", "Service Unavailable", ParsedList::Status::Malformed, {}},
        ParseCase{"NestedTooDeep", deeplyNested(), ParsedList::Status::Malformed, {}},
        ParseCase{"EntityDeclarations",
                  "<!DOCTYPE r [<!ENTITY t \"東京都\">]><r><pref><name>&t;</name></pref></r>",
                  ParsedList::Status::Malformed,
                  {}},
        ParseCase{"NoPrefecture",
                  "<results><results_available>0</results_available></results>",
                  ParsedList::Status::Empty,
                  {}},
        ParseCase{"EmptyName", "<r><pref><name> </name></pref></r>", ParsedList::Status::BadName, {}},
        ParseCase{"MarkupInName",
                  "<r><pref><name>&lt;b&gt;東京&lt;/b&gt;</name></pref></r>",
                  ParsedList::Status::BadName,
                  {}},
        ParseCase{"CommandItemAsName",
                  "<r><pref><name>WebAPIで取得</name></pref></r>",
                  ParsedList::Status::BadName,
                  {}},
        ParseCase{"OverlongName",
                  "<r><pref><name>ああああああああああああああああああああああ</name></pref></r>",
                  ParsedList::Status::BadName,
                  {}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

class PrefectureCacheTest : public testsupport::ProgramFolderTest
{
protected:
    QString cacheFile() const { return mCarSensor::PrefectureFile(folder()); }
};

// No file gives no value at all, which a caller can tell apart from the empty list that a damaged
// file gives in the next test.
TEST_F(PrefectureCacheTest, MissingCacheLeavesTheComboAlone)
{
    EXPECT_FALSE(mCarSensor::ReadPrefectureCache(cacheFile()).has_value());
    EXPECT_EQ(cacheFile(), path(u"xml/CarSensorAPI/Prefecture.xml"_s));
}

// 東京都 stands before the point where the first file breaks off, yet it is not returned: names read
// before an error are dropped. The result must hold an empty list, since an optional without a
// value would not compare equal to one.
TEST_F(PrefectureCacheTest, DamagedCacheHoldsNoPrefecture)
{
    writeBytes(cacheFile(), "<results><pref><name>東京都");
    EXPECT_EQ(mCarSensor::ReadPrefectureCache(cacheFile()), QStringList());
    writeBytes(cacheFile(), deeplyNested());
    EXPECT_EQ(mCarSensor::ReadPrefectureCache(cacheFile()), QStringList());
}

// The cache reader drops bad names one by one and keeps the rest, here two of four. A reply is
// treated more strictly: a single bad name makes the whole download fail with BadName.
TEST_F(PrefectureCacheTest, CacheOffersOnlyPlainNames)
{
    writeBytes(cacheFile(), "<r><pref><name>東京都</name></pref><pref><name>WebAPIで取得</name></pref>"
                            "<pref><name>a&lt;b</name></pref><pref><name>沖縄県</name></pref></r>");
    EXPECT_EQ(mCarSensor::ReadPrefectureCache(cacheFile()), (QStringList{u"東京都"_s, u"沖縄県"_s}));
}

// ---- The download against a server of our own --------------------------------

using vehicletest::TinyHttpServer;

const QString kKey = u"d3c9e1b7f2a06b4e"_s;

class PrefectureDownloadTest : public testsupport::ProgramFolderTest
{
protected:
    // The server must be running before configure, because base() supplies the address that goes
    // into the settings. The old cache is written last and is what expectReportedFailure compares
    // with.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        vehicletest::UseNoProxy();
        server = std::make_unique<TinyHttpServer>();
        configure(server->base(), kKey);
        writeBytes(cache(), kOldCache);
    }

    // Writes the whole settings file, so a later call replaces the address and key from SetUp. An
    // empty argument still writes its line, which makes the NoKey row an `AccessKey=` with nothing
    // behind it.
    void configure(const QString& base, const QString& key)
    {
        writeCp932(settings(), u"[Main]\nTopMost=True\n[CarSensorAPI]\nBaseAddress="_s + base +
                                   u"\nAccessKey="_s + key + u"\n"_s);
    }

    QString settings() const { return path(u"Rovana.ini"_s); }
    QString cache() const { return path(u"xml/CarSensorAPI/Prefecture.xml"_s); }

    mCarSensor::DownloadOutcome download(int timeoutMs = 5000)
    {
        return mCarSensor::GetPrefectureList(settings(), cache(), timeoutMs);
    }

    /// The failure left the cache alone, was logged without the key and
    /// shown once as an error.
    void expectReportedFailure()
    {
        EXPECT_EQ(readBytes(cache()), kOldCache);
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
        EXPECT_FALSE(ui->messages[0].text.contains(kKey));
        const QByteArray log = readBytes(mDebug::ErrorLogPath());
        EXPECT_TRUE(log.contains("mCarSensor.GetPrefectureList"));
        EXPECT_FALSE(log.contains(kKey.toLatin1()));
    }

    // Its one name occurs in none of the replies, so any overwrite of the cache shows as a
    // difference.
    const QByteArray kOldCache = "<r><pref><name>旧県</name></pref></r>";
    std::unique_ptr<TinyHttpServer> server;
};

TEST_F(PrefectureDownloadTest, SuccessReplacesTheCacheWithTheReply)
{
    server->response = TinyHttpServer::reply(200, kTwoPrefs);
    const auto out = download();
    EXPECT_EQ(out.result, DownloadResult::Ok);
    EXPECT_EQ(out.names, (QStringList{u"北海道"_s, u"東京都"_s}));
    // The cache gets the reply byte for byte, not a document rebuilt from the parsed names.
    EXPECT_EQ(readBytes(cache()), kTwoPrefs);
    EXPECT_EQ(server->requests, QStringList{u"GET /carsensor/pref/v1/?key="_s + kKey + u" HTTP/1.1"_s});
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(mCarSensor::ReadPrefectureCache(cache()), out.names);
    EXPECT_TRUE(testsupport::leftoverTemps(path(u"xml/CarSensorAPI"_s)).isEmpty());
}

// The body is a valid list, so the status alone must stop it from reaching the cache.
TEST_F(PrefectureDownloadTest, NotFoundKeepsTheCache)
{
    server->response = TinyHttpServer::reply(404, kTwoPrefs);
    const auto out = download();
    EXPECT_EQ(out.result, DownloadResult::HttpError);
    EXPECT_EQ(out.httpStatus, 404);
    expectReportedFailure();
    EXPECT_TRUE(ui->messages[0].text.contains(u"404"_s));
}

TEST_F(PrefectureDownloadTest, SilentServerTimesOut)
{
    // The server accepts the request and never answers; the limit of 300 ms keeps the test from
    // waiting the default five seconds.
    server->silent = true;
    const auto out = download(300);
    EXPECT_EQ(out.result, DownloadResult::Timeout);
    expectReportedFailure();
}

TEST_F(PrefectureDownloadTest, EmptyListKeepsTheCache)
{
    server->response =
        TinyHttpServer::reply(200, "<results><results_available>0</results_available></results>");
    EXPECT_EQ(download().result, DownloadResult::Empty);
    expectReportedFailure();
}

TEST_F(PrefectureDownloadTest, OversizedReplyIsRefused)
{
    QByteArray body = "<r><pref><name>東京都</name></pref><pad>";
    // The padding alone is as long as the limit, so the tags around it push the body over. The
    // document is otherwise well formed with a good name, which leaves size as the only reason to
    // refuse it.
    body += QByteArray(mCarSensor::kMaxReplyBytes, 'x');
    body += "</pad></r>";
    server->response = TinyHttpServer::reply(200, body);
    EXPECT_EQ(download().result, DownloadResult::TooLarge);
    expectReportedFailure();
}

TEST_F(PrefectureDownloadTest, OversizedReplyWithoutLengthIsRefusedToo)
{
    QByteArray body = "<r><pref><name>東京都</name></pref><pad>";
    body += QByteArray(mCarSensor::kMaxReplyBytes, 'x');
    body += "</pad></r>";
    // Without a Content-Length header the size is known only as the bytes arrive, so the limit
    // must also hold while the body is being received.
    server->response = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body;
    EXPECT_EQ(download().result, DownloadResult::TooLarge);
    expectReportedFailure();
}

TEST_F(PrefectureDownloadTest, MarkupInNamesIsRefused)
{
    server->response = TinyHttpServer::reply(
        200, "<r><pref><name>東京都</name></pref><pref><name>&lt;img src=x&gt;</name></pref></r>");
    EXPECT_EQ(download().result, DownloadResult::BadName);
    expectReportedFailure();
}

TEST_F(PrefectureDownloadTest, BrokenXmlIsRefused)
{
    server->response = TinyHttpServer::reply(200, "<r><pref><name>東京都</name>");
    EXPECT_EQ(download().result, DownloadResult::Malformed);
    expectReportedFailure();
}

TEST_F(PrefectureDownloadTest, DeeplyNestedReplyIsRefusedWithTheReadersMessage)
{
    server->response = TinyHttpServer::reply(200, deeplyNested());
    EXPECT_EQ(download().result, DownloadResult::Malformed);
    expectReportedFailure();
    // The ASSERT inside expectReportedFailure leaves only that helper, so the count is asserted
    // again before messages[0] is read.
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->messages[0].text.contains(u"XMLの入れ子が深すぎます"_s))
        << ui->messages[0].text.toStdString();
}

TEST_F(PrefectureDownloadTest, NoServerIsANetworkError)
{
    // The address must be taken while the server exists. After the reset nothing of this test
    // listens on that port, and the result must be NetworkError, not Timeout.
    const QString base = server->base();
    server.reset();
    configure(base, kKey);
    EXPECT_EQ(download().result, DownloadResult::NetworkError);
    expectReportedFailure();
}

struct SettingsCase {
    const char* name;
    // True means the running server's address, which is not known yet when the table is built;
    // `base` is then ignored.
    bool withBase;
    QString base;
    QString key;
    DownloadResult expected;
};

void PrintTo(const SettingsCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

// Adds the parameter through WithParamInterface, because TestWithParam would bring in a second
// ::testing::Test base beside the fixture's own.
class PrefectureSettingsTest : public PrefectureDownloadTest,
                               public ::testing::WithParamInterface<SettingsCase>
{
};

TEST_P(PrefectureSettingsTest, NothingIsSent)
{
    const SettingsCase& c = GetParam();
    configure(c.withBase ? server->base() : c.base, c.key);
    server->response = TinyHttpServer::reply(200, kTwoPrefs);
    EXPECT_EQ(download().result, c.expected);
    EXPECT_EQ(server->connections, 0);
    EXPECT_EQ(readBytes(cache()), kOldCache);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->messages[0].text.contains(u"CarSensorAPI"_s));
    // QString::contains is true for an empty string, so the check would fail in the row without a
    // key.
    if (!c.key.isEmpty()) {
        EXPECT_FALSE(ui->messages[0].text.contains(c.key)) << "the access key is never shown";
    }
}

// The capitals row needs the scheme compared without regard to case, and the lookalike row needs
// the whole host compared, since it merely begins with 127.0.0.1. The key `abc&x=1` would add a
// second parameter to the request's query.
INSTANTIATE_TEST_SUITE_P(
    Settings, PrefectureSettingsTest,
    ::testing::Values(SettingsCase{"NoKey", true, {}, {}, DownloadResult::NotConfigured},
                      SettingsCase{"NoAddress", false, {}, kKey, DownloadResult::NotConfigured},
                      SettingsCase{"NotHttp", false, u"ftp://127.0.0.1"_s, kKey, DownloadResult::BadSettings},
                      // The key would travel in the clear: only this machine's server may be plain http.
                      SettingsCase{"PlainHttp", false, u"http://webservice.example.jp"_s, kKey,
                                   DownloadResult::NotHttps},
                      SettingsCase{"PlainHttpInCapitals", false, u"HTTP://WEBSERVICE.EXAMPLE.JP/"_s, kKey,
                                   DownloadResult::NotHttps},
                      SettingsCase{"PlainHttpLookalike", false, u"http://127.0.0.1.example.jp"_s, kKey,
                                   DownloadResult::NotHttps},
                      SettingsCase{"KeyWithQuery", true, {}, u"abc&x=1"_s, DownloadResult::BadSettings}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

// A missing section gives the same result as an empty key or address.
TEST_F(PrefectureDownloadTest, SettingsFileWithoutTheSectionIsNotSetUp)
{
    writeCp932(settings(), u"[Main]\nTopMost=True\n"_s);
    EXPECT_EQ(download().result, DownloadResult::NotConfigured);
    EXPECT_EQ(server->connections, 0);
}

} // namespace
