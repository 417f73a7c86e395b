// The control's window as a host shows it: where the caption lands in a
// 500-pixel band, the turned caption of the vertical mode, and the
// transparent strip. Set GLIDECAP_GRAB_DIR to keep the pictures.

#include "FakeClock.h"
#include "glidecap/ui/GlidecapControl.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace marqueel;
using glidecap::GlidecapControl;
using glidecaptest::FakeTimer;

namespace
{

constexpr char16_t kNotice[] = u"お知らせはありません";

/// Columns and rows that hold caption pixels (green above a threshold).
struct Ink {
    int left = -1, right = -1, top = -1, bottom = -1;
    bool any() const { return left >= 0; }
};

Ink inkOf(const QImage& image, const QRect& area)
{
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() > 120 && c.red() < 100) {
                ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = ink.top < 0 ? y : std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

class RenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<FakeTimer>();
        timer = fake.get();
        control = GlidecapControl::create(std::move(fake));
        timer->attach(&control->engine());
        host = std::make_unique<QWidget>();
        host->setAutoFillBackground(true);
        QPalette pal = host->palette();
        pal.setColor(QPalette::Window, Qt::red);
        host->setPalette(pal);
        control->InitNew();
        widget = control->Activate(host.get());
        // Shown, so every resize reaches the control at once.
        host->show();
    }
    void TearDown() override
    {
        control->Release();
        host.reset();
    }

    void let(DispId id, const QVariant& v)
    {
        QVariantList args{v};
        ASSERT_EQ(control->Invoke(id, InvokeKind::PropertyPut, args, nullptr, nullptr), result::Ok);
    }
    void setCaption(const QString& text)
    {
        QVariantList args{QStringList{text}};
        QVariant taken;
        ASSERT_EQ(control->Invoke(dispid::SetCaptions, InvokeKind::Method, args, &taken, nullptr),
                  result::Ok);
        ASSERT_TRUE(taken.toBool());
    }
    /// Green on black in Noto Sans CJK, as the ticker looks.
    void tickerLook(int pointSize)
    {
        let(dispid::ForeColor, 0x00FF00);
        let(dispid::BackColor, 0);
        let(dispid::BackStyle, 1);
        QFont font(u"Noto Sans CJK JP"_s, pointSize);
        font.setBold(true);
        QVariantList args{font};
        ASSERT_EQ(control->Invoke(dispid::Font, InvokeKind::PropertyPutRef, args, nullptr, nullptr),
                  result::Ok);
    }
    QImage grab(const char* name)
    {
        const QImage image = host->grab().toImage();
        const QString dir = qEnvironmentVariable("GLIDECAP_GRAB_DIR");
        if (!dir.isEmpty()) {
            image.save(QDir(dir).filePath(QString::fromLatin1(name) + u".png"_s));
        }
        return image;
    }

    FakeTimer* timer = nullptr;
    GlidecapControl* control = nullptr;
    std::unique_ptr<QWidget> host;
    QWidget* widget = nullptr;
};

TEST_F(RenderTest, AScrollingCaptionIsDrawnWhereItsPositionSays)
{
    host->resize(520, 41);
    widget->setGeometry(10, 8, 500, 25);
    tickerLook(12);
    setCaption(QString::fromUtf16(kNotice));
    let(dispid::ScrollInterval, 10);
    let(dispid::ScrollDistance, 10);
    let(dispid::RunState, 0);
    for (int i = 0; i < 30; ++i) {
        timer->fire();
    }
    const float position = control->engine().Position();
    ASSERT_FLOAT_EQ(position, 200.0f);

    const QImage image = grab("glidecap-scroll");
    const Ink ink = inkOf(image, QRect(0, 0, image.width(), image.height()));
    ASSERT_TRUE(ink.any());
    // The caption starts at its position inside the band and is as long as
    // it measures; nothing is drawn outside the band.
    const int bandLeft = 10;
    EXPECT_NEAR(ink.left, bandLeft + position, 3);
    const QFontMetricsF fm(control->surface().font());
    EXPECT_NEAR(ink.right - ink.left, fm.horizontalAdvance(QString::fromUtf16(kNotice)), 4);
    EXPECT_GE(ink.top, 8);
    EXPECT_LE(ink.bottom, 8 + 25);
    // Centred across the band.
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 8 + 12.5, 3);
    // The band itself is black where there is no caption, the host red.
    EXPECT_EQ(image.pixelColor(12, 10), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::red));
}

TEST_F(RenderTest, VerticalCaptionsRunDownTheStripWithUprightCharacters)
{
    host->resize(40, 320);
    widget->setGeometry(0, 0, 40, 320);
    tickerLook(12);
    setCaption(QString::fromUtf16(kNotice));
    let(dispid::Direction, 1);
    let(dispid::Behavior, 1);
    let(dispid::HoldTime, 1000);
    let(dispid::RunState, 0);
    timer->fire();

    const QImage image = grab("glidecap-vertical");
    const Ink ink = inkOf(image, QRect(0, 0, image.width(), image.height()));
    ASSERT_TRUE(ink.any());
    const QFontMetricsF fm(control->surface().font());
    // Held at 5 pixels from the top, as long as the caption measures, in a
    // column about one line wide around the middle.
    EXPECT_NEAR(ink.top, 5, 4);
    EXPECT_NEAR(ink.bottom - ink.top, fm.horizontalAdvance(QString::fromUtf16(kNotice)), 8);
    EXPECT_LE(ink.right - ink.left, fm.height());
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 20, 4);
}

TEST_F(RenderTest, ATransparentStripShowsTheHostAroundTheCaption)
{
    host->resize(300, 30);
    widget->setGeometry(0, 0, 300, 30);
    tickerLook(12);
    let(dispid::BackStyle, 0);
    setCaption(u"整備のお知らせ"_s);
    let(dispid::Behavior, 1);
    let(dispid::HoldPosition, 20);
    let(dispid::HoldTime, 1000);
    let(dispid::RunState, 0);
    timer->fire();

    const QImage image = grab("glidecap-transparent");
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red)) << "the host shows through";
    EXPECT_EQ(image.pixelColor(290, 25), QColor(Qt::red));
    EXPECT_TRUE(inkOf(image, QRect(0, 0, 300, 30)).any());
}

} // namespace
