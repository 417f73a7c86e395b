#include "vehicle/SpecRecord.h"

#include "common/failure/NamedFailure.h"
#include "common/failure/Trap.h"
#include "common/files/AtomicFile.h"
#include "common/files/StoredFile.h"
#include "common/files/StoredPath.h"
#include "common/files/mFileOperation.h"
#include "common/ini/IniCache.h"
#include "common/ini/StoredText.h"
#include "common/ini/TextDamage.h"
#include "common/ini/mIniFile.h"
#include "common/text/Clock.h"
#include "common/text/cp932.h"
#include "common/text/mFormat.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

QString TireSectionName(TireGroup group)
{
    switch (group) {
    case TireGroup::SummerTire:
        return u"SummerTire"_s;
    case TireGroup::SummerWheel:
        return u"SummerWheel"_s;
    case TireGroup::WinterTire:
        return u"WinterTire"_s;
    case TireGroup::WinterWheel:
        return u"WinterWheel"_s;
    }
    return {};
}

namespace mSpecFile
{

namespace
{

const QString kSpec = u"SPEC"_s;
const QString kPhoto = u"PHOTO"_s;

// A value the INI layer hands back only for a key it does not hold.
const QString kUnset = u"<<rovana-unset>>"_s;

// The INI reader gives a value back without surrounding blanks and without
// one pair of enclosing quotes, double or single; a written value counts as
// stored when it reads back so.
QString asReadBack(const QString& value)
{
    QString t = value.trimmed();
    if (t.size() >= 2 && (t.front() == u'"' || t.front() == u'\'') && t.back() == t.front()) {
        t = t.mid(1, t.size() - 2).trimmed();
    }
    return t;
}

bool storedAs(const QString& written, const QString& readBack)
{
    const QString expected = asReadBack(cp932::decode(cp932::encode(written)));
    if (expected.isEmpty()) {
        // Empty values read as the default; anything else is an old value
        // the write did not replace.
        return readBack == kUnset || readBack.isEmpty();
    }
    if (cp932::byteLength(written) > 1023) {
        // Read through the 1024-byte buffer: only the beginning comes back.
        const QString got = asReadBack(readBack);
        return !got.isEmpty() && readBack != kUnset && expected.startsWith(got);
    }
    return asReadBack(readBack) == expected;
}

/// Writes one key and reads it back: the INI writer reports its own failure
/// but does not hand it to its caller.
bool writeValue(const QString& section, const QString& key, const QString& value, const QString& file)
{
    Ini_SetString(section, key, value, file);
    return storedAs(value, Ini_GetString(section, key, kUnset, file));
}

/// A number as a decimal integer.
bool writeValue(const QString& section, const QString& key, int32_t value, const QString& file)
{
    Ini_SetLng(section, key, value, file);
    return Ini_GetString(section, key, kUnset, file).trimmed() == QString::number(value);
}

/// The keys of a tyre or wheel group's section, in the order they are written.
struct TireKey {
    const char16_t* key;
    QString TireSet::*field;
};
constexpr TireKey kTireKeys[] = {
    {u"Maker", &TireSet::Maker},
    {u"Type", &TireSet::Type},
    {u"FrontSize", &TireSet::FrontSize},
    {u"RearSize", &TireSet::RearSize},
};

/// The file a save replaces (an edit through a link replaces the link's
/// target) and the copy beside it that takes the keys first.
struct Staging {
    QString target;
    QString copy;
};

/// Makes the working copy; a failure (nothing written) when the save cannot start.
WriteResult prepareStaging(const QString& file, bool mustBeNew, Staging& staging)
{
    if (mustBeNew && FileExists(file)) {
        return {WriteResult::Failure::Exists, {}, {}, {}};
    }
    const auto refused = [](int error) {
        return WriteResult{WriteResult::Failure::Prepare, {}, {}, NamedFailure::SaveReason(error)};
    };
    staging.target = mustBeNew ? file : AtomicFile::saveTarget(ResolvePath(file));
    if (staging.target.isEmpty()) {
        return refused(errno);
    }
    if (const int refusal = mustBeNew ? 0 : AtomicFile::refusal(staging.target); refusal != 0) {
        return refused(refusal);
    }
    staging.copy = AtomicFile::newTempPath(staging.target);
    if (!mustBeNew && FileExists(staging.target)) {
        // The copy's code, not errno, which it need not set.
        switch (const int32_t code = FileCopy(staging.target, staging.copy, false)) {
        case 0:
            break;
        case ErrorCode::FileNotFound:
        case ErrorCode::PathNotFound:
            return refused(ENOENT);
        case ErrorCode::AccessDenied:
            return refused(EACCES);
        default:
            return refused(code);
        }
    }
    return {};
}

bool keyPresent(const QString& section, const QString& key, const QString& file)
{
    QStringList keys;
    Ini_EnumKey(section, keys, file);
    return std::any_of(keys.cbegin(), keys.cend(), [&key](const QString& k) {
        return k.trimmed().compare(key, Qt::CaseInsensitive) == 0;
    });
}

/// True when the key is there and reads back as `value` already.
bool alreadyStored(const QString& section, const QString& key, const QString& value, const QString& file)
{
    const QString expected = asReadBack(cp932::decode(cp932::encode(value)));
    const QString stored = Ini_GetString(section, key, kUnset, file);
    if (expected.isEmpty()) {
        // An empty value reads as the default, as a missing key does.
        return stored == kUnset && keyPresent(section, key, file);
    }
    return stored != kUnset && cp932::byteLength(value) <= StoredText::kMaxValueBytes &&
           asReadBack(stored) == expected;
}

/// A number is stored already when the integer reader takes the stored text as it.
bool alreadyStored(const QString& section, const QString& key, int32_t value, const QString& file)
{
    return Ini_GetString(section, key, kUnset, file) != kUnset && Ini_GetLng(section, key, 0, file) == value;
}

/// Writes keys into one file until the first that does not read back: the
/// result then names it with the reason, and every later write is skipped.
/// A key that holds its value already is left as it is.
class KeyWriter
{
public:
    explicit KeyWriter(const QString& file) : m_file(file) {}

    /// A text, or a number (a decimal integer).
    template <class Value> void write(const QString& section, const QString& key, const Value& value)
    {
        if (!m_result.ok() || alreadyStored(section, key, value, m_file)) {
            return;
        }
        m_written = true;
        bool stored = false;
        // The failure is the form's to say, for the vehicle's file: the
        // working copy is no file the driver knows.
        const std::optional<ErrObject> failed = CatchFailure([&] {
            const mIniFile::SaveFailuresRaised raised(m_file);
            stored = writeValue(section, key, value, m_file);
        });
        if (failed || !stored) {
            m_result = {WriteResult::Failure::Key, section, key, failed ? reasonOf(*failed) : QString()};
        }
    }
    const WriteResult& result() const { return m_result; }
    /// Whether any key was written.
    bool written() const { return m_written; }

private:
    /// What the failure says without the working copy's name.
    QString reasonOf(const ErrObject& err) const
    {
        // The failure names the file as every message does (NamedFailure::SaveFailure).
        const QString named = NamedFailure::FileShown(m_file) + u'\n';
        return err.Description.startsWith(named) ? err.Description.mid(named.size()) : err.Description;
    }

    QString m_file;
    WriteResult m_result;
    bool m_written = false;
};

template <class Writer> void writeSpecKeys(Writer& w, const SpecRecord& r)
{
    w.write(kSpec, u"Brand"_s, r.Brand);
    w.write(kSpec, u"Model"_s, r.Model);
    w.write(kSpec, u"Series"_s, r.Series);
    w.write(kSpec, u"ProductionYear"_s, r.ProductionYear);
    w.write(kSpec, u"EngineCapacity"_s, r.EngineCapacity);
    w.write(kSpec, u"Gear"_s, r.Gear);
    w.write(kSpec, u"Turbo"_s, r.Turbo);
    w.write(kSpec, u"Gasoline"_s, r.Gasoline);
    w.write(kSpec, u"Delivery"_s, DeliveryText(r));
    w.write(kSpec, u"DeliveryIndex"_s, r.DeliveryIndex);
    w.write(kSpec, u"PurchaseDate"_s, r.PurchaseDate);
    w.write(kSpec, u"Prefecture"_s, r.Prefecture);
    w.write(kSpec, u"Memo"_s, r.Memo);
}

template <class Writer> void writePhotoKeys(Writer& w, const SpecRecord& r)
{
    for (int n = 1; n <= kPhotoCount; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        w.write(kPhoto, u"File"_s + QString::number(n), r.PhotoFile[i]);
        w.write(kPhoto, u"Title"_s + QString::number(n), r.PhotoTitle[i]);
    }
}

template <class Writer> void writeTireKeys(Writer& w, const SpecRecord& r)
{
    for (int g = 0; g < kTireGroupCount; ++g) {
        const auto group = static_cast<TireGroup>(g);
        const QString section = TireSectionName(group);
        const TireSet& t = r.tires(group);
        for (const TireKey& k : kTireKeys) {
            w.write(section, QString::fromUtf16(k.key), t.*k.field);
        }
    }
}

/// Collects the keys a writer is given, in order.
struct KeyList {
    std::vector<std::pair<QString, QString>> keys;
    template <class Value> void write(const QString& section, const QString& key, const Value&)
    {
        keys.emplace_back(section, key);
    }
};

/// Every key the vehicle form writes, in the order it writes them: the
/// writers above, run on a record with nothing in it.
std::vector<std::pair<QString, QString>> WrittenKeys()
{
    KeyList list;
    const SpecRecord blank;
    writeSpecKeys(list, blank);
    writePhotoKeys(list, blank);
    writeTireKeys(list, blank);
    return list.keys;
}

/// True when the file holds the form's keys up to a point and none after it,
/// past the SPEC section: a file the form wrote whole, cut at a line end.
bool EndsBeforeTheLastKeys(const IniDocument& doc)
{
    static const std::vector<std::pair<QString, QString>> keys = WrittenKeys();
    static const qsizetype specKeys =
        std::count_if(keys.cbegin(), keys.cend(), [](const auto& k) { return k.first == kSpec; });
    const auto holds = [&doc](const std::pair<QString, QString>& k) {
        const std::vector<IniDocument::Entry> entries = doc.entries(k.first.toLatin1());
        return std::any_of(entries.cbegin(), entries.cend(), [&k](const IniDocument::Entry& e) {
            return e.name.compare(k.second.toLatin1(), Qt::CaseInsensitive) == 0;
        });
    };
    const auto firstMissing = std::find_if_not(keys.cbegin(), keys.cend(), holds);
    if (firstMissing == keys.cend() || firstMissing - keys.cbegin() < specKeys) {
        return false;
    }
    return std::none_of(firstMissing, keys.cend(), holds);
}

} // namespace

QString FileDamage(const QString& file)
{
    const QString damage = TextDamage::UnusableReason(file);
    if (!damage.isEmpty()) {
        return damage;
    }
    const IniCache::Snapshot snap = IniCache::document(file);
    return snap.state == IniCache::State::Present && EndsBeforeTheLastKeys(*snap.doc)
               ? TextDamage::CutShortReason()
               : QString();
}

SpecRecord GetSpecData(const QString& file)
{
    SpecRecord r;
    r.Brand = Ini_GetString(kSpec, u"Brand"_s, QString(), file);
    r.Model = Ini_GetString(kSpec, u"Model"_s, QString(), file);
    r.Series = Ini_GetString(kSpec, u"Series"_s, QString(), file);
    r.ProductionYear = Ini_GetString(kSpec, u"ProductionYear"_s, QString(), file);
    r.EngineCapacity = Ini_GetString(kSpec, u"EngineCapacity"_s, QString(), file);
    r.Gear = Ini_GetString(kSpec, u"Gear"_s, QString::fromUtf16(kDefaultGear), file);
    r.Turbo = Ini_GetString(kSpec, u"Turbo"_s, QString::fromUtf16(kDefaultTurbo), file);
    r.DeliveryIndex = Ini_GetLng(kSpec, u"DeliveryIndex"_s, 0, file);
    r.DeliveryMile = Ini_GetLng(kSpec, u"Delivery"_s, 0, file);
    r.Delivery = Ini_GetString(kSpec, u"Delivery"_s, QString(), file);
    r.Gasoline = Ini_GetString(kSpec, u"Gasoline"_s, QString::fromUtf16(kDefaultGasoline), file);
    r.Memo = Ini_GetString(kSpec, u"Memo"_s, QString(), file);
    r.Prefecture = Ini_GetString(kSpec, u"Prefecture"_s, QString(), file);
    r.PurchaseDate = Ini_GetString(kSpec, u"PurchaseDate"_s, mFormat::ShortDate(Clock::today()), file);
    for (int n = 1; n <= kPhotoCount; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        r.PhotoFile[i] = Ini_GetString(kPhoto, u"File"_s + QString::number(n), QString(), file);
        r.PhotoTitle[i] = Ini_GetString(kPhoto, u"Title"_s + QString::number(n), QString(), file);
    }
    for (const TireGroup g :
         {TireGroup::SummerTire, TireGroup::WinterTire, TireGroup::SummerWheel, TireGroup::WinterWheel}) {
        const QString section = TireSectionName(g);
        TireSet& t = r.tires(g);
        for (const TireKey& k : kTireKeys) {
            t.*k.field = Ini_GetString(section, QString::fromUtf16(k.key), QString(), file);
        }
    }
    return r;
}

QString DeliveryText(const SpecRecord& r)
{
    // The integer reader takes the leading digits of the text.
    static const QRegularExpression digits(u"^\\s*-?[0-9]+"_s);
    const QRegularExpressionMatch m = digits.match(r.Delivery);
    if (m.hasMatch() && m.captured().trimmed().toLongLong() == r.DeliveryMile) {
        return r.Delivery;
    }
    return QString::number(r.DeliveryMile);
}

WriteResult WriteSpecData(const SpecRecord& r, const QString& file, bool mustBeNew)
{
    Staging staging;
    if (const WriteResult prepared = prepareStaging(file, mustBeNew, staging); !prepared.ok()) {
        return prepared;
    }
    KeyWriter writer(staging.copy);
    writeSpecKeys(writer, r);
    writePhotoKeys(writer, r);
    writeTireKeys(writer, r);
    if (!writer.result().ok() || (!writer.written() && !mustBeNew)) {
        // A failure, or nothing to change: the file stays as it is, not even
        // replaced by an equal copy.
        StoredFile::remove(staging.copy);
        return writer.result();
    }
    // A new vehicle never replaces a file that appeared meanwhile. An edit
    // replaces its file in one step.
    if (!AtomicFile::commit(staging.copy, staging.target, mustBeNew)) {
        return {WriteResult::Failure::Replace, {}, {}, NamedFailure::SaveReason(errno)};
    }
    return {};
}

} // namespace mSpecFile
