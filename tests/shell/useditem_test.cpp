#include "common/failure/VbError.h"
#include "common/files/AtomicFile.h"
#include "common/ini/mIniFile.h"
#include "shell/UsedItem.h"
#include "support/FakeBooking.h"
#include "support/RecordText.h"
#include "support/TestEnv.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using UsedItems::Ledger;

namespace
{

using testsupport::Candidate;

QString entry(const QString& section, float use)
{
    UsedItemRecord r = Candidate(section, use, true);
    r.Regist = true;
    return UsedItemEntry(r);
}

/// The purchase list's side: the calls of a save, "Used <section> <use>" /
/// "Undo ...", recorded once the save holding them was written.
class RecordingBooking final : public UsedItemBooking
{
public:
    QString BookingFile() const override { return recorder.file; }
    QList<mIniFile::IniEdit> PlanBookings(const QList<UsedItems::Booking>& calls) override
    {
        ++plans;
        return recorder.plan(calls);
    }
    void BookingsWritten() override { recorder.written(); }

    testsupport::BookingRecorder recorder;
    int plans = 0;
};

class LedgerTest : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        purchase.recorder.file = path(u"Purchase.log"_s);
    }

    /// A save of a record in Mileage.log with the bookings of `ledgers`, as
    /// the forms make it; false when it raised or could not be written.
    bool save(const QList<Ledger*>& ledgers, UsedItemBooking* list)
    {
        try {
            SaveJournal::Transaction tx(folder());
            UsedItems::SaveBookings bookings = UsedItems::SaveBookings::Plan(ledgers, list, tx);
            tx.EditIni(path(u"Mileage.log"_s), {{u"R"_s, u"K"_s, u"1"_s}});
            if (!tx.Commit()) {
                return false;
            }
            bookings.Written();
            return true;
        } catch (const VbError&) {
            return false;
        }
    }
    bool save() { return save({&ledger}, &purchase); }
    const QStringList& calls() const { return purchase.recorder.calls; }

    RecordingBooking purchase;
    Ledger ledger;
};

TEST_F(LedgerTest, NewRecordBooksEveryTickedPurchaseOnceBySection)
{
    ledger.TakePick({Candidate(u"P1"_s, 100, true), Candidate(u"P2"_s, 0, false),
                     Candidate(u"P3"_s, 50, true), Candidate(u"P4"_s, 0, true)});
    ASSERT_TRUE(save());
    EXPECT_EQ(calls(), (QStringList{u"Used P1 100"_s, u"Used P3 50"_s}));
    EXPECT_TRUE(ledger.Candidates()[0].Regist);
    EXPECT_FALSE(ledger.Candidates()[1].Regist);
    EXPECT_EQ(ledger.BookedFor(u"P3"_s), 50.0F);
    EXPECT_EQ(ledger.Entries(), (QStringList{entry(u"P1"_s, 100), entry(u"P3"_s, 50)}));

    // Saved again: nothing is booked twice.
    EXPECT_TRUE(ledger.Pending().isEmpty());
    ASSERT_TRUE(save());
    EXPECT_EQ(calls().size(), 2);
}

TEST_F(LedgerTest, EditBooksTheChangesAgainstTheStoredEntries)
{
    ledger.StartFrom({entry(u"P1"_s, 100), entry(u"P2"_s, 50), entry(u"P3"_s, 30), u"damaged"_s});
    // A pick loaded before the edit's booking knows nothing of it: the ledger does.
    ledger.TakePick(
        {Candidate(u"P1"_s, 80, true), Candidate(u"P2"_s, 50, false), Candidate(u"P3"_s, 30, true)});
    EXPECT_TRUE(ledger.Candidates()[1].Regist);
    EXPECT_EQ(ledger.Pending(), (QList<UsedItems::Booking>{{UsedItems::Booking::Kind::Undo, u"P1"_s, 20},
                                                           {UsedItems::Booking::Kind::Undo, u"P2"_s, 50}}));
    ASSERT_TRUE(save());
    EXPECT_EQ(calls(), (QStringList{u"Undo P1 20"_s, u"Undo P2 50"_s}));
    EXPECT_EQ(ledger.BookedFor(u"P1"_s), 80.0F);
    EXPECT_FALSE(ledger.BookedFor(u"P2"_s).has_value());
    EXPECT_EQ(ledger.Entries(), (QStringList{entry(u"P1"_s, 80), entry(u"P3"_s, 30)}));
}

TEST_F(LedgerTest, RefusedOrUnwrittenSaveBooksNothingAndARetryBooksAll)
{
    ledger.StartFrom({entry(u"P9"_s, 10)});
    ledger.TakePick(
        {Candidate(u"P1"_s, 100, true), Candidate(u"P9"_s, 0, false), Candidate(u"P2"_s, 50, true)});
    const QList<UsedItems::Booking> pending = ledger.Pending();

    // The third call is refused: nothing is written, nothing counts as made.
    purchase.recorder.failAt = 3;
    EXPECT_FALSE(save());
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(u"Purchase.log"_s)));
    EXPECT_FALSE(QFileInfo::exists(path(u"Mileage.log"_s)));

    // The files cannot be written: the same.
    purchase.recorder.failAt = 0;
    AtomicFile::failNextSaves(1);
    EXPECT_FALSE(save());
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(ledger.Pending(), pending);
    EXPECT_EQ(ledger.BookedFor(u"P9"_s), 10.0F);
    EXPECT_FALSE(ledger.Candidates()[0].Regist);

    ASSERT_TRUE(save());
    EXPECT_EQ(calls(), (QStringList{u"Used P1 100"_s, u"Undo P9 10"_s, u"Used P2 50"_s}));
    EXPECT_EQ(Ini_GetString(u"P2"_s, u"Used"_s, {}, path(u"Purchase.log"_s)), u"50"_s);
    EXPECT_TRUE(ledger.Pending().isEmpty());
}

TEST_F(LedgerTest, EveryFieldBooksInOnePlanAndNothingPendingAsksNoList)
{
    Ledger extend;
    ledger.TakePick({Candidate(u"P1"_s, 100, true)});
    extend.TakePick({Candidate(u"P2"_s, 5, true)});
    ASSERT_TRUE(save({&ledger, &extend}, &purchase));
    // One plan of every field's calls, refused or not before the save and
    // worked out again under its lock.
    EXPECT_EQ(purchase.plans, 2);
    EXPECT_EQ(calls(), (QStringList{u"Used P1 100"_s, u"Used P2 5"_s}));

    // Nothing pending: no purchase list is needed.
    EXPECT_TRUE(save({&ledger, &extend}, nullptr));
    // Calls pending without a purchase list are refused before anything is written.
    extend.Drop();
    SaveJournal::Transaction tx(folder());
    try {
        UsedItems::SaveBookings::Plan({&ledger, &extend}, nullptr, tx);
        ADD_FAILURE() << "no purchase list";
    } catch (const VbError& e) {
        EXPECT_EQ(e.err().Number, vberr::ObjectRequired);
    }
    EXPECT_TRUE(tx.IsEmpty());
}

TEST(UsedItemEntries, StoredEntryNamesItsPurchaseAndAmount)
{
    EXPECT_EQ(UsedItemEntry(Candidate(u"P1"_s, 0.5F, true)), u"メーカーP1<>添加剤P1<>0.5<>ml<>P1<>False"_s);
    const auto use = BookedUse(u"A<>B<>0.5<>ml<>2009/01/02 3:04:05<>True"_s);
    ASSERT_TRUE(use.has_value());
    EXPECT_EQ(use->first, u"2009/01/02 3:04:05"_s);
    EXPECT_EQ(use->second, 0.5F);
    EXPECT_FALSE(BookedUse(u"A<>B<>0.5<>ml<>S"_s).has_value());
    EXPECT_FALSE(BookedUse(u"A<>B<>x<>ml<>S<>True"_s).has_value());
}

TEST(UsedItemContent, SingleTextRoundTripsCountAsTheContent)
{
    const double content = UsedItems::Content(0.3F, 3);
    // Three bookings of 0.3, each stored as seven-digit text.
    const float used = 0.3F + 0.3F + 0.3F;
    EXPECT_FALSE(UsedItems::Exceeds(used, content));
    EXPECT_FALSE(UsedItems::Exceeds(0.9F, content));
    EXPECT_TRUE(UsedItems::IsUsedUp(0.9F, content));
    EXPECT_TRUE(UsedItems::Exceeds(0.91, content));
    EXPECT_FALSE(UsedItems::IsUsedUp(0.89, content));
    EXPECT_FALSE(UsedItems::IsUsedUp(0, UsedItems::Content(0, 1)));
    EXPECT_TRUE(UsedItems::BelowZero(-0.01, content));
    EXPECT_FALSE(UsedItems::BelowZero(-1e-9, content));
}

} // namespace
