// The tool manager in the main window: menu entries, toolbar buttons that
// answer only their tool, and the start-up timer's run into the ticker.
#include "MainWindowTest.h"
#include "shell/mRovana.h"
#include "shell/ui/fMain.h"
#include "support/Poll.h"
#include "support/ShellFixture.h"
#include "support/SlotTicker.h"
#include "support/TestEnv.h"
#include "ticker/ToolLauncher.h"
#include "ticker/ui/cExtension.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace
{

// Writes small shell scripts as tools below the test's folder, lets a cExtension scan them into
// the main window, and checks the menu entries, toolbar buttons, messages and ticker slots that
// come of it. The scan happens in the manager's constructor, so scripts and icons must be in place
// before one is made. A started tool is a separate process and is seen only through the files it
// leaves, which the tests wait for while events go on. A test that must act in the middle of a run
// lets the script loop until a "go" file appears.
class ToolEntries : public tickertest::MainWindowTest
{
protected:
    // The returned path is the one the messages quote for a failing tool. The name serves as
    // folder and file name alike, and the tests rely on tools being numbered in the order of these
    // names.
    QString script(const QString& name, const QString& header, const QByteArray& body = "exit 0\n")
    {
        const QString folder = path(u"tool/"_s + name);
        QDir().mkpath(folder);
        const QString file = folder + u'/' + name + u".js"_s;
        // The header sits in a here-document fed to ":", so the shell passes over it while the
        // scan still finds the ScriptInfo block. The quotes around END keep the shell from
        // expanding a "$" or a backquote in the header.
        testsupport::writeBytes(file, "#!/bin/sh\n: <<'END'\n/*ScriptInfo\n" + header.toUtf8() +
                                          "\n*/\nEND\n" + body);
        // A script is started through its "#!" line, which needs the execute bit; the file's other
        // permissions stay as they were.
        QFile::setPermissions(file, QFile::permissions(file) | QFile::ExeOwner);
        return file;
    }
    // Call script() for the same name first: QImage::save creates no folder, and its result is not
    // looked at here.
    void icon(const QString& name)
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::red);
        image.save(path(u"tool/"_s + name + u"/icon.png"_s));
    }
    // Events are handled while waiting, so timers and process signals still arrive. A true result
    // says that the file exists, not that the tool has finished writing it.
    static bool waitFor(const QString& file)
    {
        return QTest::qWaitFor([&] { return QFile::exists(file); }, testsupport::kPatience);
    }
};

TEST_F(ToolEntries, MenuEntriesFollowTheToolNumbersAndStayAfterAScanWithFewer)
{
    script(u"a"_s, u"ApplicationName=A & B\nCallMenu=True"_s);
    script(u"b"_s, u"ApplicationName=Hidden\nCallMenu=False"_s);
    script(u"c"_s, u"ApplicationName=C\nCallMenu=1"_s);
    {
        // The manager is gone before the entries are looked at: they belong to the window and keep
        // what the scan gave them.
        cExtension manager(*window);
        ASSERT_EQ(manager.Tools().Count(), 3);
        EXPECT_EQ(manager.Tools().Item(u"2"_s).Title(), u"Hidden"_s);
    }
    // Qt takes a single "&" in a menu text for a shortcut mark, so the title "A & B" has to be
    // doubled to show as written.
    EXPECT_EQ(window->mnuTools[1]->text(), u"A && B"_s);
    EXPECT_TRUE(window->mnuTools[1]->isVisible());
    // A tool with CallMenu=False still takes its number and fills its entry, which is merely
    // hidden. Otherwise C would move from entry 3 to entry 2 and a click would start the wrong
    // tool.
    EXPECT_EQ(window->mnuTools[2]->text(), u"Hidden"_s);
    EXPECT_FALSE(window->mnuTools[2]->isVisible());
    EXPECT_TRUE(window->mnuTools[3]->isVisible());

    QDir(path(u"tool/c"_s)).removeRecursively();
    // This scan finds two tools and writes entries 1 and 2 only. Entry 3 is not cleared, so it
    // still shows "C" from the scan before.
    cExtension fewer(*window);
    EXPECT_EQ(fewer.Tools().Count(), 2);
    EXPECT_TRUE(window->mnuTools[3]->isVisible());
    EXPECT_EQ(window->mnuTools[3]->text(), u"C"_s);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(ToolEntries, ScanListsTheStagedConverterWithItsNameAndVersion)
{
    const QString staged = QStringLiteral(ROVANA_PROGRAM_FOLDER "/tool/Vantorm/Vantorm");
    ASSERT_TRUE(QFile::exists(staged)) << "build the Vantorm target first";
    QDir().mkpath(path(u"tool/Vantorm"_s));
    // QFile::copy neither creates folders nor replaces a file, hence the mkpath before it. It
    // carries the permissions over, so the copy can be run like the staged program.
    ASSERT_TRUE(QFile::copy(staged, path(u"tool/Vantorm/Vantorm"_s)));

    cExtension manager(*window);
    ASSERT_EQ(manager.Tools().Count(), 1);
    const cExTool& tool = manager.Tools().Item(1);
    EXPECT_EQ(tool.FileName(), path(u"tool/Vantorm/Vantorm"_s));
    EXPECT_EQ(tool.Title(), u"Vantorm"_s);
    EXPECT_EQ(tool.Version(), u"1.00.0000"_s);
    EXPECT_EQ(tool.Description(), u"Rovana 0.7x系ログ変換ツール"_s);
    EXPECT_EQ(window->mnuTools[1]->text(), u"Vantorm"_s);
    EXPECT_TRUE(window->mnuTools[1]->isVisible());
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(ToolEntries, TwentiethToolHasNoEntryAndSaysSo)
{
    for (int i = 1; i <= 20; ++i) {
        // The number is padded to two digits, giving t01 to t20, so that name order is number
        // order. Unpadded, t10 would sort before t2 and entry 19 would not be T19.
        script(u"t%1"_s.arg(i, 2, 10, QChar(u'0')), u"ApplicationName=T%1\nCallMenu=True"_s.arg(i));
    }
    cExtension manager(*window);
    // The tool without an entry is still counted and kept; only its place in the menu is missing,
    // and one message tells of it.
    EXPECT_EQ(manager.Tools().Count(), 20);
    EXPECT_EQ(window->mnuTools[19]->text(), u"T19"_s);
    EXPECT_EQ(ui->messageTexts(), QStringList{u"ツール　インデックス設定エラー"_s});
}

TEST_F(ToolEntries, MissingToolFolderIsReportedAndLeavesNoTools)
{
    cExtension manager(*window);
    EXPECT_EQ(manager.Tools().Count(), 0);
    EXPECT_EQ(ui->messageTexts(), QStringList{u"ツール検索又は読み込みエラー"_s});
}

TEST_F(ToolEntries, ToolButtonsAnswerOnlyTheirTool)
{
    bool optionsShown = false;
    // The tool is titled "Option", so this hook records whether a press on its button reaches the
    // shell's own options dialog instead of the tool.
    shell::Services().showOptions = [&](QWidget*) { optionsShown = true; };
    script(u"opt"_s, u"ApplicationName=Option\nToolBar=True\nIcon=icon.png\nDescription=<b>bold</b>"_s,
           "touch opened\n");
    icon(u"opt"_s);
    const QString twin =
        script(u"twin"_s, u"ApplicationName=Option\nToolBar=True\nIcon=icon.png"_s, "touch opened\n");
    icon(u"twin"_s);
    const QString noIcon = script(u"noicon"_s, u"ApplicationName=NoIcon\nToolBar=True\nIcon=missing.png"_s);
    // The toolbar has actions of its own, so they are counted before the scan. Three tools ask for
    // a button and one gets it, which makes the expected size this count plus one.
    const int standard = static_cast<int>(window->tlbMain->actions().size());
    cExtension manager(*window);

    // Each names its tool and why it has no button.
    EXPECT_EQ(
        ui->messageTexts(),
        (QStringList{
            u"ツール　セットエラー\n"_s + noIcon +
                u"\nツールバーのアイコン「missing.png」がツールのフォルダにないか、画像として読めません。"_s,
            u"ツール　セットエラー\n"_s + twin +
                u"\n同じ名前「Option」のツールのボタンがすでにあります。"_s}));
    ASSERT_EQ(window->tlbMain->actions().size(), standard + 1);
    QAction* button = window->tlbMain->actions().last();
    // In name order the tools are noicon, opt and twin, so the button belongs to number 2. The
    // first of two equal titles keeps the button.
    EXPECT_EQ(button, manager.Tools().Item(2).button());
    // Qt shows a tooltip that looks like HTML as rich text, so a description must be escaped to
    // appear as its author typed it.
    EXPECT_FALSE(button->toolTip().contains(u"<b>"_s)) << button->toolTip().toStdString();
    EXPECT_TRUE(button->toolTip().contains(u"&lt;b&gt;"_s));

    button->trigger();
    EXPECT_TRUE(waitFor(path(u"tool/opt/opened"_s)));
    EXPECT_FALSE(optionsShown);
    EXPECT_FALSE(QFile::exists(path(u"tool/twin/opened"_s)));
}

// Icons as Windows tools name them: below the tool's folder with "\", in
// any letter case. A FIFO named as an icon is no picture and never opened,
// so the scan (and with it the start) finishes.
TEST_F(ToolEntries, IconsInSubfoldersAndAnotherCaseAreShownAndAFifoIsRefused)
{
    // The header asks for img\ICON.PNG while the disk has Img/icon.png, so the separator, the
    // folder's case and the file's case all have to be matched.
    script(u"sub"_s, u"ApplicationName=Sub\nToolBar=True\nIcon=img\\ICON.PNG"_s);
    QDir().mkpath(path(u"tool/sub/Img"_s));
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path(u"tool/sub/Img/icon.png"_s)));
    script(u"pipe"_s, u"ApplicationName=Pipe\nToolBar=True\nIcon=icon.png"_s);
    // Opening a FIFO for reading blocks until something writes to it, and nothing does here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"tool/pipe/icon.png"_s)).constData(), 0644), 0);
    const int standard = static_cast<int>(window->tlbMain->actions().size());

    QElapsedTimer clock;
    clock.start();
    cExtension manager(*window);
    EXPECT_LT(clock.elapsed(), testsupport::kPatience);

    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(
        ui->messages[0].text.startsWith(u"ツール　セットエラー\n"_s + path(u"tool/pipe/pipe.js"_s) + u"\n"_s))
        << ui->messages[0].text.toStdString();
    ASSERT_EQ(window->tlbMain->actions().size(), standard + 1);
    EXPECT_FALSE(window->tlbMain->actions().last()->icon().isNull());
}

TEST_F(ToolEntries, MenuEntryStartsItsToolAndOneWithoutInterpreterSaysWhy)
{
    script(u"a"_s, u"ApplicationName=A\nCallMenu=True"_s, "touch opened\n");
    const QString bare = path(u"tool/b/b.vbs"_s);
    QDir().mkpath(path(u"tool/b"_s));
    testsupport::writeBytes(bare, "/*ScriptInfo\nApplicationName=B\nCallMenu=True\n*/\n");
    // mnuTools_Click is given only a number, so the manager it is to use has to be in the global
    // pointer.
    mRovana::gobjExtension = std::make_unique<cExtension>(*window);
    window->mnuTools_Click(1);
    EXPECT_TRUE(waitFor(path(u"tool/a/opened"_s)));
    window->mnuTools_Click(2);
    window->mnuTools_Click(7); // an entry past the tools opens nothing
    EXPECT_EQ(ui->messageTexts(), QStringList{tools::kNoScriptHost});
}

// A tool of ours takes the main window's always-on-top state, or its window
// would open beneath it.
TEST_F(ToolEntries, AStartedToolIsToldWhetherTheMainWindowStaysOnTop)
{
    script(u"a"_s, u"ApplicationName=A\nCallMenu=True"_s, "echo \"$ROVANA_TOPMOST\" > told\n");
    mRovana::gobjExtension = std::make_unique<cExtension>(*window);
    for (const bool topMost : {true, false}) {
        // The answer of the pass before must go, or the waits below would end at once on the old
        // "1".
        QFile::remove(path(u"tool/a/told"_s));
        mRovana::MainTopMost = topMost;
        window->mnuTools_Click(1);
        ASSERT_TRUE(waitFor(path(u"tool/a/told"_s)));
        // The shell creates the file before echo fills it, so existing is not enough; the newline
        // marks the answer as complete.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return testsupport::readBytes(path(u"tool/a/told"_s)).endsWith('\n'); },
                            testsupport::kPatience));
        EXPECT_EQ(testsupport::readBytes(path(u"tool/a/told"_s)), topMost ? "1\n" : "0\n");
    }
    EXPECT_TRUE(ui->messages.empty());
}

// Failures that come back at every scan and every vehicle opened name their
// tool and the reason, once a run.
TEST_F(ToolEntries, AToolThatFailsIsNamedWithItsReasonOnceARun)
{
    mRovana::gobjTicker = std::make_unique<testsupport::SlotTicker>();
    const QString noIcon = script(u"noicon"_s, u"ApplicationName=NoIcon\nToolBar=True\nIcon=missing.png"_s);
    // A script without its "#!" line names no interpreter.
    QDir().mkpath(path(u"tool/plain"_s));
    const QString plain = path(u"tool/plain/plain.js"_s);
    testsupport::writeBytes(plain,
                            "/*ScriptInfo\nApplicationName=Plain\nStartUp=True\nStartUpString=x\n*/\n");
    {
        // The first scan shows the icon failure. The second one, below, meets it again and must
        // only log it.
        cExtension first(*window);
    }
    cExtension manager(*window);
    for (int opened = 0; opened < 2; ++opened) {
        manager.mctltmrStartUp(true);
        // Setting the interval of a running timer starts it afresh, so the run comes after 10 ms
        // whatever the timer was armed with.
        window->tmrStartUpTool->setInterval(10);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !window->tmrStartUpTool->isActive(); }, testsupport::kPatience));
    }
    EXPECT_EQ(
        ui->messageTexts(),
        (QStringList{
            u"ツール　セットエラー\n"_s + noIcon +
                u"\nツールバーのアイコン「missing.png」がツールのフォルダにないか、画像として読めません。"_s,
            u"ツール　スタートアップ実行エラー\n"_s + plain + u"\n"_s + tools::kNoScriptHost}));
    const QString log = testsupport::readCp932(path(u"Error.log"_s));
    // Messages appear once but the log takes each failure: two openings give two StartUpRun
    // entries, and two scans give two SetFileName entries.
    EXPECT_EQ(log.count(u"cExTool.StartUpRun"_s), 2) << log.toStdString();
    EXPECT_EQ(log.count(u"cExTool.SetFileName"_s), 2) << log.toStdString();
}

TEST_F(ToolEntries, StartUpTimerFeedsTheTickerOncePerArming)
{
    auto ticker = std::make_unique<testsupport::SlotTicker>();
    // Ownership moves to the global pointer, so a plain pointer is kept for reading the slots; it
    // is valid as long as that ticker lives.
    testsupport::SlotTicker* list = ticker.get();
    mRovana::gobjTicker = std::move(ticker);
    // The script hands over its first argument, so the slot changing from the start-up text to
    // "/T" shows both that the option was passed and that the file was read. Tool b has no option
    // and keeps its text; c is not a start-up tool and adds no slot.
    script(u"a"_s, u"ApplicationName=A\nStartUp=True\nStartUpOption=/T\nStartUpString=待機中"_s,
           "printf '%s' \"$1\" > ticker.txt\n");
    script(u"b"_s, u"ApplicationName=B\nStartUp=True\nStartUpString=固定"_s);
    script(u"c"_s, u"ApplicationName=C\nStartUp=False\nStartUpString=none"_s);
    cExtension manager(*window);
    manager.mctltmrStartUp(true);
    window->tmrStartUpTool->setInterval(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->slots.size() >= 2; }, testsupport::kPatience));
    EXPECT_EQ(list->slots, (QStringList{u"/T"_s, u"固定"_s}));
    EXPECT_FALSE(window->tmrStartUpTool->isActive());
}

TEST_F(ToolEntries, ATimerArmedDuringARunRunsTheToolsAfterItNeverInsideIt)
{
    mRovana::gobjTicker = std::make_unique<testsupport::SlotTicker>();
    // The script notes every run and whether another one was still going;
    // it goes on once the test has acted.
    script(u"a"_s, u"StartUp=True\nStartUpOption=/T\nStartUpString=待機中"_s,
           "[ -e ../busy ] && echo overlap >> ../runs.log\ntouch ../busy\necho run >> ../runs.log\n"
           "while [ ! -e ../go ]; do sleep 0.01; done\nrm -f ../busy\nprintf x > ticker.txt\n");
    cExtension manager(*window);
    window->tmrStartUpTool->setInterval(10);
    manager.mctltmrStartUp(true);
    // A vehicle opened while the run waits arms the timer again.
    QObject guard;
    testsupport::whenTrue(
        guard, [this] { return QFile::exists(path(u"tool/busy"_s)); },
        [this, &manager] {
            // The timer is armed before the script is let go, so that the arming surely falls
            // inside the first run. The "go" file then stays, and the second run passes its loop
            // at once.
            manager.mctltmrStartUp(true);
            testsupport::writeBytes(path(u"tool/go"_s), "");
        });
    const QString runs = path(u"tool/runs.log"_s);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return testsupport::readBytes(runs).count("run") >= 2 && !QFile::exists(path(u"tool/busy"_s));
        },
        testsupport::kPatience));
    // The whole log is compared: an overlapping run would have added its own line, and a lost
    // arming would leave a single "run".
    EXPECT_EQ(testsupport::readBytes(runs), QByteArray("run\nrun\n")) << "one run after the other, none lost";
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

TEST_F(ToolEntries, ReleasingTheManagerDuringAWaitEndsTheRunQuietly)
{
    auto ticker = std::make_unique<testsupport::SlotTicker>();
    testsupport::SlotTicker* list = ticker.get();
    mRovana::gobjTicker = std::move(ticker);
    // The script waits, once under way, until the test has acted.
    script(u"a"_s, u"StartUp=True\nStartUpOption=/T\nStartUpString=待機中"_s,
           "touch started\nwhile [ ! -e go ]; do sleep 0.01; done\necho x > ticker.txt\n");
    const QString started = path(u"tool/a/started"_s);
    const auto goOn = [this] { testsupport::writeBytes(path(u"tool/a/go"_s), ""); };
    // The options dialog makes a new tool manager while the run waits.
    mRovana::gobjExtension = std::make_unique<cExtension>(*window);
    QObject guard; // no look of this test reaches a later one
    testsupport::whenTrue(
        guard, [&] { return QFile::exists(started); },
        [&] {
            // This destroys the manager while its own tmrStartUp_Timer is still on the call stack
            // below, so the run may not touch a member once its wait returns.
            mRovana::gobjExtension.reset();
            goOn();
        });
    // Called directly instead of through the timer, so the next line is reached only when the run
    // has ended.
    static_cast<cExtension*>(mRovana::gobjExtension.get())->tmrStartUp_Timer();
    EXPECT_EQ(list->slots, QStringList{u"待機中"_s});
    EXPECT_TRUE(ui->messages.empty());

    // The window closes while the run waits: its ticker goes with it.
    QFile::remove(started);
    QFile::remove(path(u"tool/a/go"_s));
    QFile::remove(path(u"tool/a/ticker.txt"_s));
    cExtension manager(*window);
    testsupport::whenTrue(
        guard, [&] { return QFile::exists(started); },
        [&] {
            // This manager is a local one and outlives the window it was built on. The script is
            // let go last, so window and ticker are both gone when the hand-over file appears.
            window.reset();
            mRovana::gobjTicker.reset();
            goOn();
        });
    manager.tmrStartUp_Timer();
    EXPECT_EQ(window, nullptr) << "closed during the wait";
    EXPECT_TRUE(QFile::exists(path(u"tool/a/ticker.txt"_s))) << "the run ended without taking the file";
    EXPECT_TRUE(ui->messages.empty());
}

} // namespace
