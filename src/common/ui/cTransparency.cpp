/*
 * Applies opacity and the always-on-top flag to one top-level window and changes the opacity as
 * that window gains or loses activation. setForm installs this object as an event filter, and
 * eventFilter passes the two activation events to Form_Activate and Form_Deactivate, which choose
 * the alpha by m_Target. Setters called while no form is set only store their values.
 */
#include "common/ui/cTransparency.h"

#include "common/failure/Platform.h"

#include <QEvent>
#include <QWindow>

using namespace Qt::StringLiterals;

cTransparency::cTransparency(QObject* parent) : QObject(parent) {}

cTransparency::~cTransparency()
{
    if (m_Form) {
        m_Form->removeEventFilter(this);
    }
}

void cTransparency::setOpacity(int32_t value)
{
    if (value < 10 || value > 100) {
        MsgBox(u"透明度は、10％～100％の間で指定してください。"_s, platform::MsgIcon::None,
               platform::MsgButtons::OK);
        return;
    }
    m_Opacity = value;
    if (value != 100 && m_Enabled) {
        SetAlpha(value);
    }
}

void cTransparency::setForm(QWidget* form)
{
    if (m_Form) {
        m_Form->removeEventFilter(this);
    }
    // Opacity and window flags belong to the top-level window, so a child widget is replaced by
    // the window it sits in.
    m_Form = form != nullptr ? form->window() : nullptr;
    if (m_Form) {
        m_Form->installEventFilter(this);
    }
}

void cTransparency::setTopMost(bool value)
{
    m_TopMost = value;
    if (value) {
        SetTopMostOn();
    } else {
        SetTopMostOff();
    }
}

// Applies the alpha at once as if the window were active: translucent for 0 and 1, opaque for 2.
void cTransparency::setTarget(int32_t value)
{
    switch (value) {
    case 0:
    case 1:
        m_Target = value;
        SetAlpha(m_Opacity);
        return;
    case 2:
        m_Target = value;
        SetAlpha(100);
        return;
    default:
        MsgBox(u"Targetプロパティは0,1,2の整数を指定してください。"_s, platform::MsgIcon::None,
               platform::MsgButtons::OK);
        return;
    }
}

void cTransparency::SetAlpha(int32_t percent)
{
    if (!m_Form) {
        return;
    }
    // Qt keeps the opacity as a byte, truncating; the quarter step makes the
    // byte it keeps exactly the alpha.
    const int32_t alpha = AlphaOf(percent);
    // For 90 percent the alpha is 229, and 229.25 / 255 truncates back to 229. At 255 the quarter
    // would pass 1.0, hence the separate case.
    m_Form->setWindowOpacity(alpha >= 255 ? 1.0 : (alpha + 0.25) / 255.0);
}

// m_TopMost keeps what was asked for while m_GiveWay overrules it, so running setTopMost again
// with the stored value both leaves the band and returns to it.
void cTransparency::setGiveWay(bool value)
{
    m_GiveWay = value;
    setTopMost(m_TopMost);
}

void cTransparency::SetTopMostOn()
{
    applyTopMost(!m_GiveWay);
}

void cTransparency::SetTopMostOff()
{
    applyTopMost(false);
}

void cTransparency::applyTopMost(bool on)
{
    if (!m_Form) {
        return;
    }
    const bool has = m_Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    // Stops here when nothing would change, because setWindowFlags can hide the widget and
    // recreate its window.
    if (has == on) {
        return;
    }
    Qt::WindowFlags flags = m_Form->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (QWindow* shown = m_Form->isVisible() ? m_Form->windowHandle() : nullptr) {
        // Told to the shown window as it is: changing the widget's flags
        // would take the window down and make it anew, which the window
        // manager may place elsewhere and raise over the window that is to
        // come in front.
        m_Form->overrideWindowFlags(flags);
        // overrideWindowFlags only updates the widget's own record; this call is what reaches the
        // window on screen.
        shown->setFlags(flags);
        return;
    }
    m_Form->setWindowFlags(flags);
}

// Target 0 needs no case here or in Form_Deactivate, as its alpha does not depend on activation.
void cTransparency::Form_Activate()
{
    if (!m_Enabled) {
        return;
    }
    if (m_Target == 1) {
        SetAlpha(m_Opacity);
    } else if (m_Target == 2) {
        SetAlpha(100);
    }
}

void cTransparency::Form_Deactivate()
{
    if (!m_Enabled) {
        return;
    }
    if (m_Target == 1) {
        SetAlpha(100);
    } else if (m_Target == 2) {
        SetAlpha(m_Opacity);
    }
}

bool cTransparency::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_Form.data()) {
        if (event->type() == QEvent::WindowActivate) {
            Form_Activate();
        } else if (event->type() == QEvent::WindowDeactivate) {
            Form_Deactivate();
        }
    }
    // The base class returns false, so the window still receives the events watched here.
    return QObject::eventFilter(watched, event);
}
