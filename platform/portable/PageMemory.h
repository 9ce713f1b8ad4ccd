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

// The size of a page of memory.
size_t pageSize();

// Has the system give the whole pages in [start, start + length) their
// frames now, without writing to them, so that a writer there takes no page
// faults. False where the system cannot (the writer then takes them).
bool populatePages(void* start, size_t length);

}  // namespace tarvine::portable
