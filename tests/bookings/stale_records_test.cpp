// Two programs on one vehicle, one of them working from a stale reading:
// program B reads a record (its edit form, or the list it removes from),
// then program A changes or removes that record, then B saves its edit or
// its removal. Each program runs in a child of its own, the turns handed
// over in that order. B's save is refused when the record changed or went
// since B read it, and then nothing of it is written, neither the record
// nor a booking; an edit of a record nobody touched goes through, with the
// purchases' Used what the records book.

#include "BookingSaves.h"

#include "support/ChildProcesses.h"
#include "support/RecordText.h"
#include "support/RowName.h"
#include "support/TestEnv.h"

#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/files/SaveNotice.h"
#include "common/ini/IniCache.h"
#include "common/ini/LoadedRecord.h"
#include "common/ini/mIniFile.h"
#include "common/text/Clock.h"
#include "common/text/mFormat.h"
#include "exchange/PartLog.h"
#include "fuellog/FillUp.h"
#include "fuellog/MileageLog.h"
#include "fuellog/RecordLog.h"
#include "notes/NoteForm.h"
#include "notes/NoteLog.h"
#include "purchase/ItemPicker.h"
#include "purchase/PurchaseForm.h"
#include "purchase/PurchaseLog.h"
#include "shell/UsedItem.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace Qt::StringLiterals;
using namespace bookings;

namespace
{

enum class BookKind { Fuel, Purchase, Note, Exchange };
/// What program A does to the record B has read.
enum class Change {
    Edit,     ///< saves an edit of it through the book's form
    Touch,    ///< changes it otherwise: a tool's key of its own, a booking of the purchase
    Remove,   ///< removes it from its list
    EditOther ///< saves an edit of another record of the same log
};
/// What B then does from its reading.
enum class Stale { Edit, Remove };
/// What comes of B's save.
enum class Outcome {
    RefusedChanged, ///< refused, the record changed since: nothing written
    RefusedRemoved, ///< refused, the record went since: nothing written
    NothingToDo,    ///< a removal of what is gone already: succeeds, nothing written
    Written         ///< succeeds
};

struct StaleCase {
    const char* name;
    BookKind book;
    Change change;
    Stale stale;
    Outcome outcome;
};
void PrintTo(const StaleCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

const QString kVehicle = u"Data/Car"_s;
const QStringList kFiles = {u"Mileage.log"_s, u"Purchase.log"_s, u"Note.log"_s, u"EngineOil_Log.xml"_s};

/// A record book as one program holds it: the record it read (the edit
/// form's reading, the list's), and the edit and the removal made from
/// that reading. `v` tells the two programs' values apart.
class Book
{
public:
    virtual ~Book() = default;
    virtual void read(const QString& record) = 0;
    virtual void edit(int v) = 0;
    virtual void touch() = 0;
    virtual void remove() = 0;

protected:
    Book(QString folder, QString file) : m_folder(std::move(folder)), m_file(m_folder + u'/' + file) {}
    QString car() const { return m_folder + u"/Car.rvd"_s; }

    const QString m_folder;
    const QString m_file;
    QString m_section;
};

/// The fuel log: an edit re-picks the record's fuel additives (A takes 5 of
/// P1, B drops P1 for 4 of P2) and books them.
class FuelBook final : public Book
{
public:
    explicit FuelBook(const QString& folder) : Book(folder, u"Mileage.log"_s) {}

    void read(const QString& record) override
    {
        m_section = record;
        loadPurchases(m_purchases, car());
        m_log.Bind(car());
        m_log.LogGetData();
        std::tie(m_record, m_loaded) =
            LoadedRecord::ReadWith(m_file, record, [&] { return m_log.GetItem(record); });
        m_additives.StartFrom(m_record.FuelAdd);
    }
    void edit(int v) override
    {
        pickField(m_additives, m_purchases, purchase::ItemPicker::kFuelAdditive, m_record.FuelAdd.value(0),
                  v == 1 ? u"P1"_s : u"P2"_s, v == 1 ? 5 : 4);
        fuellog::FillUp::Input in = newFillUpInput(u"v"_s + QString::number(v), m_additives.Candidates());
        in.edit = true;
        in.editSection = m_section;
        in.editIndex = m_record.Index;
        in.od = QString::number(static_cast<int>(m_record.Od) + v * 10);
        fuellog::FillUp::LogState state = emptyLog();
        state.count = m_log.Count();
        state.od = [this](int32_t i) { return m_log.Od(i); };
        const fuellog::FillUp::SavePlan plan = fuellog::FillUp::BuildSave(in, m_section, state);
        SaveTellingNotice([&](QString& notice) {
            return fuellog::FillUp::Write(plan, m_file, m_additives, &m_purchases, m_loaded, notice);
        });
    }
    void touch() override { mIniFile::Ini_SetString(m_section, u"Extra"_s, u"ツール"_s, m_file); }
    void remove() override { removeAsListed(m_log.Loaded(m_section), m_file); }

    static void removeAsListed(const LoadedRecord& listed, const QString& file)
    {
        if (DeleteLoaded(listed, file) == 0) {
            throw std::runtime_error("the delete failed");
        }
    }

private:
    purchase::PurchaseLog m_purchases;
    fuellog::MileageLog m_log;
    fuellog::MileageRecord m_record;
    LoadedRecord m_loaded;
    UsedItems::Ledger m_additives;
};

/// The purchase list: an edit changes the price and writes Used as the form
/// shows it; another program's booking changes only Used.
class PurchaseBook final : public Book
{
public:
    explicit PurchaseBook(const QString& folder) : Book(folder, u"Purchase.log"_s) {}

    void read(const QString& record) override
    {
        m_section = record;
        loadPurchases(m_log, car());
        std::tie(m_record, m_state.record) = LoadedRecord::ReadWith(
            m_file, record, [&] { return purchase::ReadRecord(m_file, record, kToday); });
    }
    void edit(int v) override
    {
        purchase::Form::Input in = purchaseInput(m_record.Goods);
        in.edit = true;
        in.editSection = m_section;
        in.subCategory = m_record.SubCategory;
        in.quantity = mFormat::SingleToText(m_record.Quantity);
        in.unit = m_record.Unit;
        in.number = QString::number(m_record.Number);
        in.used = mFormat::SingleToText(m_record.Used);
        in.price = QString::number(1000 + v);
        RecordLog::SaveRecord(
            m_file, true, m_section, m_state, Clock::now(),
            [&](const QString& section) { return purchase::Form::BuildSave(in, section); }, [] {});
    }
    void touch() override { m_log.ExtractionUsed(m_section, 2); }
    void remove() override { FuelBook::removeAsListed(m_log.Loaded(m_section), m_file); }

private:
    purchase::PurchaseLog m_log;
    purchase::PurchaseRecord m_record;
    RecordLog::SaveState m_state;
};

/// The maintenance notes: an edit changes the content.
class NoteBook final : public Book
{
public:
    explicit NoteBook(const QString& folder) : Book(folder, u"Note.log"_s) {}

    void read(const QString& record) override
    {
        m_section = record;
        m_log.Bind(car());
        m_log.LogGetData(kToday);
        std::tie(m_record, m_state.record) =
            LoadedRecord::ReadWith(m_file, record, [&] { return notes::ReadRecord(m_file, record, kToday); });
    }
    void edit(int v) override
    {
        notes::Form::Input in = noteInput(m_record.Content + u" v"_s + QString::number(v));
        in.edit = true;
        in.editSection = m_section;
        RecordLog::SaveRecord(
            m_file, true, m_section, m_state, Clock::now(),
            [&](const QString& section) { return notes::Form::BuildSave(in, section); }, [] {});
    }
    void touch() override { mIniFile::Ini_SetString(m_section, u"Extra"_s, u"ツール"_s, m_file); }
    void remove() override { FuelBook::removeAsListed(m_log.Loaded(m_section), m_file); }

private:
    notes::NoteLog m_log;
    notes::NoteRecord m_record;
    RecordLog::SaveState m_state;
};

/// The engine oil's exchange log, open since its reading as the tab holds it.
class ExchangeBook final : public Book
{
public:
    explicit ExchangeBook(const QString& folder) : Book(folder, u"EngineOil_Log.xml"_s) {}

    void read(const QString& record) override
    {
        m_section = record;
        m_log = exchange::PartLog::open(oilDefinition(), m_folder);
    }
    void edit(int v) override
    {
        exchange::ExLogData entry = m_log.entries().at(static_cast<size_t>(m_log.indexOf(m_section)));
        entry.memo = u"v"_s + QString::number(v);
        if (!m_log.edit(m_section, entry)) {
            Raise(vberr::SaveError, m_log.error());
        }
    }
    void touch() override { edit(3); }
    void remove() override
    {
        if (!m_log.remove(m_section)) {
            Raise(vberr::SaveError, m_log.error());
        }
    }

private:
    exchange::PartLog m_log;
};

std::unique_ptr<Book> bookOf(BookKind kind, const QString& folder)
{
    switch (kind) {
    case BookKind::Fuel:
        return std::make_unique<FuelBook>(folder);
    case BookKind::Purchase:
        return std::make_unique<PurchaseBook>(folder);
    case BookKind::Note:
        return std::make_unique<NoteBook>(folder);
    case BookKind::Exchange:
        return std::make_unique<ExchangeBook>(folder);
    }
    return nullptr;
}

/// The record both programs work on, and another one of the same log.
QString recordOf(BookKind kind, bool other = false)
{
    switch (kind) {
    case BookKind::Fuel:
        return other ? u"R2"_s : u"R1"_s;
    case BookKind::Purchase:
        return other ? u"P3"_s : u"P1"_s;
    case BookKind::Note:
        return other ? u"N2"_s : u"N1"_s;
    case BookKind::Exchange:
        return other ? u"E2"_s : u"E1"_s;
    }
    return {};
}

/// One vehicle with records in every log, each with a key no form knows:
/// R1 books 3 of P1.
class OneVehicle : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        QDir().mkpath(vehicle());
        QDir().mkpath(path(u"afterA"_s));
        testsupport::writeCp932(vehicle(u"Car.rvd"_s), u"[SPEC]\n"_s);
        testsupport::writeCp932(vehicle(u"Purchase.log"_s),
                                Purchase(u"P1"_s, u"燃料添加剤"_s).replace(u"Used=0"_s, u"Used=3"_s) +
                                    u"Extra=x\n"_s + Purchase(u"P2"_s, u"燃料添加剤"_s) +
                                    Purchase(u"P3"_s, u"オイル"_s));
        UsedItemRecord p1;
        p1.Maker = u"ワコーズ"_s;
        p1.ItemName = u"商品P1"_s;
        p1.Use = 3;
        p1.Unit = u"ml"_s;
        p1.Section = u"P1"_s;
        p1.Regist = true;
        const auto fillUp = [](const QString& section, const QString& date, const QString& od) {
            return testsupport::Section(section, {{u"Date"_s, date},
                                                  {u"Amount"_s, u"30"_s},
                                                  {u"Od"_s, od},
                                                  {u"Distance"_s, u"Od"_s},
                                                  {u"UnitPrice"_s, u"150"_s},
                                                  {u"Price"_s, u"4500"_s},
                                                  {u"InputPrice"_s, u"Unit"_s},
                                                  {u"Decimal"_s, u"Intact"_s},
                                                  {u"Gas"_s, u"レギュラー"_s},
                                                  {u"GS"_s, u"S"_s}});
        };
        testsupport::writeCp932(vehicle(u"Mileage.log"_s), fillUp(u"R1"_s, u"2009/05/01"_s, u"10300"_s) +
                                                               u"FuelAdd1="_s + UsedItemEntry(p1) +
                                                               u"\nExtra=x\n"_s +
                                                               fillUp(u"R2"_s, u"2009/05/20"_s, u"10600"_s));
        const auto note = [](const QString& section, const QString& content) {
            return testsupport::Section(section, {{u"Date"_s, u"2009/05/01"_s},
                                                  {u"Assortment"_s, u"オイル交換"_s},
                                                  {u"Content"_s, content},
                                                  {u"Place"_s, u"[ディーラー] D1"_s},
                                                  {u"Price"_s, u"1000"_s},
                                                  {u"OD"_s, u"10000"_s},
                                                  {u"PhotoNum"_s, u"0"_s}});
        };
        testsupport::writeCp932(vehicle(u"Note.log"_s),
                                note(u"N1"_s, u"作業1"_s) + u"Extra=x\n"_s + note(u"N2"_s, u"作業2"_s));
        ASSERT_TRUE(deliveredOil().ok()) << deliveredOil().error.toStdString();
        exchange::PartLog oil = exchange::PartLog::open(oilDefinition(), vehicle());
        for (const QString& key : {u"E1"_s, u"E2"_s}) {
            exchange::ExLogData entry;
            entry.date = u"2009/05/01"_s;
            entry.od = 10000;
            entry.item = u"不明"_s;
            entry.memo = key;
            ASSERT_TRUE(oil.add(entry)) << oil.error().toStdString();
            keys << entry.key;
        }
    }

    QString vehicle(const QString& name = {}) const
    {
        return name.isEmpty() ? path(kVehicle) : path(kVehicle + u'/' + name);
    }
    /// The record of a book in the run: the exchange entries go by their keys.
    QString record(BookKind kind, bool other = false) const
    {
        if (kind == BookKind::Exchange) {
            return keys.value(other ? 1 : 0);
        }
        return recordOf(kind, other);
    }

    /// What the records of Mileage.log book of each purchase.
    QHash<QString, double> bookedByRecords() const
    {
        const QString mileage = vehicle(u"Mileage.log"_s);
        QHash<QString, double> booked;
        for (const QString& s : RecordLog::Load(mileage).sections) {
            for (const QString& entry : fuellog::ReadFuelAdd(mileage, s)) {
                if (const auto use = BookedUse(entry)) {
                    booked[use->first] += use->second;
                }
            }
        }
        return booked;
    }
    double used(const QString& purchase) const
    {
        return mFormat::ParseNumber(Ini_GetString(purchase, u"Used"_s, u"?"_s, vehicle(u"Purchase.log"_s)))
            .value_or(-1);
    }

    QStringList keys;
};

class StaleRecords : public OneVehicle, public ::testing::WithParamInterface<StaleCase>
{
};

TEST_P(StaleRecords, AStaleEditOrRemovalIsRefusedAndWritesNothing)
{
    const StaleCase& c = GetParam();
    const QString folder = vehicle();
    const QString afterA = path(u"afterA"_s);
    const QString mine = record(c.book);
    const QString theirs = record(c.book, c.change == Change::EditOther);
    testsupport::ChildSignal bRead;
    testsupport::ChildSignal aDone;
    const std::vector<testsupport::ChildEnd> ends =
        testsupport::RunTogether(2, [&](int child, std::string& report) {
            // A program of its own: nothing cached from the parent.
            IniCache::clear();
            const std::unique_ptr<Book> book = bookOf(c.book, folder);
            if (child == 0) {
                // Program A, once B has read the record.
                if (!bRead.await()) {
                    report += "B never read the record\n";
                    return 1;
                }
                book->read(theirs);
                switch (c.change) {
                case Change::Edit:
                case Change::EditOther:
                    book->edit(1);
                    break;
                case Change::Touch:
                    book->touch();
                    break;
                case Change::Remove:
                    book->remove();
                    break;
                }
                for (const QString& name : kFiles) {
                    QFile::copy(folder + u'/' + name, afterA + u'/' + name);
                }
                aDone.raise();
                return 0;
            }
            // Program B: reads, waits for A, then saves from what it read.
            book->read(mine);
            bRead.raise();
            if (!aDone.await()) {
                report += "A never finished\n";
                return 1;
            }
            const std::optional<ErrObject> err = CatchFailure([&] {
                if (c.stale == Stale::Edit) {
                    book->edit(2);
                } else {
                    book->remove();
                }
            });
            report += err ? "refused: " + err->Description.toStdString() : std::string("saved");
            return 0;
        });
    ASSERT_EQ(ends.size(), 2U);
    ASSERT_TRUE(ends[0].ok()) << "A: " << ends[0].report;
    ASSERT_TRUE(ends[1].ok()) << "B: " << ends[1].report;
    const QString told = QString::fromStdString(ends[1].report);

    IniCache::clear();
    switch (c.outcome) {
    case Outcome::RefusedChanged:
        EXPECT_TRUE(
            told.startsWith(u"refused: "_s) &&
            told.contains(c.stale == Stale::Edit ? StaleRecord::kChanged : StaleRecord::kChangedRemoval))
            << ends[1].report;
        break;
    case Outcome::RefusedRemoved:
        EXPECT_TRUE(told.startsWith(u"refused: "_s) && told.contains(StaleRecord::kRemoved))
            << ends[1].report;
        break;
    case Outcome::NothingToDo:
    case Outcome::Written:
        EXPECT_EQ(told, u"saved"_s);
        break;
    }
    if (c.outcome != Outcome::Written) {
        // Nothing of B's save: neither the record nor a booking.
        for (const QString& name : kFiles) {
            EXPECT_EQ(testsupport::readBytes(vehicle(name)), testsupport::readBytes(afterA + u'/' + name))
                << name.toStdString() << " is no longer as A left it";
        }
    } else if (c.stale == Stale::Edit) {
        // A's record keeps A's edit, B's has B's.
        switch (c.book) {
        case BookKind::Fuel:
            EXPECT_EQ(Ini_GetString(mine, u"Memo"_s, {}, vehicle(u"Mileage.log"_s)), u"v2"_s);
            EXPECT_EQ(Ini_GetString(theirs, u"Memo"_s, {}, vehicle(u"Mileage.log"_s)), u"v1"_s);
            break;
        case BookKind::Purchase:
            EXPECT_EQ(Ini_GetString(mine, u"Price"_s, {}, vehicle(u"Purchase.log"_s)), u"1002"_s);
            EXPECT_EQ(Ini_GetString(theirs, u"Price"_s, {}, vehicle(u"Purchase.log"_s)), u"1001"_s);
            break;
        case BookKind::Note:
            EXPECT_EQ(Ini_GetString(mine, u"Content"_s, {}, vehicle(u"Note.log"_s)), u"作業1 v2"_s);
            EXPECT_EQ(Ini_GetString(theirs, u"Content"_s, {}, vehicle(u"Note.log"_s)), u"作業2 v1"_s);
            break;
        case BookKind::Exchange:
            break;
        }
    }
    if (c.change != Change::Remove && c.book != BookKind::Purchase) {
        // No fill-up removed: every purchase's Used is what the records book.
        const QHash<QString, double> booked = bookedByRecords();
        for (const QString& p : {u"P1"_s, u"P2"_s}) {
            EXPECT_EQ(used(p), booked.value(p)) << p.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StaleRecords,
    ::testing::Values(
        StaleCase{"FuelEditAfterAnEdit", BookKind::Fuel, Change::Edit, Stale::Edit, Outcome::RefusedChanged},
        StaleCase{"FuelEditAfterAToolsKey", BookKind::Fuel, Change::Touch, Stale::Edit,
                  Outcome::RefusedChanged},
        StaleCase{"FuelEditAfterARemoval", BookKind::Fuel, Change::Remove, Stale::Edit,
                  Outcome::RefusedRemoved},
        StaleCase{"FuelRemovalAfterAnEdit", BookKind::Fuel, Change::Edit, Stale::Remove,
                  Outcome::RefusedChanged},
        StaleCase{"FuelRemovalAfterARemoval", BookKind::Fuel, Change::Remove, Stale::Remove,
                  Outcome::NothingToDo},
        StaleCase{"FuelEditAfterAnotherRecordsEdit", BookKind::Fuel, Change::EditOther, Stale::Edit,
                  Outcome::Written},
        StaleCase{"PurchaseEditAfterAnEdit", BookKind::Purchase, Change::Edit, Stale::Edit,
                  Outcome::RefusedChanged},
        StaleCase{"PurchaseEditAfterABooking", BookKind::Purchase, Change::Touch, Stale::Edit,
                  Outcome::RefusedChanged},
        StaleCase{"PurchaseEditAfterARemoval", BookKind::Purchase, Change::Remove, Stale::Edit,
                  Outcome::RefusedRemoved},
        StaleCase{"PurchaseRemovalAfterABooking", BookKind::Purchase, Change::Touch, Stale::Remove,
                  Outcome::RefusedChanged},
        StaleCase{"PurchaseRemovalAfterARemoval", BookKind::Purchase, Change::Remove, Stale::Remove,
                  Outcome::NothingToDo},
        StaleCase{"PurchaseEditAfterAnotherRecordsEdit", BookKind::Purchase, Change::EditOther, Stale::Edit,
                  Outcome::Written},
        StaleCase{"NoteEditAfterAnEdit", BookKind::Note, Change::Edit, Stale::Edit, Outcome::RefusedChanged},
        StaleCase{"NoteEditAfterAToolsKey", BookKind::Note, Change::Touch, Stale::Edit,
                  Outcome::RefusedChanged},
        StaleCase{"NoteEditAfterARemoval", BookKind::Note, Change::Remove, Stale::Edit,
                  Outcome::RefusedRemoved},
        StaleCase{"NoteRemovalAfterAnEdit", BookKind::Note, Change::Edit, Stale::Remove,
                  Outcome::RefusedChanged},
        StaleCase{"NoteRemovalAfterARemoval", BookKind::Note, Change::Remove, Stale::Remove,
                  Outcome::NothingToDo},
        StaleCase{"NoteEditAfterAnotherRecordsEdit", BookKind::Note, Change::EditOther, Stale::Edit,
                  Outcome::Written},
        StaleCase{"ExchangeRemovalAfterAnEdit", BookKind::Exchange, Change::Edit, Stale::Remove,
                  Outcome::RefusedChanged},
        StaleCase{"ExchangeRemovalAfterARemoval", BookKind::Exchange, Change::Remove, Stale::Remove,
                  Outcome::NothingToDo},
        StaleCase{"ExchangeRemovalAfterAnotherEntrysEdit", BookKind::Exchange, Change::EditOther,
                  Stale::Remove, Outcome::Written}),
    [](const ::testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.name); });

struct UnchangedCase {
    const char* name;
    BookKind book;
    const char16_t* file;
};
void PrintTo(const UnchangedCase& c, std::ostream* os)
{
    testsupport::PrintRowName(c, os);
}

class UnchangedRecords : public OneVehicle, public ::testing::WithParamInterface<UnchangedCase>
{
};

// No false refusal: a record with a key no form knows edits as long as the
// file holds it as read; the form's second attempt compares with what its
// first one wrote, and after a failed write that wrote nothing, with the
// same reading; a refused edit goes through once the record is read again.
TEST_P(UnchangedRecords, ARecordAsReadEditsAndEveryRetryComparesWithWhatTheFileHeldThen)
{
    const UnchangedCase& c = GetParam();
    const QString file = vehicle(QString::fromUtf16(c.file));
    const QString mine = record(c.book);
    const std::unique_ptr<Book> book = bookOf(c.book, vehicle());
    const auto refusal = [&](int v) -> QString {
        const std::optional<ErrObject> err = CatchFailure([&] { book->edit(v); });
        return err ? err->Description : QString();
    };
    const auto bookingsAgree = [&] {
        const QHash<QString, double> booked = bookedByRecords();
        for (const QString& p : {u"P1"_s, u"P2"_s}) {
            EXPECT_EQ(used(p), booked.value(p)) << p.toStdString();
        }
    };

    book->read(mine);
    EXPECT_EQ(refusal(1), QString());
    EXPECT_EQ(Ini_GetString(mine, u"Extra"_s, {}, file), u"x"_s) << "a key no form knows is kept";
    // The second press of the same form: compared with what the first wrote.
    EXPECT_EQ(refusal(2), QString());
    bookingsAgree();

    // A write that fails writes nothing; the retry compares with the same reading.
    QFile::setPermissions(file, QFile::ReadOwner);
    EXPECT_EQ(testsupport::errorNumberOf([&] { book->edit(1); }), vberr::SaveError);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    ui->clear();
    EXPECT_EQ(refusal(1), QString());
    bookingsAgree();

    // Another program's change of the key no form knows: refused, and nothing written.
    mIniFile::Ini_SetString(mine, u"Extra"_s, u"ツール"_s, file);
    const QByteArray changed = testsupport::readBytes(file);
    const QByteArray purchases = testsupport::readBytes(vehicle(u"Purchase.log"_s));
    EXPECT_EQ(refusal(2), StaleRecord::kChanged);
    EXPECT_EQ(refusal(2), StaleRecord::kChanged) << "a second press is refused as well";
    EXPECT_EQ(testsupport::readBytes(file), changed);
    EXPECT_EQ(testsupport::readBytes(vehicle(u"Purchase.log"_s)), purchases);
    // Read again, the record edits.
    book->read(mine);
    EXPECT_EQ(refusal(2), QString());
    EXPECT_EQ(Ini_GetString(mine, u"Extra"_s, {}, file), u"ツール"_s);
    bookingsAgree();
}

INSTANTIATE_TEST_SUITE_P(Table, UnchangedRecords,
                         ::testing::Values(UnchangedCase{"Fuel", BookKind::Fuel, u"Mileage.log"},
                                           UnchangedCase{"Purchase", BookKind::Purchase, u"Purchase.log"},
                                           UnchangedCase{"Note", BookKind::Note, u"Note.log"}));

} // namespace
