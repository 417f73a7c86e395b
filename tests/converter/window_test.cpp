/*
 * Drives the converter's window as a user would, with clicks, keys and close events, and reads the
 * results from its boxes, the disk and the recorded messages. The window is told it lives in
 * tool/Vantorm, so the default destination and the main program are looked for two levels up.
 * Answers to folder pickers and message boxes are queued in `ui` before the action that opens
 * them, and `ui` records what was shown. Starting the main program goes to a callback that only
 * notes the path in `started`.
 */
#include "ConverterFixture.h"
#include "common/files/ProgramFolder.h"
#include "converter/ui/fVantorm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using platform::MsgResult;

namespace
{

/// The window of a converter placed at "<program folder>/tool/Vantorm".
class WindowTest : public ConverterTest
{
protected:
    // The base SetUp comes first because path() and `ui` depend on the fixture, and the tool
    // folder has to exist before the window is given its place.
    void SetUp() override
    {
        ConverterTest::SetUp();
        SetAppTitle(u"Vantorm"_s); // as the converter's main sets it
        QDir().mkpath(path(u"tool/Vantorm"_s));
        window = std::make_unique<fVantorm>(path(u"tool/Vantorm"_s), u"1.0"_s,
                                            [this](const QString& program, const QStringList& args) {
                                                // Returning true tells the window that the program
                                                // was started, though nothing is launched.
                                                started.append(program);
                                                EXPECT_TRUE(args.isEmpty());
                                                return true;
                                            });
        window->show();
    }
    void TearDown() override
    {
        // The window goes before the fixture it works with, so nothing in it outlives the folders
        // and the recorded interface.
        window.reset();
        ConverterTest::TearDown();
    }
    template <class W> W* find(const QString& name) const
    {
        // Widgets are found by object name, so renaming one in the window breaks these tests.
        // EXPECT is used because ASSERT cannot stand in a function that returns a value.
        W* w = window->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // toPlainText separates lines with a bare newline although status lines end in CR LF, so
    // callers split on '\n'.
    QString statusText() const { return find<QPlainTextEdit>(u"txtStatus"_s)->toPlainText(); }

    std::unique_ptr<fVantorm> window;
    QStringList started;
};

TEST_F(WindowTest, OpensWithItsDefaults)
{
    EXPECT_EQ(window->windowTitle(), u"RovanaVantorm  v1.0"_s);
    EXPECT_EQ(find<QLineEdit>(u"txtDataFolder0"_s)->text(), QString());
    // From <program folder>/tool/Vantorm, two levels up and then Data.
    EXPECT_EQ(window->destinationFolder(), path(u"Data"_s));
    EXPECT_TRUE(
        statusText().startsWith(u"Rovana 0.7x系のログをRovana 1.00系のログに変換するツールです。\n\n"_s));
    EXPECT_TRUE(statusText().contains(u"「参照」"_s));
    for (const QString& name : {u"chkSpec"_s, u"chkMileage"_s, u"chkExchange"_s, u"chkNote"_s}) {
        EXPECT_FALSE(find<QCheckBox>(name)->isChecked()) << name.toStdString();
    }
    // Being the default button is what lets Enter in a folder box start the run.
    EXPECT_TRUE(find<QPushButton>(u"cmdLogChange"_s)->isDefault());
    // The program's own icon, in the sizes the desktop asks for.
    ASSERT_FALSE(window->windowIcon().isNull());
    EXPECT_FALSE(window->windowIcon().availableSizes().isEmpty());
    EXPECT_FALSE(window->windowIcon().pixmap(32, 32).isNull());
}

TEST_F(WindowTest, FolderPickersFillTheirBoxAndACancelChangesNothing)
{
    ui->answerNextFolder(oldFolder());
    find<QPushButton>(u"cmdFolderChange0"_s)->click();
    EXPECT_EQ(window->sourceFolder(), oldFolder());
    // An empty answer stands for a cancelled picker. The second box is already filled with its
    // default, so a cancel that cleared it would show.
    ui->answerNextFolder(QString());
    find<QPushButton>(u"cmdFolderChange1"_s)->click();
    EXPECT_EQ(window->destinationFolder(), path(u"Data"_s));
    EXPECT_EQ(ui->folderRequests.size(), 2);
}

TEST_F(WindowTest, NothingTickedAsksForAKind)
{
    find<QLineEdit>(u"txtDataFolder0"_s)->setText(oldFolder());
    find<QPushButton>(u"cmdLogChange"_s)->click();
    // The missing tick is caught before the run begins, so no backup is made either.
    EXPECT_EQ(ui->messageTexts(), QStringList{u"変換対象ログをチェックしてください。"_s});
    EXPECT_FALSE(QFile::exists(path(u"work/Backup"_s)));
}

TEST_F(WindowTest, EnterRunsTheConversionAndTheStatusBoxShowsEachStep)
{
    auto* source = find<QLineEdit>(u"txtDataFolder0"_s);
    source->setText(oldFolder());
    find<QLineEdit>(u"txtDataFolder1"_s)->setText(newFolder());
    find<QCheckBox>(u"chkSpec"_s)->setChecked(true);
    source->setFocus();
    QTest::keyClick(source, Qt::Key_Return);
    const QStringList status = statusText().split(u'\n');
    // The clock stands still under the fixture, so every status line of the run carries the time
    // 8:05:09.
    EXPECT_TRUE(status.first().startsWith(u"■8:05:09    "_s)) << status.first().toStdString();
    EXPECT_TRUE(status.contains(u"■8:05:09    愛車ファイルの変換終了"_s));
    EXPECT_TRUE(status.contains(u"■8:05:09    "_s)); // the empty line after each vehicle
    EXPECT_TRUE(status.contains(u"■8:05:09    ログの変換が完了しました。"_s));
    EXPECT_TRUE(QFile::exists(newFile(u"Car1/Car1.rvd"_s)));
}

TEST_F(WindowTest, AFailureNothingTrappedEndsTheRunWithItsMessage)
{
    find<QLineEdit>(u"txtDataFolder0"_s)->setText(oldFolder());
    find<QLineEdit>(u"txtDataFolder1"_s)->setText(newFolder());
    find<QCheckBox>(u"chkSpec"_s)->setChecked(true);
    // The hook is called during the backup, so the exception leaves the run before any vehicle is
    // converted. It has to end in one message box and not escape from the click.
    mVantorm::SetBackupStep([](const QString&) { throw std::runtime_error("disk gone"); });
    find<QPushButton>(u"cmdLogChange"_s)->click();
    // The hook belongs to the converter and not to the window, so it stays set until cleared; the
    // second click below would throw again.
    mVantorm::SetBackupStep({});
    EXPECT_EQ(ui->messageTexts(), QStringList{u"ログ変換　エラー"_s});
    EXPECT_EQ(ui->messages.at(0).icon, platform::MsgIcon::Critical);
    EXPECT_FALSE(QFile::exists(path(u"Error.log"_s)));
    EXPECT_FALSE(QFile::exists(newFile(u"Car1/Car1.rvd"_s)));

    // The window goes on: the next run works.
    find<QPushButton>(u"cmdLogChange"_s)->click();
    EXPECT_TRUE(statusText().contains(u"ログの変換が完了しました。"_s));
}

TEST_F(WindowTest, AClosingWindowWaitsForTheRunsEnd)
{
    find<QLineEdit>(u"txtDataFolder0"_s)->setText(oldFolder());
    find<QLineEdit>(u"txtDataFolder1"_s)->setText(newFolder());
    find<QCheckBox>(u"chkSpec"_s)->setChecked(true);
    // Delivered while the status box shows the first line.
    QCoreApplication::postEvent(window.get(), new QCloseEvent);
    // click() returns only after the whole run. The close event posted above is handled inside it
    // and has to be refused, so the window is still visible and the run still reaches its last
    // line.
    find<QPushButton>(u"cmdLogChange"_s)->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(ui->messages.empty()); // no exit prompt in the middle of the run
    EXPECT_TRUE(statusText().contains(u"ログの変換が完了しました。"_s));
}

TEST_F(WindowTest, ExitPromptKeepsTheWindowWhileTheMainProgramIsMissing)
{
    ui->answerNextMessage(MsgResult::Yes);
    find<QPushButton>(u"cmdQuit"_s)->click();
    // Yes asks for the main program, whose file does not exist here. The second message names the
    // path that was tried, and the window stays open.
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(ui->messages.size(), 2U);
    EXPECT_EQ(ui->messages.at(0).text, u"ROVANAを起動します。よろしいですか？"_s);
    EXPECT_EQ(ui->messages.at(0).title, u"Vantorm"_s);
    EXPECT_EQ(ui->messages.at(1).text, path(u"Rovana"_s) + u"が見つかりません。"_s);

    ui->answerNextMessage(MsgResult::No);
    // Escape takes the same way out as the quit button and asks again; No then closes without
    // starting anything.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(WindowTest, ExitPromptStartsTheMainProgramTwoLevelsUp)
{
    // The file only has to exist, since the callback takes the place of a real start.
    testsupport::writeBytes(path(u"Rovana"_s), "#!/bin/false\n");
    ui->answerNextMessage(MsgResult::Yes);
    EXPECT_TRUE(window->close()); // closed for good: the program ends with its last window
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(started, QStringList{path(u"Rovana"_s)});
}

TEST_F(WindowTest, ExitPromptAnsweredNoClosesForGood)
{
    ui->answerNextMessage(MsgResult::No);
    // No declines only the start of the main program, not the closing, so one prompt is enough.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(ui->messages.size(), 1U);
}

TEST_F(WindowTest, StaysOnTopWhileAnAlwaysOnTopMainProgramOfItsFolderRuns)
{
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    testsupport::writeCp932(path(u"Rovana.ini"_s), u"[Main]\r\nTopMost=True\r\n"_s);
    // Rovana runs in the program folder two levels up.
    auto rovana = std::make_unique<QLockFile>(path(u"Rovana.lock"_s));
    // A held Rovana.lock stands for the running main program. tryLock(0) does not wait, so a lock
    // already held fails the test at once.
    ASSERT_TRUE(rovana->tryLock(0));
    window->FollowMainProgramOnTop();
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a window when its flags change, so the visibility checks prove that it is shown
    // again after each switch.
    EXPECT_TRUE(window->isVisible());
    // Rovana ends: the window leaves the band, and is still shown.
    rovana.reset();
    // Destroying the QLockFile releases the lock. FollowMainProgramOnTop is not called again, so
    // the window has to notice this change and the later restart by itself within the time limit.
    QTRY_VERIFY_WITH_TIMEOUT(!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                             testsupport::kPatience);
    EXPECT_TRUE(window->isVisible());
    // It starts again.
    rovana = std::make_unique<QLockFile>(path(u"Rovana.lock"_s));
    ASSERT_TRUE(rovana->tryLock(0));
    QTRY_VERIFY_WITH_TIMEOUT(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                             testsupport::kPatience);
    EXPECT_TRUE(window->isVisible());
}

} // namespace
