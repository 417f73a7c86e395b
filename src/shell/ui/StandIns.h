/*
 * Declares an ITicker whose settings fall into two groups. Colours, font and position act on the
 * label or the band as soon as they are set, while the behaviour, direction, fade, caption and
 * scroll values are only stored and handed back, since a plain label animates nothing. The message
 * calls share one slot list, and the run flag decides whether an added or edited message reaches
 * the label.
 */
#pragma once

#include "shell/ShellServices.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QStringList>

class fMain;

namespace shell
{

class MainWindowHost;

/// The ticker until the ticker subsystem registers its own: it keeps the
/// message slots and the settings, places the ticker band, and while it runs
/// shows the first message as plain text in a label it puts in the band
/// (label()). The ticker check (tmrTickerCheck) adds "お知らせはありません"
/// to an empty list and starts it, once per arming.
class StandInTicker final : public QObject, public ITicker
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StandInTicker)

public:
    // The host is asked for its form once, here, and is not kept.
    explicit StandInTicker(MainWindowHost& host);
    ~StandInTicker() override;

    void ItemClear() override;
    int32_t ItemAdd(const QString& message) override;
    void ItemEdit(int32_t slot, const QString& message) override;
    void ItemRemove(int32_t slot) override;
    void ItemArrangement() override;
    QString ItemString(int32_t slot) const override;
    // Counts slots blanked by ItemRemove too, until ItemArrangement drops them.
    int32_t ItemCount() const override { return static_cast<int32_t>(m_items.size()); }
    bool Activate() const override { return m_run; }
    void setActivate(bool run) override;
    void mctltmrTicker(bool enabled) override;

    int32_t Behavior() const override { return m_Behavior; }
    void setBehavior(int32_t v) override { m_Behavior = v; }
    int32_t Direction() const override { return m_Direction; }
    void setDirection(int32_t v) override { m_Direction = v; }
    int32_t FadeTime() const override { return m_FadeTime; }
    void setFadeTime(int32_t v) override { m_FadeTime = v; }
    int32_t CapDelay() const override { return m_CapDelay; }
    void setCapDelay(int32_t v) override { m_CapDelay = v; }
    int32_t CapPosition() const override { return m_CapPosition; }
    void setCapPosition(int32_t v) override { m_CapPosition = v; }
    int32_t ScrollAmount() const override { return m_ScrollAmount; }
    void setScrollAmount(int32_t v) override { m_ScrollAmount = v; }
    int32_t ScrollDelay() const override { return m_ScrollDelay; }
    void setScrollDelay(int32_t v) override { m_ScrollDelay = v; }
    // Colours cross the interface as decimal text, so the default font colour reads back as
    // "65280".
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

    /// The label in the band; nullptr without a window.
    QLabel* label() const { return m_label; }

private:
    void tmrTickerCheck_Timer();
    void applyLook();
    void applyGeometry();
    void show();

    // Turns null when the form is destroyed, which lets the destructor and the geometry setters
    // skip a window that has gone.
    QPointer<fMain> m_form;
    QPointer<QLabel> m_label;
    // The index is the slot number handed out by ItemAdd; blank entries hold the later numbers in
    // place.
    QStringList m_items;
    bool m_run = false;
    int32_t m_Behavior = 1;
    int32_t m_Direction = 0;
    int32_t m_FadeTime = 0;
    int32_t m_CapDelay = 5;
    int32_t m_CapPosition = 0;
    int32_t m_ScrollAmount = 10;
    int32_t m_ScrollDelay = 10;
    int32_t m_BackColor = 0;
    // The low byte is red, then green, then blue: 65280 is 0x00FF00, the same green the
    // constructor gives the label.
    int32_t m_FontColor = 65280;
    bool m_FontBold = false;
    bool m_FontItalic = false;
    QString m_FontName = QStringLiteral("MS UI Gothic");
    int32_t m_FontSize = 16;
    // The rectangle is kept in twips as given, so Height() returns the exact value set, free of
    // pixel rounding.
    int32_t m_Left = 0;
    int32_t m_Top = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

} // namespace shell
