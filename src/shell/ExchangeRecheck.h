#pragma once

namespace shell
{

class IExchange;
class ITicker;

/// Stops the program's ticker while it lives and starts it again when it
/// goes, however the work in between ended, unless the ticker was replaced
/// meanwhile.
class TickerStopped
{
public:
    TickerStopped();
    ~TickerStopped();
    TickerStopped(const TickerStopped&) = delete;
    TickerStopped& operator=(const TickerStopped&) = delete;

private:
    ITicker* m_ticker;
};

/// Every exchange part gives up its due message, the ticker compacts its
/// slots, and every part is checked again, in collection order: what new
/// cycles or new delivery data of the vehicle need. The caller stops the
/// ticker around it.
void RecheckExchangeParts(IExchange& exchange);

} // namespace shell
