// Two programs writing one vehicle at once: two processes (children forked
// from the test, one writer each) on one program folder, each with the
// engine oil's log open from its start as a window holds it, save
// exchanges that book purchases (new ones, edits of their own, an entry
// added and removed again) and register the exchange's place in the item
// catalogue, in a loop. Afterwards every entry of both is in the log, every
// purchase's Used is what the entries book of it, and every registration is
// counted in the item file.

#include "BookingSaves.h"

#include "support/ChildProcesses.h"
#include "support/RecordText.h"
#include "support/TestEnv.h"

#include "catalog/mItemEditor.h"
#include "common/failure/Trap.h"
#include "common/failure/VbError.h"
#include "common/files/ProgramFolder.h"
#include "common/files/SaveNotice.h"
#include "common/ini/IniCache.h"
#include "common/ini/mIniFile.h"
#include "common/text/mFormat.h"
#include "exchange/ExchangeInput.h"
#include "exchange/PartLog.h"
#include "purchase/PurchaseLog.h"
#include "shell/UsedItem.h"

#include <QDir>
#include <QHash>

#include <gtest/gtest.h>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace bookings;

namespace
{

/// Saves of each writer's loop; each makes a new entry, every third also
/// edits it, every fifth also adds and removes a second one.
constexpr int kRounds = 24;
constexpr int kWriters = 2;
/// Catalogue registrations of each round: a use of the shop both writers
/// share and a new shop, each this many times.
constexpr int kUsesPerRound = 4;

const QString kShopCategory = u"ショップ"_s;
const QString kDealer = u"ディーラー"_s;
const QString kSharedShop = u"D1"_s;

QString oilOf(int writer, int round)
{
    return u"O"_s + QString::number(writer) + QString::number(1 + round % 2);
}

QString additiveOf(int writer)
{
    return u"A"_s + QString::number(writer) + u"1"_s;
}

QString shopOf(int writer, int round)
{
    return u"店"_s + QString::number(writer) + u"の"_s + QString::number(round);
}

QString memoOf(int writer, int round)
{
    return u"w"_s + QString::number(writer) + u"-"_s + QString::number(round);
}

class TwoWriters : public testsupport::ProgramFolderTest
{
protected:
    static QString vehicleIn(const QString& folder) { return folder + u"/Data/Car"_s; }
    static QString carIn(const QString& folder) { return vehicleIn(folder) + u"/Car.rvd"_s; }
    static QString itemFileIn(const QString& folder) { return folder + u"/Items.dat"_s; }

    /// One writer's loop, in a process of its own, in the folder the test set up.
    void writeAsOneOf(const QString& folder, int writer)
    {
        // A program of its own: nothing cached from the parent.
        IniCache::clear();
        SetProgramFolder(folder);
        mItemEditor::ItemFilePath = itemFileIn(folder);
        purchase::PurchaseLog purchases;
        loadPurchases(purchases, carIn(folder));
        exchange::PartLog log = exchange::PartLog::open(oilDefinition(), vehicleIn(folder));
        ASSERT_TRUE(log.usable()) << log.error().toStdString();
        int failed = 0;
        for (int round = 1; round <= kRounds; ++round) {
            const std::optional<ErrObject> err = CatchFailure([&] {
                exchange::ExLogData entry;
                entry.date = u"2009/06/01"_s;
                entry.od = 10000 + round;
                entry.price = 1500;
                entry.placeCategory = kDealer;
                entry.place = kSharedShop;
                entry.memo = memoOf(writer, round);
                UsedItems::Ledger item;
                UsedItems::Ledger additive;
                pickField(item, purchases, u"エンジンオイル"_s, {}, oilOf(writer, round), 1 + round % 3);
                pickField(additive, purchases, u"オイル添加剤"_s, {}, additiveOf(writer), 1);
                entry.item = item.Entries().value(0);
                entry.extend[0] = additive.Entries().value(0);
                const QString key = SaveTellingNotice([&](QString& notice) {
                    return exchange::SaveEntry(log, entry, {}, {&item, &additive}, &purchases, notice);
                });
                // The place of the exchange, and places of other forms' saves.
                for (int use = 0; use < kUsesPerRound; ++use) {
                    mItemEditor::ItemAdd(kShopCategory, kDealer, {}, kSharedShop, 0, {}, 0, {}, true);
                    mItemEditor::ItemAdd(kShopCategory, kDealer, {},
                                         shopOf(writer, round * kUsesPerRound + use), 0, {}, 0, {}, true);
                }
                if (round % 3 == 0) {
                    // The driver opens the entry again and changes the oil's amount.
                    UsedItems::Ledger changed;
                    pickField(changed, purchases, u"エンジンオイル"_s, entry.item, oilOf(writer, round), 5);
                    entry.key = key;
                    entry.item = changed.Entries().value(0);
                    SaveTellingNotice([&](QString& notice) {
                        return exchange::SaveEntry(log, entry, key, {&changed}, &purchases, notice);
                    });
                }
                if (round % 5 == 0) {
                    exchange::ExLogData extra = entry;
                    extra.item = u"不明"_s;
                    extra.extend[0].clear();
                    extra.memo = u"x"_s + memoOf(writer, round);
                    const QString added = SaveTellingNotice([&](QString& notice) {
                        return exchange::SaveEntry(log, extra, {}, {}, &purchases, notice);
                    });
                    if (!log.remove(added)) {
                        Raise(vberr::SaveError, log.error());
                    }
                }
            });
            if (err) {
                ++failed;
                std::printf("writer %d, round %d: %s\n", writer, round,
                            err->Description.toStdString().c_str());
            }
        }
        EXPECT_EQ(failed, 0);
        EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    }

    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        QDir().mkpath(vehicleIn(folder()));
        testsupport::writeCp932(carIn(folder()), u"[SPEC]\n"_s);
        QString purchases;
        for (int w = 1; w <= kWriters; ++w) {
            purchases += Purchase(oilOf(w, 0), u"エンジンオイル"_s) +
                         Purchase(oilOf(w, 1), u"エンジンオイル"_s) +
                         Purchase(additiveOf(w), u"オイル添加剤"_s);
        }
        testsupport::writeCp932(vehicleIn(folder()) + u"/Purchase.log"_s, purchases);
        testsupport::writeCp932(
            itemFileIn(folder()),
            u"[Main]\nCategory=ショップ\nVersion=1.00\n[Category]\nショップ=ディーラー\n"
            u"[Column]\nショップ=1<>1<>1<>1<>1<>1\n[ディーラー]\nItem1=<>D1<>0 []<>0<><>0\n"_s);
    }
};

// One program saves an exchange while another has had the log open since
// before it: both entries stay, and each purchase's Used is what they book.
TEST_F(TwoWriters, AnExchangeSavedByAnotherProgramSinceTheOpeningStaysWithItsBooking)
{
    ASSERT_TRUE(deliveredOil().ok()) << deliveredOil().error.toStdString();
    const QString vehicle = vehicleIn(folder());
    purchase::PurchaseLog purchases;
    loadPurchases(purchases, carIn(folder()));
    exchange::PartLog mine = exchange::PartLog::open(oilDefinition(), vehicle);
    const auto save = [&](exchange::PartLog& log, const QString& oil, int use, const QString& memo) {
        UsedItems::Ledger item;
        pickField(item, purchases, u"エンジンオイル"_s, {}, oil, use);
        exchange::ExLogData entry;
        entry.date = u"2009/06/01"_s;
        entry.od = 10000;
        entry.placeCategory = kDealer;
        entry.place = kSharedShop;
        entry.memo = memo;
        entry.item = item.Entries().value(0);
        return SaveTellingNotice([&](QString& notice) {
            return exchange::SaveEntry(log, entry, {}, {&item}, &purchases, notice);
        });
    };
    {
        exchange::PartLog theirs = exchange::PartLog::open(oilDefinition(), vehicle);
        save(theirs, oilOf(2, 0), 3, u"theirs"_s);
    }
    save(mine, oilOf(1, 0), 4, u"mine"_s);

    const exchange::PartLog reread = exchange::PartLog::open(oilDefinition(), vehicle);
    ASSERT_EQ(reread.entries().size(), 2U);
    EXPECT_EQ(reread.entries()[0].memo, u"theirs"_s);
    EXPECT_EQ(reread.entries()[1].memo, u"mine"_s);
    EXPECT_EQ(mine.entries().size(), 2U) << "the log shows the other's entry after its own save";
    const QString purchaseFile = vehicle + u"/Purchase.log"_s;
    EXPECT_EQ(Ini_GetString(oilOf(2, 0), u"Used"_s, {}, purchaseFile), u"3"_s);
    EXPECT_EQ(Ini_GetString(oilOf(1, 0), u"Used"_s, {}, purchaseFile), u"4"_s);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

TEST_F(TwoWriters, EveryExchangeBookingAndRegistrationOfBothIsKept)
{
    ASSERT_TRUE(deliveredOil().ok()) << deliveredOil().error.toStdString();
    const std::vector<testsupport::ChildEnd> ends =
        testsupport::RunTogether(kWriters, [&](int c, std::string&) {
            writeAsOneOf(folder(), c + 1);
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
    for (size_t i = 0; i < ends.size(); ++i) {
        EXPECT_TRUE(ends[i].ok()) << "writer " << i + 1 << (ends[i].timedOut ? " did not finish" : " failed")
                                  << ":\n"
                                  << ends[i].report;
    }

    IniCache::clear();
    const exchange::PartLog log = exchange::PartLog::open(oilDefinition(), vehicleIn(folder()));
    ASSERT_TRUE(log.usable());
    QHash<QString, int> entries; // memo → how many entries carry it
    QHash<QString, double> booked;
    for (const exchange::ExLogData& e : log.entries()) {
        ++entries[e.memo];
        for (const QString& stored : {e.item, e.extend[0]}) {
            if (const auto use = BookedUse(stored)) {
                booked[use->first] += use->second;
            }
        }
    }
    int saves = 0;
    int losses = 0;
    int disagreements = 0;
    int lostUses = 0;
    int lostItems = 0;
    QStringList sections;
    for (int w = 1; w <= kWriters; ++w) {
        sections << oilOf(w, 0) << oilOf(w, 1) << additiveOf(w);
        for (int round = 1; round <= kRounds; ++round) {
            saves += 1 + (round % 3 == 0 ? 1 : 0) + (round % 5 == 0 ? 1 : 0);
            losses += entries.value(memoOf(w, round)) == 1 ? 0 : 1;
            // An entry removed again is not brought back by the other writer's save.
            losses += entries.value(u"x"_s + memoOf(w, round)) == 0 ? 0 : 1;
        }
    }
    const QString purchaseFile = vehicleIn(folder()) + u"/Purchase.log"_s;
    for (const QString& s : std::as_const(sections)) {
        const double used =
            mFormat::ParseNumber(Ini_GetString(s, u"Used"_s, u"?"_s, purchaseFile)).value_or(-1);
        if (used != booked.value(s)) {
            ++disagreements;
            ADD_FAILURE() << s.toStdString() << ": Used " << used << ", the entries book " << booked.value(s);
        }
    }
    mItemEditor::ItemFilePath = itemFileIn(folder());
    mItemEditor::GetItemList(kDealer, {});
    QHash<QString, int> counts;
    for (const mItemEditor::CatalogItem& item : std::as_const(mItemEditor::ItemList)) {
        counts[item.Name] += item.Count;
    }
    const int registrations = kWriters * kRounds * kUsesPerRound;
    lostUses = registrations - counts.value(kSharedShop);
    for (int w = 1; w <= kWriters; ++w) {
        for (int n = kUsesPerRound; n < (kRounds + 1) * kUsesPerRound; ++n) {
            lostItems += counts.value(shopOf(w, n)) == 1 ? 0 : 1;
        }
    }
    std::printf("saves %d, entries lost %d, purchases disagreeing %d of %lld, use counts lost %d of %d, new "
                "items lost %d of %d\n",
                saves, losses, disagreements, static_cast<long long>(sections.size()), lostUses,
                registrations, lostItems, registrations);
    RecordProperty("saves", saves);
    RecordProperty("losses", losses);
    RecordProperty("disagreements", disagreements);
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(disagreements, 0);
    EXPECT_EQ(lostUses, 0);
    EXPECT_EQ(lostItems, 0);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

} // namespace
