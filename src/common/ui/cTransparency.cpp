#include "cTransparency.h"

#include "common/Platform.h"

#include <QEvent>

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
    m_Form->setWindowOpacity(alpha >= 255 ? 1.0 : (alpha + 0.25) / 255.0);
}

void cTransparency::SetTopMostOn()
{
    applyTopMost(true);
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
    if (has == on) {
        return;
    }
    // Changing a window flag hides the window and may let the window manager
    // place it anew: keep its geometry and state, and show it again.
    const bool visible = m_Form->isVisible();
    const QRect geometry = m_Form->geometry();
    const Qt::WindowStates state = m_Form->windowState();
    m_Form->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible) {
        if (state == Qt::WindowNoState) {
            m_Form->setGeometry(geometry);
        }
        m_Form->setWindowState(state);
        m_Form->show();
    }
}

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
    return QObject::eventFilter(watched, event);
}
