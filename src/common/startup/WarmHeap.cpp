#include "common/startup/WarmHeap.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace WarmHeap
{

namespace
{

std::atomic<bool> g_reserved{false};
std::atomic<uintptr_t> g_from{0};
std::atomic<uintptr_t> g_to{0};

/// Faults in the whole pages of [from, to) as if written, their contents
/// kept. A kernel that cannot (before Linux 5.14) leaves them to be faulted
/// one by one, as without this.
void populate(uintptr_t from, uintptr_t to)
{
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    from = (from + page - 1) & ~(page - 1);
    to &= ~(page - 1);
    if (to <= from) {
        return;
    }
    void* start = reinterpret_cast<void*>(from);
    madvise(start, to - from, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    madvise(start, to - from, MADV_POPULATE_WRITE);
#endif
}

} // namespace

bool enabled()
{
    if constexpr (kSanitized) {
        return false;
    }
    const char* off = std::getenv("ROVANA_NO_WARM_HEAP");
    return off == nullptr || std::strcmp(off, "1") != 0;
}

Range reserve(size_t bytes)
{
    if (!enabled()) {
        return {};
    }
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    void* block = std::malloc(bytes);
    if (block == nullptr) {
        return {};
    }
    // Freed at once, the block joins the free top of the heap that the
    // next allocations are cut from; only its first page was written.
    const auto at = reinterpret_cast<uintptr_t>(block);
    const Range range{at + static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)), at + bytes};
    std::free(block);
    g_from.store(range.from);
    g_to.store(range.to);
    g_reserved.store(true);
    return range;
}

void populateReserved()
{
    const uintptr_t to = g_to.exchange(0);
    if (to != 0) {
        populate(g_from.load(), to);
    }
}

void warmThisThread(size_t bytes)
{
    static thread_local bool warmed = false;
    if (warmed || !g_reserved.load()) {
        return;
    }
    warmed = true;
    void* block = std::malloc(bytes);
    if (block == nullptr) {
        return;
    }
    const auto at = reinterpret_cast<uintptr_t>(block);
    populate(at, at + bytes);
    std::free(block);
}

} // namespace WarmHeap
