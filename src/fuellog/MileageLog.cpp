/*
 * Keeps one vehicle's fill-ups in memory in date order and recomputes the stored values that
 * follow from others. Bind sets the paths; LogGetData then fills the entries and labels, either
 * from a result LoadAhead prepared or by reading the log itself, and both ways end in reportLoad.
 * LogCalculate walks the records from the earliest on, collects its key changes and writes them in
 * one go. m_logCount, m_sections and m_entries describe the same records by the same index, so
 * code that changes one has to keep the others in step.
 */
#include "fuellog/MileageLog.h"

#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/files/mFileOperation.h"
#include "common/ini/IniCache.h"
#include "common/ini/mIniFile.h"
#include "common/startup/ReadAhead.h"
#include "common/text/mFormat.h"
#include "fuellog/MileageCalc.h"
#include "fuellog/RecordLog.h"

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace fuellog
{

namespace
{

const QString kUnknown = u"不明"_s;
// As the default text for number keys, this makes a missing key read as 0 without counting as
// unreadable.
const QString kZero = u"0"_s;

/// Reads the keys of one record and remembers the first number that could
/// not be read; such a value reads as 0 so that the rest of the log opens.
class RecordReader
{
public:
    // Both arguments are kept as references, so the file name and section text must outlive the
    // reader; a temporary must not be passed.
    RecordReader(const QString& file, const QString& section) : m_file(file), m_section(section) {}

    QString text(const QString& key, const QString& defaultValue) const
    {
        return Ini_GetString(m_section, key, defaultValue, m_file);
    }

    // A text that is no number gives 0 and puts the key into unreadable(), so a caller can tell a
    // stored 0 from a failed one.
    float single(const QString& key)
    {
        const QString stored = text(key, kZero);
        try {
            return mFormat::TextToSingle(stored);
        } catch (const VbError& e) {
            note(key, e.err());
            return 0;
        }
    }

    /// The integer part of the stored text, as the integer reader takes it.
    int32_t integer(const QString& key, int32_t defaultValue) const
    {
        return Ini_GetLng(m_section, key, defaultValue, m_file);
    }

    QStringList additives() const { return ReadFuelAdd(m_file, m_section); }

    const QStringList& unreadable() const { return m_unreadable; }
    const std::optional<ErrObject>& firstFailure() const { return m_first; }

private:
    // Each failing key is listed, but the error of the first one alone is kept. `err` is taken by
    // value because its description is extended here before it is moved into m_first.
    void note(const QString& key, ErrObject err)
    {
        m_unreadable.append(key);
        if (!m_first) {
            // Name the record and key: the log otherwise says only "type mismatch".
            err.Description += u" ["_s + m_section + u"] "_s + key;
            m_first = std::move(err);
        }
    }

    const QString& m_file;
    const QString& m_section;
    QStringList m_unreadable;
    std::optional<ErrObject> m_first;
};

/// A number of the recalculation: one that cannot be read stops the pass.
float singleOrRaise(const QString& section, const QString& key, const QString& file)
{
    // Nothing is caught here, unlike in RecordReader: a 0 in place of an unreadable number would
    // be calculated with and written back to the file. The error travels up to the CatchFailure in
    // LogCalculate.
    return mFormat::TextToSingle(Ini_GetString(section, key, kZero, file));
}

mIniFile::IniEdit edit(const QString& section, const QString& key, const QString& value)
{
    return {section, key, value};
}

} // namespace

QStringList ReadFuelAdd(const QString& file, const QString& section)
{
    QStringList entries;
    // Stops at the first gap: with FuelAdd1 and FuelAdd3 stored but no FuelAdd2, the result is the
    // one entry of FuelAdd1.
    for (int n = 1; n <= kMaxFuelAdd; ++n) {
        const QString value = Ini_GetString(section, u"FuelAdd"_s + QString::number(n), QString(), file);
        if (value.isEmpty()) {
            break;
        }
        entries.append(value);
    }
    return entries;
}

MileageLog::MileageLog(DeliveryMileSource deliveryMile) : m_deliveryMile(std::move(deliveryMile)) {}

void MileageLog::setDeliveryMileSource(DeliveryMileSource deliveryMile)
{
    m_deliveryMile = std::move(deliveryMile);
}

int32_t MileageLog::deliveryMile() const
{
    // An empty std::function throws when called, so a log without a source has to be tested for
    // first.
    if (m_deliveryMile) {
        return m_deliveryMile();
    }
    return 0;
}

void MileageLog::Bind(const QString& fileName)
{
    // The entries and sections of the earlier vehicle stay in memory; the count of 0 is what makes
    // entry() refuse them until the next load.
    m_logCount = 0;
    // Forgetting the damage lets the next load report it again, even if its text equals that of
    // the log bound before.
    m_damage.clear();
    m_fileName = fileName;
    m_filePath = GetParentFolder(fileName);
    m_logFile = m_filePath + u"/Mileage.log"_s;
}

// ---- Per-entry getters ---------------------------------------------------

const MileageLog::Entry& MileageLog::entry(int32_t i) const
{
    // Both limits are needed: after Bind or ResetCount the count is 0 while old entries remain,
    // and before the first load it is -1 over an empty list. The size test keeps at() in range
    // whatever the count says.
    if (i < 0 || i >= m_logCount || i >= m_entries.size()) {
        Raise(vberr::SubscriptOutOfRange);
    }
    return m_entries.at(i);
}

QString MileageLog::Dates(int32_t i) const
{
    return entry(i).Dates;
}
float MileageLog::Od(int32_t i) const
{
    return entry(i).Od;
}
float MileageLog::Trip(int32_t i) const
{
    return entry(i).Trip;
}
float MileageLog::Amount(int32_t i) const
{
    return entry(i).Amount;
}
float MileageLog::Mileage(int32_t i) const
{
    return entry(i).Mileage;
}
float MileageLog::UnitPrice(int32_t i) const
{
    return entry(i).UnitPrice;
}
int32_t MileageLog::Price(int32_t i) const
{
    return entry(i).Price;
}
QString MileageLog::Gas(int32_t i) const
{
    return entry(i).Gas;
}
QString MileageLog::GS(int32_t i) const
{
    return entry(i).GS;
}
QString MileageLog::Memo(int32_t i) const
{
    return entry(i).Memo;
}
QString MileageLog::FuelAdd(int32_t i) const
{
    return entry(i).FuelAdd;
}
int32_t MileageLog::FuelCount(int32_t i) const
{
    return entry(i).FuelCount;
}

// ---- Totals and averages -------------------------------------------------

int32_t MileageLog::TotalPrice() const
{
    // Added up in 64 bits and tested after each record, so the sum itself cannot wrap: 2147483647
    // plus a price of 1 raises instead of turning negative. A sum that leaves the range midway
    // raises even if later prices would bring it back.
    int64_t sum = 0;
    for (int32_t i = 0; i < m_logCount && i < m_entries.size(); ++i) {
        sum += m_entries.at(i).Price;
        if (sum > std::numeric_limits<int32_t>::max() || sum < std::numeric_limits<int32_t>::min()) {
            Raise(vberr::Overflow);
        }
    }
    return static_cast<int32_t>(sum);
}

// One mean for three fields, picked by a pointer to member. For the values 12.5 and 13.0 the sum
// is 25.5 and the result 12.75.
float MileageLog::average(float Entry::*field) const
{
    if (m_logCount < 1 || m_logCount > m_entries.size()) {
        // Without records the mean is 0 / 0.
        Raise(vberr::Overflow);
    }
    // Rounding happens at each single-precision addition; only the division is done in double.
    // Summing in double could change the last digits shown.
    float sum = 0;
    for (int32_t i = 0; i < m_logCount; ++i) {
        sum += m_entries.at(i).*field;
    }
    return static_cast<float>(static_cast<double>(sum) / m_logCount);
}

float MileageLog::AverageMileage() const
{
    return average(&Entry::Mileage);
}

float MileageLog::AverageUnit() const
{
    return average(&Entry::UnitPrice);
}

float MileageLog::AverageAmount() const
{
    return average(&Entry::Amount);
}

LabelTexts MileageLog::workOutLabels() const
{
    // Has to come before the averages, which raise an error without records; an empty log is to
    // give empty texts instead.
    if (m_logCount < 1) {
        return {};
    }
    LabelTexts labels;
    labels.TotalPrice = mFormat::FormatNumber(static_cast<double>(TotalPrice()), u"Currency"_s);
    labels.AverageMile = mFormat::FormatNumber(AverageMileage(), u"Fixed"_s);
    labels.AverageAmount = mFormat::FormatNumber(AverageAmount(), u"Fixed"_s);
    labels.AverageUnit = mFormat::FormatNumber(AverageUnit(), u"Currency"_s);
    return labels;
}

// ---- Loading -------------------------------------------------------------

void MileageLog::readRecords(std::optional<ErrObject>& numberFailure)
{
    // Every record from one reading of the file, which a removal from the
    // list compares with.
    const IniCache::Pin pin(m_logFile);
    // Kept for Loaded(), which hands this document on as the state the list was built from.
    m_readFrom = {pin.snapshot().doc};
    const RecordLog::Ordered ordered = RecordLog::Load(m_logFile);
    m_logCount = ordered.count;
    if (m_logCount < 1) {
        // The arrays stay as they were (nothing may read them now); the
        // section list goes, so that no list is rebuilt from stale names.
        m_sections.clear();
        m_labels = {};
        return;
    }
    m_sections = ordered.sections;
    // A fresh list rather than a resized one, so no value of an earlier load survives at an index
    // if this load stops halfway.
    m_entries = QList<Entry>(m_logCount);
    for (int32_t i = 0; i < m_logCount; ++i) {
        const QString& section = m_sections.at(i);
        RecordReader r(m_logFile, section);
        Entry& e = m_entries[i];
        e.Dates = ordered.dates.at(i);
        e.Od = r.single(u"Od"_s);
        e.Trip = r.single(u"Trip"_s);
        e.Amount = r.single(u"Amount"_s);
        e.Mileage = r.single(u"Mileage"_s);
        e.UnitPrice = r.single(u"UnitPrice"_s);
        // Not part of the unreadable numbers: the integer reader reports nothing to `r`, so a bad
        // price text never sets numberFailure.
        e.Price = r.integer(u"Price"_s, 0);
        e.Gas = r.text(u"Gas"_s, kUnknown);
        e.GS = r.text(u"GS"_s, kUnknown);
        e.Memo = r.text(u"Memo"_s, QString());
        const QStringList additives = r.additives();
        e.FuelCount = static_cast<int32_t>(additives.size());
        // An entry that itself contains "$$" can no longer be told apart in the joined text:
        // "a$$b" alone splits into two pieces while FuelCount says 1. The count is therefore
        // stored beside it.
        e.FuelAdd = additives.join(u"$$"_s);
        // Records are read in date order, so the failure kept is that of the earliest record with
        // an unreadable number.
        if (r.firstFailure() && !numberFailure) {
            numberFailure = r.firstFailure();
        }
    }
    // Needs all entries filled. A price total beyond 32 bits raises here, so the load then counts
    // as failed although the entries are complete.
    m_labels = workOutLabels();
}

namespace
{

/// A fuel log read ahead, with the document it was read from.
struct MileageAhead : IniCache::ReadFrom {
    MileageLog read;
    std::optional<ErrObject> numberFailure;
};

// One store for the whole process, created on first use. It is shared by all MileageLog objects,
// and results are told apart by the log file's path.
ReadAhead::Results<MileageAhead>& mileageAheads()
{
    static ReadAhead::Results<MileageAhead> results;
    return results;
}

} // namespace

// Works on a local MileageLog, so no bound log changes. It has no delivery source, which does no
// harm: readRecords takes distances as stored and never asks for the delivery odometer.
void MileageLog::LoadAhead(const QString& vehicleFile)
{
    MileageLog log;
    log.Bind(vehicleFile);
    // A copy, because the log and its own m_logFile are moved into the result inside the lambda.
    const QString logFile = log.m_logFile;
    mileageAheads().make(logFile, [&]() -> std::optional<MileageAhead> {
        // Held across readRecords, so that the document stored with the result is the one its
        // records were read from.
        const IniCache::Pin pin(logFile);
        std::optional<ErrObject> numberFailure;
        // A log without records, or one whose load failed, leaves the book's
        // earlier state in place in its own load: that one it makes itself.
        if (CatchFailure([&] { log.readRecords(numberFailure); }) || log.m_logCount < 1) {
            return std::nullopt;
        }
        return MileageAhead{{pin.snapshot().doc}, std::move(log), std::move(numberFailure)};
    });
}

// On false nothing of this log has been changed, and the caller can go on to read the file itself.
bool MileageLog::takeAhead(std::optional<ErrObject>& numberFailure)
{
    std::optional<MileageAhead> ahead = mileageAheads().take(m_logFile);
    if (!ahead) {
        return false;
    }
    // Taken over member by member on purpose. Assigning the whole object would also replace
    // m_deliveryMile with the empty source of the log read ahead, making the first record's
    // distance start from 0, and would wipe m_damage, so a known damage would be reported again.
    m_logCount = ahead->read.m_logCount;
    m_sections = std::move(ahead->read.m_sections);
    m_entries = std::move(ahead->read.m_entries);
    m_labels = std::move(ahead->read.m_labels);
    m_readFrom = std::move(ahead->read.m_readFrom);
    numberFailure = std::move(ahead->numberFailure);
    return true;
}

bool MileageLog::LogGetData()
{
    std::optional<ErrObject> numberFailure;
    if (takeAhead(numberFailure)) {
        // A failed load is never stored ahead, so there is no error to pass; unreadable numbers
        // found then are reported now, by the log that uses them.
        return reportLoad(std::nullopt, numberFailure);
    }
    const std::optional<ErrObject> err = CatchFailure([&] { readRecords(numberFailure); });
    return reportLoad(err, numberFailure);
}

bool MileageLog::reportLoad(const std::optional<ErrObject>& err,
                            const std::optional<ErrObject>& numberFailure)
{
    const QString place = u"cMileage.LogGetData"_s;
    const QString message = u"燃費ログ取得エラー"_s;
    // A damaged log is listed as far as it reads, and said once with its
    // reason rather than at every reload (its numbers are part of it).
    const QString damage = RecordLog::FileDamage(m_logFile);
    // Compared before m_damage is overwritten. The same damage at the next reload stays silent,
    // while a log that read whole in between empties m_damage and makes a later damage new again.
    const bool newDamage = !damage.isEmpty() && damage != m_damage;
    m_damage = damage;
    if (newDamage) {
        RecordLog::ReportLoadProblem(place, message, m_logFile, damage, nullptr);
    }
    if (!damage.isEmpty()) {
        // With a damaged file neither `err` nor numberFailure gets its own message, not even when
        // the damage was already known; `err` still decides the result.
        return !err;
    }
    if (err) {
        ReportFailure(place, message, *err);
        return false;
    }
    if (numberFailure) {
        // Once per load, however many values could not be read.
        ReportFailure(place, message, *numberFailure);
    }
    return true;
}

// ---- Derived distance ----------------------------------------------------

float MileageLog::CalcDistance(const QString& mode, int32_t i)
{
    float result = 0;
    // An index error raised inside ends in the Trap, and `result` keeps its 0. The caller cannot
    // tell that from a distance that really is 0.
    Trap(u"cMileage.CalcDistance"_s, u"燃費ログ 走行距離再計算エラー"_s, [&] {
        // Tested against the entries and not against m_logCount, as CalcDistance is defined over
        // the arrays.
        const auto od = [&](int32_t k) -> float {
            if (k < 0 || k >= m_entries.size()) {
                Raise(vberr::SubscriptOutOfRange);
            }
            return m_entries.at(k).Od;
        };
        const auto trip = [&](int32_t k) -> float {
            if (k < 0 || k >= m_entries.size()) {
                Raise(vberr::SubscriptOutOfRange);
            }
            return m_entries.at(k).Trip;
        };
        // With an odometer of 12345 after one of 12000 the trip is 345. The first record has no
        // predecessor and takes the delivery odometer instead.
        if (mode == u"Od"_s) {
            result = i == 0 ? MileageCalc::TripFromOd(od(0), deliveryMile())
                            : MileageCalc::TripFromOd(od(i), od(i - 1));
        } else if (mode == u"Trip"_s) {
            // The odometer of the record before must be final by now: 12000 plus a trip of 345.5
            // gives 12345.5, and the next record builds on that.
            result = i == 0 ? MileageCalc::OdFromTrip(trip(0), deliveryMile())
                            : MileageCalc::OdFromTrip(trip(i), od(i - 1));
        }
    });
    return result;
}

// ---- Recalculation ---------------------------------------------------------

bool MileageLog::LogCalculate()
{
    // Declared outside the guarded block, so the changes collected before a failure are still
    // there for finishCalculation to save.
    QList<mIniFile::IniEdit> edits;
    bool empty = false;
    const std::optional<ErrObject> err = CatchFailure([&] {
        const std::optional<QStringList> dates = orderRecords();
        empty = !dates;
        if (empty) {
            return;
        }
        // Eight keys are rewritten per record: four in recalculateDistance and four in
        // recalculatePrice.
        edits.reserve(static_cast<qsizetype>(m_logCount) * 8);
        // The order matters twice. Records go upwards because each may build on the odometer
        // worked out for the one before, and distance goes before price because recalculatePrice
        // uses the Amount that recalculateDistance reads.
        for (int32_t i = 0; i < m_logCount; ++i) {
            m_entries[i].Dates = dates->at(i);
            recalculateDistance(i, edits);
            recalculatePrice(i, edits);
            readTexts(i);
        }
    });
    if (empty) {
        return false;
    }
    return finishCalculation(edits, err);
}

std::optional<QStringList> MileageLog::orderRecords()
{
    QStringList names;
    m_logCount = RecordLog::EnumRecords(m_logFile, names);
    if (m_logCount == 0) {
        m_sections.clear();
        return std::nullopt;
    }
    if (m_logCount < 0) {
        // The arrays cannot be sized to a failed enumeration.
        Raise(vberr::SubscriptOutOfRange);
    }
    QStringList dates;
    // `dates` is filled in the same order as the returned sections, so one index serves both.
    m_sections = RecordLog::OrderByDate(names, m_logFile, &dates);
    m_entries = QList<Entry>(m_logCount);
    return dates;
}

void MileageLog::recalculateDistance(int32_t i, QList<mIniFile::IniEdit>& edits)
{
    const QString& file = m_logFile;
    const QString& s = m_sections.at(i);
    Entry& e = m_entries[i];
    // What the record says was typed.
    const QString d = Ini_GetString(s, u"Distance"_s, QString(), file);
    // Od and Trip have to be in the entry before CalcDistance is called, since it reads them from
    // m_entries and not from arguments.
    e.Od = singleOrRaise(s, u"Od"_s, file);
    e.Trip = singleOrRaise(s, u"Trip"_s, file);

    // Od(i - 1) is already the recomputed odometer of the record before.
    if (d.isEmpty()) {
        // Converted records say nothing about what was typed.
        if (e.Od != 0) {
            if (e.Trip == 0) {
                e.Trip = CalcDistance(u"Od"_s, i);
            }
        } else {
            e.Od = CalcDistance(u"Trip"_s, i);
        }
    } else if (d == u"Od"_s) {
        e.Trip = CalcDistance(u"Od"_s, i);
    } else if (d == u"Trip"_s) {
        e.Od = CalcDistance(u"Trip"_s, i);
    }
    // Written back as read, so an empty Distance is not turned into a claim about what was typed.
    // A text other than "Od" or "Trip" leaves both numbers as stored.
    edits.append(edit(s, u"Distance"_s, d));
    edits.append(edit(s, u"Od"_s, mFormat::SingleToText(e.Od)));
    edits.append(edit(s, u"Trip"_s, mFormat::SingleToText(e.Trip)));

    // Amount is read after the distance changes are collected, so when it is unreadable or Economy
    // fails, Distance, Od and Trip of this record are still saved.
    e.Amount = singleOrRaise(s, u"Amount"_s, file);
    e.Mileage = MileageCalc::Economy(e.Trip, e.Amount);
    edits.append(edit(s, u"Mileage"_s, mFormat::SingleToText(e.Mileage)));
}

void MileageLog::recalculatePrice(int32_t i, QList<mIniFile::IniEdit>& edits)
{
    const QString& file = m_logFile;
    const QString& s = m_sections.at(i);
    Entry& e = m_entries[i];
    // A record without these two keys is calculated with the defaults and gets them written out
    // below.
    const QString inputPrice = Ini_GetString(s, u"InputPrice"_s, u"Total"_s, file);
    const QString decimal = Ini_GetString(s, u"Decimal"_s, u"Intact"_s, file);
    e.Price = Ini_GetLng(s, u"Price"_s, 0, file);
    e.UnitPrice = singleOrRaise(s, u"UnitPrice"_s, file);
    // Both stored prices go in and both come back; the input mode and the rounding decide what
    // changes. e.Amount must already hold this record's amount.
    const MileageCalc::PricePair pair =
        MileageCalc::CalculatePrice(inputPrice, decimal, e.Amount, {e.Price, e.UnitPrice});
    e.Price = pair.Price;
    e.UnitPrice = pair.UnitPrice;
    edits.append(edit(s, u"InputPrice"_s, inputPrice));
    edits.append(edit(s, u"Decimal"_s, decimal));
    edits.append(edit(s, u"Price"_s, QString::number(e.Price)));
    edits.append(edit(s, u"UnitPrice"_s, mFormat::SingleToText(e.UnitPrice)));
}

// These texts are not rewritten; they are read so that the entries are as complete after a
// recalculation as after a load.
void MileageLog::readTexts(int32_t i)
{
    const QString& file = m_logFile;
    const QString& s = m_sections.at(i);
    Entry& e = m_entries[i];
    e.Gas = Ini_GetString(s, u"Gas"_s, kUnknown, file);
    e.GS = Ini_GetString(s, u"GS"_s, kUnknown, file);
    e.Memo = Ini_GetString(s, u"Memo"_s, QString(), file);
    const QStringList additives = ReadFuelAdd(file, s);
    e.FuelCount = static_cast<int32_t>(additives.size());
    e.FuelAdd = additives.join(u"$$"_s);
}

bool MileageLog::finishCalculation(const QList<mIniFile::IniEdit>& edits, const std::optional<ErrObject>& err)
{
    // One rewrite for the whole pass; after a failure it still holds the
    // records before the failing one and what was worked out for it, as the
    // key-by-key writes of the Windows program left them.
    if (!edits.isEmpty()) {
        // Runs before the error is looked at, since a pass that stopped halfway also saves its
        // changes. A pass that failed before its first change leaves the file alone.
        Ini_SetKeys(edits, m_logFile);
    }
    if (err) {
        ReportFailure(u"cMileage.LogCalculate"_s, u"燃費ログ再計算エラー"_s, *err);
        return false;
    }
    // The file is already rewritten at this point. If the total overflows, the result is false and
    // m_labels keeps its earlier texts, because the assignment is never reached.
    const std::optional<ErrObject> labelErr = CatchFailure([&] { m_labels = workOutLabels(); });
    if (labelErr) {
        ReportFailure(u"cMileage.LogCalculate"_s, u"燃費ログ再計算エラー"_s, *labelErr);
        return false;
    }
    return true;
}

// ---- One record ------------------------------------------------------------

MileageRecord MileageLog::GetItem(const QString& section) const
{
    // Created outside the Trap so that the fields read before a failure are still returned.
    MileageRecord rec;
    Trap(u"cMileage.GetItem"_s, u"燃費ログ 選択ログの取得エラー"_s, [&] {
        rec.Section = section;
        // 0 also stands for a section that is not in the list, so Index does not prove that the
        // record was loaded.
        rec.Index = GetLogIndex(section);
        RecordReader r(m_logFile, section);
        rec.Date = r.text(u"Date"_s, QString());
        rec.Amount = r.single(u"Amount"_s);
        rec.Price = r.integer(u"Price"_s, 0);
        rec.UnitPrice = r.single(u"UnitPrice"_s);
        rec.InputPrice = r.text(u"InputPrice"_s, u"Total"_s);
        rec.Decimal = r.text(u"Decimal"_s, u"Intact"_s);
        // A missing Distance reads as "Od" here, whereas recalculateDistance reads it as empty to
        // recognise records that do not say what was typed.
        rec.Distance = r.text(u"Distance"_s, u"Od"_s);
        rec.Od = r.single(u"Od"_s);
        rec.Trip = r.single(u"Trip"_s);
        rec.Mileage = r.single(u"Mileage"_s);
        rec.Gas = r.text(u"Gas"_s, kUnknown);
        rec.GS = r.text(u"GS"_s, kUnknown);
        rec.Memo = r.text(u"Memo"_s, QString());
        rec.FuelAdd = r.additives();
        // Has to follow the last single() call, or keys that fail later would be left out.
        rec.Unreadable = r.unreadable();
    });
    return rec;
}

LoadedRecord MileageLog::Loaded(const QString& section) const
{
    // Uses the document of the last load and not the file's present state, so a change made to the
    // file since then can be noticed.
    return LoadedRecord::AsRead(m_readFrom, m_logFile, section);
}

int32_t MileageLog::GetLogIndex(const QString& section) const
{
    return RecordLog::IndexOf(m_sections, section);
}

} // namespace fuellog
