/*
 * Checks that logs read ahead at start never stand in for newer ones on disk. The fixture writes
 * one record to each of the fuel, purchase and note logs, and the test lets the read-ahead finish
 * before it leaves the logs alone, rewrites them or swaps them. Only then does it load the window
 * and compare row counts and an odometer value with the files. Finally it destroys the window and
 * checks that the logs still hold the same bytes.
 */
#include "fuellog/tab_fixture.h"

#include "common/startup/ReadAhead.h"
#include "common/text/cp932.h"
#include "notes/ui/RegisterNotesBook.h"
#include "notes/ui/cNote.h"
#include "purchase/ui/RegisterPurchaseBook.h"
#include "purchase/ui/cPurchase.h"

#include <QFile>
#include <QThread>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace
{

/// How the logs change between the start's read-ahead and the window.
enum class Change { None, InPlace, Replaced };

struct ChangeRow {
    std::string name;
    Change change;
};
// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of ChangeRow;
// failures then show the row's name.
void PrintTo(const ChangeRow& row, std::ostream* os)
{
    *os << row.name;
}

/// The last vehicle opened, read ahead at start as the program does while
/// the web engine starts, then shown in the main window.
class StartReadAhead : public tabtest::TabTest, public ::testing::WithParamInterface<ChangeRow>
{
protected:
    void SetUp() override
    {
        TabTest::SetUp();
        RegisterPurchaseBook();
        RegisterNotesBook();
        // ReadAheadAtStart takes no argument, so the vehicle has to be named here before the test
        // calls it.
        testsupport::writeCp932(path(u"Rovana.ini"_s), u"[History]\r\nFile1=.\\Data\\Car\\Car.rvd\r\n"_s);
        for (const QString& log : logs()) {
            testsupport::writeCp932(log, records(log, 1));
        }
    }
    void TearDown() override
    {
        ReadAhead::settle();
        TabTest::TearDown();
    }

    // The order matters: the test pairs these paths by index with the bytes it saved.
    std::vector<QString> logs() const
    {
        return {logFile(), path(u"Data/Car/Purchase.log"_s), path(u"Data/Car/Note.log"_s)};
    }
    /// `count` records of the log, as the books write them.
    QString records(const QString& log, int count) const
    {
        QString text;
        for (int i = 1; i <= count; ++i) {
            // The single padding zero gives valid dates for counts up to 9 only; record 2 falls on
            // 2009/01/02.
            const QString day = u"2009/01/0"_s + QString::number(i);
            const QString n = QString::number(i);
            if (log == logFile()) {
                text +=
                    record(u"m"_s + n, day, QString::number(10000 + 400 * i), u"400"_s, u"30"_s, u"3900"_s);
            } else if (log.endsWith(u"Purchase.log"_s)) {
                text += u"[p"_s + n + u"]\r\nDate="_s + day +
                        u"\r\nCategory=ケミカル\r\nSubCategory=燃料添加剤\r\nMaker=ワコーズ\r\nGoods="
                        u"フューエルワン\r\n"
                        u"Quantity=300\r\nUnit=ml\r\nPrice=1800\r\nNumber=1\r\nUsed=0\r\n"_s;
            } else {
                text += u"[n"_s + n + u"]\r\nDate="_s + day +
                        u"\r\nAssortment=オイル\r\nContent=交換\r\nPlace=市内店\r\nPrice=300\r\nOD=12000\r\n"
                        u"PhotoNum=0\r\n"_s;
            }
        }
        return text;
    }
    // Grows the log from one record to two. The first comes out identical, as records() depends
    // only on the log and the number.
    void change(const QString& log) const
    {
        const QByteArray bytes = cp932::encode(records(log, 2));
        if (GetParam().change == Change::InPlace) {
            // Truncating keeps the same file under the name; the buffered bytes are flushed when
            // `file` closes at the end of this block.
            QFile file(log);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(bytes), bytes.size());
        } else {
            // The new file is written beside the log and then renamed over it, so the name leads
            // to a different file. QFile::rename would refuse an existing target, hence the C
            // function.
            testsupport::writeBytes(log + u".new"_s, bytes);
            ASSERT_EQ(
                ::rename(QFile::encodeName(log + u".new"_s).constData(), QFile::encodeName(log).constData()),
                0);
        }
    }
    // Counts what the window lists, so it needs load() first and must run before the window is
    // reset.
    int rows(const QString& log) const
    {
        if (log == logFile()) {
            return list()->topLevelItemCount();
        }
        if (log.endsWith(u"Purchase.log"_s)) {
            return dynamic_cast<cPurchase*>(mRovana::gobjPurchase.get())->lvwPurchase()->topLevelItemCount();
        }
        return dynamic_cast<cNote*>(mRovana::gobjNote.get())->lvwNote()->topLevelItemCount();
    }
};

TEST_P(StartReadAhead, TheWindowShowsTheLogsAsTheyAreWhenItOpens)
{
    // Settled, so the read-ahead is kept on the strength of the files' stamps.
    const std::vector<QString> files = logs();
    ASSERT_TRUE(testsupport::waitUntilSettled(QStringList(files.cbegin(), files.cend())));
    mRovana::ReadAheadAtStart();
    // Without this wait the read-ahead could pick up the changed logs, and the changed cases would
    // prove nothing.
    ReadAhead::wait();
    const bool changed = GetParam().change != Change::None;
    std::vector<QByteArray> before;
    for (const QString& log : logs()) {
        if (changed) {
            change(log);
        }
        // Taken after the change, so the last check compares with what the window was given to
        // open.
        before.push_back(testsupport::readBytes(log));
    }
    load();
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    for (const QString& log : logs()) {
        EXPECT_EQ(rows(log), changed ? 2 : 1) << log.toStdString();
    }
    // The last record's odometer, by zero-based index: 10000 + 400 * 1 = 10400 unchanged, 10000 +
    // 400 * 2 = 10800 with the second record.
    EXPECT_EQ(mRovana::gobjMileage->Od(changed ? 1 : 0), changed ? 10800 : 10400);
    window.reset();
    for (size_t i = 0; i < logs().size(); ++i) {
        EXPECT_EQ(testsupport::readBytes(logs()[i]), before[i]) << logs()[i].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, StartReadAhead,
                         ::testing::Values(ChangeRow{"Unchanged", Change::None},
                                           ChangeRow{"ChangedInPlace", Change::InPlace},
                                           ChangeRow{"Replaced", Change::Replaced}),
                         [](const auto& info) { return info.param.name; });

} // namespace
