#pragma once

#include <cstddef>
#include <cstdint>

/// On the virtual machines the program runs on, the first touch of each
/// fresh 4 KB page is a fault that costs more than reading the data put
/// there: most of opening a vehicle is that. The heap is taken from the
/// kernel in large pieces instead, populated in one call each (in huge
/// pages where the kernel gives them).
///
/// Measured opening a full vehicle here: the main thread's heap faults went
/// from 2,284 to 271 and each worker's from about 5,200 to about 500, at
/// about 12.7 µs a fault on a fresh page (some 25 ms of the main thread's
/// start and 60 ms of each worker's). Setting ROVANA_NO_WARM_HEAP=1 turns
/// it off, to compare or to rule it out; so does a sanitizer build, whose
/// allocator is not glibc's (its heap takes neither the thresholds nor the
/// reserved top, and its own pages are what a leak or overflow check needs).
namespace WarmHeap
{

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

/// False under a sanitizer or with ROVANA_NO_WARM_HEAP set to 1: then
/// reserve() does nothing, and with it the rest.
bool enabled();

/// Addresses [from, to) of heap memory reserved and not yet populated.
struct Range {
    uintptr_t from = 0;
    uintptr_t to = 0;
};

/// At the very start of the program, on the main thread: blocks up to 32 MB
/// are kept on the heap and freed memory returned to the kernel only above
/// 64 MB (where glibc's own thresholds settle after the first big blocks),
/// and `bytes` more of the main heap are reserved without being touched,
/// so a fork before populateReserved() has nothing more to share. An empty
/// range when not enabled().
Range reserve(size_t bytes);
/// Populates what reserve() set aside, from any thread, once; later calls
/// do nothing. Memory the main thread has meanwhile taken keeps its contents.
void populateReserved();
/// Gives the calling thread's heap `bytes` of populated memory, once per
/// thread; nothing unless reserve() was called.
void warmThisThread(size_t bytes);

} // namespace WarmHeap
