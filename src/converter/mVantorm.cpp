#include "converter/mVantorm.h"

#include "common/failure/Trap.h"
#include "common/failure/mDebug.h"
#include "common/files/AtomicFile.h"
#include "common/files/CaseResolver.h"
#include "common/files/StoredFile.h"
#include "common/files/mFileOperation.h"
#include "common/ini/IniCache.h"
#include "common/ini/IniDocument.h"
#include "common/ini/StoredText.h"
#include "common/ini/TextDamage.h"
#include "common/ini/mIniFile.h"
#include "common/text/Clock.h"
#include "common/text/mFormat.h"
#include "common/xml/XmlTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <optional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace mVantorm
{

namespace
{

const QString kSpec = u"SPEC"_s;

/// The date of an old record: the first ten characters of its section name.
QString RecordDate(const QString& section)
{
    const std::optional<QDate> date = mFormat::ParseDate(section.left(10));
    if (!date) {
        Raise(vberr::TypeMismatch, u"日付が読めません"_s);
    }
    return mFormat::ShortDate(*date);
}

/// The old name without the characters no section name of a stored file
/// holds: NUL, which a crash leaves in a name ("2008/03/12\0 8:29:51"),
/// and the other control characters. The record itself reads whole; the
/// name is only its identity, which "(k) " keeps unique.
QString CleanSectionName(const QString& old)
{
    QString clean;
    clean.reserve(old.size());
    for (const QChar c : old) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F) {
            clean.append(c);
        }
    }
    return clean;
}

/// "(k) " and the old name: unique within the file, as k is.
QString NewSectionName(qsizetype k, const QString& old)
{
    return u'(' + QString::number(k) + u") "_s + CleanSectionName(old);
}

const QString kEmptyFile = u"空のファイルです（中身がありません）。"_s;

/// The entry the folder holds under the file's name, in any letter case; a
/// link is taken as the link, whether it leads anywhere or not.
QFileInfo EntryOf(const QString& file)
{
    // The resolver matches entries by name, so a link is found whether it
    // leads anywhere or not.
    return QFileInfo(ResolvePath(file));
}

/// Why an old file that is a link cannot be read: it leads round in a loop
/// or to nothing. Empty for anything else.
QString LinkDamage(const QString& file)
{
    const QFileInfo entry = EntryOf(file);
    if (!entry.isSymLink()) {
        return {};
    }
    struct stat st {
    };
    if (::stat(QFile::encodeName(entry.absoluteFilePath()).constData(), &st) == 0) {
        return {};
    }
    return errno == ELOOP ? u"リンクが輪になっているため読み込めません。"_s
                          : u"リンク先のファイルがないため読み込めません。"_s;
}

/// The bytes of an old file that is there, or nothing.
std::optional<QByteArray> BytesOf(const QString& file)
{
    const IniCache::Snapshot snap = IniCache::document(file);
    if (snap.state != IniCache::State::Present) {
        return std::nullopt;
    }
    return snap.doc->bytes();
}

/// True for an old file that is there and holds nothing but blanks and
/// line breaks.
bool IsBlank(const QString& file)
{
    const std::optional<QByteArray> bytes = BytesOf(file);
    return bytes && bytes->trimmed().isEmpty();
}

/// True for an old file that is there and holds no byte.
bool HoldsNoBytes(const QString& file)
{
    const std::optional<QByteArray> bytes = BytesOf(file);
    return bytes && bytes->isEmpty();
}

/// True when the last of an old log's sections holds no key: a record is
/// never written without them, so the rest of the file was lost.
bool LastRecordKeyless(const QString& file, const QStringList& sections)
{
    QStringList keys;
    return !sections.isEmpty() && Ini_EnumKey(sections.last(), keys, file) == 0;
}

const QString kMayBeCut =
    u"最後の行に改行がなく、項目がそろっていないため、ファイルが途中で切れている可能性があります。"_s;

/// True when `section` may have been cut in its last line: no line break
/// ends the file, the section is its last and lacks one of the `written`
/// keys. A file of one section has no other to compare it with (as a record
/// log of more records has), and the old program ended every line it wrote.
bool MayBeCutInItsLastLine(const QString& file, const QString& section, const QStringList& written)
{
    const IniCache::Snapshot snap = IniCache::document(file);
    if (snap.state != IniCache::State::Present || snap.doc->lastLine() != IniDocument::LastLine::Whole) {
        return false;
    }
    QStringList sections;
    if (Ini_EnumSection(sections, file) <= 0 || sections.last().compare(section, Qt::CaseInsensitive) != 0) {
        return false;
    }
    QStringList keys;
    Ini_EnumKey(section, keys, file);
    return std::any_of(written.cbegin(), written.cend(),
                       [&keys](const QString& key) { return !keys.contains(key, Qt::CaseInsensitive); });
}

/// Why an old log that is there cannot be read as written, or empty: what
/// the text itself shows, a file of no bytes, a last record of no keys, or a
/// single record that may be cut (`written`: the keys its records are
/// written with). `sections` are the log's, in file order. A log of blank
/// lines only is whole and holds no record (one of a line break is what a
/// writer of no sections leaves); one of no bytes lost what it held.
QString LogDamage(const QString& file, const QStringList& sections, const QStringList& written)
{
    if (QString damage = TextDamage::Of(file, TextDamage::Layout::Records); !damage.isEmpty()) {
        return damage;
    }
    if (HoldsNoBytes(file)) {
        return kEmptyFile;
    }
    if (LastRecordKeyless(file, sections)) {
        return u"最後の記録 ["_s + CleanSectionName(sections.last()) +
               u"] に項目がありません。ファイルが途中で切れている可能性があります。"_s;
    }
    if (sections.size() == 1 && MayBeCutInItsLastLine(file, sections.first(), written)) {
        return kMayBeCut;
    }
    return {};
}

/// How one old INI log is walked: the texts of its messages and the place
/// its failures are logged with.
struct LogTexts {
    QString title;     // "燃費ログ"
    QString place;     // "MileageChange"
    QString errorText; // "燃費ログ変換エラー"
    QString keptNote;  // what the status says of a target left alone
    /// The keys the old program wrote into every record of the log.
    QStringList recordKeys;
};

/// Takes the k-th record (counting from 1) of an old log, held in `section`,
/// into the new log.
using RecordStep = std::function<void(qsizetype k, const QString& section)>;
/// Writes the new log; false when it could not be written.
using LogWrite = std::function<bool()>;

/// Takes every section of an old log by `take`; one that fails is reported
/// and skipped. Gives the number skipped.
int TakeRecords(const QStringList& sections, const LogTexts& texts, const RecordStep& take,
                const StatusAdd& status)
{
    int skipped = 0;
    for (qsizetype k = 0; k < sections.size(); ++k) {
        const QString& section = sections.at(k);
        const std::optional<ErrObject> err = CatchFailure([&] { take(k + 1, section); });
        if (!err && CleanSectionName(section) != section) {
            status(u"["_s + CleanSectionName(section) +
                   u"] の見出しにあった文字にできないデータ（NUL など）を取り除いて変換しました"_s);
        }
        if (err) {
            WriteErrorLog(texts.place, *err);
            status(u"["_s + CleanSectionName(section) + u"] を変換できませんでした（"_s + err->Description +
                   u"）"_s);
            ++skipped;
        }
    }
    return skipped;
}

/// Reads the sections of an old log in file order; says what keeps the log
/// from being read as written, and how much of it was read. A damaged log
/// does not replace a `newLog` that is there: what it would put in its place
/// may be less than it holds. Empty when the walk ends here: the outcome is
/// then in `ended`.
std::optional<QStringList> OldSections(const QString& oldLog, const QString& newLog, const LogTexts& texts,
                                       bool& damaged, Outcome& ended, const StatusAdd& status)
{
    const QString link = LinkDamage(oldLog);
    if (link.isEmpty() && !FileExists(oldLog)) {
        status(texts.title + u"がありません"_s + texts.keptNote);
        ended = Outcome::NoSource;
        return std::nullopt;
    }
    status(texts.title + u"を変換中"_s);
    // Read once, by the INI layer; the damage is found in the same bytes.
    QStringList sections;
    int32_t count = link.isEmpty() ? Ini_EnumSection(sections, oldLog) : 0;
    const QString damage = link.isEmpty() ? LogDamage(oldLog, sections, texts.recordKeys) : link;
    damaged = !damage.isEmpty();
    if (count > 0 && LastRecordKeyless(oldLog, sections)) {
        // Its keys were lost with the rest of the file: it would come out a
        // record of defaults only.
        sections.removeLast();
        --count;
    }
    if (damaged) {
        status(DamageLine(texts.title, oldLog, damage, std::max(0, count)));
    }
    if (count > 0 && !(damaged && StoredFile::kind(newLog) != StoredFile::Kind::Missing)) {
        return sections;
    }
    if (count > 0) {
        status(texts.title + u"は壊れているため、変換先にある"_s + texts.title + u"と置き換えません"_s +
               texts.keptNote);
    } else if (!damaged) {
        status(texts.title + u"に記録がありません"_s + texts.keptNote);
    } else {
        status(texts.title + u"から変換できる記録はありません"_s + texts.keptNote);
    }
    status(texts.title + u"変換終了"_s);
    ended = damaged ? Outcome::DamagedUnread : (count < 0 ? Outcome::Failed : Outcome::NoSource);
    return std::nullopt;
}

/// The common walk of every old log: its sections in file order taken by
/// `take`, then the new log written by `write` when any record was taken.
Outcome ConvertOldLog(const QString& oldLog, const QString& newLog, const LogTexts& texts,
                      const RecordStep& take, const LogWrite& write, const StatusAdd& status)
{
    bool damaged = false;
    Outcome ended = Outcome::NoSource;
    const std::optional<QStringList> sections = OldSections(oldLog, newLog, texts, damaged, ended, status);
    if (!sections) {
        return ended;
    }
    const int skipped = TakeRecords(*sections, texts, take, status);
    if (skipped == static_cast<int>(sections->size())) {
        MsgBox(texts.errorText, platform::MsgIcon::Critical);
        status(texts.title + u"を変換できませんでした"_s + texts.keptNote);
        return damaged ? Outcome::DamagedUnread : Outcome::Failed;
    }
    if (!write()) {
        status(texts.title + u"を書き込めませんでした"_s + texts.keptNote);
        return Outcome::Failed;
    }
    if (skipped > 0) {
        MsgBox(texts.errorText, platform::MsgIcon::Critical);
    }
    status(texts.title + u"変換終了"_s);
    if (damaged) {
        return Outcome::DamagedConverted;
    }
    return skipped > 0 ? Outcome::Partial : Outcome::Converted;
}

using RecordConverter =
    std::function<QList<IniEdit>(const QString& oldLog, const QString& section, const QString& newSection)>;

/// The fuel log and the note log: every record converted by `convert` into
/// the edits of a new INI log.
Outcome ConvertIniLog(const QString& oldLog, const QString& newLog, const LogTexts& texts,
                      const RecordConverter& convert, const StatusAdd& status)
{
    QList<IniEdit> edits;
    const auto take = [&](qsizetype k, const QString& section) {
        edits += convert(oldLog, section, NewSectionName(k, section));
    };
    return ConvertOldLog(
        oldLog, newLog, texts, take, [&] { return Ini_WriteNew(edits, newLog); }, status);
}

QList<IniEdit> MileageRecord(const QString& file, const QString& s, const QString& name)
{
    const QString date = RecordDate(s);
    const int32_t od = Ini_GetLng(s, u"Od"_s, 0, file);
    const QString amountText = Ini_GetString(s, u"Amount"_s, QString(), file);
    const QString tax = Ini_GetString(s, u"Tax"_s, QString(), file);
    const int32_t oldPrice = Ini_GetLng(s, u"Price"_s, 0, file);
    const QString gas = Ini_GetString(s, u"Gas"_s, u"不明"_s, file);
    const QString gs = Ini_GetString(s, u"GS"_s, u"不明"_s, file);
    const QString fuel = Ini_GetString(s, u"Fuel"_s, u"使用してない"_s, file);
    const QString memo = Ini_GetString(s, u"Memo"_s, QString(), file);

    const std::optional<double> amount = mFormat::ParseNumber(amountText);
    if (!amount || *amount == 0) {
        Raise(vberr::TypeMismatch, u"給油量が数値ではないか 0 です"_s);
    }
    // The fuel log keeps the amount and the unit price in single precision:
    // an amount beyond it, or so small that it is 0 there, would give a unit
    // price of "Infinity", and the program would report the log as damaged.
    const float single = static_cast<float>(*amount);
    if (!std::isfinite(*amount) ||
        std::fabs(*amount) > static_cast<double>(std::numeric_limits<float>::max()) || single == 0) {
        Raise(vberr::Overflow, u"給油量 "_s + amountText + u" は燃費ログに記録できる範囲を超えています"_s);
    }
    std::optional<int32_t> price;
    if (tax == u"税込"_s) {
        price = oldPrice;
    } else if (tax == u"税抜"_s) {
        price = mFormat::RoundHalfEven(static_cast<double>(oldPrice) * 1.05);
    }
    const float unitPrice = static_cast<float>(price.value_or(oldPrice)) / single;
    if (!std::isfinite(unitPrice)) {
        Raise(vberr::Overflow,
              u"給油量 "_s + amountText + u" では単価が燃費ログに記録できる範囲を超えます"_s);
    }

    QList<IniEdit> e;
    const auto set = [&](const QString& key, const QString& value) { e.append({name, key, value}); };
    set(u"Date"_s, date);
    set(u"Od"_s, QString::number(od));
    set(u"Amount"_s, amountText);
    if (price) {
        set(u"Price"_s, QString::number(*price));
    }
    set(u"UnitPrice"_s, mFormat::SingleToText(unitPrice));
    set(u"InputPrice"_s, u"Total"_s);
    set(u"Decimal"_s, u"Intact"_s);
    set(u"Gas"_s, gas);
    set(u"GS"_s, gs);
    set(u"Memo"_s, memo + u"<>燃料添加剤　"_s + fuel);
    return e;
}

/// One past the highest memo line key ("Memo0", "Memo1", ...) the note
/// holds: a damaged MemoNum (2,000,000,000) reads no more lines than that,
/// where it would run for minutes and grow to gigabytes.
int32_t MemoLinesHeld(const QString& file, const QString& section)
{
    QStringList keys;
    Ini_EnumKey(section, keys, file);
    int32_t held = 0;
    for (const QString& key : keys) {
        if (!key.startsWith(u"Memo"_s, Qt::CaseInsensitive)) {
            continue;
        }
        bool ok = false;
        const int32_t index = key.mid(4).toInt(&ok);
        if (ok && index >= 0 && key.mid(4).at(0).isDigit() && index < std::numeric_limits<int32_t>::max()) {
            held = std::max(held, index + 1);
        }
    }
    return held;
}

QList<IniEdit> NoteRecord(const QString& file, const QString& s, const QString& name)
{
    const QString date = RecordDate(s);
    QList<IniEdit> e;
    const auto set = [&](const QString& key, const QString& value) { e.append({name, key, value}); };
    set(u"Date"_s, date);
    set(u"Assortment"_s, Ini_GetString(s, u"Assortment"_s, QString(), file));
    set(u"Content"_s, Ini_GetString(s, u"Content"_s, QString(), file));
    const QString place = Ini_GetString(s, u"Place"_s, u"不明"_s, file);
    const QString kind = ShopKind(Ini_GetLng(s, u"PlaceNum"_s, 0, file));
    // An unknown shop kind keeps the shop's name without a kind in front.
    set(u"Place"_s, kind.isEmpty() ? place : u'[' + kind + u"] "_s + place);
    set(u"Price"_s, QString::number(Ini_GetLng(s, u"Price"_s, 0, file)));
    const int32_t photos = std::max(0, Ini_GetLng(s, u"PhotoNum"_s, 0, file));
    set(u"PhotoNum"_s, QString::number(photos));
    for (int32_t j = 0; j < photos; ++j) {
        const QString old = Ini_GetString(s, u"Photo"_s + QString::number(j), QString(), file);
        // The old value is the comment, a comma and the path. It is split at
        // its last comma, not at every one: a comment may hold commas
        // ("下回り,錆") and keeps its whole text, a Windows path hardly ever
        // holds one.
        const qsizetype comma = old.lastIndexOf(u',');
        if (comma < 0) {
            Raise(vberr::TypeMismatch, u"写真 "_s + QString::number(j + 1) + u" の値が読めません"_s);
        }
        const QString path = old.mid(comma + 1);
        // The note keeps "path$$comment" and splits it at the first "$$": a
        // path holding one, or ending in "$", would be cut there.
        if (path.contains(u"$$"_s) || path.endsWith(u'$')) {
            Raise(vberr::TypeMismatch,
                  u"写真 "_s + QString::number(j + 1) + u" のパス "_s + path +
                      u" は「$$」を含むか「$」で終わるため、整備ノートに記録できません"_s);
        }
        set(u"Photo"_s + QString::number(j + 1),
            path + u"$$"_s + StoredText::WithoutPhotoSeparator(old.left(comma)));
    }
    const int32_t lines = std::min(Ini_GetLng(s, u"MemoNum"_s, 0, file), MemoLinesHeld(file, s));
    if (lines > 0) {
        QStringList memo;
        for (int32_t i = 0; i < lines; ++i) {
            memo.append(Ini_GetString(s, u"Memo"_s + QString::number(i), QString(), file));
        }
        set(u"Memo"_s, memo.join(u"<>"_s));
    }
    return e;
}

/// One key of the old vehicle data file, in the order the old program wrote
/// them, and the new key SpecChange gives its value.
struct OldSpecKey {
    QString oldKey; // of [SPEC]
    QString section;
    QString newKey;
    bool number; // read as an integer
    /// Written on every save: the photo only for a vehicle that has one.
    bool always;
};

const QList<OldSpecKey>& OldSpecKeys()
{
    static const QString photo = u"PHOTO"_s;
    static const QList<OldSpecKey> keys{
        {u"Dealer"_s, kSpec, u"Brand"_s, false, true},
        {u"Model"_s, kSpec, u"Model"_s, false, true},
        {u"Form"_s, kSpec, u"Series"_s, false, true},
        {u"Year"_s, kSpec, u"ProductionYear"_s, true, true},
        {u"Displacement"_s, kSpec, u"EngineCapacity"_s, true, true},
        {u"Gear"_s, kSpec, u"Gear"_s, false, true},
        {u"Turbo"_s, kSpec, u"Turbo"_s, false, true},
        {u"Gas"_s, kSpec, u"Gasoline"_s, false, true},
        {u"DeliveryIndex"_s, kSpec, u"DeliveryIndex"_s, true, true},
        {u"Delivery"_s, kSpec, u"Delivery"_s, true, true},
        {u"Photo"_s, photo, u"File1"_s, false, false},
    };
    return keys;
}

/// True when the old vehicle file holds the keys written on every save up
/// to one and none after it: cut at a line end, it would give a vehicle
/// whose later values are empty.
bool EndsBeforeItsLastKeys(const QString& file)
{
    QStringList held;
    Ini_EnumKey(kSpec, held, file);
    const auto holds = [&held](const OldSpecKey& k) { return held.contains(k.oldKey, Qt::CaseInsensitive); };
    const QList<OldSpecKey>& keys = OldSpecKeys();
    const auto firstMissing =
        std::find_if(keys.cbegin(), keys.cend(), [&](const OldSpecKey& k) { return k.always && !holds(k); });
    return firstMissing != keys.cend() && std::none_of(firstMissing, keys.cend(), holds);
}

void AddElement(XmlTree::Element& parent, const QString& name, const QString& value)
{
    XmlTree::Layout::appendValue(parent, name, value);
}

/// The number a part record's key is made of.
double KeyNumber(const PartFile& part, int attempt)
{
    if (part.engineOil) {
        return QRandomGenerator::global()->generateDouble();
    }
    // Seconds since midnight; a repeat within one tick steps on.
    const QTime now = Clock::now().time();
    return now.msecsSinceStartOfDay() / 1000.0 + attempt * 0.01;
}

/// One old part record `s` as a "Log" block of the new exchange log.
void AppendPartRecord(XmlTree::Element& root, const QString& oldLog, const QString& s, const PartFile& part,
                      KeyRegistry& keys)
{
    const QString date = RecordDate(s);
    const QString key = keys.take(date, [&part](int attempt) { return KeyNumber(part, attempt); });
    XmlTree::Element& log = XmlTree::Layout::appendBlock(root, u"Log"_s);
    AddElement(log, u"Key"_s, key);
    AddElement(log, u"Date"_s, date);
    AddElement(log, u"Od"_s, QString::number(Ini_GetLng(s, u"Od"_s, 0, oldLog)));
    AddElement(log, u"Item"_s, Ini_GetString(s, u"Use"_s, u"不明"_s, oldLog));
    if (part.engineOil) {
        AddElement(log, u"OilAdditive"_s, Ini_GetString(s, u"Additive"_s, u"未使用"_s, oldLog));
        AddElement(log, u"FlushingOil"_s, Ini_GetString(s, u"Flushing"_s, u"未使用"_s, oldLog));
    }
    AddElement(log, u"Price"_s, QString::number(Ini_GetLng(s, u"Price"_s, 0, oldLog)));
    AddElement(log, u"Place"_s, Ini_GetString(s, u"Place"_s, u"不明"_s, oldLog));
    // An unknown kind stays empty: no record takes another's kind.
    AddElement(log, u"PlaceCategory"_s, ShopKind(Ini_GetLng(s, u"PlaceNum"_s, 0, oldLog)));
    AddElement(log, u"Memo"_s, Ini_GetString(s, u"Memo"_s, QString(), oldLog));
}

/// Writes the new exchange log; reports a failure.
bool WritePartLog(const XmlTree::Element& root, const QString& newLog, const LogTexts& texts)
{
    const QByteArray bytes =
        XmlTree::write(root, XmlTree::Layout::logDeclaration(), XmlTree::Layout::logEnd());
    if (AtomicFile::writeFile(newLog, bytes)) {
        return true;
    }
    ReportFailure(texts.place, texts.errorText,
                  ErrObject{vberr::SaveError, StandardErrorDescription(vberr::SaveError), {}});
    return false;
}

} // namespace

QString DamageLine(const QString& what, const QString& file, const QString& damage, int32_t recordsRead)
{
    QString line = what + u" "_s + file + u" は壊れています："_s + damage;
    if (recordsRead >= 0) {
        line += u"読み込めた記録は "_s + QString::number(recordsRead) + u" 件です。"_s;
    }
    return line;
}

QString VehicleFileDamage(const QString& file)
{
    if (QString link = LinkDamage(file); !link.isEmpty()) {
        return link;
    }
    if (StoredFile::kind(file) == StoredFile::Kind::Missing) {
        return {};
    }
    if (QString damage = TextDamage::Of(file, TextDamage::Layout::Sections); !damage.isEmpty()) {
        return damage;
    }
    if (IsBlank(file)) {
        return kEmptyFile;
    }
    // What SpecChange reads: a file that holds none of it (only its header,
    // or cut right after it) would give a vehicle of empty values.
    QStringList keys;
    Ini_EnumKey(kSpec, keys, file);
    const QList<OldSpecKey>& read = OldSpecKeys();
    const bool any = std::any_of(read.cbegin(), read.cend(), [&keys](const OldSpecKey& k) {
        return keys.contains(k.oldKey, Qt::CaseInsensitive);
    });
    if (!any) {
        return u"愛車の情報（[SPEC] の項目）がありません。"_s;
    }
    if (EndsBeforeItsLastKeys(file)) {
        return TextDamage::CutShortReason();
    }
    QStringList written;
    for (const OldSpecKey& k : read) {
        if (k.always) {
            written.append(k.oldKey);
        }
    }
    if (MayBeCutInItsLastLine(file, kSpec, written)) {
        return kMayBeCut;
    }
    return {};
}

QString ShopKind(int32_t placeNum)
{
    switch (placeNum) {
    case 0:
        return u"ガソリンスタンド"_s;
    case 1:
        return u"カー用品店"_s;
    case 2:
        return u"ディーラー"_s;
    case 3:
        return u"その他"_s;
    default:
        return {};
    }
}

QString KeyRegistry::take(const QString& date, const std::function<double(int attempt)>& next)
{
    for (int attempt = 0;; ++attempt) {
        const QString key = date + u' ' + mFormat::SingleToText(static_cast<float>(next(attempt)));
        if (!m_taken.contains(key)) {
            m_taken.insert(key);
            return key;
        }
    }
}

Outcome SpecChange(const QString& oldFile, const QString& newFile, const StatusAdd& status)
{
    status(u"愛車ファイルを変換中"_s);
    QList<IniEdit> e;
    for (const OldSpecKey& k : OldSpecKeys()) {
        e.append({k.section, k.newKey,
                  k.number ? QString::number(Ini_GetLng(kSpec, k.oldKey, 0, oldFile))
                           : Ini_GetString(kSpec, k.oldKey, QString(), oldFile)});
    }
    const QStringList titles{u"メイン"_s, u"コクピット"_s, u"前"_s, u"後"_s, u"右"_s, u"左"_s};
    for (qsizetype i = 0; i < titles.size(); ++i) {
        e.append({u"PHOTO"_s, u"Title"_s + QString::number(i + 1), titles.at(i)});
    }
    if (!Ini_WriteNew(e, newFile)) {
        status(u"愛車ファイルを書き込めませんでした（変換先の愛車ファイルはそのままです）"_s);
        return Outcome::Failed;
    }
    status(u"愛車ファイルの変換終了"_s);
    return Outcome::Converted;
}

Outcome MileageChange(const QString& oldLog, const QString& newLog, const StatusAdd& status)
{
    // A fill-up's memo is written only when there is one.
    const LogTexts texts{u"燃費ログ"_s,
                         u"MileageChange"_s,
                         u"燃費ログ変換エラー"_s,
                         u"（変換先の燃費ログはそのままです）"_s,
                         {u"Od"_s, u"Amount"_s, u"Tax"_s, u"Price"_s, u"Gas"_s, u"GS"_s, u"Fuel"_s}};
    return ConvertIniLog(oldLog, newLog, texts, MileageRecord, status);
}

Outcome NoteChange(const QString& oldLog, const QString& newLog, const StatusAdd& status)
{
    const LogTexts texts{
        u"整備ノートログ"_s,
        u"NoteChange"_s,
        u"整備ノート変換エラー"_s,
        u"（変換先の整備ノートはそのままです）"_s,
        {u"Assortment"_s, u"Content"_s, u"Place"_s, u"PlaceNum"_s, u"Price"_s, u"PhotoNum"_s, u"MemoNum"_s}};
    return ConvertIniLog(oldLog, newLog, texts, NoteRecord, status);
}

const QList<PartFile>& Parts()
{
    static const QList<PartFile> parts{
        {u"エンジンオイル"_s, u"EOil.log"_s, u"EngineOil_Log.xml"_s, u"EngineOil"_s, true},
        {u"バッテリー"_s, u"Battery.log"_s, u"Battery_Log.xml"_s, u"Battery"_s},
        {u"オイルフィルター"_s, u"OilFilter.log"_s, u"OilFilter_Log.xml"_s, u"OilFilter"_s},
        {u"ブレーキオイル"_s, u"BrakeOil.log"_s, u"BrakeOil_Log.xml"_s, u"BrakeOil"_s},
        {u"パワステオイル"_s, u"PsOil.log"_s, u"PSOil_Log.xml"_s, u"PsOil"_s},
        {u"ミッションオイル"_s, u"ATF.log"_s, u"ATF_Log.xml"_s, u"ATF"_s},
        {u"デフオイル"_s, u"DefOil.log"_s, u"DefOil_Log.xml"_s, u"DefOil"_s},
        {u"エアクリーナー"_s, u"AirCleaner.log"_s, u"AirCleaner_Log.xml"_s, u"AirCleaner"_s},
        {u"クーラント"_s, u"Coolant.log"_s, u"LLC_Log.xml"_s, u"LLC"_s},
        {u"ブレーキパッド"_s, u"BrakePad.log"_s, u"BrakePad_Log.xml"_s, u"BrakePad"_s},
        {u"スパークプラグ"_s, u"SparkPlug.log"_s, u"SparkPlug_Log.xml"_s, u"SparkPlug"_s},
        {u"タイミングベルト"_s, u"TimingBelt.log"_s, u"TimingBelt_Log.xml"_s, u"TimingBelt"_s},
    };
    return parts;
}

bool IsOldLayoutVehicle(const QString& vehicleFile)
{
    // The keys that only one of the two vehicle forms writes in [SPEC]: the
    // ones the conversion renames. Both write Model, Gear, Turbo, Delivery
    // and DeliveryIndex.
    const auto renamed = [](bool old) {
        QStringList names;
        for (const OldSpecKey& k : OldSpecKeys()) {
            if (k.section == kSpec && k.oldKey != k.newKey) {
                names.append(old ? k.oldKey : k.newKey);
            }
        }
        return names;
    };
    static const QStringList oldOnly = renamed(true);
    static const QStringList newOnly = renamed(false);
    const auto writes = [&vehicleFile](const QStringList& names) {
        return std::any_of(names.cbegin(), names.cend(), [&vehicleFile](const QString& name) {
            return !Ini_GetString(kSpec, name, QString(), vehicleFile).isEmpty();
        });
    };
    if (writes(newOnly)) {
        return false;
    }
    if (writes(oldOnly)) {
        return true;
    }
    // A data file that tells neither way: the part logs do, as long as this
    // program has written none of its own beside the old ones.
    const QString folder = GetParentFolder(vehicleFile);
    const auto holdsAny = [&folder](const auto& nameOf) {
        const QList<PartFile>& parts = Parts();
        return std::any_of(parts.cbegin(), parts.cend(),
                           [&](const PartFile& part) { return FileExists(folder + u'/' + nameOf(part)); });
    };
    return holdsAny([](const PartFile& p) { return p.oldName; }) &&
           !holdsAny([](const PartFile& p) { return p.newName; });
}

Outcome PartsConvert(const QString& oldLog, const QString& newLog, const PartFile& part, KeyRegistry& keys,
                     const StatusAdd& status)
{
    const QString title = part.title + u"ログ"_s;
    QStringList written{u"Od"_s, u"Use"_s, u"Place"_s, u"PlaceNum"_s, u"Price"_s, u"Memo"_s};
    if (part.engineOil) {
        written += {u"Additive"_s, u"Flushing"_s};
    }
    const LogTexts texts{title, part.engineOil ? u"EngineOilChange"_s : part.title + u" PartsConvert"_s,
                         title + u"変換エラー"_s, u"（変換先の"_s + title + u"はそのままです）"_s, written};
    // The same layout as the program's own logs; Minor 0 and no Cycle, so
    // the program brings the log up to date with its part's default cycle.
    const std::unique_ptr<XmlTree::Element> document = XmlTree::Layout::newLog(part.rootTag, u"0"_s);
    const auto take = [&](qsizetype, const QString& section) {
        AppendPartRecord(*document, oldLog, section, part, keys);
    };
    return ConvertOldLog(
        oldLog, newLog, texts, take, [&] { return WritePartLog(*document, newLog, texts); }, status);
}

} // namespace mVantorm
