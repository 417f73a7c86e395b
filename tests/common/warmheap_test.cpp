#include "common/startup/WarmHeap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{

/// How many of the whole pages of `range` are in memory.
size_t residentPages(const WarmHeap::Range& range, size_t* pages)
{
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (range.from + page - 1) & ~(page - 1);
    const uintptr_t to = range.to & ~(page - 1);
    *pages = (to - from) / page;
    std::vector<unsigned char> in(*pages);
    if (mincore(reinterpret_cast<void*>(from), to - from, in.data()) != 0) {
        return 0;
    }
    size_t count = 0;
    for (const unsigned char c : in) {
        count += c & 1;
    }
    return count;
}

long minorFaultsOfThisThread()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

} // namespace

// One test, as the heap can be reserved once per process only.
TEST(WarmHeap, ReservedHeapIsPopulatedAndAWarmedThreadAllocatesWithoutFaults)
{
    if constexpr (WarmHeap::kSanitized) {
        EXPECT_FALSE(WarmHeap::enabled());
        GTEST_SKIP() << "a sanitizer's allocator is not glibc's: the heap is left to it";
    }
    // Turned off, it takes nothing.
    ASSERT_EQ(setenv("ROVANA_NO_WARM_HEAP", "1", 1), 0);
    EXPECT_FALSE(WarmHeap::enabled());
    const WarmHeap::Range none = WarmHeap::reserve(8u << 20);
    EXPECT_EQ(none.from, none.to);
    ASSERT_EQ(unsetenv("ROVANA_NO_WARM_HEAP"), 0);
    ASSERT_TRUE(WarmHeap::enabled());

    const WarmHeap::Range range = WarmHeap::reserve(8u << 20);
    ASSERT_LT(range.from, range.to);
    WarmHeap::populateReserved();
    size_t pages = 0;
    EXPECT_GE(residentPages(range, &pages), pages * 9 / 10) << "of " << pages;

    // 4 MB taken in small pieces after 8 MB were warmed: a page fault for
    // each 4 KB written would be a thousand.
    long faults = -1;
    std::thread worker([&faults] {
        WarmHeap::warmThisThread(8u << 20);
        std::vector<std::unique_ptr<char[]>> pieces;
        pieces.reserve(1024);
        const long before = minorFaultsOfThisThread();
        for (int i = 0; i < 1024; ++i) {
            pieces.push_back(std::make_unique<char[]>(4000));
            pieces.back()[0] = 1;
            pieces.back()[3999] = 1;
        }
        faults = minorFaultsOfThisThread() - before;
    });
    worker.join();
    EXPECT_GE(faults, 0);
    EXPECT_LT(faults, 100);
}
