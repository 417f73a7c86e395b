// One animation tick of the scrolling label: the caption moved and the
// 500-pixel band drawn with Japanese text. Scrolling is smooth only while a
// tick stays well under a millisecond (the ticker asks for a tick every few
// ms). BM_TickAndRepaint adds the window's repaint from the persistent image.

#include "OffscreenMain.h"

#include "glidecap/GlidecapEngine.h"
#include "glidecap/ui/GlidecapControl.h"
#include "glidecap/ui/GlidecapSurface.h"

#include <QFont>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace
{

/// The engine's timer, driven by hand.
class HandTimer final : public glidecap::PhaseTimer
{
public:
    void start(int) override {}
    void stop() override {}
};

QFont tickerFont()
{
    QFont font(u"Noto Sans CJK JP"_s, 10);
    font.setBold(true);
    return font;
}

const QStringList kCaptions{u"お知らせはありません"_s,
                            u"エンジンオイルの交換時期です（前回交換から5,000km）"_s};

void BM_ScrollTick(benchmark::State& state)
{
    glidecap::ImageSurface surface;
    surface.resize(QSize(500, 25));
    surface.setFont(tickerFont());
    surface.setBackColor(0);
    surface.setTransparent(state.range(0) == 0);
    HandTimer timer;
    glidecap::Engine engine(surface, timer);
    engine.InitProperties();
    engine.setForeColor(0x00FF00);
    engine.setBackColor(0);
    engine.setScrollDistance(1);
    engine.SetCaptions(kCaptions, 0);
    engine.setRunState(0);
    for (auto _ : state) {
        engine.onTimer();
        benchmark::DoNotOptimize(surface.image().constBits());
    }
}
BENCHMARK(BM_ScrollTick)->Arg(1)->Arg(0)->ArgName("opaque")->Unit(benchmark::kMicrosecond);

void BM_VerticalTick(benchmark::State& state)
{
    glidecap::ImageSurface surface;
    surface.resize(QSize(25, 500));
    surface.setFont(tickerFont());
    surface.setTransparent(false);
    HandTimer timer;
    glidecap::Engine engine(surface, timer);
    engine.InitProperties();
    engine.setDirection(1);
    engine.SetCaptions(kCaptions, 0);
    engine.setRunState(0);
    for (auto _ : state) {
        engine.onTimer();
        benchmark::DoNotOptimize(surface.image().constBits());
    }
}
BENCHMARK(BM_VerticalTick)->Unit(benchmark::kMicrosecond);

void BM_TickAndRepaint(benchmark::State& state)
{
    auto* timer = new HandTimer;
    glidecap::GlidecapControl* control = glidecap::GlidecapControl::create(std::unique_ptr<HandTimer>(timer));
    QWidget host;
    host.resize(500, 25);
    QWidget* strip = control->Activate(&host);
    strip->setGeometry(0, 0, 500, 25);
    host.show();
    // The ticker's look: green on an opaque black band.
    for (const auto& [id, value] : {std::pair<marqueel::DispId, QVariant>{marqueel::dispid::BackStyle, 1},
                                    {marqueel::dispid::BackColor, 0},
                                    {marqueel::dispid::ForeColor, 0x00FF00},
                                    {marqueel::dispid::Font, tickerFont()}}) {
        QVariantList args{value};
        control->Invoke(id, marqueel::InvokeKind::PropertyPut, args, nullptr, nullptr);
    }
    glidecap::Engine& engine = control->engine();
    engine.InitProperties();
    engine.setScrollDistance(1);
    engine.SetCaptions(kCaptions, 0);
    engine.setRunState(0);
    for (auto _ : state) {
        engine.onTimer();
        strip->repaint();
    }
    control->Release();
}
BENCHMARK(BM_TickAndRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv);
}
