// The windows of the tools: an HTML application in our web window, and the
// version dialog listing the tools the tool manager really found.
#include "MainWindowTest.h"
#include "support/RowName.h"
#include "support/ShellFixture.h"
#include "support/TestEnv.h"

#include "common/text/cp932.h"
#include "shell/mRovana.h"
#include "shell/ui/fMain.h"
#include "shell/ui/fVersion.h"
#include "ticker/ui/HtaWindow.h"
#include "ticker/ui/cExtension.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

class HtaWindowTest : public testsupport::ProgramFolderTest
{
protected:
    /// `body` as a CP932 application "memo.hta" with the header of a tool.
    QString application(const QString& head, const QString& body)
    {
        // File and folder share the name "memo", as the tool scan expects of a tool. The head text
        // comes before the application tag, so a title passed in stands first.
        const QString file = path(u"tool/memo/memo.hta"_s);
        testsupport::writeCp932(file,
                                u"<html><head>"_s + head +
                                    u"\n<HTA:APPLICATION\n  APPLICATIONNAME=\"Memo\"\n>\n</head><body>"_s +
                                    body + u"</body></html>\n"_s);
        return file;
    }
    /// Waits for the page, then gives the text of the element "t".
    static QString shownText(QWebEngineView* view)
    {
        // Only a load that finishes after this connection is noticed. Call the helper once, soon
        // after opening the window; for a page already loaded it would wait until the time limit.
        // A failed load leaves the flag false as well.
        bool loaded = false;
        QObject::connect(view, &QWebEngineView::loadFinished, view, [&](bool ok) { loaded = ok; });
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a string.
        EXPECT_TRUE(QTest::qWaitFor([&] { return loaded; }, testsupport::kEnginePatience))
            << "the page loads";
        QString text;
        // The script's answer arrives later through the event loop. A flag of its own tells an
        // empty text from an answer that has not come yet.
        bool answered = false;
        view->page()->runJavaScript(u"document.getElementById('t').textContent"_s, [&](const QVariant& v) {
            text = v.toString();
            answered = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, testsupport::kEnginePatience));
        return text;
    }
};

TEST_F(HtaWindowTest, OpensWithThePagesTitleAndContent)
{
    // The circled digit ① is in CP932 but not in plain Shift_JIS, so the text also shows which of
    // the two encodings was used.
    const QString file = application(u"<title>整備メモ</title>"_s, u"<p id=\"t\">オイル交換 ①</p>"_s);
    // QPointer turns null when the window is deleted, which the last check of this test relies on.
    QPointer<QWebEngineView> view = ShowHtaWindow(file, u"Memo"_s);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(view->isModal());
    EXPECT_EQ(shownText(view), u"オイル交換 ①"_s) << "the CP932 page is read as such";
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return view->windowTitle() == u"整備メモ"_s; }, testsupport::kEnginePatience))
        << view->windowTitle().toStdString();
    EXPECT_TRUE(ui->messages.empty());

    // The page closes its own window, which then goes.
    view->page()->runJavaScript(u"window.close()"_s);
    // Hiding the window would not be enough: the pointer turns null only once the object is
    // deleted, so there is nothing left for the test to delete.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.isNull(); }, testsupport::kEnginePatience));
}

TEST_F(HtaWindowTest, WithoutATitleTheWindowCarriesTheToolsName)
{
    const QString file = application(QString(), u"<p id=\"t\">本文</p>"_s);
    QPointer<QWebEngineView> view = ShowHtaWindow(file, u"Memo"_s);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(shownText(view), u"本文"_s);
    // Checked after the page has loaded, when a title reported by the page could already have
    // replaced the name.
    EXPECT_EQ(view->windowTitle(), u"Memo"_s);
    // Nothing closes this window, so the test deletes it itself.
    delete view.data();
}

// Opened from an always-on-top main window, the application's window must
// not open beneath it.
TEST_F(HtaWindowTest, TakesTheAlwaysOnTopOfTheProgramsWindows)
{
    const QString file = application(QString(), u"<p id=\"t\">本文</p>"_s);
    // MainTopMost is a global shared with other tests, so its value is kept while the loop
    // overwrites it.
    const bool setting = mRovana::MainTopMost;
    // The pass with false shows that the flag follows the setting and is not simply set each time.
    // The setting has to change before the window is opened.
    for (const bool topMost : {true, false}) {
        mRovana::MainTopMost = topMost;
        QPointer<QWebEngineView> view = ShowHtaWindow(file, u"Memo"_s);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->windowFlags().testFlag(Qt::WindowStaysOnTopHint), topMost);
        // Changing the flags of a visible Qt widget hides it until it is shown again, so
        // visibility is checked along with the flag.
        EXPECT_TRUE(view->isVisible());
        delete view.data();
    }
    mRovana::MainTopMost = setting;
    EXPECT_TRUE(ui->messages.empty());
}

// One row of the table: the name becomes the end of the test's name, so it may hold only letters,
// digits and underscores.
struct RefusedCase {
    const char* name;
    const char* content; ///< nullptr: no file; "dir": a folder of that name
};
// GoogleTest finds this function by argument lookup, so it has to stay in the namespace of
// RefusedCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const RefusedCase& row, std::ostream* os)
{
    testsupport::PrintRowName(row, os);
}

class HtaRefused : public HtaWindowTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(HtaRefused, SaysWhyAndOpensNothing)
{
    const QString file = path(u"tool/memo/memo.hta"_s);
    const RefusedCase& c = GetParam();
    // The null check comes first because a std::string must not be built from a null pointer.
    if (c.content && std::string(c.content) == "dir") {
        QDir().mkpath(file);
    } else if (c.content) {
        // The length is given because the bytes contain zeros: without it the array would end
        // after "MZ\x90", three bytes instead of 12. A new row with content must hold at least 12
        // bytes too.
        testsupport::writeBytes(file, QByteArray(c.content, 12));
    }
    EXPECT_EQ(ShowHtaWindow(file, u"Memo"_s), nullptr);
    // ASSERT stops here when there is no message, since the next lines read the first one.
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->messages[0].text.startsWith(u"HTAファイル"_s)) << ui->messages[0].text.toStdString();
    EXPECT_TRUE(ui->messages[0].text.contains(u"memo.hta"_s));
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                             [](QWidget* w) { return qobject_cast<QWebEngineView*>(w) != nullptr; }));
}

INSTANTIATE_TEST_SUITE_P(Table, HtaRefused,
                         ::testing::Values(RefusedCase{"Missing", nullptr}, RefusedCase{"Folder", "dir"},
                                           RefusedCase{"Binary", "MZ\x90\0\3\0\0\0\4\0\0\0"}),
                         [](const auto& info) { return std::string(info.param.name); });

/// The version dialog over the real tool manager of a tool folder holding
/// the converter and a script whose header carries markup.
using VersionOfTools = tickertest::MainWindowTest;

TEST_F(VersionOfTools, ListsTheToolsFoundWithNameAndVersionAsPlainText)
{
    const QString converter = path(u"tool/Vantorm/Vantorm"_s);
    // QFile::copy does not create folders, so the target folder has to exist first.
    QDir().mkpath(path(u"tool/Vantorm"_s));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ROVANA_PROGRAM_FOLDER) + u"/tool/Vantorm/Vantorm"_s, converter));
    QDir().mkpath(path(u"tool/memo"_s));
    // Name, version, author and description each carry characters with a meaning in HTML. The
    // description also has Japanese text in CP932, so decoding is tested along with the markup.
    testsupport::writeBytes(path(u"tool/memo/memo.js"_s),
                            "/*ScriptInfo\nApplicationName=<b>Memo</b>\nVersion=0.9 <i>beta</i>\n"
                            "Author=A & B\nDescription=<img src=x>" +
                                cp932::encode(u"メモ帳"_s) + "\n*/\n");
    // The tool manager has to be in place before the dialog is built, since the list is read
    // straight after construction.
    mRovana::gobjExtension = std::make_unique<cExtension>(*window);
    fVersion dialog;
    ASSERT_EQ(dialog.lvwTool->topLevelItemCount(), 2) << ui->messageTexts().join(u'|').toStdString();
    const QTreeWidgetItem* vantorm = dialog.lvwTool->topLevelItem(0);
    EXPECT_EQ(vantorm->text(0), u"Vantorm"_s);
    // Only the form is checked, so a new version of the converter needs no change here: "1.2.3"
    // matches, "1.2" does not.
    EXPECT_TRUE(QRegularExpression(u"^\\d+\\.\\d+\\.\\d+$"_s).match(vantorm->text(1)).hasMatch())
        << vantorm->text(1).toStdString();
    EXPECT_FALSE(vantorm->text(2).isEmpty());
    EXPECT_FALSE(vantorm->toolTip(0).isEmpty()) << "its description";

    const QTreeWidgetItem* memo = dialog.lvwTool->topLevelItem(1);
    // The columns must show the header's text unchanged, tags included.
    EXPECT_EQ((QStringList{memo->text(0), memo->text(1), memo->text(2)}),
              (QStringList{u"<b>Memo</b>"_s, u"0.9 <i>beta</i>"_s, u"A & B"_s}));
    // Qt shows a tool tip as rich text when its text looks like HTML, so a raw "<img" would be
    // taken as a picture. The words of the description must still be there.
    EXPECT_FALSE(memo->toolTip(0).contains(u"<img"_s)) << memo->toolTip(0).toStdString();
    EXPECT_TRUE(memo->toolTip(0).contains(u"メモ帳"_s));
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

} // namespace
