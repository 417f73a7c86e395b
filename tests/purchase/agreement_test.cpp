// A fill-up or exchange record and the purchase list must agree whatever the
// user does: every sequence below runs the shared booking (UsedItems::Ledger)
// with the picker's rules and the record's save against a real Purchase.log,
// and checks the Used amounts in the file and the entries the record stores.

#include "purchase_fixture.h"
#include "support/RowName.h"

#include "common/files/SaveJournal.h"
#include "purchase/ItemPicker.h"

#include <QDir>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;
using purchase::ItemPicker;
using purchasetest::Purchase;

namespace
{

/// The purchase list, with the n-th booking call of a save refused.
class FailingBooking final : public UsedItemBooking
{
public:
    // Keeps a reference, so the target must outlive this object. The fixture passes `log`, a
    // member of its base class, which is built before and destroyed after `booking`.
    explicit FailingBooking(UsedItemBooking& target) : m_target(target) {}
    QString BookingFile() const override { return m_target.BookingFile(); }
    // Counts calls from 1 and refuses before the target sees the list, so a refused plan reaches
    // the real purchase list with no call at all. With two calls, `failAt` 2 raises. With a single
    // call the same 2 lies beyond the list and the plan goes through, so a row that wants a
    // failure needs at least that many bookings.
    QList<mIniFile::IniEdit> PlanBookings(const QList<UsedItems::Booking>& calls) override
    {
        if (m_failAt > 0 && m_failAt <= calls.size()) {
            Raise(UsedItems::kBookingRefused, u"refused"_s);
        }
        return m_target.PlanBookings(calls);
    }
    void BookingsWritten() override { m_target.BookingsWritten(); }
    // The value holds until the next call. save() sets it on each run, so a plain Save() after
    // Save(2) puts it back to 0 and the retry can succeed.
    void startSave(int failAt) { m_failAt = failAt; }

private:
    UsedItemBooking& m_target;
    int m_failAt = 0;
};

// One action of the user. `kind` decides which of the other fields run() reads: `uses` for the two
// picks, `failAt` for Save, `section` for DeletePurchase.
struct Step {
    enum class Kind {
        New,            ///< the form opens for a new record
        Edit,           ///< the form opens on the saved record
        Pick,           ///< a pick ended with OK: `uses` ticked, all else unticked
        CancelledPick,  ///< the same, ended with キャンセル
        Save,           ///< the save; `failAt` > 0: that booking call fails
        SaveUnwritable, ///< the bookings hold, the record cannot be written
        DeletePurchase, ///< the purchase `section` is deleted from the list meanwhile
        Cancel,         ///< the form closes without saving
    };
    Kind kind;
    // Pairs of section name and amount. They describe the whole selection after the pick, not a
    // change to the one before.
    QList<QPair<QString, float>> uses = {};
    int failAt = 0;
    QString section = {};
};

// These small makers let a table row read as a list of user actions. Fields that a kind does not
// read keep their defaults.
Step New()
{
    return {Step::Kind::New};
}
Step Edit()
{
    return {Step::Kind::Edit};
}
Step Pick(QList<QPair<QString, float>> uses)
{
    return {Step::Kind::Pick, std::move(uses)};
}
Step CancelledPick(QList<QPair<QString, float>> uses)
{
    return {Step::Kind::CancelledPick, std::move(uses)};
}
Step Save(int failAt = 0)
{
    return {Step::Kind::Save, {}, failAt};
}
Step SaveUnwritable()
{
    return {Step::Kind::SaveUnwritable};
}
Step Delete(const QString& section)
{
    return {Step::Kind::DeletePurchase, {}, 0, section};
}
Step Cancel()
{
    return {Step::Kind::Cancel};
}

// One sequence and the state expected after its last step. `used` may be shorter than three: the
// row that deletes P3 lists two amounts, because the test compares just as many sections as it
// finds here.
struct AgreementCase {
    // Becomes part of the gtest name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<Step> steps;
    /// Used of P1, P2 (used 50 by another record throughout) and P3 at the end.
    std::vector<const char16_t*> used;
    /// "section use" of each entry the record stores.
    QStringList entries;
};
// gtest finds this through the argument's namespace when it prints a parameter, so it has to stay
// beside AgreementCase.
void PrintTo(const AgreementCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class AgreementTest : public purchasetest::PurchaseLogTest,
                      public ::testing::WithParamInterface<AgreementCase>
{
protected:
    void SetUp() override
    {
        PurchaseLogTest::SetUp();
        // Contents are 300, 300 and 100 with number 1. The amounts in the table stay within them
        // (at most 200 of P1 and 40 of P3), so a refusal comes from the failure a step sets up and
        // not from an exceeded content.
        writeLog(Purchase(u"P1"_s, u"添加剤1"_s, u"300"_s, u"1"_s, u"0"_s, u"2009/01/01"_s) +
                 Purchase(u"P2"_s, u"添加剤2"_s, u"300"_s, u"1"_s, u"50"_s, u"2009/01/02"_s) +
                 Purchase(u"P3"_s, u"添加剤3"_s, u"100"_s, u"1"_s, u"0"_s, u"2009/01/03"_s));
        load();
    }

    /// The form's picker, as the caller contract drives it.
    void pick(const QList<QPair<QString, float>>& uses, bool cancel)
    {
        // The picker itself says whether its items must be loaded for this record. MarkStored
        // comes after Load, with the entries as they stood when the form opened rather than those
        // of the latest pick.
        if (picker.NeedsLoad(editString)) {
            picker.Load(log, ItemPicker::kFuelAdditive);
            picker.MarkStored(editString);
        }
        // Visits each item, not just the wanted ones, so that what an earlier pick ticked is
        // cleared. After a pick of P1 and P3, a pick of P3 alone unticks P1.
        for (int32_t i = 0; i < picker.ItemCount(); ++i) {
            const QString section = picker.Item(i).Section;
            const auto wanted = std::find_if(uses.cbegin(), uses.cend(), [&](const QPair<QString, float>& u) {
                return u.first == section;
            });
            if (wanted == uses.cend()) {
                picker.Tick(i, false);
                continue;
            }
            // A returned value is a refusal. The ASSERT leaves pick() only: the failure is
            // recorded, but run() and the remaining steps go on.
            ASSERT_FALSE(picker.Tick(i, true).has_value());
            ASSERT_FALSE(picker.SetUse(i, QString::number(static_cast<double>(wanted->second))).has_value());
        }
        // Returns before TakePick, so the ledger still holds the pick accepted before. In
        // CancelledPickBooksNothing the save therefore books P1 100 and nothing of P3.
        if (cancel) {
            picker.CancelPick();
            return;
        }
        ASSERT_FALSE(picker.Accept().has_value());
        ledger.TakePick(picker.Candidates());
    }

    /// The record's save as the forms make it: its key and the bookings in
    /// one transaction.
    void save(int failAt, bool writable)
    {
        booking.startSave(failAt);
        const QString recordFile = path(u"Data/Car/Mileage.log"_s);
        // A directory in the place of the record file makes that write fail while the bookings can
        // still be planned. This needs a sequence in which no earlier save has created the file,
        // as in the one row that uses it.
        if (!writable) {
            QDir().mkpath(recordFile);
        }
        try {
            SaveJournal::Transaction tx(path(u"Data/Car"_s));
            // Planning comes before the record's edit and before Commit. A refused booking raises
            // here, so control jumps to the catch with nothing committed for either file.
            UsedItems::SaveBookings bookings = UsedItems::SaveBookings::Plan({&ledger}, &booking, tx);
            tx.EditIni(recordFile, {{u"R"_s, u"K"_s, u"1"_s}});
            // The ledger learns of the bookings only after the commit succeeded. If Written() ran
            // after a failed commit, a retry would take amounts for booked that are not in the
            // file.
            if (tx.Commit()) {
                bookings.Written();
                // Without a pick the record keeps the entries it had. The copy is made inside the
                // commit branch, so `record` stands for what is on disk and not for what the form
                // shows.
                if (ledger.HasPick()) {
                    record = ledger.Entries();
                }
            }
        } catch (const VbError&) {
            // The form shows its message and stays open.
        }
        // Removes the directory made above, so that the path is free again for a later step.
        if (!writable) {
            QDir(recordFile).removeRecursively();
        }
    }

    void run(const Step& s)
    {
        switch (s.kind) {
        case Step::Kind::New:
        case Step::Kind::Edit:
            // A new form: its own ledger and picker.
            ledger = UsedItems::Ledger();
            picker = ItemPicker();
            // The picker gets the stored entries as one text joined with `$$`, the ledger gets the
            // same entries as a list. Both must come from `record`, or the picker would show other
            // amounts than the ledger starts from.
            editString = s.kind == Step::Kind::Edit ? record.join(u"$$"_s) : QString();
            ledger.StartFrom(s.kind == Step::Kind::Edit ? record : QStringList());
            break;
        case Step::Kind::Pick:
        case Step::Kind::CancelledPick:
            pick(s.uses, s.kind == Step::Kind::CancelledPick);
            break;
        case Step::Kind::Save:
            save(s.failAt, true);
            break;
        case Step::Kind::SaveUnwritable:
            save(0, false);
            break;
        case Step::Kind::DeletePurchase:
            // Deletes in the file and loads the log again, but leaves the ledger alone. Its pick
            // still names the deleted section, and the next save has to be refused for it.
            ASSERT_EQ(mIniFile::Ini_DelSection(s.section, logFile()), 1);
            load();
            break;
        // Nothing to undo: bookings are written in save() and not while picking. Ledger and picker
        // are replaced when the next form opens.
        case Step::Kind::Cancel:
            break;
        }
    }

    // Turns an entry into "section amount", for example "P1 100", so that the table need not spell
    // out the stored format. An entry that BookedUse cannot read is passed on whole and then shows
    // up in the comparison.
    QStringList recordUses() const
    {
        QStringList uses;
        for (const QString& entry : record) {
            const auto use = BookedUse(entry);
            uses << (use ? use->first + u' ' + QString::number(static_cast<double>(use->second)) : entry);
        }
        return uses;
    }

    // Wraps the fixture's own log, so bookings that are not refused change the file that stored()
    // reads.
    FailingBooking booking{log};
    UsedItems::Ledger ledger;
    ItemPicker picker;
    QString editString;
    QStringList record; ///< the entries the saved record stores
};

// Compares after the last step only. States in between are covered by rows that end earlier, such
// as the one that stops right after Save(2).
TEST_P(AgreementTest, RecordAndPurchaseListAgree)
{
    const AgreementCase& c = GetParam();
    for (const Step& s : c.steps) {
        run(s);
    }
    const QStringList sections{u"P1"_s, u"P2"_s, u"P3"_s};
    for (size_t i = 0; i < c.used.size(); ++i) {
        EXPECT_EQ(stored(sections.at(static_cast<qsizetype>(i)), u"Used"_s), QString::fromUtf16(c.used[i]))
            << sections.at(static_cast<qsizetype>(i)).toStdString();
    }
    EXPECT_EQ(recordUses(), c.entries);
}

using U = QList<QPair<QString, float>>;
// The end amounts show whether a difference or a full amount was booked. Changing P1 from 100 to
// 150 must end at 150; booking the new amount on top would give 250. In the failing edit, P1 100
// to 150 and P3 30 to 10 are two bookings and the second is refused, so the file must still read
// 100 and 30. The retry then gives 150 and 10, and one more save leaves them there.
INSTANTIATE_TEST_SUITE_P(
    Sequences, AgreementTest,
    ::testing::Values(AgreementCase{"SaveBooksEachPickOnce",
                                    {New(), Pick(U{{u"P1"_s, 100}, {u"P3"_s, 30}}), Save(), Save()},
                                    {u"100", u"50", u"30"},
                                    {u"P1 100"_s, u"P3 30"_s}},
                      AgreementCase{"FailureAtTheSecondTakesTheFirstBack",
                                    {New(), Pick(U{{u"P1"_s, 100}, {u"P3"_s, 30}}), Save(2)},
                                    {u"0", u"50", u"0"},
                                    {}},
                      AgreementCase{"FailedThenCancelledLeavesNothingBooked",
                                    {New(), Pick(U{{u"P1"_s, 100}, {u"P3"_s, 30}}), Save(2), Cancel()},
                                    {u"0", u"50", u"0"},
                                    {}},
                      AgreementCase{"FailedThenRetriedBooksOnce",
                                    {New(), Pick(U{{u"P1"_s, 100}, {u"P3"_s, 30}}), Save(2), Save()},
                                    {u"100", u"50", u"30"},
                                    {u"P1 100"_s, u"P3 30"_s}},
                      AgreementCase{"FailedThenPickedAgainBooksTheNewPick",
                                    {New(), Pick(U{{u"P1"_s, 100}, {u"P3"_s, 30}}), Save(2),
                                     Pick(U{{u"P3"_s, 40}}), Save()},
                                    {u"0", u"50", u"40"},
                                    {u"P3 40"_s}},
                      AgreementCase{"CancelledPickBooksNothing",
                                    {New(), Pick(U{{u"P1"_s, 100}}), CancelledPick(U{{u"P3"_s, 30}}), Save()},
                                    {u"100", u"50", u"0"},
                                    {u"P1 100"_s}},
                      AgreementCase{"UnwritableRecordTakesItsBookingsBack",
                                    {New(), Pick(U{{u"P1"_s, 100}}), SaveUnwritable()},
                                    {u"0", u"50", u"0"},
                                    {}},
                      AgreementCase{"EditChangingAnAmountBooksTheDifference",
                                    {New(), Pick(U{{u"P1"_s, 100}}), Save(), Cancel(), Edit(),
                                     Pick(U{{u"P1"_s, 150}}), Save()},
                                    {u"150", u"50", u"0"},
                                    {u"P1 150"_s}},
                      AgreementCase{"EditUntickingTakesTheBookedAmountBack",
                                    {New(), Pick(U{{u"P1"_s, 100}, {u"P3"_s, 30}}), Save(), Edit(),
                                     Pick(U{{u"P3"_s, 30}}), Save()},
                                    {u"0", u"50", u"30"},
                                    {u"P3 30"_s}},
                      AgreementCase{"EditFailingMidwayKeepsTheStoredEntries",
                                    {New(), Pick(U{{u"P1"_s, 100}, {u"P3"_s, 30}}), Save(), Edit(),
                                     Pick(U{{u"P1"_s, 150}, {u"P3"_s, 10}}), Save(2), Cancel()},
                                    {u"100", u"50", u"30"},
                                    {u"P1 100"_s, u"P3 30"_s}},
                      AgreementCase{"EditFailedThenRetriedBooksTheChangesOnce",
                                    {New(), Pick(U{{u"P1"_s, 100}, {u"P3"_s, 30}}), Save(), Edit(),
                                     Pick(U{{u"P1"_s, 150}, {u"P3"_s, 10}}), Save(2), Save(), Save()},
                                    {u"150", u"50", u"10"},
                                    {u"P1 150"_s, u"P3 10"_s}},
                      AgreementCase{
                          "EditCancelledKeepsWhatWasBooked",
                          {New(), Pick(U{{u"P1"_s, 100}}), Save(), Edit(), Pick(U{{u"P1"_s, 200}}), Cancel()},
                          {u"100", u"50", u"0"},
                          {u"P1 100"_s}},
                      AgreementCase{"PurchaseDeletedBeforeTheSaveRefusesAndTakesBack",
                                    {New(), Pick(U{{u"P1"_s, 100}, {u"P3"_s, 30}}), Delete(u"P3"_s), Save(),
                                     Pick(U{{u"P1"_s, 100}}), Save()},
                                    {u"100", u"50"},
                                    {u"P1 100"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
