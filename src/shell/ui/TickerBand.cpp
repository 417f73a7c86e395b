/*
 * Swaps the one widget shown in a margin-free layout, deleting its predecessor.
 */
#include "shell/ui/TickerBand.h"

#include <QVBoxLayout>

namespace shell
{

TickerBand::TickerBand(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

TickerBand::~TickerBand() = default;

void TickerBand::setControl(QWidget* control)
{
    if (control == m_control) {
        return;
    }
    // The QPointer is null if the old control was already destroyed, making this a no-op.
    delete m_control.data();
    m_control = control;
    if (control) {
        layout()->addWidget(control);
        control->show();
    }
}

} // namespace shell
