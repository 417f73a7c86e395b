/*
 * Turns stat results into comparable signatures and reads the system clocks, all as int64_t
 * nanoseconds, so a RealTimeNow value can be subtracted from a file time directly.
 */
#include "common/files/FileSignature.h"

#include <algorithm>
#include <ctime>

namespace
{

constexpr int64_t kNsPerSecond = 1000000000;
constexpr int64_t kFineMargin = 100 * 1000000;
constexpr int64_t kCoarseMargin = 2 * kNsPerSecond;

int64_t nanoseconds(const timespec& t)
{
    return static_cast<int64_t>(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}

int64_t clockNow(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return nanoseconds(t);
}

} // namespace

FileSignature FileSignature::of(const struct stat& st)
{
    return FileSignature{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

std::optional<FileSignature> FileSignature::ofFile(const QByteArray& native)
{
    struct stat st = {};
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return of(st);
}

bool FileSignature::settledAt(int64_t readAt) const
{
    // Both stamps must fall on whole seconds before the longer margin applies: changed at 10.0 s
    // and read at 11.5 s is unsettled, while 10.3 s and 10.4 s just settles.
    const bool wholeSeconds = mtime % kNsPerSecond == 0 && ctime % kNsPerSecond == 0;
    const int64_t margin = wholeSeconds ? kCoarseMargin : kFineMargin;
    return readAt - std::max(mtime, ctime) >= margin;
}

int64_t RealTimeNow()
{
    return clockNow(CLOCK_REALTIME);
}

int64_t MonotonicNow()
{
    return clockNow(CLOCK_MONOTONIC);
}
