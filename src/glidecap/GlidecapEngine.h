#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

namespace glidecap
{

/// Colours as the container gives them: 0x00BBGGRR, or a system colour with
/// the top bit set.
using Color = std::uint32_t;

/// The fade's colour arithmetic: the caption colour's components and the
/// difference background minus caption, taken when a fade starts.
struct FadeColors {
    std::array<int, 3> from{};
    std::array<int, 3> delta{};
};

/// Splits both colours into red, green and blue by signed whole-number
/// arithmetic on the Long value (a system colour is split untranslated).
FadeColors SetFadeColors(Color caption, Color background);
/// The frame colour of step `step` of `steps`: step `steps` is the
/// background, step 0 the caption colour; components outside 0..255 are
/// clamped (the fade-out's first frame lies one step beyond the caption).
Color FadeColor(const FadeColors& colors, int steps, int step);

/// Where the engine draws: the control's persistent image.
class Surface
{
public:
    virtual ~Surface() = default;
    /// Inner width and height of the control's window, pixels.
    virtual QSizeF area() const = 0;
    /// Width and height of the text in the control's font.
    virtual QSizeF measure(const QString& text) const = 0;
    /// Clears the image to the back colour and prints the text with its
    /// cell's top-left corner at (x, y).
    virtual void drawHorizontal(const QString& text, double x, double y, Color color) = 0;
    /// Clears the image and prints the text turned to run top to bottom;
    /// the turned line extends to the left of x.
    virtual void drawVertical(const QString& text, double x, double y, Color color) = 0;
};

/// The one timer that paces the engine. Tests give a fake one.
class PhaseTimer
{
public:
    virtual ~PhaseTimer() = default;
    /// (Re)starts the timer: it calls the engine's onTimer every `ms`
    /// milliseconds until stopped.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
};

/// The animation of the scrolling label: a list of captions that scroll
/// across the strip (with an optional pause), hold at a fixed place, or fade
/// in and out there.
///
/// The phases of the animation each had a timer of their own. Here one timer
/// serves them all and `enabledTimer()` says which phase it paces, so two
/// phases can never run at once: a start request while a pause, hold or fade
/// runs only clears the stop request, and that phase hands over to the tick
/// at its end as usual.
class Engine
{
public:
    enum class Timer : std::uint8_t {
        None = 0,
        Tick = 1,     // every step of every behaviour starts here
        Pause = 2,    // pause in the scroll mode, hold in the fixed vertical mode
        FadeIn = 3,   // one fade-in step
        FadeHold = 4, // hold between fade-in and fade-out
        FadeOut = 5,  // one fade-out step
        Hold = 6,     // hold in the fixed horizontal mode
    };

    static constexpr int kFadeStepMs = 30;
    static constexpr int kMaxScrollInterval = 60000;
    static constexpr int kMaxHoldTime = 65535;
    static constexpr int kMaxFadeSteps = 1000000000;

    Engine(Surface& surface, PhaseTimer& timer);

    /// Raised at the start of every tick and once more when a stop
    /// completes, with the display counts.
    std::function<void(const QList<int>&)> onNextLine;

    /// The initial values of a new instance placed in a container.
    void InitProperties();

    /// The tick timer's handler: runs the phase the timer paces.
    void onTimer();

    // Properties. The setters are the lets: each returns false when it
    // refuses the value (nothing changes then).
    int RunState() const { return m_runState; }
    void setRunState(int value);
    int Direction() const { return m_direction; }
    void setDirection(int value);
    int ScrollInterval() const { return m_scrollInterval; }
    /// Refuses a negative value; a value above 60000 becomes 60000.
    bool setScrollInterval(int value);
    int ScrollDistance() const { return m_scrollDistance; }
    void setScrollDistance(int value) { m_scrollDistance = value; }
    int HoldPosition() const { return m_holdPosition; }
    void setHoldPosition(int value) { m_holdPosition = value; }
    int HoldTime() const { return m_holdTime; }
    /// Refuses a value outside 0..65535.
    bool setHoldTime(int value);
    int Behavior() const { return m_behavior; }
    void setBehavior(int value) { m_behavior = value; }
    int CurrentIndex() const { return m_currentIndex; }
    /// Brought into the range of the list; the caption follows it, nothing else.
    void setCurrentIndex(int value);
    int FadeLength() const { return m_fadeLength; }
    void setFadeLength(int value) { m_fadeLength = value; }
    Color ForeColor() const { return m_foreColor; }
    void setForeColor(Color c) { m_foreColor = c; }
    Color BackColor() const { return m_backColor; }
    void setBackColor(Color c) { m_backColor = c; }

    /// Values read from a stored state, taken without starting, stopping or
    /// touching the timer; the ranges of the lets still hold, so a value a
    /// let would refuse keeps the present one.
    struct Stored {
        int runState, direction, scrollInterval, scrollDistance, holdPosition, holdTime, behavior,
            currentIndex, fadeLength;
    };
    void loadStored(const Stored& s);
    Stored stored() const;

    /// The caption method: an empty list is refused (false) and nothing
    /// changes. While running, the list waits for the next caption change;
    /// while stopped it is taken at once, and false is returned when `start`
    /// lies outside it (the next start then begins at 0).
    bool SetCaptions(const QStringList& captions, int start);

    /// Resize of the window: measure again and put the caption at its start.
    void ResetPosition();

    // What the control shows and counts.
    const QStringList& Captions() const { return m_captions; }
    const QString& CurrentCaption() const { return m_currentCaption; }
    const QList<int>& DisplayCounts() const { return m_displayCounts; }
    bool StopRequested() const { return m_stopRequested; }
    bool HasPending() const { return m_hasPending; }
    float Position() const { return m_position; }
    float EndPosition() const { return m_endPosition; }
    bool Paused() const { return m_paused; }
    int FadeStep() const { return m_fadeStep; }
    Timer enabledTimer() const { return m_phase; }

    static QStringList defaultCaptions();

private:
    void ApplyRunState();
    void NextCaption();
    void MeasureCaption();
    void DrawHorizontal(double x, Color color);
    void DrawVertical(double y, Color color);
    void drawAt(double pos, Color color);
    float startPosition() const;

    void tick();
    void scrollTick();
    void fadeInStep();
    void fadeOutStep();
    /// The end of a fixed caption's hold or fade-out: the stop completes, or
    /// the next caption comes at the next tick.
    void endOfCaption();
    /// The index after the current one, 0 after the last.
    int followingIndex() const;
    void completeStopScroll();
    void completeStopFixed();
    void raiseNextLine();

    void enable(Timer t);
    void disable();
    int intervalOf(Timer t) const;
    void rearmIf(Timer t);

    Surface& m_surface;
    PhaseTimer& m_timer;
    Timer m_phase = Timer::None;

    int m_runState = 1;
    int m_direction = 0;
    int m_scrollInterval = 0;
    int m_scrollDistance = 0;
    int m_holdPosition = 0;
    int m_holdTime = 0;
    int m_behavior = 0;
    int m_currentIndex = 0;
    int m_fadeLength = 0;
    Color m_foreColor = 0;
    Color m_backColor = 0x00FFFFFF;

    QStringList m_captions;
    QString m_currentCaption;
    QList<int> m_displayCounts;
    QStringList m_pendingCaptions;
    int m_pendingStartIndex = 0;
    bool m_hasPending = false;
    bool m_stopRequested = true;

    float m_areaWidth = 0;
    float m_areaHeight = 0;
    float m_runExtent = 0;
    float m_crossExtent = 0;
    float m_position = 0;
    float m_endPosition = 0;
    bool m_paused = false;

    int m_fadeSteps = 0;
    int m_fadeStep = 0;
    FadeColors m_fade;
};

} // namespace glidecap
