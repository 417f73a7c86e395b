// Every settings file as a driver (or Windows) left it, through a whole
// start and close of the main window with its real books: the lines the
// driver wrote come back byte for byte.

#include "fuellog/tab_fixture.h"
#include "support/RowName.h"

#include "exchange/ui/RegisterExchangeBook.h"
#include "notes/ui/RegisterNotesBook.h"
#include "purchase/ui/RegisterPurchaseBook.h"
#include "shell/ui/cHelp.h"

#include <QAction>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

const QByteArray kRovanaIni = "[Data]\r\nPath=.\\Data\r\n[History]\r\nFile1=.\\Data\\Car\\Car.rvd\r\n"
                              "[Main]\r\nLightBox=1\r\n";
const QByteArray kItemEditorIni = "[ItemFile]\r\nFileName=.\\Data\\user.dat\r\n";

struct SettingsFileRow {
    const char* name;
    const char16_t* file; ///< in the program folder
    QByteArray bytes;     ///< as the driver left it
    /// Messages the start says (a Windows data folder is said once).
    int messages;
};
void PrintTo(const SettingsFileRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

/// The lines of a file, whatever ends them; the last needs none.
QList<QByteArray> linesOf(QByteArray bytes)
{
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

class SettingsFiles : public tabtest::TabTest, public ::testing::WithParamInterface<SettingsFileRow>
{
protected:
    void SetUp() override
    {
        TabTest::SetUp();
        RegisterPurchaseBook();
        RegisterNotesBook();
        RegisterExchangeBook();
        RegisterHelpBook();
        shell::Services().getItemEditorSetting = [] {
            mItemEditor::GetItemEditorSetting(mRovana::DataFolder, mRovana::ScreenSizeTwips,
                                              mRovana::LogonUserName);
        };
        shell::Services().writeItemEditorSetting = [] { mItemEditor::SetItemEditorSetting(); };
        for (const char16_t* icon : {u"Plus.ico", u"Edit.ico", u"Remove.ico", u"Calc.ico", u"Option.ico",
                                     u"TopMost.ico", u"ItemEditor.ico"}) {
            testsupport::writeBytes(path(u"Skin/Default/images/"_s + QString::fromUtf16(icon)), "ico");
        }
        testsupport::writeCp932(path(u"Skin/Default/Template/style.css"_s), u"body {}\n"_s);
        QDir().mkpath(path(u"xml/ExchangeParts"_s));
        // Three fill-ups: a chart of two of them keeps its number.
        writeThree();
        testsupport::writeBytes(path(u"Rovana.ini"_s), kRovanaIni);
        testsupport::writeBytes(path(u"ItemEditor.ini"_s), kItemEditorIni);
    }

    /// Start-up as the program runs it, then the main window's load.
    void start()
    {
        ASSERT_EQ(mRovana::StartUp(), std::nullopt) << ui->messageTexts().join(u'|').toStdString();
        window = std::make_unique<fMain>();
        ASSERT_TRUE(window->Form_Load());
        window->show();
    }
};

TEST_P(SettingsFiles, StartAndCloseKeepTheDriversLinesByteForByte)
{
    const SettingsFileRow& row = GetParam();
    const QString file = path(QString::fromUtf16(row.file));
    testsupport::writeBytes(file, row.bytes);
    start();
    EXPECT_TRUE(window->tabStripEnabled());
    EXPECT_EQ(static_cast<int>(ui->messages.size()), row.messages)
        << ui->messageTexts().join(u'|').toStdString();
    window->close();

    const QList<QByteArray> saved = linesOf(testsupport::readBytes(file));
    for (const QByteArray& line : linesOf(row.bytes)) {
        EXPECT_TRUE(saved.contains(line)) << "lost: " << line.constData() << "\nin:\n"
                                          << testsupport::readBytes(file).constData();
    }
    EXPECT_EQ(static_cast<int>(ui->messages.size()), row.messages)
        << ui->messageTexts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    HandEdited, SettingsFiles,
    ::testing::Values(
        // Keys added by hand as the README advises, saved by Notepad.
        SettingsFileRow{"RovanaLastLineWithoutBreak", u"Rovana.ini",
                        kRovanaIni + "[CarSensorAPI]\r\nBaseAddress=https://api.example.jp\r\n"
                                     "AccessKey=0123456789abcdef",
                        0},
        SettingsFileRow{"RovanaWindowsDataFolder", u"Rovana.ini",
                        "[Data]\r\nPath=D:\\Rovana\\Data\r\n[History]\r\nFile1=.\\Data\\Car\\Car.rvd\r\n"
                        "[Main]\r\nLightBox=1\r\n",
                        1},
        SettingsFileRow{"RovanaWindowsHistoryEntry", u"Rovana.ini",
                        "[Data]\r\nPath=.\\Data\r\n[History]\r\nFile1=.\\Data\\Car\\Car.rvd\r\n"
                        "File2=D:\\Rovana\\Data\\Old\\Old.rvd\r\n[Main]\r\nLightBox=1",
                        0},
        SettingsFileRow{"MileageLastLineWithoutBreak", u"Mileage.ini", "[Chart]\r\nChartType=1\r\nChartDay=2",
                        0},
        SettingsFileRow{"PurchaseLastLineWithoutBreak", u"Purchase.ini", "[Purchase]\r\nLogType=0", 0},
        SettingsFileRow{"NoteLastLineWithoutBreak", u"Note.ini", "[Note]\r\nLogType=0", 0},
        SettingsFileRow{"ExchangeLastLineWithoutBreak", u"Exchange.ini", "[Exchange]\r\nLogType=0", 0},
        SettingsFileRow{"HelpWindowsPageWithoutBreak", u"Help.ini",
                        "[Help]\r\nFile=C:\\Rovana\\Help\\readme.html", 0},
        SettingsFileRow{"ItemEditorLastLineWithoutBreak", u"ItemEditor.ini",
                        kItemEditorIni + "[Option]\r\nDoubleClick=1\r\nBrowser=0", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A history entry copied from Windows names no file here: it stays in the
// menu as a missing file, choosing it leaves the open car as it was, and it
// is written back as it was.
TEST_F(SettingsFiles, AWindowsHistoryEntryStaysInTheMenuAndTheFile)
{
    const QByteArray kept = "[Data]\r\nPath=.\\Data\r\n[History]\r\nFile1=.\\Data\\Car\\Car.rvd\r\n"
                            "File2=D:\\Rovana\\Data\\Old\\Old.rvd\r\n";
    testsupport::writeBytes(path(u"Rovana.ini"_s), kept + "[Main]\r\nLightBox=1\r\n");
    start();
    EXPECT_TRUE(window->mnuHistory[1]->isVisible());
    EXPECT_EQ(window->mnuHistory[1]->text(), u"&2 Old"_s);

    // Chosen, it is said to be missing and the car stays open.
    window->mnuHistory[1]->trigger();
    EXPECT_EQ(ui->messageTexts(),
              QStringList{u"データファイルが見つかりません。\nD:\\Rovana\\Data\\Old\\Old.rvd"_s});
    EXPECT_TRUE(window->tabStripEnabled());
    EXPECT_EQ(mRovana::HistoryFiles.at(1), u"D:\\Rovana\\Data\\Old\\Old.rvd"_s);
    EXPECT_EQ(window->mnuHistory[1]->text(), u"&2 Old"_s);

    window->close();
    EXPECT_TRUE(testsupport::readBytes(path(u"Rovana.ini"_s)).contains(kept))
        << testsupport::readCp932(path(u"Rovana.ini"_s)).toStdString();
}

} // namespace
