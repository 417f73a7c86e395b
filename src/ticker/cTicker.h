#pragma once

#include "shell/ShellServices.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ticker
{

/// The members of the scrolling control the ticker sets.
enum class ControlMember {
    RunState,       ///< 0 start, 1 stop after the current caption
    BackColor,      ///< 0x00BBGGRR
    ForeColor,      ///< 0x00BBGGRR
    FontName,       ///< text
    FontSize,       ///< points
    FontBold,       ///< bool
    FontItalic,     ///< bool
    ScrollInterval, ///< ms between two scroll steps
    ScrollDistance, ///< pixels per step
    Direction,      ///< 0 horizontal, 1 vertical
    Behavior,       ///< 0 scroll, 1 fixed with fades
    HoldTime,       ///< ms
    HoldPosition,   ///< pixels
    FadeLength,
};

/// What the ticker needs of its control and of the band and timer of the
/// main window it is bound to. Every member raises a VbError when the call
/// fails.
class ITickerControl
{
public:
    virtual ~ITickerControl() = default;
    /// Hands the whole caption list over, never an empty one; `start` is the
    /// caption to show first, none for the control's own choice. The
    /// control's answer: false when it refused the list.
    virtual bool SetCaptions(const QStringList& captions, std::optional<int32_t> start) = 0;
    virtual void Put(ControlMember member, const QVariant& value) = 0;
    /// The caption the control shows.
    virtual int32_t CurrentIndex() = 0;
    /// Places the band, twips.
    virtual void SetBandGeometry(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
    /// The band's height as placed, twips.
    virtual int32_t BandHeight() const = 0;
    /// Arms or disarms the check timer.
    virtual void SetCheckTimer(bool enabled) = 0;
    /// `onTimer` runs on every firing of the check timer.
    virtual void BindCheckTimer(std::function<void()> onTimer) = 0;
};

/// The ticker (gobjTicker): message slots, the run flag, the settings it
/// passes to the control, and the ticker check, which starts it a while
/// after a vehicle opens.
class cTicker final : public shell::ITicker
{
public:
    explicit cTicker(std::unique_ptr<ITickerControl> control);
    ~cTicker() override;
    cTicker(const cTicker&) = delete;
    cTicker& operator=(const cTicker&) = delete;

    void ItemClear() override;
    int32_t ItemAdd(const QString& message) override;
    void ItemEdit(int32_t slot, const QString& message) override;
    void ItemRemove(int32_t slot) override;
    void ItemArrangement() override;
    /// Raises SubscriptOutOfRange for a slot outside the list.
    QString ItemString(int32_t slot) const override;
    int32_t ItemCount() const override { return static_cast<int32_t>(m_items.size()); }
    uint64_t SlotGeneration() const override { return m_generation; }
    /// The caption the control shows (0 when reading it fails).
    int32_t ItemIndex();

    bool Activate() const override { return m_run; }
    void setActivate(bool run) override;
    void mctltmrTicker(bool enabled) override;
    /// The ticker check: "お知らせはありません" into an empty list, start,
    /// and the timer goes off (once per arming). That notice stands only
    /// while the list holds no other message: the first message placed after
    /// it takes its place.
    void tmrTickerCheck_Timer();

    int32_t Behavior() const override { return m_Behavior; }
    void setBehavior(int32_t v) override;
    int32_t Direction() const override { return m_Direction; }
    void setDirection(int32_t v) override;
    int32_t FadeTime() const override { return m_FadeTime; }
    void setFadeTime(int32_t v) override;
    int32_t CapDelay() const override { return m_CapDelay; }
    void setCapDelay(int32_t v) override;
    int32_t CapPosition() const override { return m_CapPosition; }
    void setCapPosition(int32_t v) override;
    int32_t ScrollAmount() const override { return m_ScrollAmount; }
    void setScrollAmount(int32_t v) override;
    int32_t ScrollDelay() const override { return m_ScrollDelay; }
    void setScrollDelay(int32_t v) override;
    QString BackColor() const override { return QString::number(m_BackColor); }
    void setBackColor(const QString& v) override;
    QString FontColor() const override { return QString::number(m_FontColor); }
    void setFontColor(const QString& v) override;
    bool FontBold() const override { return m_FontBold; }
    void setFontBold(bool v) override;
    bool FontItalic() const override { return m_FontItalic; }
    void setFontItalic(bool v) override;
    QString FontName() const override { return m_FontName; }
    void setFontName(const QString& v) override;
    int32_t FontSize() const override { return m_FontSize; }
    void setFontSize(int32_t v) override;

    void setLeft(int32_t twips) override;
    void setTop(int32_t twips) override;
    void setWidth(int32_t twips) override;
    void setHeight(int32_t twips) override;
    int32_t Height() const override;

    /// The control this ticker drives.
    ITickerControl& control() const { return *m_control; }

private:
    /// Passes the list; false (after the refusal message) when the control
    /// refused it.
    bool pass(std::optional<int32_t> start);
    void checkSlot(int32_t slot) const;
    /// The slot that would come after the control's current caption,
    /// skipping blank ones.
    int32_t followingSlot();
    /// A message placed at `slot` ends the check's notice, when it stands elsewhere.
    void dropNotice(int32_t slot, const QString& message);
    void placeBand();

    /// One setting: where its failure is logged and the message shown, and
    /// the control member it drives (none for the band's edges, which place
    /// the band).
    struct Setting {
        const char16_t* place;
        const char16_t* message;
        std::optional<ControlMember> member;
    };
    /// Under the setting's trap: stores what `make` gives in `field`, then
    /// hands it on; when `make` gives nothing (a refused value) or fails,
    /// nothing changes.
    template <typename T, typename Make> void assign(const Setting& setting, T& field, const Make& make);
    /// As assign, for a value taken as it is.
    template <typename T> void store(const Setting& setting, T& field, const T& value);

    std::unique_ptr<ITickerControl> m_control;
    QStringList m_items;
    /// The slot of the check's "お知らせはありません", while it stands.
    std::optional<int32_t> m_notice;
    uint64_t m_generation = 0;
    bool m_run = false;
    int32_t m_index = 0;
    int32_t m_CapDelay = 5;
    int32_t m_CapPosition = 0;
    int32_t m_Behavior = 1;
    int32_t m_Direction = 0;
    int32_t m_ScrollAmount = 10;
    int32_t m_ScrollDelay = 10;
    int32_t m_FadeTime = 0;
    int32_t m_Left = 0;
    int32_t m_Top = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    QString m_FontName = QStringLiteral("MS UI Gothic");
    int32_t m_FontSize = 16;
    bool m_FontBold = false;
    bool m_FontItalic = false;
    int32_t m_FontColor = 65280;
    int32_t m_BackColor = 0;
};

} // namespace ticker
