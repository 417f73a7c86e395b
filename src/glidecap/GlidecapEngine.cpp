#include "glidecap/GlidecapEngine.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace glidecap
{

namespace
{
/// Halves go to the even neighbour (the default rounding mode).
int nearest(double v)
{
    return static_cast<int>(std::nearbyint(v));
}
} // namespace

namespace
{
/// Component k of a colour taken as a signed Long: (c div 256^k) bitand 255,
/// the division truncating toward zero. For a system colour (negative) this
/// differs from a plain shift, and the fade runs from what it gives.
int component(Color c, int k)
{
    const std::int64_t value = static_cast<std::int32_t>(c);
    const std::int64_t divisor = std::int64_t{1} << (8 * k);
    return static_cast<int>((value / divisor) & 0xFF);
}
} // namespace

FadeColors SetFadeColors(Color caption, Color background)
{
    FadeColors f;
    for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<std::size_t>(k);
        f.from[i] = component(caption, k);
        f.delta[i] = component(background, k) - f.from[i];
    }
    return f;
}

Color FadeColor(const FadeColors& colors, int steps, int step)
{
    Color result = 0;
    for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<std::size_t>(k);
        int v = nearest(static_cast<double>(colors.delta[i]) / steps * step + colors.from[i]);
        v = std::clamp(v, 0, 255);
        result |= static_cast<Color>(v) << (8 * k);
    }
    return result;
}

QStringList Engine::defaultCaptions()
{
    return {u"Glidecap 1行目です。"_s, u"Glidecap 2行目です。"_s, u"Glidecap 3行目です。"_s,
            u"Glidecap 4行目です。"_s};
}

Engine::Engine(Surface& surface, PhaseTimer& timer) : m_surface(surface), m_timer(timer)
{
    m_captions = defaultCaptions();
    m_displayCounts = QList<int>(m_captions.size(), 0);
    m_currentCaption = m_captions.first();
    ResetPosition();
    m_runState = 1;
    m_stopRequested = true;
}

void Engine::InitProperties()
{
    m_runState = 1;
    m_direction = 0;
    m_scrollInterval = 1;
    m_scrollDistance = 1;
    m_holdPosition = 5;
    m_holdTime = 0;
    m_behavior = 0;
    m_currentIndex = 0;
    m_fadeLength = 0;
}

void Engine::loadStored(const Stored& s)
{
    m_runState = s.runState;
    m_direction = s.direction;
    if (s.scrollInterval >= 0) {
        m_scrollInterval = std::min(s.scrollInterval, kMaxScrollInterval);
    }
    m_scrollDistance = s.scrollDistance;
    m_holdPosition = s.holdPosition;
    if (s.holdTime >= 0 && s.holdTime <= kMaxHoldTime) {
        m_holdTime = s.holdTime;
    }
    m_behavior = s.behavior;
    m_currentIndex = s.currentIndex;
    m_fadeLength = s.fadeLength;
}

Engine::Stored Engine::stored() const
{
    return {m_runState, m_direction, m_scrollInterval, m_scrollDistance, m_holdPosition,
            m_holdTime, m_behavior,  m_currentIndex,   m_fadeLength};
}

// ---------------------------------------------------------------- lets

void Engine::setRunState(int value)
{
    m_runState = value;
    ApplyRunState();
}

void Engine::setDirection(int value)
{
    m_direction = value;
    ResetPosition();
}

bool Engine::setScrollInterval(int value)
{
    if (value < 0) {
        return false;
    }
    m_scrollInterval = std::min(value, kMaxScrollInterval);
    rearmIf(Timer::Tick);
    return true;
}

bool Engine::setHoldTime(int value)
{
    if (value < 0 || value > kMaxHoldTime) {
        return false;
    }
    m_holdTime = value;
    rearmIf(Timer::Pause);
    return true;
}

void Engine::setCurrentIndex(int value)
{
    m_currentIndex = std::clamp(value, 0, static_cast<int>(m_captions.size()) - 1);
    m_currentCaption = m_captions.at(m_currentIndex);
}

bool Engine::SetCaptions(const QStringList& captions, int start)
{
    if (captions.isEmpty()) {
        return false;
    }
    if (!m_stopRequested) {
        m_pendingCaptions = captions;
        m_pendingStartIndex = start;
        m_hasPending = true;
        return true;
    }
    m_captions = captions;
    m_displayCounts = QList<int>(m_captions.size(), 0);
    m_currentIndex = start;
    if (start < 0 || start >= m_captions.size()) {
        return false;
    }
    m_currentCaption = m_captions.at(start);
    m_displayCounts[start] = 1;
    MeasureCaption();
    return true;
}

// ---------------------------------------------------------------- operations

void Engine::ApplyRunState()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_captions.size()) {
        m_currentIndex = 0;
    }
    m_currentCaption = m_captions.at(m_currentIndex);
    rearmIf(Timer::Tick);
    if (m_runState == 0) {
        m_stopRequested = false;
        // A start lets the caption it begins with take its pause: from a
        // stop, and also when a list taken while the stop was still pending
        // put the caption back at its start. A caption already on its way
        // keeps its pause taken, so a stop and a start in passing (the
        // options dialog) change nothing on the strip.
        if (m_phase == Timer::None || m_position == startPosition()) {
            m_paused = false;
        }
        // A running phase (a pause, hold or fade, or the tick itself) goes
        // on and hands over to the tick at its end; starting the tick beside
        // it would run two phases at once.
        if (m_phase == Timer::None) {
            enable(Timer::Tick);
        }
    } else if (m_runState == 1) {
        m_stopRequested = true;
    }
}

void Engine::NextCaption()
{
    if (m_hasPending) {
        m_captions = m_pendingCaptions;
        m_displayCounts = QList<int>(m_captions.size(), 0);
        m_currentIndex = m_pendingStartIndex;
        if (m_currentIndex < 0 || m_currentIndex >= m_captions.size()) {
            m_currentIndex = 0;
        }
        m_currentCaption = m_captions.at(m_currentIndex);
        m_hasPending = false;
        m_pendingCaptions.clear();
    } else {
        m_currentIndex = followingIndex();
        m_currentCaption = m_captions.at(m_currentIndex);
    }
    ++m_displayCounts[m_currentIndex];
}

void Engine::MeasureCaption()
{
    const QSizeF area = m_surface.area();
    m_areaWidth = static_cast<float>(area.width());
    m_areaHeight = static_cast<float>(area.height());
    if (m_direction != 0 && m_direction != 1) {
        return;
    }
    const QSizeF text = m_surface.measure(m_currentCaption);
    m_runExtent = static_cast<float>(text.width());
    m_crossExtent = static_cast<float>(text.height());
    const float length = m_direction == 0 ? m_areaWidth : m_areaHeight;
    if (m_scrollDistance >= 0) {
        m_position = length;
        m_endPosition = -m_runExtent;
    } else {
        m_position = -m_runExtent;
        m_endPosition = length;
    }
}

void Engine::ResetPosition()
{
    m_paused = false;
    MeasureCaption();
    if (m_direction == 0 || m_direction == 1) {
        drawAt(m_position, m_foreColor);
    }
}

float Engine::startPosition() const
{
    if (m_scrollDistance < 0) {
        return -m_runExtent;
    }
    return m_direction == 0 ? m_areaWidth : m_areaHeight;
}

void Engine::DrawHorizontal(double x, Color color)
{
    const double y = (static_cast<double>(m_areaHeight) - m_crossExtent) / 2;
    m_surface.drawHorizontal(m_currentCaption, x, y, color);
}

void Engine::DrawVertical(double y, Color color)
{
    const double x = m_crossExtent + (static_cast<double>(m_areaWidth) - m_crossExtent) / 2;
    m_surface.drawVertical(m_currentCaption, x, y, color);
}

void Engine::drawAt(double pos, Color color)
{
    if (m_direction == 0) {
        DrawHorizontal(pos, color);
    } else {
        DrawVertical(pos, color);
    }
}

void Engine::raiseNextLine()
{
    if (onNextLine) {
        onNextLine(m_displayCounts);
    }
}

// ---------------------------------------------------------------- timer

int Engine::intervalOf(Timer t) const
{
    int ms = 0;
    switch (t) {
    case Timer::None:
        return 0;
    case Timer::Tick:
        ms = m_scrollInterval;
        break;
    case Timer::Pause:
    case Timer::Hold:
        ms = m_holdTime;
        break;
    case Timer::FadeIn:
    case Timer::FadeOut:
        ms = kFadeStepMs;
        break;
    case Timer::FadeHold:
        ms = nearest(m_holdTime * 0.9);
        break;
    }
    // A zero interval or hold would stop the strip for good; it moves on at
    // the next opportunity instead.
    return std::max(ms, 1);
}

void Engine::enable(Timer t)
{
    m_phase = t;
    m_timer.start(intervalOf(t));
}

void Engine::disable()
{
    m_phase = Timer::None;
    m_timer.stop();
}

void Engine::rearmIf(Timer t)
{
    // A changed interval restarts the running timer, as a timer's own
    // interval change does.
    if (m_phase == t) {
        m_timer.start(intervalOf(t));
    }
}

void Engine::onTimer()
{
    switch (m_phase) {
    case Timer::None:
        return;
    case Timer::Tick:
        tick();
        return;
    case Timer::Pause:
        disable();
        enable(Timer::Tick);
        return;
    case Timer::FadeIn:
        fadeInStep();
        return;
    case Timer::FadeHold:
        disable();
        enable(Timer::FadeOut);
        return;
    case Timer::FadeOut:
        fadeOutStep();
        return;
    case Timer::Hold:
        endOfCaption();
        return;
    }
}

void Engine::tick()
{
    raiseNextLine();
    // A sink may have changed anything; the tick only goes on while it is
    // still the tick's turn.
    if (m_phase != Timer::Tick) {
        return;
    }
    if (m_direction != 0 && m_direction != 1) {
        return;
    }
    const int p = m_holdPosition;
    if (m_behavior == 1 && m_fadeLength > 0) {
        disable();
        // Ten steps per unit of fade length; a length beyond any sensible
        // fade is held where the step count still fits.
        m_fadeSteps = static_cast<int>(std::min<long long>(m_fadeLength * 10LL, kMaxFadeSteps));
        m_fadeStep = m_fadeSteps;
        m_fade = SetFadeColors(m_foreColor, m_backColor);
        enable(Timer::FadeIn);
        return;
    }
    if (m_behavior == 1 && m_direction == 0) {
        DrawHorizontal(p, m_foreColor);
        disable();
        enable(Timer::Hold);
        return;
    }
    if (m_behavior == 1) {
        DrawVertical(p, m_foreColor);
        disable();
        if (m_stopRequested) {
            completeStopFixed();
            return;
        }
        NextCaption();
        m_paused = true;
        enable(Timer::Pause);
        return;
    }
    scrollTick();
}

void Engine::scrollTick()
{
    const double p = m_holdPosition;
    const bool forward = m_scrollDistance >= 0; // towards smaller coordinates
    if (m_position == startPosition()) {
        MeasureCaption();
    }
    m_position = static_cast<float>(static_cast<double>(m_position) - m_scrollDistance);
    const bool reached = forward ? m_position <= p : m_position >= p;
    if (reached && m_holdTime > 0 && !m_paused) {
        drawAt(p, m_foreColor);
        m_paused = true;
        disable();
        enable(Timer::Pause);
        return;
    }
    drawAt(m_position, m_foreColor);
    const bool left = forward ? m_position <= m_endPosition : m_position >= m_endPosition;
    if (!left) {
        return;
    }
    if (m_stopRequested) {
        completeStopScroll();
        return;
    }
    NextCaption();
    MeasureCaption();
    m_position = startPosition();
    m_paused = false;
}

void Engine::fadeInStep()
{
    const int p = m_holdPosition;
    if (m_fadeStep < 0) {
        disable();
        drawAt(p, m_foreColor);
        enable(Timer::FadeHold);
        return;
    }
    drawAt(p, FadeColor(m_fade, m_fadeSteps, m_fadeStep));
    --m_fadeStep;
}

void Engine::fadeOutStep()
{
    if (m_fadeStep > m_fadeSteps) {
        endOfCaption();
        return;
    }
    drawAt(m_holdPosition, FadeColor(m_fade, m_fadeSteps, m_fadeStep));
    ++m_fadeStep;
}

int Engine::followingIndex() const
{
    return m_currentIndex < m_captions.size() - 1 ? m_currentIndex + 1 : 0;
}

void Engine::endOfCaption()
{
    disable();
    if (m_stopRequested) {
        completeStopFixed();
        return;
    }
    NextCaption();
    enable(Timer::Tick);
}

void Engine::completeStopScroll()
{
    raiseNextLine();
    disable();
}

void Engine::completeStopFixed()
{
    raiseNextLine();
    // The next start shows the caption that follows; the queued list, if
    // any, waits for a real caption change.
    m_currentIndex = followingIndex();
    ++m_displayCounts[m_currentIndex];
}

} // namespace glidecap
