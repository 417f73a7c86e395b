// Every settings file as a driver (or Windows) left it, through a whole
// start and close of the main window with its real books: the lines the
// driver wrote come back byte for byte.

#include "fuellog/tab_fixture.h"
#include "support/RowName.h"

#include "common/text/cp932.h"
#include "exchange/ui/RegisterExchangeBook.h"
#include "notes/ui/RegisterNotesBook.h"
#include "purchase/ui/RegisterPurchaseBook.h"
#include "shell/ui/cHelp.h"

#include <QAction>
#include <QComboBox>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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

/// The main window with every book, started as the program starts it.
class SettingsStart : public tabtest::TabTest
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

class SettingsFiles : public SettingsStart, public ::testing::WithParamInterface<SettingsFileRow>
{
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

/// Mileage.ini as a driver or another editor left it, said to be damaged at start.
enum class Kept { Utf8WithBom, Utf16Le, Utf16Be, Utf8, CutInACharacter, Nul, NotCp932, Utf8NotForCp932 };

QByteArray utf16(const QString& t, bool bigEndian)
{
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : t) {
        const char hi = static_cast<char>(c.unicode() >> 8);
        const char lo = static_cast<char>(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

/// `text` as a settings file damaged in the way `kind` says; a file cut
/// inside a character ends in `cutTail` less its last byte.
QByteArray damaged(Kept kind, const QString& t, const QString& cutTail)
{
    switch (kind) {
    case Kept::Utf8WithBom:
        return "\xEF\xBB\xBF" + t.toUtf8();
    case Kept::Utf16Le:
        return utf16(t, false);
    case Kept::Utf16Be:
        return utf16(t, true);
    case Kept::Utf8:
        return t.toUtf8();
    case Kept::CutInACharacter:
        return cp932::encode(t + cutTail).chopped(1);
    case Kept::Nul:
        return cp932::encode(t) + QByteArray("[Series3]\r\n\0\0\x01\r\n", 16);
    case Kept::NotCp932:
        return cp932::encode(t) + "[Series4]\r\nLabel=\x85\x40\r\n";
    case Kept::Utf8NotForCp932:
        return (t + u"[Series4]\r\nLabel=\U0001F697\r\n"_s).toUtf8();
    }
    return {};
}

struct DamagedSettingsRow {
    const char* name;
    Kept kind;
    /// Words of the reason said at start.
    const char16_t* reason;
};
void PrintTo(const DamagedSettingsRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class DamagedSettingsFile : public SettingsStart, public ::testing::WithParamInterface<DamagedSettingsRow>
{
protected:
    /// The settings as written, with the fuel log's view `logType`.
    static QString text(int logType)
    {
        return u"[Mileage]\r\nLogType="_s + QString::number(logType) +
               u"\r\nPrice=0\r\n[Chart]\r\nChartType=2\r\nChartDay=2\r\n[Series1]\r\nLabel=燃費の推移\r\n"_s;
    }
    /// The file in its damaged form, with the fuel log's view `logType`.
    static QByteArray bytes(Kept kind, int logType)
    {
        return damaged(kind, text(logType), u"[Series2]\r\nLabel=燃"_s);
    }
    QString file() const { return path(u"Mileage.ini"_s); }
    void startSaid()
    {
        start();
        ASSERT_EQ(ui->messages.size(), 1u) << ui->messageTexts().join(u'|').toStdString();
        EXPECT_TRUE(ui->messages[0].text.startsWith(u"設定ファイル\n"_s + file() + u'\n'))
            << ui->messages[0].text.toStdString();
        EXPECT_TRUE(ui->messages[0].text.contains(QString::fromUtf16(GetParam().reason)))
            << ui->messages[0].text.toStdString();
        ui->clear();
    }
};

// Said once at start; a close that changes nothing of it writes nothing.
TEST_P(DamagedSettingsFile, IsLeftByteForByteWhenNothingOfItChanged)
{
    const QByteArray before = bytes(GetParam().kind, 0);
    testsupport::writeBytes(file(), before);
    startSaid();
    window->close();
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(testsupport::readBytes(file()), before);
}

// A setting the driver changes is written, and the rest of the file is
// kept: in its place and bytes in code page 932, or, from another
// encoding, made code page 932 whole (one copy of each section).
TEST_P(DamagedSettingsFile, TakesAChangedSettingAndKeepsTheRest)
{
    const Kept kind = GetParam().kind;
    const QByteArray before = bytes(kind, 0);
    testsupport::writeBytes(file(), before);
    startSaid();
    book()->bar()->cmbMileage->setCurrentIndex(1);
    book()->mctlcmbLogType_Click();
    window->close();
    const QByteArray after = testsupport::readBytes(file());
    switch (kind) {
    case Kept::Utf8WithBom:
    case Kept::Utf16Le:
    case Kept::Utf16Be:
    case Kept::Utf8:
        EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
        EXPECT_EQ(after, cp932::encode(text(1)));
        break;
    case Kept::CutInACharacter:
    case Kept::Nul:
    case Kept::NotCp932:
        EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
        EXPECT_EQ(after, bytes(kind, 1));
        break;
    case Kept::Utf8NotForCp932:
        // A character with no place in code page 932: the change is refused, once.
        ASSERT_EQ(ui->messages.size(), 1u) << ui->messageTexts().join(u'|').toStdString();
        EXPECT_TRUE(ui->messages[0].text.startsWith(u"INIファイル設定エラー\n"_s + file() + u'\n'))
            << ui->messages[0].text.toStdString();
        EXPECT_TRUE(ui->messages[0].text.contains(u"Shift-JIS で保存できない文字"_s))
            << ui->messages[0].text.toStdString();
        EXPECT_EQ(after, before);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedSettingsFile,
    ::testing::Values(DamagedSettingsRow{"Utf8WithBom", Kept::Utf8WithBom, u"UTF-8"},
                      DamagedSettingsRow{"Utf16LittleEndian", Kept::Utf16Le, u"UTF-16"},
                      DamagedSettingsRow{"Utf16BigEndian", Kept::Utf16Be, u"UTF-16"},
                      DamagedSettingsRow{"Utf8WithoutBom", Kept::Utf8, u"UTF-8"},
                      DamagedSettingsRow{"CutInACharacter", Kept::CutInACharacter, u"途中で切れて"},
                      DamagedSettingsRow{"BytesNoTextHolds", Kept::Nul, u"テキストではない"},
                      DamagedSettingsRow{"NoCodePage932", Kept::NotCp932, u"Shift-JIS として読めない"},
                      DamagedSettingsRow{"Utf8WithACharacterCp932Lacks", Kept::Utf8NotForCp932, u"UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

/// Every settings file in a damaged form, with a section of its own.
struct EverySettingsFileRow {
    std::string name;
    const char16_t* file;
    const char16_t* section;
    Kept kind;
};
void PrintTo(const EverySettingsFileRow& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class EveryDamagedSettingsFile : public SettingsStart,
                                 public ::testing::WithParamInterface<EverySettingsFileRow>
{
};

// Whatever the close writes of it, a damaged settings file nothing was
// changed in stays byte for byte.
TEST_P(EveryDamagedSettingsFile, StaysByteForByteThroughAStartAndClose)
{
    const EverySettingsFileRow& row = GetParam();
    const QString file = path(QString::fromUtf16(row.file));
    const QString text = u"["_s + QString::fromUtf16(row.section) + u"]\r\nMemo=燃費の推移\r\n"_s;
    QByteArray bytes = damaged(row.kind, text, u"Label=燃"_s);
    // Rovana.ini keeps the data folder and history beside the damaged section.
    if (row.file == std::u16string_view(u"Rovana.ini")) {
        bytes = kRovanaIni + bytes;
    }
    testsupport::writeBytes(file, bytes);
    start();
    ASSERT_EQ(ui->messages.size(), 1u) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(ui->messages[0].text.startsWith(u"設定ファイル\n"_s + file + u'\n'))
        << ui->messages[0].text.toStdString();
    window->close();
    EXPECT_EQ(testsupport::readBytes(file), bytes);
}

std::vector<EverySettingsFileRow> EverySettingsFile()
{
    const std::pair<const char16_t*, const char16_t*> files[] = {
        {u"Rovana.ini", u"Ticker"},     {u"Mileage.ini", u"Mileage"},   {u"Purchase.ini", u"Purchase"},
        {u"Note.ini", u"Note"},         {u"Exchange.ini", u"Exchange"}, {u"Help.ini", u"Help"},
        {u"ItemEditor.ini", u"Option"},
    };
    const std::pair<const char*, Kept> kinds[] = {
        {"Utf8WithBom", Kept::Utf8WithBom},
        {"Utf16", Kept::Utf16Le},
        {"Utf8", Kept::Utf8},
        {"CutInACharacter", Kept::CutInACharacter},
    };
    std::vector<EverySettingsFileRow> rows;
    for (const auto& [file, section] : files) {
        const QString base = QString::fromUtf16(file).section(u'.', 0, 0);
        for (const auto& [kindName, kind] : kinds) {
            rows.push_back({base.toStdString() + kindName, file, section, kind});
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Files, EveryDamagedSettingsFile, ::testing::ValuesIn(EverySettingsFile()),
                         [](const auto& info) { return info.param.name; });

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
