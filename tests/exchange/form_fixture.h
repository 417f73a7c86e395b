#pragma once

#include "support/FakeBooking.h"
#include "support/RecordText.h"
#include "support/ShellFixture.h"
#include "support/TestEnv.h"

#include "catalog/mItemEditor.h"
#include "common/failure/VbError.h"
#include "exchange/ExPart.h"
#include "shell/BookRegistry.h"
#include "shell/ShellServices.h"
#include "shell/UsedItem.h"
#include "shell/mRovana.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace exchangeform
{

using namespace Qt::StringLiterals;

/// The purchase list as the form books in it: the purchases it knows by
/// section with their Used amounts (`booking.used`), and a journal of calls
/// ("Used A 4", "Undo A 4" once a save holding them was written,
/// "LogInput <category> <sub-category>"). A section it does not know is
/// refused as the real list refuses it; `failAt` (1-based) makes that
/// booking call fail as well.
class FakePurchase final : public shell::IPurchase
{
public:
    explicit FakePurchase(shell::MainWindowHost& host) : IPurchase(host) { booking.knownOnly = true; }
    void setFileName(const QString&) override {}
    QString FileName() const override { return {}; }
    QString BookingFile() const override { return booking.file; }
    QList<mIniFile::IniEdit> PlanBookings(const QList<UsedItems::Booking>& calls) override
    {
        booking.failAt = failAt;
        booking.onRefuse = onRefuse;
        booking.failNumber = UsedItems::kBookingRefused;
        booking.failText = u"購入リストの記録を変更できません。"_s;
        return booking.plan(calls);
    }
    void BookingsWritten() override
    {
        booking.written();
        for (const QString& call : std::as_const(booking.calls).mid(m_seen)) {
            calls << call;
        }
        m_seen = static_cast<int>(booking.calls.size());
    }
    void LogInput(const QString& category, const QString& subCategory) override
    {
        calls << u"LogInput "_s + category + u' ' + subCategory;
    }

    testsupport::BookingRecorder booking;
    QHash<QString, float>& used = booking.used;
    QStringList calls;
    int failAt = 0;
    /// Runs when a booking is refused, before the refusal is raised.
    std::function<void()> onRefuse;

private:
    int m_seen = 0;
};

/// A picker that gives back what the test left in it, as if the user had
/// ticked those rows and pressed OK (or cancelled).
class FakePicker final : public shell::IExtractItem
{
public:
    void SetItem(const QString& subCategory, const QString& editString) override
    {
        requests << subCategory + u" | "_s + editString;
    }
    bool Cancel() const override { return cancel; }
    int32_t ItemCount() const override { return static_cast<int32_t>(candidates.size()); }
    UsedItemRecord Item(int32_t index) const override { return candidates.at(index); }
    void setReaded(bool readed) override { requests << (readed ? u"Readed True"_s : u"Readed False"_s); }

    QList<UsedItemRecord> candidates;
    bool cancel = false;
    QStringList requests;
};

/// A purchase of `use` of its content, named after its section: maker
/// "M<section>", item "N<section>", unit "L".
inline UsedItemRecord Purchase(const QString& section, float use, bool checked)
{
    UsedItemRecord r = testsupport::Candidate(section, use, checked);
    r.Maker = u"M"_s + section;
    r.ItemName = u"N"_s + section;
    r.Unit = u"L"_s;
    r.Quantity = 4;
    return r;
}

/// The stored text of a booked purchase.
inline QString Stored(const QString& section, float use)
{
    UsedItemRecord r = Purchase(section, use, true);
    r.Regist = true;
    return UsedItemEntry(r);
}

/// The engine oil (category オイル) with its two logged extend items, both
/// bought under ケミカル (オイル添加剤 under the tag OilAdditive,
/// フラッシングオイル under FlushingOil), as the shipped definition has them.
inline exchange::PartDefinition OilDefinition()
{
    exchange::PartDefinition d;
    d.fileName = u"01_EngineOil.xml"_s;
    d.title = u"エンジンオイル"_s;
    d.category = u"オイル"_s;
    d.subCategory = u"エンジンオイル"_s;
    d.rootTag = u"EngineOil"_s;
    d.logFile = u"EngineOil_Log.xml"_s;
    d.cycleMonth = 6;
    d.cycleKm = 5000;
    d.isExtend = true;
    d.extend = {{u"Additive"_s, u"OilAdditive"_s, u"ケミカル"_s, u"オイル添加剤"_s, u"オイル添加剤"_s, 1800},
                {u"Flushing"_s, u"FlushingOil"_s, u"ケミカル"_s, u"フラッシングオイル"_s,
                 u"フラッシングオイル"_s, 1800}};
    return d;
}

/// An item file whose shop kinds are ディーラー (shops D1 used twice, D2
/// five times) and カー用品店 (none), with the category オイル.
inline const QString kShopsAndOil = u"[Main]\nVersion=1.00\nCategory=ショップ<>オイル\n"
                                    "[Category]\nショップ=ディーラー<>カー用品店\nオイル=エンジンオイル\n"
                                    "[Column]\nショップ=0<>1<>0<>0<>1<>1\nオイル=1<>1<>1<>1<>0<>1\n"
                                    "[ディーラー]\nItem1=<>D1<><><><>2\nItem2=<>D2<><><><>5\n"_s;

/// Writes `text` as the catalogue's item file at `file` and uses it.
inline void UseItemFile(const QString& file, const QString& text)
{
    testsupport::writeCp932(file, text);
    mItemEditor::ItemFilePath = file;
}

/// Every picker made from now on is a FakePicker, appended to `pickers`
/// (a form makes the item's first, then the extend slots').
inline void RegisterPickers(std::vector<FakePicker*>& pickers)
{
    shell::Services().extractItem = [&pickers](QWidget*) {
        auto picker = std::make_unique<FakePicker>();
        pickers.push_back(picker.get());
        return std::unique_ptr<shell::IExtractItem>(std::move(picker));
    };
}

/// A program folder with an item file whose shop kinds are ディーラー (shops
/// D1 used twice, D2 five times) and カー用品店 (none), a vehicle folder
/// Data/Car, the purchase list with the purchases A, B and C, and pickers
/// that the test fills (pickers[0] the item's, 1 to 3 the extend slots').
class ExchangeFormTest : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        testsupport::ResetShellState();
        writeItemFile(kShopsAndOil);
        QDir().mkpath(vehicleFolder());
        auto purchase = std::make_unique<FakePurchase>(shellHost);
        this->purchase = purchase.get();
        this->purchase->used = {{u"A"_s, 0}, {u"B"_s, 0}, {u"C"_s, 0}};
        this->purchase->booking.file = QDir(vehicleFolder()).filePath(u"Purchase.log"_s);
        mRovana::gobjPurchase = std::move(purchase);
        RegisterPickers(pickers);
    }
    void TearDown() override
    {
        testsupport::ReleaseShellState();
        mItemEditor::ItemFilePath.clear();
        ProgramFolderTest::TearDown();
    }

    void writeItemFile(const QString& text) const { UseItemFile(path(u"Data/test.dat"_s), text); }
    QString vehicleFolder() const { return path(u"Data/Car"_s); }
    QString logPath() const { return QDir(vehicleFolder()).filePath(u"EngineOil_Log.xml"_s); }

    /// The part as the tab holds it, its log opened in the vehicle folder.
    exchange::ExPart& part(const exchange::PartDefinition& definition = OilDefinition())
    {
        m_part.emplace(exchange::DefinitionResult{definition.fileName, definition, {}}, vehicleFolder());
        return *m_part;
    }
    /// An entry with the stored item and extend texts given, added to the log.
    exchange::ExLogData addEntry(const QString& item, const QString& additive = {})
    {
        exchange::ExLogData e;
        e.date = u"2009/01/10"_s;
        e.od = 12000;
        e.item = item;
        e.price = 1500;
        e.placeCategory = u"ディーラー"_s;
        e.place = u"D2"_s;
        e.memo = u"一行目<>二行目"_s;
        e.extend[0] = additive;
        EXPECT_TRUE(m_part->log()->add(e));
        return e;
    }
    /// Makes every later save of the log fail: a folder stands where it goes.
    void breakSaving() const
    {
        QFile::remove(logPath());
        QDir().mkpath(logPath());
    }
    void mendSaving() const { QDir(logPath()).removeRecursively(); }

    testsupport::FakeShellHost shellHost;
    FakePurchase* purchase = nullptr;
    std::vector<FakePicker*> pickers;

private:
    std::optional<exchange::ExPart> m_part;
};

} // namespace exchangeform
