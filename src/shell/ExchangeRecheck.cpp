/*
 * Repeats the due check of the exchange parts from a clean state, and keeps the ticker stopped for
 * the lifetime of a guard object.
 */
#include "shell/ExchangeRecheck.h"

#include "shell/BookRegistry.h"
#include "shell/ShellServices.h"
#include "shell/mRovana.h"

namespace shell
{

TickerStopped::TickerStopped() : m_ticker(mRovana::gobjTicker.get())
{
    if (m_ticker != nullptr) {
        m_ticker->setActivate(false);
    }
}

TickerStopped::~TickerStopped()
{
    try {
        // Compared before use, as a replaced ticker's pointer may dangle; an exception must not
        // leave the destructor.
        if (m_ticker != nullptr && mRovana::gobjTicker.get() == m_ticker) {
            m_ticker->setActivate(true);
        }
    } catch (...) {
    }
}

void RecheckExchangeParts(IExchange& exchange)
{
    for (int32_t i = 1; i <= exchange.PartsCount(); ++i) {
        exchange.PartsItem(i).CycleCheckRemove();
    }
    // Between the two loops, so the checks start on compacted slots.
    if (ITicker* ticker = mRovana::gobjTicker.get()) {
        ticker->ItemArrangement();
    }
    for (int32_t i = 1; i <= exchange.PartsCount(); ++i) {
        exchange.PartsItem(i).CycleCheck();
    }
}

} // namespace shell
