// The real control library in the main window's ticker band, offscreen.

#include "support/ShellFixture.h"
#include "support/TestEnv.h"

#include "glidecap/MarqueelApi.h"
#include "glidecap/MarqueelRegistry.h"
#include "shell/ShellServices.h"
#include "shell/mRovana.h"
#include "shell/ui/TickerBand.h"
#include "shell/ui/fMain.h"
#include "ticker/cTicker.h"
#include "ticker/ui/HostedGlidecap.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
namespace mr = mRovana;
using namespace marqueel;

namespace
{

const QString kMessage = u"オイル交換の時期です（あと 300 km）"_s;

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
        useLibrary(QStringLiteral(ROVANA_PROGRAM_FOLDER) + u"/libMarqueel.so"_s);
    }
    void TearDown() override
    {
        mr::gobjTicker.reset();
        window.reset();
        testsupport::ReleaseShellState();
        qunsetenv(registry::kPathVariable);
        ProgramFolderTest::TearDown();
    }

    void useLibrary(const QString& library)
    {
        shell::Services().ticker = [library](shell::MainWindowHost& host) {
            return ticker::CreateTicker(host, library);
        };
    }
    /// Start-up with Rovana.ini holding `ini`.
    void load(const QString& ini)
    {
        testsupport::writeCp932(mr::SettingsFile, ini);
        ASSERT_TRUE(mr::GetAppSetting());
        window = std::make_unique<fMain>();
        ASSERT_TRUE(window->Form_Load());
        window->resize(800, 500);
        window->show();
    }
    /// Fires the ticker check as a vehicle opening arms it.
    void check()
    {
        window->tmrTickerCheck->setInterval(1);
        mr::gobjTicker->mctltmrTicker(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->tmrTickerCheck->isActive(); }, 2000));
    }
    IDispatcher* control() const
    {
        auto* t = dynamic_cast<ticker::cTicker*>(mr::gobjTicker.get());
        auto* hosted = t ? dynamic_cast<ticker::HostedGlidecap*>(&t->control()) : nullptr;
        return hosted ? hosted->control() : nullptr;
    }
    QVariant get(DispId id) const
    {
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
                n += std::abs(c.red() - caption.red()) + std::abs(c.green() - caption.green()) +
                         std::abs(c.blue() - caption.blue()) <
                     120;
            }
        }
        return n;
    }

    std::unique_ptr<fMain> window;
};

TEST_F(TickerWindow, TheBandScrollsTheTickersMessage)
{
    load(u"[Ticker]\nBehavior=0\nScrollDelay=10\nScrollAmount=4\nCaptionDelay=0\n"_s);
    ASSERT_NE(control(), nullptr) << ui->messageTexts().join(u'|').toStdString();
    QWidget* strip = window->slTicker->control();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->parentWidget(), window->slTicker);
    EXPECT_TRUE(ui->messages.empty()) << ui->messageTexts().join(u'|').toStdString();

    mr::gobjTicker->ItemAdd(kMessage);
    check();
    EXPECT_EQ(get(dispid::RunState), 0) << "the ticker check starts the control";
    const QColor green(0, 255, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return captionPixels(green) > 0; }, 3000)) << "the message comes in";
    const QImage first = window->slTicker->grab().toImage();
    QTest::qWait(150);
    EXPECT_NE(window->slTicker->grab().toImage(), first) << "and moves";
    EXPECT_TRUE(registry::findClass(QString::fromUtf16(kGlidecapClassName)).has_value())
        << "the library beside the program was registered";
}

TEST_F(TickerWindow, StoredTickerSettingsReachTheControl)
{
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
    const QFont font = get(dispid::Font).value<QFont>();
    EXPECT_EQ(font.pointSize(), 14);
    EXPECT_FALSE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_EQ(font.family(), u"Sans"_s);
    EXPECT_EQ(get(dispid::RunState), 1) << "start-up leaves the ticker stopped";
}

TEST_F(TickerWindow, SettingsChangedInTheOptionsDialogReachTheControl)
{
    load(u"[Ticker]\nFontColor=65280\n"_s);
    shell::Services().showOptions = [](QWidget*) {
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
    useLibrary(path(u"missing/libMarqueel.so"_s));
    load(u"[Ticker]\n"_s);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->messages[0].text.contains(u"Marqueel.Glidecap"_s)) << ui->messages[0].text.toStdString();
    EXPECT_EQ(ui->messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(window->slTicker->control(), nullptr);

    ASSERT_NE(mr::gobjTicker, nullptr) << "the ticker still keeps its messages";
    EXPECT_EQ(mr::gobjTicker->ItemAdd(kMessage), 0);
    check();
    EXPECT_TRUE(mr::gobjTicker->Activate());
    EXPECT_EQ(ui->messages.size(), 1u) << ui->messageTexts().join(u'|').toStdString();
}

} // namespace
