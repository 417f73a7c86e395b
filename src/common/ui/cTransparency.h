#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>

/// Opacity and always-on-top of one window. Every window makes one in its
/// load handler from the shared settings and keeps it for its lifetime:
/// `setForm`, `setEnabled`, `setOpacity`, `setTarget`, `setTopMost`, in that order.
///
/// Target 0 keeps the window translucent, 1 only while it is active, 2 only
/// while another window is active. The alpha of a percent is percent × 255 /
/// 100 with the fraction dropped (90 gives 229).
class cTransparency final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(cTransparency)

public:
    explicit cTransparency(QObject* parent = nullptr);
    ~cTransparency() override;

    bool Enabled() const { return m_Enabled; }
    /// Only stores the flag; the next Opacity, Target or activation uses it.
    void setEnabled(bool value) { m_Enabled = value; }
    /// 10 to 100; anything else shows the range message and changes nothing.
    void setOpacity(int32_t value);
    /// The served window; its activation and deactivation are watched.
    void setForm(QWidget* form);
    /// Always on top, without moving or resizing the window.
    void setTopMost(bool value);
    /// While another program's windows must come in front of this one (a
    /// tool started from it), the window leaves the always-on-top band; it
    /// takes TopMost again when that ends.
    void setGiveWay(bool value);
    /// 0, 1 or 2; anything else shows the range message and changes nothing.
    void setTarget(int32_t value);

    /// The alpha of a percent (0 to 255).
    static int32_t AlphaOf(int32_t percent) { return percent * 255 / 100; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetAlpha(int32_t percent);
    void SetTopMostOn();
    void SetTopMostOff();
    void applyTopMost(bool on);
    void Form_Activate();
    void Form_Deactivate();

    bool m_Enabled = false;
    int32_t m_Opacity = 100;
    int32_t m_Target = 0;
    bool m_TopMost = false;
    bool m_GiveWay = false;
    QPointer<QWidget> m_Form;
};
