#include "PageMemory.h"

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tarvine::portable {

#if defined(_WIN32)

void* allocatePages(size_t count) { return VirtualAlloc(nullptr, count, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }

void releasePages(void* pages, size_t) { VirtualFree(pages, 0, MEM_RELEASE); }

size_t pageSize() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

bool populatePages(void*, size_t) { return false; }

#else

// Aligned to a huge page and marked for huge pages, the kernel hands the
// buffer out two megabytes per fault as a read lands in it.
constexpr size_t hugePageSize = 2u << 20;

void* allocatePages(size_t count) {
    // Over-map by one huge page, then give back the ends outside the
    // aligned run so exactly [start, start + count) stays mapped.
    size_t span = count + hugePageSize;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    uintptr_t first = reinterpret_cast<uintptr_t>(mapped);
    uintptr_t start = (first + hugePageSize - 1) & ~(hugePageSize - 1);
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    uintptr_t end = start + ((count + page - 1) & ~(page - 1));
    if (start > first) {
        munmap(mapped, start - first);
    }
    if (first + span > end) {
        munmap(reinterpret_cast<void*>(end), first + span - end);
    }
    (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);   // a hint only
    return reinterpret_cast<void*>(start);
}

void releasePages(void* pages, size_t count) { munmap(pages, count); }

size_t pageSize() { return size_t(sysconf(_SC_PAGESIZE)); }

bool populatePages(void* start, size_t length) {
#if defined(MADV_POPULATE_WRITE)
    return madvise(start, length, MADV_POPULATE_WRITE) == 0;
#else
    (void)start;
    (void)length;
    return false;
#endif
}

#endif

}  // namespace tarvine::portable
