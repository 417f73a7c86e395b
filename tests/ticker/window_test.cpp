// The real control library in the main window's ticker band, offscreen.

#include "ProcessState.h"
#include "support/Poll.h"
#include "support/ShellFixture.h"
#include "support/TestEnv.h"

#include "common/text/cp932.h"
#include "glidecap/MarqueelApi.h"
#include "glidecap/MarqueelRegistry.h"
#include "shell/ShellServices.h"
#include "shell/mRovana.h"
#include "shell/ui/TickerBand.h"
#include "shell/ui/fMain.h"
#include "ticker/cTicker.h"
#include "ticker/ui/HostedGlidecap.h"
#include "ticker/ui/RegisterTools.h"
#include "ticker/ui/cExtension.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
namespace mr = mRovana;
using namespace marqueel;

namespace
{

// One test sends this text through a CP932 file, so its characters have to exist in that encoding.
const QString kMessage = u"オイル交換の時期です（あと 300 km）"_s;

// A test first prepares what start-up will find, such as another library or a start-up tool, and
// then calls load(), which builds and shows the window. After that it either fires the ticker
// check itself with check() or lets the timers shortened by openVehicleSoon() do it. Results are
// read from the control's properties, the ticker's items or the pixels of the band.
class TickerWindow : public testsupport::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        testsupport::ResetShellState();
        // The library registers itself here, never in the user's own file.
        qputenv(registry::kPathVariable, QFile::encodeName(path(u"registry.ini"_s)));
        mr::SettingsFile = path(u"Rovana.ini"_s);
        for (const char16_t* icon : {u"Plus.ico", u"Edit.ico", u"Remove.ico", u"Calc.ico", u"Option.ico",
                                     u"TopMost.ico", u"ItemEditor.ico"}) {
            testsupport::writeBytes(path(u"Skin/Default/images/"_s + QString::fromUtf16(icon)),
                                    QByteArray("ico"));
        }
        testsupport::writeCp932(path(u"Skin/Default/Template/welcome.html"_s), u"<html>ようこそ</html>\n"_s);
        testsupport::writeCp932(path(u"tool/lightbox_plus/lightbox.css"_s),
                                u"url({overlay.png}) url({blank.gif})\n"_s);
        testsupport::writeCp932(path(u"tool/lightbox_plus/lightbox_plus.js"_s),
                                u"'{loading.gif}' '{close.gif}'\n"_s);
        // This is the default for the tests. A test may call useLibrary() again, as long as it
        // does so before load().
        useLibrary(QStringLiteral(ROVANA_PROGRAM_FOLDER) + u"/libMarqueel.so"_s);
    }
    void TearDown() override
    {
        // The ticker goes before the window, because it was created with the window as its host
        // and its control sits in the window's band.
        mr::gobjTicker.reset();
        window.reset();
        testsupport::ReleaseShellState();
        // The environment belongs to the whole process, so the variable must not stay behind for
        // later tests.
        qunsetenv(registry::kPathVariable);
        ProgramFolderTest::TearDown();
    }

    void useLibrary(const QString& library)
    {
        // The library path is captured by value because the factory runs later, during load(),
        // when the argument may no longer exist.
        shell::Services().ticker = [library](shell::MainWindowHost& host) {
            return ticker::CreateTicker(host, library);
        };
    }
    /// Start-up with Rovana.ini holding `ini`; `beforeLoad` runs once the
    /// window exists, before its load.
    void load(const QString& ini, const std::function<void()>& beforeLoad = {})
    {
        // The settings have to be on disk before GetAppSetting() reads them, and read before the
        // window is built. A failed ASSERT in here ends only this helper, not the test, which is
        // why tests check control() for null after calling it.
        testsupport::writeCp932(mr::SettingsFile, ini);
        ASSERT_TRUE(mr::GetAppSetting());
        window = std::make_unique<fMain>();
        // Calling an empty std::function throws, so the default argument has to be skipped.
        if (beforeLoad) {
            beforeLoad();
        }
        ASSERT_TRUE(window->Form_Load());
        // A fixed size gives the band a known room to scroll in and to be grabbed from.
        window->resize(800, 500);
        window->show();
    }
    /// Fires the ticker check as a vehicle opening arms it.
    void check()
    {
        // With one millisecond the check comes almost at once after the next line arms the timer.
        // The timer going inactive is the sign that the check has run. Messages have to be added
        // before this call if the check is to find them.
        window->tmrTickerCheck->setInterval(1);
        mr::gobjTicker->mctltmrTicker(true);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !window->tmrTickerCheck->isActive(); }, testsupport::kPatience));
    }
    IDispatcher* control() const
    {
        // Gives null when there is no ticker, when the ticker or its host is of another type, or
        // when the library could not be loaded.
        auto* t = dynamic_cast<ticker::cTicker*>(mr::gobjTicker.get());
        auto* hosted = t ? dynamic_cast<ticker::HostedGlidecap*>(&t->control()) : nullptr;
        return hosted ? hosted->control() : nullptr;
    }
    QVariant get(DispId id) const
    {
        // Needs a control, so tests rule out null before they call this. If the call fails, the
        // expectation is reported and an empty QVariant comes back.
        QVariantList args;
        QVariant out;
        EXPECT_EQ(control()->Invoke(id, InvokeKind::PropertyGet, args, &out, nullptr), result::Ok);
        return out;
    }
    /// Pixels of the band close to the caption colour.
    int captionPixels(const QColor& caption) const
    {
        const QImage image = window->slTicker->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Adds one for each pixel whose channel differences sum to less than 120, which
                // lets softened edges of the letters count. For the caption (0,255,0), a pixel
                // (0,200,0) is 55 away and counts, (0,135,0) is 120 away and does not, and black
                // is 255 away.
                n += std::abs(c.red() - caption.red()) + std::abs(c.green() - caption.green()) +
                         std::abs(c.blue() - caption.blue()) <
                     120;
            }
        }
        return n;
    }

    /// A vehicle to open, the real tool manager, and one start-up script
    /// with "/T" and the first message "確認中" whose body is `body`.
    void startUpTool(const QByteArray& body)
    {
        car = path(u"Data/Car/Car.rvd"_s);
        testsupport::writeCp932(car, u"[SPEC]\n"_s);
        // Opening the vehicle gives a fake specification sheet, so these tests do not depend on
        // the real one.
        shell::Books().spec = [](shell::MainWindowHost& h) {
            return std::make_unique<testsupport::FakeSpecSheet>(h);
        };
        // Puts the real tool manager in place, so this helper has to run before load().
        RegisterTools();
        QDir().mkpath(path(u"tool/news"_s));
        const QString file = path(u"tool/news/news.js"_s);
        // The file is a shell script in spite of its extension, because the first line names the
        // interpreter. The header is fed as a here-document to ":", which ignores it, so the shell
        // skips the lines the tool manager reads. The quotes around END keep the shell from
        // expanding anything in them. The body starts after END.
        testsupport::writeBytes(file,
                                "#!/bin/sh\n: <<'END'\n/*ScriptInfo\nApplicationName=News\nStartUp=True\n"
                                "StartUpOption=/T\nStartUpString=" +
                                    cp932::encode(u"確認中"_s) + "\n*/\nEND\n" + body);
        QFile::setPermissions(file, QFile::permissions(file) | QFile::ExeOwner);
    }
    /// The timers as a vehicle opening arms them, shortened.
    void openVehicleSoon()
    {
        // Needs the path set by startUpTool() and the timers of an existing window, so it is
        // passed to load() as `beforeLoad`.
        mr::HistoryFiles[0] = car;
        // The tool starts after 10 ms and the ticker check comes at 200 ms, so the tool's run has
        // begun when the check fires.
        window->tmrStartUpTool->setInterval(10);
        window->tmrTickerCheck->setInterval(200);
    }
    QStringList tickerItems() const
    {
        QStringList items;
        for (int32_t i = 0; i < mr::gobjTicker->ItemCount(); ++i) {
            items << mr::gobjTicker->ItemString(i);
        }
        return items;
    }

    std::unique_ptr<fMain> window;
    // Set by startUpTool() and read by openVehicleSoon(); empty in the other tests.
    QString car;
};

TEST_F(TickerWindow, TheBandScrollsTheTickersMessage)
{
    // No font colour is stored, so the caption is expected in the default green that is counted
    // below.
    load(u"[Ticker]\nBehavior=0\nScrollDelay=10\nScrollAmount=4\nCaptionDelay=0\n"_s);
    ASSERT_NE(control(), nullptr) << ui->messageTexts().join(u'|').toStdString();
    QWidget* strip = window->slTicker->control();
    ASSERT_NE(strip, nullptr);
    // The strip has to be a child of the band, or grabbing the band would not show it.
    EXPECT_EQ(strip->parentWidget(), window->slTicker);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();

    mr::gobjTicker->ItemAdd(kMessage);
    check();
    // RunState is 0 while the control runs and 1 while it is stopped.
    EXPECT_EQ(get(dispid::RunState), 0) << "the ticker check starts the control";
    const QColor green(0, 255, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return captionPixels(green) > 0; }, testsupport::kPatience))
        << "the message comes in";
    // Any later picture that differs from this one counts as movement.
    const QImage first = window->slTicker->grab().toImage();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window->slTicker->grab().toImage() != first; }, testsupport::kPatience))
        << "and moves";
    EXPECT_TRUE(registry::findClass(QString::fromUtf16(kGlidecapClassName)).has_value())
        << "the library beside the program was registered";
}

TEST_F(TickerWindow, StoredTickerSettingsReachTheControl)
{
    // Several settings have another name in the control: ScrollDelay arrives as ScrollInterval,
    // ScrollAmount as ScrollDistance, CaptionDelay as HoldTime, CaptionPosition as HoldPosition
    // and FadeTime as FadeLength.
    load(u"[Ticker]\nFontName=Sans\nFontSize=14\nFontBold=False\nFontItalic=True\nFontColor=255\n"
         u"BackColor=16777215\nScrollDelay=20\nScrollAmount=5\nBehavior=0\nCaptionDelay=3000\n"
         u"CaptionPosition=12\nFadeTime=2\n"_s);
    ASSERT_NE(control(), nullptr);
    EXPECT_EQ(get(dispid::ForeColor).toInt(), 255);
    EXPECT_EQ(get(dispid::BackColor).toInt(), 16777215);
    EXPECT_EQ(get(dispid::ScrollInterval).toInt(), 20);
    EXPECT_EQ(get(dispid::ScrollDistance).toInt(), 5);
    EXPECT_EQ(get(dispid::Behavior).toInt(), 0);
    EXPECT_EQ(get(dispid::HoldTime).toInt(), 3000);
    EXPECT_EQ(get(dispid::HoldPosition).toInt(), 12);
    EXPECT_EQ(get(dispid::FadeLength).toInt(), 2);
    // The font settings arrive together as one QFont value.
    const QFont font = get(dispid::Font).value<QFont>();
    EXPECT_EQ(font.pointSize(), 14);
    EXPECT_FALSE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_EQ(font.family(), u"Sans"_s);
    EXPECT_EQ(get(dispid::RunState), 1) << "start-up leaves the ticker stopped";
}

TEST_F(TickerWindow, TheBandShowsTheTickersBackgroundColour)
{
    // The window's stored form makes the control opaque: the band is the
    // ticker's colour, not the black of the band behind a transparent strip.
    load(u"[Ticker]\nBackColor=16777215\nFontColor=255\n"_s);
    ASSERT_NE(control(), nullptr) << ui->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(get(dispid::BackStyle).toInt(), value::Opaque);
    const auto share = [this](const QColor& colour) {
        const QImage image = window->slTicker->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Only exact matches count here, unlike in captionPixels().
                n += image.pixelColor(x, y) == colour;
            }
        }
        // A null image gives 0, which avoids a division by zero. With 800 pixels, 760 matches give
        // 0.95, which is not enough for the checks below; 761 are.
        return image.isNull() ? 0.0 : double(n) / (image.width() * image.height());
    };
    ASSERT_GT(window->slTicker->width(), 0);
    EXPECT_GT(share(Qt::white), 0.95);

    // Takes the place of the options dialog and changes the global as the user's choice would. The
    // lowest byte of the stored number is red, so 0x0000FF has to show as (255, 0, 0).
    shell::Services().showOptions = [](QWidget*) { mr::TickerBackColor = 0x0000FF; };
    window->mnuOption_Click();
    // There is no wait after the click, so the colour has to be applied before mnuOption_Click()
    // returns.
    EXPECT_GT(share(QColor(255, 0, 0)), 0.95) << "a colour chosen in the options shows at once";
}

TEST_F(TickerWindow, SettingsChangedInTheOptionsDialogReachTheControl)
{
    load(u"[Ticker]\nFontColor=65280\n"_s);
    shell::Services().showOptions = [](QWidget*) {
        // Both values differ from what the control had at start-up, so they can only have come
        // from the dialog.
        mr::TickerFontColor = 16711680;
        mr::TickerScrollAmount = 7;
    };
    window->mnuOption_Click();
    ASSERT_NE(control(), nullptr);
    EXPECT_EQ(get(dispid::ForeColor).toInt(), 16711680);
    EXPECT_EQ(get(dispid::ScrollDistance).toInt(), 7);
}

TEST_F(TickerWindow, WithoutTheLibraryTheBandStaysEmptyAndOneMessageSaysWhy)
{
    // Replaces the factory from SetUp() with one whose library does not exist.
    useLibrary(path(u"missing/libMarqueel.so"_s));
    load(u"[Ticker]\n"_s);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->messages[0].text.contains(u"Marqueel.Glidecap"_s)) << ui->messages[0].text.toStdString();
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(window->slTicker->control(), nullptr);

    ASSERT_NE(mr::gobjTicker, nullptr) << "the ticker still keeps its messages";
    EXPECT_EQ(mr::gobjTicker->ItemAdd(kMessage), 0);
    // The check has to run through without a control, and neither it nor Activate() may add a
    // second message.
    check();
    EXPECT_TRUE(mr::gobjTicker->Activate());
    EXPECT_EQ(ui->messages.size(), 1u) << ui->messageTexts().join(u'|').toStdString();
}

TEST_F(TickerWindow, StartUpToolsMessageScrollsInTheBandAfterAVehicleOpens)
{
    // The names are relative, so the copy works only if the tool runs in its own folder.
    // ticker.txt is the file through which the tool hands over its message.
    startUpTool("cp message.txt ticker.txt\n");
    // The line end belongs to the file, not to the message: the item is later compared without it.
    testsupport::writeBytes(path(u"tool/news/message.txt"_s), cp932::encode(kMessage) + "\r\n");
    load(u"[Ticker]\nBehavior=0\nScrollDelay=10\nScrollAmount=4\nCaptionDelay=0\n"_s,
         [this] { openVehicleSoon(); });
    ASSERT_NE(control(), nullptr) << ui->messageTexts().join(u'|').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tickerItems().contains(kMessage); }, testsupport::kPatience))
        << tickerItems().join(u'|').toStdString();
    EXPECT_EQ(tickerItems(), QStringList{kMessage}) << "the first message was replaced, no other was added";
    // The file is gone once its message has been taken.
    EXPECT_FALSE(QFile::exists(path(u"tool/news/ticker.txt"_s)));
    // check() is not called here; the timer set in openVehicleSoon() has to start the control.
    ASSERT_TRUE(QTest::qWaitFor([&] { return get(dispid::RunState) == 0; }, testsupport::kPatience))
        << "the ticker check started it";
    EXPECT_TRUE(QTest::qWaitFor([&] { return captionPixels(QColor(0, 255, 0)) > 0; }, testsupport::kPatience))
        << "the message comes into the band";
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
}

TEST_F(TickerWindow, StartUpToolThatNeverEndsGivesUpWithinItsBoundWhileTheWindowRunsOn)
{
    // A reference to bounds shared by the whole process, so a copy is kept and put back at the
    // end.
    tools::StartUpBounds& bounds = cExtension::startUpBounds();
    const tools::StartUpBounds saved = bounds;
    // Has to be set before load(), which leads to the tool's run. The run must give up within
    // kPatience, or the wait further down fails first.
    bounds = {3000, 3000, 50};
    // The tool's own child outlives any patience: only the run giving up ends it.
    startUpTool("sleep 600 &\necho $! > child.pid\nwait\n");
    const QString pidFile = path(u"tool/news/child.pid"_s);
    // Text that is not a number gives 0, so an empty pid file reads as "no child yet". That is why
    // the conditions below test for more than 0 before asking whether the process runs.
    const auto child = [&] { return testsupport::readBytes(pidFile).trimmed().toLongLong(); };
    load(u"[Ticker]\nBehavior=0\n"_s, [this] { openVehicleSoon(); });
    // While the run waits for the tool, the window's own timers still fire:
    // the ticker check starts the control on the first message.
    bool checkedDuringWait = false;
    QObject guard; // no look of this test reaches a later one
    // Looks again and again while the wait below keeps the event loop going. The items are read at
    // a moment when the child is still alive, which proves that the window was not blocked by the
    // tool.
    testsupport::whenTrue(
        guard, [&] { return child() > 0 && tickertest::running(child()) && get(dispid::RunState) == 0; },
        [&] { checkedDuringWait = tickerItems() == QStringList{u"確認中"_s}; });
    // Watches the child and not the shell, so ending only the shell would not pass.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return child() > 0 && !tickertest::running(child()); }, testsupport::kPatience))
        << "given up at its bound, long before the tool's child ends";
    EXPECT_TRUE(checkedDuringWait) << "the ticker check ran and started the first message meanwhile";
    // A tool that was given up leaves its first message in place.
    EXPECT_EQ(tickerItems(), QStringList{u"確認中"_s});
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();
    bounds = saved;
}

} // namespace
