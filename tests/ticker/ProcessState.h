#pragma once

#include "common/startup/ProcessWatch.h"

namespace tickertest
{

/// True while the process runs; a zombie waiting for its reaper has ended.
inline bool running(qint64 pid)
{
    return ProcessWatch::isRunning(pid);
}

} // namespace tickertest
