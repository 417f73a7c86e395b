#pragma once

#include "glidecap/GlidecapEngine.h"

#include <QSizeF>
#include <QString>

#include <vector>

namespace glidecaptest
{

/// The engine's timer on a clock of our own: advance() fires it as a real
/// timer would have in that time, without sleeping. Each (re)start is kept,
/// so a test sees which intervals the phases asked for.
class FakeTimer final : public glidecap::PhaseTimer
{
public:
    void start(int ms) override
    {
        m_interval = ms;
        m_due = m_now + ms;
        m_running = true;
        starts.push_back(ms);
    }
    void stop() override { m_running = false; }

    void attach(glidecap::Engine* engine) { m_engine = engine; }
    bool running() const { return m_running; }
    int interval() const { return m_interval; }
    long long now() const { return m_now; }

    /// Runs the clock `ms` milliseconds on, firing every time the timer is due.
    void advance(long long ms)
    {
        const long long end = m_now + ms;
        while (m_running && m_due <= end) {
            m_now = m_due;
            m_due = m_now + m_interval; // a periodic timer runs on unless stopped
            m_engine->onTimer();
        }
        m_now = end;
    }
    /// Fires the timer once, whenever it is due.
    void fire()
    {
        if (m_running) {
            m_now = m_due;
            m_due = m_now + m_interval;
            m_engine->onTimer();
        }
    }

    std::vector<int> starts;

private:
    glidecap::Engine* m_engine = nullptr;
    long long m_now = 0;
    long long m_due = 0;
    int m_interval = 0;
    bool m_running = false;
};

/// A strip of fixed size where every character is 10 pixels wide and the
/// line 12 high; it records what was drawn.
class RecordingSurface final : public glidecap::Surface
{
public:
    struct Frame {
        QString text;
        double x, y;
        glidecap::Color color;
        bool vertical;
    };

    QSizeF size{200, 20};
    std::vector<Frame> frames;

    QSizeF area() const override { return size; }
    QSizeF measure(const QString& text) const override { return {10.0 * text.size(), 12}; }
    void drawHorizontal(const QString& text, double x, double y, glidecap::Color color) override
    {
        frames.push_back({text, x, y, color, false});
    }
    void drawVertical(const QString& text, double x, double y, glidecap::Color color) override
    {
        frames.push_back({text, x, y, color, true});
    }
};

} // namespace glidecaptest
