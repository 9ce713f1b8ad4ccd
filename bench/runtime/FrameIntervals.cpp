// The real frame loop over 500 frames, on the real tick count: the interval
// between the ends of successive frames, against the 14 ms floor.
// Prints median, 99th percentile, minimum and maximum in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/runtime/BenchKernel.h"

int main() {
    constexpr int frames = 500;
    runtime_bench::TrivialClass trivialClass;
    auto kernel = runtime_bench::startKernel(0);
    if (kernel->getDevice() == nullptr) {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    runtime_bench::bankTrivialEffects(*kernel, trivialClass, 128);

    using Clock = std::chrono::steady_clock;
    std::vector<double> intervals;
    intervals.reserve(frames);
    kernel->frame();
    Clock::time_point previous = Clock::now();
    for (int i = 0; i < frames; ++i) {
        if (kernel->frame() != 0) {
            break;
        }
        Clock::time_point now = Clock::now();
        intervals.push_back(std::chrono::duration<double, std::milli>(now - previous).count());
        previous = now;
    }
    kernel->close();
    std::sort(intervals.begin(), intervals.end());
    auto at = [&](double fraction) {
        return intervals[std::min(intervals.size() - 1, static_cast<size_t>(fraction * static_cast<double>(intervals.size())))];
    };
    std::printf("frames %zu  median %.3f ms  p99 %.3f ms  min %.3f ms  max %.3f ms  (floor 14 ms)\n",
                intervals.size(), at(0.5), at(0.99), intervals.front(), intervals.back());
    return 0;
}
