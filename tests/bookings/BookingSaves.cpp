/*
 * Drives the program's own save functions for fill-ups, purchases, notes and oil exchanges without
 * any form on screen. The generation saves keep no counter: they read the newest record's memo,
 * add one, and derive the section, amounts and picks from that number, so repeated calls alternate
 * between adding a record and editing it. Picks run through a picker into a ledger, which is then
 * handed to the save together with the loaded purchase list. The purchases must therefore be
 * loaded before anything is picked.
 */
#include "BookingSaves.h"

#include "support/RecordText.h"

#include "common/files/SaveNotice.h"
#include "common/files/mFileOperation.h"
#include "common/ini/mIniFile.h"
#include "common/text/Clock.h"
#include "exchange/ExchangeInput.h"
#include "exchange/PartLog.h"
#include "fuellog/FillUp.h"
#include "fuellog/RecordLog.h"
#include "notes/NoteForm.h"
#include "purchase/ItemPicker.h"
#include "purchase/PurchaseForm.h"
#include "purchase/PurchaseLog.h"
#include "shell/UsedItem.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace bookings
{

// These lists are indexed by remainders of 3 and 2 further down, so their lengths and those
// divisors must change together.
const QStringList kAdditives = {u"P1"_s, u"P2"_s, u"P3"_s};
const QStringList kOils = {u"O1"_s, u"O2"_s, u"O3"_s};
const QStringList kOilAdditives = {u"A1"_s, u"A2"_s};

namespace
{

/// Ticks, in a freshly loaded picker, the candidates `uses` names with
/// their amounts and unticks all others, then presses OK, as a user would.
void pick(purchase::ItemPicker& picker, const QHash<QString, int>& uses)
{
    // Unwanted ticks are cleared before any is set, so candidates marked from a stored record do
    // not linger beside the new picks.
    for (int32_t i = 0; i < picker.ItemCount(); ++i) {
        if (!uses.contains(picker.Item(i).Section)) {
            picker.Tick(i, false);
        }
    }
    // The loop goes over the candidates, not over the wanted names: a section in uses that the
    // picker does not offer is skipped without an error.
    for (int32_t i = 0; i < picker.ItemCount(); ++i) {
        const QString section = picker.Item(i).Section;
        if (!uses.contains(section)) {
            continue;
        }
        // Tick and SetUse return something that tests true when they refuse. An item already
        // ticked skips Tick but still gets its amount, which is how an edit changes the use of an
        // additive it keeps.
        if ((!picker.Item(i).Checked && picker.Tick(i, true)) ||
            picker.SetUse(i, QString::number(uses.value(section)))) {
            throw std::runtime_error("the picker refused a pick");
        }
    }
    if (picker.Accept()) {
        throw std::runtime_error("the picker refused OK");
    }
}

fuellog::FillUp::Input fillUpInput(int g, bool edit, const QString& section,
                                   const QList<UsedItemRecord>& additives)
{
    fuellog::FillUp::Input in;
    in.edit = edit;
    in.editSection = section;
    in.date = kToday;
    // The reading climbs by 100 with each generation: generation 3 gives 10300 and the memo "g3".
    in.od = QString::number(10000 + g * 100);
    in.amount = u"30"_s;
    in.price0 = u"150"_s;
    in.price1 = u"4500"_s;
    in.gas = u"レギュラー"_s;
    in.gs = u"S"_s;
    in.memo = u"g"_s + QString::number(g);
    in.additives = additives;
    return in;
}

} // namespace

void pickField(UsedItems::Ledger& ledger, const purchase::PurchaseLog& purchases, const QString& subCategory,
               const QString& stored, const QString& section, int use)
{
    // The ledger has to know the stored entry before TakePick hands it the new choice. As only one
    // section is passed to pick, a different stored candidate is unticked.
    ledger.StartFrom({stored});
    purchase::ItemPicker picker;
    picker.Load(purchases, subCategory);
    picker.MarkStored(stored);
    pick(picker, {{section, use}});
    ledger.TakePick(picker.Candidates());
}

void loadPurchases(purchase::PurchaseLog& purchases, const QString& carFile)
{
    purchases.Bind(carFile);
    purchases.setToday(kToday);
    purchases.LogGetData(kToday);
}

QString Purchase(const QString& section, const QString& subCategory)
{
    // The day is the last character of the section name, so P2 is dated 2009/01/02; names must end
    // in a digit from 1 to 9.
    return testsupport::Section(section, {{u"Date"_s, u"2009/01/0"_s + section.right(1)},
                                          {u"Category"_s, u"ケミカル"_s},
                                          {u"SubCategory"_s, subCategory},
                                          {u"Maker"_s, u"ワコーズ"_s},
                                          {u"Goods"_s, u"商品"_s + section},
                                          {u"Quantity"_s, u"1000000"_s},
                                          {u"Unit"_s, u"ml"_s},
                                          {u"Place"_s, u"[カー用品] オートバックス"_s},
                                          {u"Price"_s, u"1200"_s},
                                          {u"Number"_s, u"1"_s},
                                          {u"Used"_s, u"0"_s},
                                          {u"Photo"_s, QString()},
                                          {u"Memo"_s, u"メモ"_s}});
}

int generationOf(const QString& memo)
{
    // A memo without the leading g, or with anything but a number after it, counts as 0, so the
    // generation after it is 1.
    return memo.startsWith(u'g') ? memo.mid(1).toInt() : 0;
}

QHash<QString, int> additivesOf(int g)
{
    // An odd generation and the even one after it share k, which makes the second an edit of the
    // first. Generations 3 and 4 both have k = 2: 3 picks P3 with 3 and P1 with 2, then 4 drops
    // P3, raises P1 to 5 and adds P2 with 1. The edited amount is at least 3, so it always differs
    // from the 2 before it.
    const int k = (g + 1) / 2;
    const QString a = kAdditives.at(k % 3);
    const QString b = kAdditives.at((k + 1) % 3);
    const QString c = kAdditives.at((k + 2) % 3);
    if (g % 2 == 1) {
        return {{a, k % 7 + 1}, {b, 2}};
    }
    return {{b, k % 5 + 3}, {c, 1}};
}

void fillUpGeneration(const QString& carFile)
{
    purchase::PurchaseLog purchases;
    loadPurchases(purchases, carFile);
    const QString logFile = mFileOperation::GetParentFolder(carFile) + u"/Mileage.log"_s;
    // The newest record is taken to be R followed by the number of sections, so the log must be
    // numbered without gaps. With one record whose memo is "g1", g becomes 2 and R1 is edited; the
    // call after that finds "g2" and adds R2.
    const int n = static_cast<int>(RecordLog::Load(logFile).sections.size());
    const int last =
        n == 0 ? 0 : generationOf(Ini_GetString(u"R"_s + QString::number(n), u"Memo"_s, {}, logFile));
    const int g = last + 1;
    const bool edit = g % 2 == 0;
    const QString section = u"R"_s + QString::number(edit ? n : n + 1);

    // The record as the form reads it; a new one is given its name.
    LoadedRecord loaded = edit ? LoadedRecord::Read(logFile, section) : LoadedRecord();
    QStringList stored;
    // The edit flag is part of the loop condition, so a new record reads no stored additives;
    // empty slots among the five are passed over.
    for (int i = 1; edit && i <= 5; ++i) {
        const QString e = Ini_GetString(section, u"FuelAdd"_s + QString::number(i), {}, logFile);
        if (!e.isEmpty()) {
            stored << e;
        }
    }
    UsedItems::Ledger additives;
    // The same stored entries go to the ledger as a list and to the picker as one string joined by
    // "$$".
    additives.StartFrom(stored);
    purchase::ItemPicker picker;
    picker.Load(purchases, purchase::ItemPicker::kFuelAdditive);
    picker.MarkStored(stored.join(u"$$"_s));
    pick(picker, additivesOf(g));
    additives.TakePick(picker.Candidates());

    fuellog::FillUp::LogState state;
    // The plan is built as if the log were empty, whatever the file holds; the first reading,
    // 10100, already lies above the delivery mileage.
    state.count = 0;
    state.od = [](int32_t) { return 0.0F; };
    state.deliveryMile = [] { return 10000; };
    const fuellog::FillUp::SavePlan plan =
        fuellog::FillUp::BuildSave(fillUpInput(g, edit, section, additives.Candidates()), section, state);
    // Told as the form tells it.
    SaveTellingNotice([&](QString& notice) {
        return fuellog::FillUp::Write(plan, logFile, additives, &purchases, loaded, notice);
    });
}

fuellog::FillUp::Input newFillUpInput(const QString& memo, const QList<UsedItemRecord>& additives)
{
    // Starts from the values of generation 1, so the reading is 10100 in every such fill-up and
    // only memo and additives vary.
    fuellog::FillUp::Input in = fillUpInput(1, false, QString(), additives);
    in.memo = memo;
    return in;
}

fuellog::FillUp::LogState emptyLog()
{
    fuellog::FillUp::LogState state;
    state.count = 0;
    state.od = [](int32_t) { return 0.0F; };
    state.deliveryMile = [] { return 10000; };
    return state;
}

purchase::Form::Input purchaseInput(const QString& goods)
{
    purchase::Form::Input in;
    in.date = kToday;
    in.category = u"ケミカル"_s;
    in.subCategory = u"オイル"_s;
    in.maker = u"ワコーズ"_s;
    in.goods = goods;
    in.quantity = u"1"_s;
    in.unit = u"L"_s;
    in.place = u"[カー用品] オートバックス"_s;
    in.price = u"1200"_s;
    in.number = u"1"_s;
    in.used = u"0"_s;
    return in;
}

notes::Form::Input noteInput(const QString& content)
{
    notes::Form::Input in;
    in.date = kToday;
    in.assortment = u"オイル交換"_s;
    in.content = content;
    in.place = u"[ディーラー] D1"_s;
    in.price = u"1000"_s;
    in.od = u"10000"_s;
    return in;
}

void newFillUp(const QString& carFile, const QString& memo, const QHash<QString, int>& uses)
{
    purchase::PurchaseLog purchases;
    loadPurchases(purchases, carFile);
    UsedItems::Ledger additives;
    purchase::ItemPicker picker;
    picker.Load(purchases, purchase::ItemPicker::kFuelAdditive);
    // Nothing is marked as stored and the ledger starts empty, since a new record has no earlier
    // bookings to set off.
    pick(picker, uses);
    additives.TakePick(picker.Candidates());
    const fuellog::FillUp::SavePlan plan =
        fuellog::FillUp::BuildSave(newFillUpInput(memo, additives.Candidates()), QString(), emptyLog());
    LoadedRecord none;
    SaveTellingNotice([&](QString& notice) {
        return fuellog::FillUp::Write(plan, mFileOperation::GetParentFolder(carFile) + u"/Mileage.log"_s,
                                      additives, &purchases, none, notice, Clock::now());
    });
}

void newPurchase(const QString& carFile, const QString& goods)
{
    const purchase::Form::Input in = purchaseInput(goods);
    RecordLog::SaveState state;
    // The section name is not known here: SaveRecord passes it to the callback, which builds the
    // record's content for that name.
    RecordLog::SaveRecord(
        purchase::LogFileOf(mFileOperation::GetParentFolder(carFile)), false, QString(), state, Clock::now(),
        [&in](const QString& section) { return purchase::Form::BuildSave(in, section); }, [] {});
}

void newNote(const QString& carFile, const QString& content)
{
    const notes::Form::Input in = noteInput(content);
    RecordLog::SaveState state;
    RecordLog::SaveRecord(
        mFileOperation::GetParentFolder(carFile) + u"/Note.log"_s, false, QString(), state, Clock::now(),
        [&in](const QString& section) { return notes::Form::BuildSave(in, section); }, [] {});
}

const exchange::DefinitionResult& deliveredOil()
{
    // Read once per process, at the first call; later calls return a reference to the same result.
    static const exchange::DefinitionResult delivered = exchange::readPartDefinition(
        QStringLiteral(ROVANA_SOURCE_DIR "/resources/xml/ExchangeParts/01_EngineOil.xml"));
    return delivered;
}

exchange::PartDefinition oilDefinition()
{
    // A definition that could not be read becomes an empty one instead of an error, so a caller
    // that needs to tell the difference has to look at deliveredOil().
    return deliveredOil().definition.value_or(exchange::PartDefinition{});
}

void exchangeGeneration(const QString& folder, const QString& carFile)
{
    purchase::PurchaseLog purchases;
    loadPurchases(purchases, carFile);
    exchange::PartLog log = exchange::PartLog::open(oilDefinition(), folder);
    const int n = static_cast<int>(log.entries().size());
    const int g = (n == 0 ? 0 : generationOf(log.entries().back().memo)) + 1;
    const bool edit = g % 2 == 0;
    const int k = (g + 1) / 2;

    // An edit starts from a copy of the newest entry, which keeps its key and every field not set
    // below.
    exchange::ExLogData entry = edit ? log.entries().back() : exchange::ExLogData{};
    UsedItems::Ledger item;
    UsedItems::Ledger additive;
    // An edit moves on to the next oil and the other additive. Generation 3 (k = 2) takes O3 with
    // 4 and A2 with 2; generation 4, its edit, takes O1 with 5 and A1 with 1.
    pickField(item, purchases, u"エンジンオイル"_s, entry.item, kOils.at((k + (edit ? 1 : 0)) % 3),
              4 + g % 3);
    pickField(additive, purchases, u"オイル添加剤"_s, entry.extend[0], kOilAdditives.at((k + g) % 2),
              1 + g % 2);
    entry.date = u"2009/06/01"_s;
    entry.od = 10000 + g * 100;
    // Each ledger holds a single pick here, so its first entry is the field's whole value.
    entry.item = item.Entries().value(0);
    entry.extend[0] = additive.Entries().value(0);
    entry.price = 1500;
    entry.placeCategory = u"ディーラー"_s;
    entry.place = u"D1"_s;
    entry.memo = u"g"_s + QString::number(g);
    SaveTellingNotice([&](QString& notice) {
        // The key tells the save which entry to replace; an empty one goes with a new entry.
        return exchange::SaveEntry(log, entry, edit ? entry.key : QString(), {&item, &additive}, &purchases,
                                   notice);
    });
}

} // namespace bookings
