/*
 * Checks how a ledger of used purchases stays in step with the purchase list. Stored entries and
 * the current pick go into a Ledger, Pending gives the difference between the two, and Book sends
 * that difference through the UsedItemBooking interface. A recording implementation logs the calls
 * and raises on request, which shows what is taken back when a booking fails. The last two tests
 * cover the entry text and the rounding tolerance without a ledger.
 */
#include "common/UsedItem.h"
#include "common/VbError.h"
#include "support/RecordText.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using UsedItems::Ledger;

namespace
{

/// The purchase list's booking calls, "Used <section> <use>" / "Undo ...";
/// the calls numbered in `failing` (1-based) raise instead.
class RecordingBooking final : public UsedItemBooking
{
public:
    void ExtractionUsed(const QString& section, float use) override { call(u"Used "_s, section, use); }
    void ExtractionUndo(const QString& section, float use) override { call(u"Undo "_s, section, use); }

    QStringList calls;
    QList<int> failing;

private:
    void call(const QString& kind, const QString& section, float use)
    {
        // The count goes up before the check, so a call that raises uses up a number too. Calls
        // that take a booking back are numbered in the same series.
        if (failing.contains(++m_count)) {
            Raise(vberr::PermissionDenied);
        }
        // Reached only when the call did not raise, so the log holds just the bookings that went
        // through.
        calls << kind + section + u' ' + QString::number(static_cast<double>(use));
    }
    // Runs on for the life of the object: clearing the log does not restart the numbering that the
    // failing list refers to.
    int m_count = 0;
};

using testsupport::Candidate;

QString entry(const QString& section, float use)
{
    // Marks the record as booked, which is what a stored entry stands for; the mark is written as
    // the entry's last field.
    UsedItemRecord r = Candidate(section, use, true);
    r.Regist = true;
    return UsedItemEntry(r);
}

class LedgerTest : public testsupport::ProgramFolderTest
{
protected:
    RecordingBooking purchase;
    Ledger ledger;
};

TEST_F(LedgerTest, NewRecordBooksEveryTickedPurchaseOnceBySection)
{
    // P2 is not ticked and P4 is ticked with an amount of 0, so neither leads to a call.
    ledger.TakePick({Candidate(u"P1"_s, 100, true), Candidate(u"P2"_s, 0, false),
                     Candidate(u"P3"_s, 50, true), Candidate(u"P4"_s, 0, true)});
    ledger.Book(purchase);
    EXPECT_EQ(purchase.calls, (QStringList{u"Used P1 100"_s, u"Used P3 50"_s}));
    EXPECT_TRUE(ledger.Candidates()[0].Regist);
    EXPECT_FALSE(ledger.Candidates()[1].Regist);
    EXPECT_EQ(ledger.BookedFor(u"P3"_s), 50.0F);
    EXPECT_EQ(ledger.Entries(), (QStringList{entry(u"P1"_s, 100), entry(u"P3"_s, 50)}));

    // Saved again: nothing is booked twice.
    EXPECT_TRUE(ledger.Pending().isEmpty());
    ledger.Book(purchase);
    EXPECT_EQ(purchase.calls.size(), 2);
}

TEST_F(LedgerTest, EditBooksTheChangesAgainstTheStoredEntries)
{
    // The damaged entry is passed over without an error. The others are compared by section: P1
    // falls from 100 to 80, so 20 is undone; P2 is no longer ticked, so its whole 50 is; P3 is
    // equal and needs nothing.
    ledger.StartFrom({entry(u"P1"_s, 100), entry(u"P2"_s, 50), entry(u"P3"_s, 30), u"damaged"_s});
    // A pick loaded before the edit's booking knows nothing of it: the ledger does.
    ledger.TakePick(
        {Candidate(u"P1"_s, 80, true), Candidate(u"P2"_s, 50, false), Candidate(u"P3"_s, 30, true)});
    EXPECT_TRUE(ledger.Candidates()[1].Regist);
    EXPECT_EQ(ledger.Pending(), (QList<UsedItems::Booking>{{UsedItems::Booking::Kind::Undo, u"P1"_s, 20},
                                                           {UsedItems::Booking::Kind::Undo, u"P2"_s, 50}}));
    ledger.Book(purchase);
    EXPECT_EQ(purchase.calls, (QStringList{u"Undo P1 20"_s, u"Undo P2 50"_s}));
    EXPECT_EQ(ledger.BookedFor(u"P1"_s), 80.0F);
    EXPECT_FALSE(ledger.BookedFor(u"P2"_s).has_value());
    EXPECT_EQ(ledger.Entries(), (QStringList{entry(u"P1"_s, 80), entry(u"P3"_s, 30)}));
}

TEST_F(LedgerTest, FailureMidwayTakesBackTheBookingsOfTheSameCall)
{
    ledger.StartFrom({entry(u"P9"_s, 10)});
    ledger.TakePick(
        {Candidate(u"P1"_s, 100, true), Candidate(u"P9"_s, 0, false), Candidate(u"P2"_s, 50, true)});
    // Calls 1 and 2 book P1 and undo P9, call 3 raises for P2, and calls 4 and 5 reverse the first
    // two, the latest first.
    purchase.failing = {3};
    EXPECT_THROW(ledger.Book(purchase), VbError);
    EXPECT_EQ(purchase.calls,
              (QStringList{u"Used P1 100"_s, u"Undo P9 10"_s, u"Used P9 10"_s, u"Undo P1 100"_s}));
    EXPECT_FALSE(ledger.BookedFor(u"P1"_s).has_value());
    EXPECT_EQ(ledger.BookedFor(u"P9"_s), 10.0F);
    EXPECT_FALSE(ledger.Candidates()[0].Regist);
    EXPECT_TRUE(ledger.Candidates()[1].Regist);

    purchase.calls.clear();
    // The ledger is back where it stood before the failure, so the retry sends all three bookings
    // again, as calls 6 to 8.
    ledger.Book(purchase);
    EXPECT_EQ(purchase.calls, (QStringList{u"Used P1 100"_s, u"Undo P9 10"_s, u"Used P2 50"_s}));
}

TEST_F(LedgerTest, BookingThatCannotBeTakenBackStaysCounted)
{
    ledger.TakePick({Candidate(u"P1"_s, 100, true), Candidate(u"P2"_s, 50, true)});
    purchase.failing = {2, 3}; // P2 fails, and so does taking P1 back
    EXPECT_THROW(ledger.Book(purchase), VbError);
    EXPECT_EQ(purchase.calls, QStringList{u"Used P1 100"_s});
    // The purchase list still holds P1: a retry books P2 alone.
    EXPECT_EQ(ledger.BookedFor(u"P1"_s), 100.0F);
    ledger.Book(purchase);
    EXPECT_EQ(purchase.calls, (QStringList{u"Used P1 100"_s, u"Used P2 50"_s}));
}

TEST_F(LedgerTest, TakeBackOfARunRestoresWhatWasBooked)
{
    ledger.StartFrom({entry(u"P1"_s, 100)});
    ledger.TakePick({Candidate(u"P1"_s, 60, true), Candidate(u"P2"_s, 50, true)});
    // The run remembers the differences this call booked. P1 had 40 undone, so taking the run back
    // books 40, not the full 100.
    const Ledger::Run run = ledger.Book(purchase);
    EXPECT_TRUE(ledger.TakeBack(run, purchase));
    EXPECT_EQ(purchase.calls,
              (QStringList{u"Undo P1 40"_s, u"Used P2 50"_s, u"Undo P2 50"_s, u"Used P1 40"_s}));
    EXPECT_EQ(ledger.BookedFor(u"P1"_s), 100.0F);
    EXPECT_FALSE(ledger.BookedFor(u"P2"_s).has_value());
    EXPECT_EQ(ledger.Pending().size(), 2);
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
    // The content is about 0.9. The float sum below comes to about 0.90000004 and 0.9F is about
    // 0.89999998, so both must count as equal to it, while a difference of 0.01 must not.
    const double content = UsedItems::Content(0.3F, 3);
    // Three bookings of 0.3, each stored as seven-digit text.
    const float used = 0.3F + 0.3F + 0.3F;
    EXPECT_FALSE(UsedItems::Exceeds(used, content));
    EXPECT_FALSE(UsedItems::Exceeds(0.9F, content));
    EXPECT_TRUE(UsedItems::IsUsedUp(0.9F, content));
    EXPECT_TRUE(UsedItems::Exceeds(0.91, content));
    EXPECT_FALSE(UsedItems::IsUsedUp(0.89, content));
    // With no content at all, a use of 0 does not count as used up, although the two are equal.
    EXPECT_FALSE(UsedItems::IsUsedUp(0, UsedItems::Content(0, 1)));
    EXPECT_TRUE(UsedItems::BelowZero(-0.01, content));
    EXPECT_FALSE(UsedItems::BelowZero(-1e-9, content));
}

} // namespace
