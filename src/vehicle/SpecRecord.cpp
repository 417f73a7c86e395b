#include "SpecRecord.h"

#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "common/StoredFile.h"
#include "common/StoredPath.h"
#include "common/cp932.h"
#include "common/mFileOperation.h"
#include "common/mFormat.h"
#include "common/mIniFile.h"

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
bool writeKey(const QString& section, const QString& key, const QString& value, const QString& file)
{
    Ini_SetString(section, key, value, file);
    return storedAs(value, Ini_GetString(section, key, kUnset, file));
}

bool writeLng(const QString& section, const QString& key, int32_t value, const QString& file)
{
    Ini_SetLng(section, key, value, file);
    return Ini_GetString(section, key, kUnset, file).trimmed() == QString::number(value);
}

} // namespace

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
    r.Gasoline = Ini_GetString(kSpec, u"Gasoline"_s, QString::fromUtf16(kDefaultGasoline), file);
    r.Memo = Ini_GetString(kSpec, u"Memo"_s, QString(), file);
    r.Prefecture = Ini_GetString(kSpec, u"Prefecture"_s, QString(), file);
    const QString today = mFormat::ShortDate(Clock::today());
    r.PurchaseDate = Ini_GetString(kSpec, u"PurchaseDate"_s, today, file);
    // Every reader converts the text to a date (the page, the form, the
    // parts' due check); a text that is none reads as the default.
    if (!mFormat::ParseDate(r.PurchaseDate)) {
        r.PurchaseDate = today;
    }
    for (int n = 1; n <= kPhotoCount; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        r.PhotoFile[i] = Ini_GetString(kPhoto, u"File"_s + QString::number(n), QString(), file);
        r.PhotoTitle[i] = Ini_GetString(kPhoto, u"Title"_s + QString::number(n), QString(), file);
    }
    for (const TireGroup g :
         {TireGroup::SummerTire, TireGroup::WinterTire, TireGroup::SummerWheel, TireGroup::WinterWheel}) {
        const QString section = TireSectionName(g);
        TireSet& t = r.tires(g);
        t.Maker = Ini_GetString(section, u"Maker"_s, QString(), file);
        t.Type = Ini_GetString(section, u"Type"_s, QString(), file);
        t.FrontSize = Ini_GetString(section, u"FrontSize"_s, QString(), file);
        t.RearSize = Ini_GetString(section, u"RearSize"_s, QString(), file);
    }
    return r;
}

WriteResult WriteSpecData(const SpecRecord& r, const QString& file, bool mustBeNew)
{
    if (mustBeNew && FileExists(file)) {
        return {WriteResult::Failure::Exists, {}, {}};
    }
    // An edit through a link replaces the link's target.
    const QString target = mustBeNew ? file : AtomicFile::saveTarget(ResolvePath(file));
    if (target.isEmpty() || (!mustBeNew && AtomicFile::refusal(target) != 0)) {
        return {WriteResult::Failure::Prepare, {}, {}};
    }
    const QString staging = AtomicFile::newTempPath(target);
    if (!mustBeNew && FileExists(target) && FileCopy(target, staging, false) != 0) {
        return {WriteResult::Failure::Prepare, {}, {}};
    }

    WriteResult failed;
    auto text = [&](const QString& section, const QString& key, const QString& value) {
        if (failed.ok() && !writeKey(section, key, value, staging)) {
            failed = {WriteResult::Failure::Key, section, key};
        }
    };
    auto number = [&](const QString& section, const QString& key, int32_t value) {
        if (failed.ok() && !writeLng(section, key, value, staging)) {
            failed = {WriteResult::Failure::Key, section, key};
        }
    };

    text(kSpec, u"Brand"_s, r.Brand);
    text(kSpec, u"Model"_s, r.Model);
    text(kSpec, u"Series"_s, r.Series);
    text(kSpec, u"ProductionYear"_s, r.ProductionYear);
    text(kSpec, u"EngineCapacity"_s, r.EngineCapacity);
    text(kSpec, u"Gear"_s, r.Gear);
    text(kSpec, u"Turbo"_s, r.Turbo);
    text(kSpec, u"Gasoline"_s, r.Gasoline);
    number(kSpec, u"Delivery"_s, r.DeliveryMile);
    number(kSpec, u"DeliveryIndex"_s, r.DeliveryIndex);
    text(kSpec, u"PurchaseDate"_s, r.PurchaseDate);
    text(kSpec, u"Prefecture"_s, r.Prefecture);
    text(kSpec, u"Memo"_s, r.Memo);
    for (int n = 1; n <= kPhotoCount; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        text(kPhoto, u"File"_s + QString::number(n), r.PhotoFile[i]);
        text(kPhoto, u"Title"_s + QString::number(n), r.PhotoTitle[i]);
    }
    for (int g = 0; g < kTireGroupCount; ++g) {
        const auto group = static_cast<TireGroup>(g);
        const QString section = TireSectionName(group);
        const TireSet& t = r.tires(group);
        text(section, u"Maker"_s, t.Maker);
        text(section, u"Type"_s, t.Type);
        text(section, u"FrontSize"_s, t.FrontSize);
        text(section, u"RearSize"_s, t.RearSize);
    }

    if (!failed.ok()) {
        StoredFile::remove(staging);
        return failed;
    }
    // A new vehicle never replaces a file that appeared meanwhile. An edit
    // replaces its file in one step.
    if (!AtomicFile::commit(staging, target, mustBeNew)) {
        return {WriteResult::Failure::Replace, {}, {}};
    }
    return {};
}

} // namespace mSpecFile
