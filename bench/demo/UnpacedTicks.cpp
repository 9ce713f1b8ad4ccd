// Preloaded into the host under measure: every look at the tick count finds
// 14 ms more than the one before, so the frame loop's 14 ms wait ends at its
// first look and the run goes as fast as its frames' work. Only the frame
// clock reads the tick count; a script with a fixed frame rate keeps the demo
// time independent of it.
#include <dlfcn.h>

#include <cstdint>

extern "C" uint32_t GetTickCount() {
    using Ticks = uint32_t (*)();
    static Ticks real = reinterpret_cast<Ticks>(dlsym(RTLD_NEXT, "GetTickCount"));
    static uint32_t skipped = 0;
    skipped += 14;
    return (real != nullptr ? real() : 0) + skipped;
}
