// Two writers of one vehicle at once: two program folders on the same data
// folder (two instances), and a writer that takes no lock (a copy from a
// Windows machine on a share, a sync client, a hand edit). Each program
// saves in a loop in a child of its own; afterwards every record of both is
// there whole, and every purchase's Used is what the records book of it.

#include "BookingSaves.h"

#include "support/ChildProcesses.h"
#include "support/RecordText.h"
#include "support/RecordingUi.h"
#include "support/TestEnv.h"

#include "common/files/AtomicFile.h"
#include "common/files/SaveJournal.h"
#include "common/files/SaveNotice.h"
#include "common/ini/IniCache.h"
#include "common/ini/mIniFile.h"
#include "common/text/Clock.h"
#include "common/text/mFormat.h"
#include "fuellog/FillUp.h"
#include "fuellog/RecordLog.h"
#include "notes/NoteForm.h"
#include "purchase/PurchaseForm.h"
#include "purchase/PurchaseLog.h"
#include "shell/UsedItem.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

using namespace Qt::StringLiterals;
using namespace bookings;

namespace
{

/// Saves of each kind each program makes.
constexpr int kSaves = 30;
/// A save refused (the other held the folder too long on a loaded machine)
/// is made again, as the driver would, this often at most.
constexpr int kTries = 20;

class TwoProgramsOneVehicle : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        QDir().mkpath(vehicle());
        testsupport::writeCp932(car(), u"[SPEC]\n"_s);
        testsupport::writeCp932(vehicle(u"Purchase.log"_s), Purchase(u"P1"_s, u"燃料添加剤"_s) +
                                                                Purchase(u"P2"_s, u"燃料添加剤"_s) +
                                                                Purchase(u"P3"_s, u"燃料添加剤"_s));
    }
    void TearDown() override
    {
        Clock::setFixed(QDateTime());
        ProgramFolderTest::TearDown();
    }

    QString vehicle(const QString& name = {}) const
    {
        return name.isEmpty() ? path(u"Data/Car"_s) : path(u"Data/Car/"_s + name);
    }
    QString car() const { return vehicle(u"Car.rvd"_s); }

    /// Runs `save` until it goes through; false when it was refused every time.
    static bool saved(const std::function<void()>& save, int& refused)
    {
        for (int t = 0; t < kTries; ++t) {
            try {
                save();
                return true;
            } catch (...) {
                ++refused;
            }
        }
        return false;
    }
};

/// The figures of a run, for the output.
struct Figures {
    int saves = 0;
    int losses = 0;
    int disagreements = 0;
};

/// The fill-up of program `c`'s save `i`: memo, and the additive it books.
QString fillUpMemo(int c, int i)
{
    return u"c"_s + QString::number(c) + u'-' + QString::number(i);
}
QString additiveOf(int c, int i)
{
    return kAdditives.at((c + i) % kAdditives.size());
}

TEST_F(TwoProgramsOneVehicle, TwoProgramsSavingAtOnceLoseNoRecordAndEveryBookingAgrees)
{
    // Both save in the same second, all the time: every new record of one
    // takes the name the other's just took, unless the name is chosen
    // against the log as it is under the lock.
    Clock::setFixed(QDateTime(kToday, QTime(12, 0, 0)));
    const std::vector<testsupport::ChildEnd> ends =
        testsupport::RunTogether(2, [&](int c, std::string& report) {
            // A program of its own: nothing cached from the parent.
            IniCache::clear();
            int refused = 0;
            int failed = 0;
            for (int i = 0; i < kSaves; ++i) {
                const QString memo = fillUpMemo(c, i);
                failed += saved(
                              [&] {
                                  newFillUp(car(), memo, {{additiveOf(c, i), 1 + i % 3}});
                              },
                              refused)
                              ? 0
                              : 1;
                failed += saved([&] { newPurchase(car(), u"商品"_s + memo); }, refused) ? 0 : 1;
                failed += saved([&] { newNote(car(), u"作業"_s + memo); }, refused) ? 0 : 1;
            }
            report += "program " + std::to_string(c) + ": refused " + std::to_string(refused) +
                      ", given up " + std::to_string(failed) + "\n";
            return failed == 0 ? 0 : 1;
        });
    for (const testsupport::ChildEnd& end : ends) {
        std::printf("%s", end.report.c_str());
        EXPECT_TRUE(end.ok()) << end.report;
    }

    IniCache::clear();
    Figures f;
    f.saves = 2 * 3 * kSaves;
    const QString mileage = vehicle(u"Mileage.log"_s);
    const QString purchases = vehicle(u"Purchase.log"_s);
    const QString notes = vehicle(u"Note.log"_s);
    // Every record of both programs, each once, whole.
    QSet<QString> memos;
    QHash<QString, double> booked;
    for (const QString& s : RecordLog::Load(mileage).sections) {
        memos << Ini_GetString(s, u"Memo"_s, {}, mileage);
        const std::optional<std::pair<QString, float>> use =
            BookedUse(Ini_GetString(s, u"FuelAdd1"_s, {}, mileage));
        if (use) {
            booked[use->first] += use->second;
        }
    }
    QSet<QString> goods;
    for (const QString& s : RecordLog::Load(purchases).sections) {
        goods << Ini_GetString(s, u"Goods"_s, {}, purchases);
    }
    QSet<QString> contents;
    for (const QString& s : RecordLog::Load(notes).sections) {
        contents << Ini_GetString(s, u"Content"_s, {}, notes);
    }
    QHash<QString, double> expectedUse;
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kSaves; ++i) {
            const QString memo = fillUpMemo(c, i);
            f.losses += memos.contains(memo) ? 0 : 1;
            f.losses += goods.contains(u"商品"_s + memo) ? 0 : 1;
            f.losses += contents.contains(u"作業"_s + memo) ? 0 : 1;
            expectedUse[additiveOf(c, i)] += 1 + i % 3;
        }
    }
    f.losses += static_cast<int>(RecordLog::Load(mileage).sections.size() != 2 * kSaves);
    for (const QString& p : kAdditives) {
        const double used = mFormat::ParseNumber(Ini_GetString(p, u"Used"_s, u"?"_s, purchases)).value_or(-1);
        // What the records book, and what the programs booked.
        if (used != booked.value(p) || used != expectedUse.value(p)) {
            ++f.disagreements;
            ADD_FAILURE() << p.toStdString() << ": Used " << used << ", the records book " << booked.value(p)
                          << ", the programs booked " << expectedUse.value(p);
        }
    }
    std::printf("saves %d, losses %d, disagreements %d\n", f.saves, f.losses, f.disagreements);
    RecordProperty("saves", f.saves);
    RecordProperty("losses", f.losses);
    RecordProperty("disagreements", f.disagreements);
    EXPECT_EQ(f.losses, 0);
    EXPECT_EQ(f.disagreements, 0);
    EXPECT_FALSE(QFileInfo::exists(vehicle(SaveJournal::kFileName)));
    EXPECT_TRUE(testsupport::leftoverTemps(vehicle()).isEmpty());
}

/// Replaces the file as a writer that takes no lock does: its whole new
/// content written beside it and renamed over it.
void replaceUnlocked(const QString& file, const QByteArray& content)
{
    const QString temp = file + u".hand"_s;
    testsupport::writeBytes(temp, content);
    ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData());
}

TEST_F(TwoProgramsOneVehicle, AWriterWithoutTheLockIsNeverReplacedByABooking)
{
    // A large purchase list (lines before its first record, which every
    // save keeps), so that a booking's read and its rename lie far apart.
    QByteArray padding;
    while (padding.size() < 3 * 1024 * 1024) {
        padding += "; " + QByteArray(96, 'x') + "\r\n";
    }
    const QString purchases = vehicle(u"Purchase.log"_s);
    testsupport::writeBytes(purchases, padding + testsupport::readBytes(purchases));
    constexpr int kHandEdits = 300;
    constexpr int kBookings = 20;
    const QString handDone = path(u"hand.done"_s);
    const std::vector<testsupport::ChildEnd> ends =
        testsupport::RunTogether(2, [&](int c, std::string& report) {
            IniCache::clear();
            if (c == 0) {
                // The other writer: each edit read from the file as it is and
                // written over it, without the lock.
                for (int k = 1; k <= kHandEdits; ++k) {
                    replaceUnlocked(purchases, testsupport::readBytes(purchases) + "[Hand" +
                                                   QByteArray::number(k) + "]\r\nK=1\r\n");
                }
                testsupport::writeBytes(handDone, "done");
                return 0;
            }
            int refused = 0;
            int made = 0;
            // Bookings all the while the other writer edits, and until kBookings
            // went through; one the other kept changing the file under is
            // refused and made again.
            for (int attempt = 0; (made < kBookings || !QFileInfo::exists(handDone)) && attempt < 20000;
                 ++attempt) {
                try {
                    newFillUp(car(), fillUpMemo(c, made), {{additiveOf(c, made), 1}});
                    ++made;
                } catch (...) {
                    ++refused;
                }
            }
            report += "bookings " + std::to_string(made) + ", refused " + std::to_string(refused) + "\n";
            return made >= kBookings ? 0 : 1;
        });
    for (const testsupport::ChildEnd& end : ends) {
        std::printf("%s", end.report.c_str());
        EXPECT_TRUE(end.ok()) << end.report;
    }
    IniCache::clear();
    int lost = 0;
    for (int k = 1; k <= kHandEdits; ++k) {
        lost += Ini_GetString(u"Hand"_s + QString::number(k), u"K"_s, {}, purchases) == u"1"_s ? 0 : 1;
    }
    std::printf("edits without the lock %d, lost %d\n", kHandEdits, lost);
    RecordProperty("handEdits", kHandEdits);
    RecordProperty("handEditsLost", lost);
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(testsupport::readBytes(purchases).startsWith(padding));
}

/// The purchase P1, ticked with 2 of it, as a pick leaves it.
UsedItemRecord pickedP1()
{
    UsedItemRecord r;
    r.Section = u"P1"_s;
    r.Use = 2;
    r.Checked = true;
    return r;
}

/// A purchase list whose bookings are worked out from the file through the
/// INI layer, as the real one's are; the first time they are worked out
/// under the save's lock, another writer replaces the file without it.
class InterruptedBooking final : public UsedItemBooking
{
public:
    InterruptedBooking(QString file, QByteArray handEdit)
        : m_file(std::move(file)), m_edit(std::move(handEdit))
    {
    }
    QString BookingFile() const override { return m_file; }
    QList<mIniFile::IniEdit> PlanBookings(const QList<UsedItems::Booking>& calls) override
    {
        ++calls_;
        const QString used = Ini_GetString(calls.first().section, u"Used"_s, u"0"_s, m_file);
        if (calls_ == 2) {
            // Between the save's read and its rename.
            replaceUnlocked(m_file, testsupport::readBytes(m_file) + m_edit);
        }
        return {{calls.first().section, u"Used"_s,
                 mFormat::SingleToText(mFormat::TextToSingle(used) + calls.first().use)}};
    }
    void BookingsWritten() override {}
    int calls_ = 0;

private:
    QString m_file;
    QByteArray m_edit;
};

TEST_F(TwoProgramsOneVehicle, AFileReplacedWithoutTheLockBeforeTheRenameIsReadAgainAndTheBookingMadeOnIt)
{
    const QString purchases = vehicle(u"Purchase.log"_s);
    const QString mileage = vehicle(u"Mileage.log"_s);
    Ini_SetString(u"P1"_s, u"Used"_s, u"5"_s, purchases);
    InterruptedBooking list(purchases, "[Hand]\r\nK=1\r\n");
    const UsedItemRecord r = pickedP1();
    UsedItems::Ledger ledger;
    ledger.TakePick({r});
    SaveJournal::Transaction save(vehicle());
    UsedItems::SaveBookings bookings = UsedItems::SaveBookings::Plan({&ledger}, &list, save);
    save.EditIni(mileage, {{u"R1"_s, u"FuelAdd1"_s, UsedItemEntry(r)}});
    ASSERT_TRUE(save.Commit()) << save.error().toStdString();
    IniCache::clear();
    // The other writer's edit stays, and the booking is made on the file it left.
    EXPECT_EQ(Ini_GetString(u"Hand"_s, u"K"_s, {}, purchases), u"1"_s);
    EXPECT_EQ(Ini_GetString(u"P1"_s, u"Used"_s, {}, purchases), u"7"_s);
    EXPECT_EQ(Ini_GetString(u"R1"_s, u"FuelAdd1"_s, {}, mileage), UsedItemEntry(r));
    // Refused early, worked out under the lock, and again after the change.
    EXPECT_EQ(list.calls_, 3);
    EXPECT_FALSE(QFileInfo::exists(vehicle(SaveJournal::kFileName)));
}

// ---------------------------------------------------------------- a name taken meanwhile

/// A purchase list that books nothing but lets another program save a
/// record into `log` when the save first asks it (before its lock).
class OtherProgramSaves final : public UsedItemBooking
{
public:
    OtherProgramSaves(QString purchases, std::function<void()> otherSave)
        : m_file(std::move(purchases)), m_otherSave(std::move(otherSave))
    {
    }
    QString BookingFile() const override { return m_file; }
    QList<mIniFile::IniEdit> PlanBookings(const QList<UsedItems::Booking>& calls) override
    {
        if (m_otherSave) {
            std::exchange(m_otherSave, {})();
        }
        const QString used = Ini_GetString(calls.first().section, u"Used"_s, u"0"_s, m_file);
        return {{calls.first().section, u"Used"_s,
                 mFormat::SingleToText(mFormat::TextToSingle(used) + calls.first().use)}};
    }
    void BookingsWritten() override {}

private:
    QString m_file;
    std::function<void()> m_otherSave;
};

TEST_F(TwoProgramsOneVehicle, ANewRecordIsNamedAgainstTheLogAsItIsWhenItIsWritten)
{
    // Another program saves a record of each log in the same second, after
    // this one's form has worked out its record and before it writes it.
    const QDateTime now(kToday, QTime(12, 0, 0));
    const QString taken = mFormat::SectionName(now);
    const QString next = mFormat::SectionName(now.addSecs(1));
    const QString mileage = vehicle(u"Mileage.log"_s);
    const QString purchases = vehicle(u"Purchase.log"_s);
    const QString notes = vehicle(u"Note.log"_s);
    const auto theirs = [&](const QString& file, const QString& key) {
        Ini_SetString(taken, key, u"theirs"_s, file);
    };

    // The fill-up and its booking.
    OtherProgramSaves list(purchases, [&] { theirs(mileage, u"Memo"_s); });
    const UsedItemRecord r = pickedP1();
    UsedItems::Ledger ledger;
    ledger.TakePick({r});
    const fuellog::FillUp::Input in = newFillUpInput(u"mine"_s, ledger.Candidates());
    const fuellog::FillUp::LogState state = emptyLog();
    LoadedRecord none;
    const QString written = SaveTellingNotice([&](QString& notice) {
        return fuellog::FillUp::Write(fuellog::FillUp::BuildSave(in, QString(), state), mileage, ledger,
                                      &list, none, notice, now);
    });
    EXPECT_EQ(written, next);
    EXPECT_EQ(Ini_GetString(taken, u"Memo"_s, {}, mileage), u"theirs"_s);
    EXPECT_TRUE(Ini_GetString(taken, u"FuelAdd1"_s, {}, mileage).isEmpty());
    EXPECT_EQ(Ini_GetString(next, u"Memo"_s, {}, mileage), u"mine"_s);
    EXPECT_EQ(BookedUse(Ini_GetString(next, u"FuelAdd1"_s, {}, mileage))->first, u"P1"_s);
    EXPECT_EQ(Ini_GetString(u"P1"_s, u"Used"_s, {}, purchases), u"2"_s);

    // A purchase and a note, saved as their forms save a new record.
    struct Log {
        QString file;
        std::function<QList<mIniFile::IniEdit>(const QString&)> build;
    };
    const purchase::Form::Input p = purchaseInput(u"mine"_s);
    const notes::Form::Input n = noteInput(u"mine"_s);
    const Log logs[] = {
        {purchases, [&](const QString& section) { return purchase::Form::BuildSave(p, section); }},
        {notes, [&](const QString& section) { return notes::Form::BuildSave(n, section); }},
    };
    for (const Log& log : logs) {
        SCOPED_TRACE(log.file.toStdString());
        RecordLog::SaveState saveState;
        bool otherSaved = false;
        const QString section = RecordLog::SaveRecord(
            log.file, false, QString(), saveState, now,
            [&](const QString& s) {
                if (!std::exchange(otherSaved, true)) {
                    theirs(log.file, u"Memo"_s);
                }
                return log.build(s);
            },
            [] {});
        EXPECT_EQ(section, next);
        EXPECT_EQ(saveState.savedSection, next);
        EXPECT_EQ(Ini_GetString(taken, u"Memo"_s, {}, log.file), u"theirs"_s);
        EXPECT_EQ(RecordLog::Load(log.file).sections.count(taken), 1);
        EXPECT_TRUE(RecordLog::Load(log.file).sections.contains(next));
    }
}

} // namespace
