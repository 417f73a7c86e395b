/*
 * Builds the disk and program state the shell tests run against, and fakes for the main window and
 * its record books. The fixture fills a program folder and points the settings at its INI file;
 * the fakes record calls so that a test can check their order.
 */
#include "ShellTestEnv.h"

#include "common/failure/VbError.h"
#include "common/ini/mIniFile.h"

namespace shelltest
{

void ShellFolderTest::SetUp()
{
    // The base fixture is set up first and torn down last, so the shell state is released while
    // the base fixture still stands.
    ProgramFolderTest::SetUp();
    testsupport::ResetShellState();
    mRovana::SettingsFile = iniPath();

    for (const char16_t* icon : {u"Plus.ico", u"Edit.ico", u"Remove.ico", u"Calc.ico", u"Option.ico",
                                 u"TopMost.ico", u"ItemEditor.ico"}) {
        testsupport::writeBytes(path(u"Skin/Default/images/"_s + QString::fromUtf16(icon)),
                                QByteArray("ico"));
    }
    testsupport::writeCp932(path(u"Skin/Default/Template/style.css"_s), u"body { color: black; }\n"_s);
    testsupport::writeCp932(path(u"Skin/Default/Template/welcome.html"_s), u"<html>ようこそ</html>\n"_s);
    testsupport::writeCp932(path(u"tool/lightbox_plus/lightbox.css"_s),
                            u"url({overlay.png}) url({blank.gif})\n"_s);
    testsupport::writeCp932(path(u"tool/lightbox_plus/lightbox_plus.js"_s),
                            u"'{loading.gif}' '{close.gif}'\n"_s);
}

void ShellFolderTest::TearDown()
{
    testsupport::ReleaseShellState();
    ProgramFolderTest::TearDown();
}

void ShellFolderTest::writeIni(const QString& text)
{
    testsupport::writeCp932(iniPath(), text);
}

QString ShellFolderTest::stored(const QString& section, const QString& key, const QString& missing)
{
    // The stored text itself, as the file holds it (the INI layer would give
    // the default for an empty value).
    const QStringList lines = testsupport::readCp932(iniPath()).split(u"\r\n"_s);
    bool inSection = false;
    for (const QString& line : lines) {
        if (line.startsWith(u'[')) {
            // Each header line reopens or ends the search, so a section that appears twice is
            // searched in both places.
            inSection = line.compare(u'[' + section + u']', Qt::CaseInsensitive) == 0;
            continue;
        }
        // The test for "=" is needed because section() returns the whole line when there is none,
        // so a bare "Key" would match.
        if (inSection && line.section(u'=', 0, 0).compare(key, Qt::CaseInsensitive) == 0 &&
            line.contains(u'=')) {
            // Only the first "=" splits: "Key=a=b" gives "a=b", and "Key=" gives an empty string,
            // not `missing`.
            return line.section(u'=', 1);
        }
    }
    return missing;
}

int32_t FakeHost::addTab(const QString& caption)
{
    const int32_t index = FakeShellHost::addTab(caption);
    // Tabs count from 1 and 0 means none selected. Setting the field directly keeps this selection
    // out of `calls`.
    if (selected == 0) {
        selected = 1;
    }
    return index;
}

void FakeHost::clearTabs()
{
    calls << u"clearTabs"_s;
    FakeShellHost::clearTabs();
}

void FakeHost::selectTab(int32_t index)
{
    // Checked before logging, so a refused index leaves no "select" entry.
    if (index < 1 || index > tabCount()) {
        Raise(vberr::InvalidCall);
    }
    calls << u"select "_s + QString::number(index);
    FakeShellHost::selectTab(index);
}

shell::IExParts& FakeExchange::PartsItem(int32_t)
{
    // PartsCount() is 0, so no index is valid.
    Raise(vberr::SubscriptOutOfRange);
}

void RegisterFakeBooks()
{
    auto& b = shell::Books();
    // Registering creates nothing; a book adds its tabs and logs "new" when its factory runs.
    b.spec = [](shell::MainWindowHost& h) { return std::make_unique<FakeSpec>(h); };
    b.mileage = [](shell::MainWindowHost& h) { return std::make_unique<FakeMileage>(h); };
    b.exchange = [](shell::MainWindowHost& h) { return std::make_unique<FakeExchange>(h); };
    b.note = [](shell::MainWindowHost& h) { return std::make_unique<FakeNote>(h); };
    b.purchase = [](shell::MainWindowHost& h) { return std::make_unique<FakePurchase>(h); };
    b.help = [](shell::MainWindowHost& h) { return std::make_unique<FakeHelp>(h); };
}

} // namespace shelltest
