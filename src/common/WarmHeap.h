#pragma once

#include <cstddef>
#include <cstdint>

/// On the virtual machines the program runs on, the first touch of each
/// fresh 4 KB page is a fault that costs more than reading the data put
/// there: most of opening a vehicle is that. The heap is taken from the
/// kernel in large pieces instead, populated in one call each (in huge
/// pages where the kernel gives them).
namespace WarmHeap
{

/// Addresses [from, to) of heap memory reserved and not yet populated.
struct Range {
    uintptr_t from = 0;
    uintptr_t to = 0;
};

/// At the very start of the program, on the main thread: blocks up to 32 MB
/// are kept on the heap and freed memory returned to the kernel only above
/// 64 MB (where glibc's own thresholds settle after the first big blocks),
/// and `bytes` more of the main heap are reserved without being touched,
/// so a fork before populateReserved() has nothing more to share.
Range reserve(size_t bytes);
/// Populates what reserve() set aside, from any thread, once; later calls
/// do nothing. Memory the main thread has meanwhile taken keeps its contents.
void populateReserved();
/// Gives the calling thread's heap `bytes` of populated memory, once per
/// thread; nothing unless reserve() was called.
void warmThisThread(size_t bytes);

} // namespace WarmHeap
