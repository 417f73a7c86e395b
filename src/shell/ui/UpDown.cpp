/*
 * Steps a bounded integer with two auto-repeating arrow buttons. Each click runs step(), which
 * goes through setValue() for clamping and change detection and then raises the direction's own
 * signal.
 */
#include "shell/ui/UpDown.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

namespace shell
{

UpDown::UpDown(QWidget* parent) : QWidget(parent)
{
    m_down = new QToolButton(this);
    m_down->setObjectName(u"udDown"_s);
    m_down->setArrowType(Qt::LeftArrow);
    m_down->setAutoRepeat(true);
    m_up = new QToolButton(this);
    m_up->setObjectName(u"udUp"_s);
    m_up->setArrowType(Qt::RightArrow);
    m_up->setAutoRepeat(true);
    connect(m_up, &QToolButton::clicked, this, [this] { step(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
}

UpDown::~UpDown() = default;

// Raises Value to the new minimum directly, without emitting Change.
void UpDown::setMin(int32_t value)
{
    m_Min = value;
    if (m_Value < m_Min) {
        m_Value = m_Min;
    }
}

void UpDown::setMax(int32_t value)
{
    m_Max = value;
    if (m_Value > m_Max) {
        m_Value = m_Max;
    }
}

void UpDown::setValue(int32_t value)
{
    // std::clamp needs ordered bounds, so they are sorted here in case Min exceeds Max.
    const int32_t v = std::clamp(value, std::min(m_Min, m_Max), std::max(m_Min, m_Max));
    if (v == m_Value) {
        return;
    }
    m_Value = v;
    Q_EMIT Change();
}

void UpDown::step(int direction)
{
    // Value moves first, so an UpClick handler reads the new one; at Value 10 with Max 10, only
    // UpClick follows.
    setValue(m_Value + direction);
    if (direction > 0) {
        Q_EMIT UpClick();
    } else {
        Q_EMIT DownClick();
    }
}

void UpDown::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int half = width() / 2;
    m_down->setGeometry(0, 0, half, height());
    // Up takes the odd pixel: width 35 gives 17 and 18.
    m_up->setGeometry(half, 0, width() - half, height());
}

} // namespace shell
