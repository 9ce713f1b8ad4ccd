// The C library's heap thresholds, set when the platform library loads, so
// that the host, a module and any program linking the library run with them.
//
// The GL driver (Mesa's llvmpipe) allocates and frees its vertex storage in
// pieces of 16 to 128 KiB while it draws, several megabytes a large draw.
// With glibc's defaults the heap's top is given back to the system as soon
// as 128 KiB of it are free, so every frame grows the heap with brk, frees,
// trims it and grows it again, each time faulting the pages in anew: tens of
// thousands of brk calls a few seconds, most of a big mesh's frame spent in
// the kernel. A trim threshold of 64 MiB keeps that much free heap for the
// next frame; the mmap threshold is fixed at 32 MiB (the most glibc's own
// sliding threshold would reach), since setting the trim threshold stops the
// sliding and would leave every block over 128 KiB mapped and unmapped anew.
// A threshold the environment sets (GLIBC_TUNABLES, MALLOC_*_) is left as it is.
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>

namespace {

constexpr int kTrimThreshold = 64 << 20;
constexpr int kMmapThreshold = 32 << 20;

// Whether the environment already chose this threshold (tunable or old-style variable).
bool chosenByEnvironment(const char* tunable, const char* variable) {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    return std::getenv(variable) != nullptr || (tunables != nullptr && std::strstr(tunables, tunable) != nullptr);
}

[[gnu::constructor]] void setAllocatorThresholds() {
    if (!chosenByEnvironment("glibc.malloc.trim_threshold", "MALLOC_TRIM_THRESHOLD_")) {
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    }
    if (!chosenByEnvironment("glibc.malloc.mmap_threshold", "MALLOC_MMAP_THRESHOLD_")) {
        mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    }
}

}  // namespace
#endif
