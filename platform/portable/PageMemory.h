// PageMemory.h: large zeroed buffers straight from the system's pages,
// whose pages are handed out as they are first touched (an anonymous
// mapping aligned and marked for huge pages on Linux, VirtualAlloc on
// Windows). For buffers of megabytes; the heap serves smaller ones better.
#pragma once

#include <cstddef>

namespace tarvine::portable {

// `count` bytes of zeroed memory; null when the system has none to give.
void* allocatePages(size_t count);

// Gives back a buffer of allocatePages, of the same `count`.
void releasePages(void* pages, size_t count);

}  // namespace tarvine::portable
