#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

/// The prefecture list of the vehicle form: a cache "Prefecture.xml" of the
/// car-data web service's reply, and its download.
///
/// The service's base address and access key are settings of their own in
/// the main settings file (section "CarSensorAPI", keys "BaseAddress" and
/// "AccessKey", both empty until the user sets them). The key is never
/// written to Error.log or shown, and travels only over https (a server on
/// this machine, 127.0.0.1, ::1 or localhost, aside).
namespace mCarSensor
{

/// The command item that heads the vehicle form's prefecture list; never a
/// prefecture itself.
QString WebApiItem();

inline constexpr char16_t kSettingsSection[] = u"CarSensorAPI";
inline constexpr char16_t kBaseAddressKey[] = u"BaseAddress";
inline constexpr char16_t kAccessKeyKey[] = u"AccessKey";

/// Replies larger than this are refused unread.
inline constexpr qint64 kMaxReplyBytes = 1024 * 1024;
/// Time a download may take in all.
inline constexpr int kDefaultTimeoutMs = 15000;

/// The cache of the program in `programFolder`: + "/xml/CarSensorAPI/Prefecture.xml".
QString PrefectureFile(const QString& programFolder);

/// A prefecture name that may go into the list and the vehicle data file:
/// not blank, short, no control or markup characters, storable in code
/// page 932, and not the command item.
bool IsPlainPrefectureName(const QString& name);

/// What a reply or the cache holds.
struct ParsedList {
    enum class Status {
        Ok,
        /// Not well-formed XML, or past the reader's bounds (`problem`).
        Malformed,
        /// No name element under a pref element.
        Empty,
        /// A name that is not a plain name (`badName`).
        BadName,
    };
    Status status = Status::Ok;
    /// The names of the pref/name elements, trimmed, in document order.
    QStringList names;
    QString badName;
    /// Why the reader refused the document (Malformed).
    QString problem;
};

/// Reads the texts of the "name" elements that are children of "pref"
/// elements anywhere in the document, in document order.
ParsedList ParsePrefectureXml(const QByteArray& xml);

/// The names for the combo: nothing when the cache file does not exist;
/// otherwise the plain names it holds (none for a damaged file).
std::optional<QStringList> ReadPrefectureCache(const QString& file);

/// The two settings of the download, as read from the settings file.
struct ApiSettings {
    QString baseAddress;
    QString accessKey;
};
ApiSettings ReadApiSettings(const QString& settingsFile);

/// How a download ended.
enum class DownloadResult {
    Ok,
    /// A download is already running.
    Busy,
    /// The base address or the key is empty: nothing was sent.
    NotConfigured,
    /// The base address is not an http or https address, or the key holds
    /// characters no key has: nothing was sent.
    BadSettings,
    /// The base address is a plain http one (other than this machine's): the
    /// key would go in the clear, so nothing was sent.
    NotHttps,
    NetworkError,
    HttpError,
    Timeout,
    TooLarge,
    Malformed,
    Empty,
    BadName,
    SaveFailed,
};

struct DownloadOutcome {
    DownloadResult result = DownloadResult::Ok;
    /// The new list (Ok only).
    QStringList names;
    /// The HTTP status, 0 when none arrived.
    int httpStatus = 0;
};

/// Downloads the prefecture list (GET base address + "/carsensor/pref/v1/"
/// + "?key=" + key) and, when the reply is a well-formed XML document of at
/// most kMaxReplyBytes whose pref/name texts are all plain names, replaces
/// the cache with it.
///
/// Waits in a local event loop for at most `timeoutMs`, so the windows keep
/// painting; the caller keeps its own input from re-entering. Every failure
/// leaves the cache as it was and is reported: not set up with an
/// explanatory message; the others in Error.log ("mCarSensor.GetPrefectureList")
/// and one critical message.
DownloadOutcome GetPrefectureList(const QString& settingsFile, const QString& cacheFile,
                                  int timeoutMs = kDefaultTimeoutMs);

} // namespace mCarSensor
