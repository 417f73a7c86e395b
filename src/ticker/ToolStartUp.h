#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace shell
{
class ITicker;
}

namespace tools
{

/// What one start-up run needs of its tool, copied when the run begins, so
/// nothing it touches can be released while it waits.
struct StartUpJob {
    QString FileName;
    QString Folder;
    QString FileType;
    QString SuOption;
    QString SuString;
};

/// How long a run waits for its tool to end and for "ticker.txt" to appear,
/// and how often it looks (events are processed between looks).
struct StartUpBounds {
    int toolMs = 60000;
    int fileMs = 30000;
    int pollMs = 100;
};

/// The ticker at this moment; null once the window has released it.
using TickerSource = std::function<shell::ITicker*()>;

/// Places the tool's first message and, for "/T", runs the script with "/T",
/// waits for its hand-over file "ticker.txt", puts its joined lines in place
/// of the first message and deletes the file. A wait past its bound, or
/// `alive` turning false meanwhile, ends the run quietly. Failures (no
/// script host, a file that cannot be read or deleted) are raised.
void runStartUp(const StartUpJob& job, const TickerSource& ticker, const StartUpBounds& bounds,
                const std::shared_ptr<bool>& alive);

/// Waits `ms` milliseconds on the monotonic clock, processing events.
void waitProcessingEvents(int ms);

} // namespace tools
