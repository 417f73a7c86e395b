/*
 * Fetches a prefecture list over HTTP, checks it and keeps it in an XML cache file, which a
 * separate function reads back for the combo. GetPrefectureList runs the stages in a fixed order:
 * settings to address, transfer, transport check, parse, content check and last the write, so the
 * cache is touched only once the reply has passed every check. Each stage that fails fills in the
 * shared DownloadOutcome, reports to the user and ends the run. The download and the cache reader
 * use the same XML limits, element search and name test, but the download refuses a whole list for
 * one bad name while the cache reader skips that name.
 */
#include "vehicle/mCarSensor.h"

#include "common/failure/Platform.h"
#include "common/failure/mDebug.h"
#include "common/files/AtomicFile.h"
#include "common/files/ProgramFolder.h"
#include "common/files/StoredPath.h"
#include "common/files/mFileOperation.h"
#include "common/ini/mIniFile.h"
#include "common/text/cp932.h"
#include "common/xml/XmlTree.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <optional>

using namespace Qt::StringLiterals;

namespace mCarSensor
{

namespace
{

// Counted in UTF-16 code units after trimming, as QString::size() counts them.
constexpr qsizetype kMaxNameLength = 20;
// A reply nests a few levels; the size bound is the download's own.
const XmlTree::Limits kXmlLimits{32, kMaxReplyBytes};
const QString kPlace = u"mCarSensor.GetPrefectureList"_s;
const QString kErrorTitleLine = u"都道府県リスト　WebAPI取得エラー"_s;

// Set while a download runs. The wait in fetch() dispatches events, so a click can call
// GetPrefectureList again before the first call has returned.
bool g_busy = false;

/// Reports a failed download: one log entry and one critical message. The
/// texts name what went wrong, never the address or the key.
void reportFailure(int32_t number, const QString& reason)
{
    WriteErrorLog(kPlace, ErrObject{number, reason, AppTitle()});
    MsgBox(kErrorTitleLine + u"\n"_s + reason + u"\n都道府県リストは変更されていません。"_s,
           platform::MsgIcon::Critical);
}

// Takes the section and key names from the constants ReadApiSettings reads with, so the help text
// cannot drift from the names looked up.
QString settingsHelp()
{
    return u"Rovana.ini の ["_s + QString::fromUtf16(kSettingsSection) + u"] に "_s +
           QString::fromUtf16(kBaseAddressKey) + u" (WebAPIの https のアドレス) と "_s +
           QString::fromUtf16(kAccessKeyKey) + u" (アクセスキー) を設定してください。"_s;
}

/// The request address, or an invalid URL when the settings cannot make one.
QUrl requestUrl(const ApiSettings& s)
{
    // These characters need no escaping in a query, and none of them can start a second parameter
    // or a fragment, so the key can be appended as it is.
    static const QRegularExpression keyPattern(u"^[0-9A-Za-z_-]{1,128}$"_s);
    if (!keyPattern.match(s.accessKey).hasMatch()) {
        return {};
    }
    QString base = s.baseAddress.trimmed();
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    QUrl url(base + u"/carsensor/pref/v1/"_s, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s) || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
        return {};
    }
    url.setQuery(u"key="_s + s.accessKey);
    return url;
}

/// The key goes into the address: only https keeps it from anyone on the
/// way. A test server on this machine is the one plain address taken.
bool keepsKeySecret(const QUrl& url)
{
    if (url.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QString host = url.host().toLower();
    return host == u"127.0.0.1"_s || host == u"::1"_s || host == u"localhost"_s;
}

} // namespace

QString WebApiItem()
{
    return u"WebAPIで取得"_s;
}

QString PrefectureFile(const QString& programFolder)
{
    return programFolder + u"/xml/CarSensorAPI/Prefecture.xml"_s;
}

bool IsPlainPrefectureName(const QString& name)
{
    // The test works on the trimmed text, so callers must store the trimmed name too, as both
    // readers below do.
    const QString t = name.trimmed();
    if (t.isEmpty() || t.size() > kMaxNameLength || t == WebApiItem()) {
        return false;
    }
    for (const QChar c : t) {
        const auto cat = c.category();
        // Line and paragraph separators have Unicode categories of their own, outside control and
        // format, and so are tested by character. Tabs and line feeds fall under control.
        if (cat == QChar::Other_Control || cat == QChar::Other_Format || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            return false;
        }
        // Markup, the INI list joiner's characters and placeholder braces.
        if (QStringView(u"<>&\"'{}\\/=").contains(c)) {
            return false;
        }
    }
    return cp932::canEncode(t);
}

namespace
{

/// The pref/name elements anywhere in the document, in document order.
std::vector<const XmlTree::Element*> prefectureNames(const XmlTree::Element& root)
{
    std::vector<const XmlTree::Element*> out;
    // Looks at every depth, so wrapper elements around pref do not matter; a name under any other
    // parent is passed over. The pointers lead into the tree, so the caller must keep the document
    // alive while using them.
    for (const XmlTree::Element* e : root.descendants(u"name"_s)) {
        if (e->parent()->name() == u"pref"_s) {
            out.push_back(e);
        }
    }
    return out;
}

} // namespace

ParsedList ParsePrefectureXml(const QByteArray& xml)
{
    ParsedList out;
    const XmlTree::ReadResult doc = XmlTree::read(xml, kXmlLimits);
    if (!doc.ok()) {
        out.status = ParsedList::Status::Malformed;
        out.problem = doc.error;
        return out;
    }
    for (const XmlTree::Element* e : prefectureNames(*doc.root)) {
        const QString name = e->text().trimmed();
        // One unusable name rejects the whole reply. The names gathered so far are cleared so that
        // no caller can take a partial list for a result.
        if (!IsPlainPrefectureName(name)) {
            out.status = ParsedList::Status::BadName;
            out.badName = name;
            out.names.clear();
            return out;
        }
        out.names.append(name);
    }
    // Well-formed XML without a single pref/name pair, an error document for instance, must not
    // replace a good cache.
    if (out.names.isEmpty()) {
        out.status = ParsedList::Status::Empty;
    }
    return out;
}

std::optional<QStringList> ReadPrefectureCache(const QString& file)
{
    // A missing file gives nullopt and an unreadable one an empty list, so the caller can tell
    // "never downloaded" from "nothing usable".
    if (!FileExists(file)) {
        return std::nullopt;
    }
    const XmlTree::ReadResult doc = XmlTree::readFile(ResolvePath(file), kXmlLimits);
    if (!doc.ok()) {
        return QStringList();
    }
    // A cache written by hand or by another program may hold odd entries:
    // they are left out rather than offered as prefectures.
    QStringList names;
    for (const XmlTree::Element* e : prefectureNames(*doc.root)) {
        if (IsPlainPrefectureName(e->text())) {
            names.append(e->text().trimmed());
        }
    }
    return names;
}

ApiSettings ReadApiSettings(const QString& settingsFile)
{
    const QString section = QString::fromUtf16(kSettingsSection);
    // A missing key reads as an empty string, and trimming makes a value of blanks empty too;
    // configuredUrl treats both as not set up.
    ApiSettings s;
    s.baseAddress =
        Ini_GetString(section, QString::fromUtf16(kBaseAddressKey), QString(), settingsFile).trimmed();
    s.accessKey =
        Ini_GetString(section, QString::fromUtf16(kAccessKeyKey), QString(), settingsFile).trimmed();
    return s;
}

namespace
{

/// What came back for one request.
struct Reply {
    QByteArray body;
    int httpStatus = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool timedOut = false;
    bool tooLarge = false;
};

/// The request address from the settings, or nothing after the message that
/// says the download is not set up, or not set up right.
std::optional<QUrl> configuredUrl(const QString& settingsFile, DownloadOutcome& out)
{
    // The checks go from missing to malformed to unencrypted, so the user gets the message that
    // fits best. These cases show a message but write no log entry, and they return before
    // anything is sent.
    const ApiSettings settings = ReadApiSettings(settingsFile);
    if (settings.baseAddress.isEmpty() || settings.accessKey.isEmpty()) {
        out.result = DownloadResult::NotConfigured;
        MsgBox(u"都道府県リストを取得するWebAPIが設定されていません。\n"_s + settingsHelp(),
               platform::MsgIcon::Exclamation);
        return std::nullopt;
    }
    const QUrl url = requestUrl(settings);
    if (!url.isValid()) {
        out.result = DownloadResult::BadSettings;
        MsgBox(u"都道府県リストを取得するWebAPIの設定が正しくありません。\n"_s + settingsHelp(),
               platform::MsgIcon::Exclamation);
        return std::nullopt;
    }
    if (!keepsKeySecret(url)) {
        out.result = DownloadResult::NotHttps;
        MsgBox(u"都道府県リストを取得するWebAPIのアドレスが https ではありません。http ではアクセスキーが"
               u"暗号化されずに送られるため、接続しません。\n"_s +
                   settingsHelp(),
               platform::MsgIcon::Exclamation);
        return std::nullopt;
    }
    return url;
}

/// Sends the GET and waits for the reply, its time or its size bound.
Reply fetch(const QUrl& url, int timeoutMs)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Redirects are followed, but not from https to http, which would send the request on
    // unencrypted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    // The manager owns the reply and must outlive it, hence its declaration first.
    QPointer<QNetworkReply> reply = manager.get(request);

    Reply r;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // The flag is set before abort() because abort() emits finished at once and leaves a cancel
    // error; the flag is what later tells a timeout from other failures. The loop is the context
    // object of these connections, so they end with it.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        r.timedOut = true;
        reply->abort();
    });
    // Refuses an oversized reply by its declared length before the body is collected. A reply
    // without that header passes here and is bounded by the readyRead handler.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaxReplyBytes) {
            r.tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        // Reads at most one byte past the limit, enough to prove the excess without buffering it.
        // With 1,000,000 bytes held, up to 48,577 more are taken; a total of 1,048,577 is too
        // large, while 1,048,576 still passes.
        r.body += reply->read(kMaxReplyBytes + 1 - r.body.size());
        if (r.body.size() > kMaxReplyBytes) {
            r.tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // If the reply had already finished, its signal would be past and the loop would have nothing
    // left to end it.
    if (!reply->isFinished()) {
        loop.exec();
    }
    timer.stop();
    // Collects what arrived with the end of the reply, under the same bound. After an abort the
    // body is of no use and is left alone.
    if (!r.tooLarge && !r.timedOut && reply->bytesAvailable() > 0) {
        r.body += reply->read(kMaxReplyBytes + 1 - r.body.size());
        r.tooLarge = r.body.size() > kMaxReplyBytes;
    }
    // Stays 0 when no HTTP response arrived, because an unset attribute converts to 0.
    r.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.error = reply->error();
    reply->deleteLater();
    return r;
}

/// Reports a request that brought no usable reply; false when it did.
bool reportedTransportFailure(const Reply& r, int timeoutMs, DownloadOutcome& out)
{
    out.httpStatus = r.httpStatus;
    // The order matters. Our own aborts also leave a network error, so the two flags come first;
    // an HTTP error such as 404 sets a network error as well, so the status is tested before the
    // general case and the user sees the number.
    if (r.timedOut) {
        out.result = DownloadResult::Timeout;
        reportFailure(static_cast<int32_t>(QNetworkReply::TimeoutError),
                      u"WebAPIが"_s + QString::number(timeoutMs / 1000.0) +
                          u"秒以内に応答しませんでした。"_s);
        return true;
    }
    if (r.tooLarge) {
        out.result = DownloadResult::TooLarge;
        reportFailure(0, u"WebAPIの応答が大きすぎます(1MBまで)。"_s);
        return true;
    }
    if (r.httpStatus != 0 && r.httpStatus != 200) {
        out.result = DownloadResult::HttpError;
        reportFailure(r.httpStatus, u"WebAPIがエラーを返しました(HTTPステータス "_s +
                                        QString::number(r.httpStatus) + u")。"_s);
        return true;
    }
    // Status 0 without an error also counts as a failure, so past this point the status is 200.
    if (r.error != QNetworkReply::NoError || r.httpStatus == 0) {
        out.result = DownloadResult::NetworkError;
        reportFailure(static_cast<int32_t>(r.error), u"WebAPIに接続できませんでした(ネットワークエラー "_s +
                                                         QString::number(r.error) + u")。"_s);
        return true;
    }
    return false;
}

/// Reports a reply that holds no usable list; false when it holds one.
bool reportedContentFailure(const ParsedList& parsed, DownloadOutcome& out)
{
    switch (parsed.status) {
    case ParsedList::Status::Ok:
        return false;
    case ParsedList::Status::Malformed:
        out.result = DownloadResult::Malformed;
        reportFailure(0, u"WebAPIの応答が正しいXMLではありません。\n"_s + parsed.problem);
        return true;
    case ParsedList::Status::Empty:
        out.result = DownloadResult::Empty;
        reportFailure(0, u"WebAPIの応答に都道府県がありません。"_s);
        return true;
    case ParsedList::Status::BadName:
        out.result = DownloadResult::BadName;
        // The name itself is left out of the message; it stays in ParsedList::badName.
        reportFailure(0, u"WebAPIの応答に都道府県名として使えない名前があります。"_s);
        return true;
    }
    return false;
}

} // namespace

DownloadOutcome GetPrefectureList(const QString& settingsFile, const QString& cacheFile, int timeoutMs)
{
    DownloadOutcome out;
    // Returns without a message, as the running download will report its own end.
    if (g_busy) {
        out.result = DownloadResult::Busy;
        return out;
    }
    const std::optional<QUrl> url = configuredUrl(settingsFile, out);
    if (!url) {
        return out;
    }

    g_busy = true;
    // Clears the flag on every return below. It is still set while a failure message is open, so a
    // new download cannot start behind that message.
    struct BusyReset {
        ~BusyReset() { g_busy = false; }
    } busyReset;

    const Reply reply = fetch(*url, timeoutMs);
    if (reportedTransportFailure(reply, timeoutMs, out)) {
        return out;
    }
    const ParsedList parsed = ParsePrefectureXml(reply.body);
    if (reportedContentFailure(parsed, out)) {
        return out;
    }

    // The cache folder may not exist before the first download.
    QDir().mkpath(QFileInfo(cacheFile).absolutePath());
    // Stores the reply's bytes as received rather than the parsed names, so ReadPrefectureCache
    // later parses the same document that was checked here.
    if (!AtomicFile::writeFile(ResolvePathForWrite(cacheFile), reply.body)) {
        out.result = DownloadResult::SaveFailed;
        reportFailure(vberr::PathFileAccess, u"都道府県リストを保存できませんでした。"_s);
        return out;
    }
    out.names = parsed.names;
    return out;
}

} // namespace mCarSensor
