#pragma once

#include "common/failure/VbError.h"
#include "ticker/cTicker.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace tickertest
{

/// A control that records what the ticker hands it.
class FakeControl final : public ticker::ITickerControl
{
public:
    struct Captions {
        QStringList list;
        std::optional<int32_t> start;
    };

    bool SetCaptions(const QStringList& captions, std::optional<int32_t> start) override
    {
        passed.push_back({captions, start});
        return accept;
    }
    void Put(ticker::ControlMember member, const QVariant& value) override
    {
        if (failPuts) {
            Raise(vberr::InvalidCall);
        }
        log->push_back({member, value});
    }
    int32_t CurrentIndex() override { return shown; }
    void SetBandGeometry(int32_t, int32_t, int32_t, int32_t height) override { bandHeight = height; }
    int32_t BandHeight() const override { return bandHeight; }
    void SetCheckTimer(bool enabled) override { timerOn = enabled; }
    void BindCheckTimer(std::function<void()> onTimer) override { fire = std::move(onTimer); }

    /// The values put into `member`, in order.
    std::vector<QVariant> values(ticker::ControlMember member) const
    {
        std::vector<QVariant> out;
        for (const auto& [m, v] : *log) {
            if (m == member) {
                out.push_back(v);
            }
        }
        return out;
    }

    std::vector<Captions> passed;
    using Puts = std::vector<std::pair<ticker::ControlMember, QVariant>>;
    /// Every Put in order; shared, so a test reads it after the ticker let
    /// go of the control.
    std::shared_ptr<Puts> log = std::make_shared<Puts>();
    Puts& puts = *log;
    bool accept = true;
    bool failPuts = false;
    int32_t shown = 0;
    int32_t bandHeight = 0;
    bool timerOn = false;
    std::function<void()> fire;
};

} // namespace tickertest
