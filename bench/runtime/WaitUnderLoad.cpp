// The 14 ms frame wait on the tick count, two ways: a plain spin and a spin
// that yields the processor (sched_yield) on every turn. Each is run idle and
// with busy processes (two unless given) that compete for this process's own
// cores, in turns, for several rounds. Per run it prints the median, 99th
// percentile and maximum interval between wait ends, and the CPU the process
// burned per wall second (user + system; 1.00 is one core).
// Pin it to the cores to share: taskset -c 4,5 runtime_wait_under_load [busy] [frames] [rounds]
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "windows.h"

namespace {

constexpr uint32_t floorMilliseconds = 14;

using Clock = std::chrono::steady_clock;

template <bool yields>
void waitFrom(uint32_t mark) {
    while (static_cast<uint32_t>(GetTickCount() - mark) < floorMilliseconds) {
        if constexpr (yields) {
            sched_yield();
        }
    }
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Figures {
    double median;
    double p99;
    double maximum;
    double cpu;
};

template <bool yields>
Figures run(int frames) {
    std::vector<double> intervals;
    intervals.reserve(static_cast<size_t>(frames));
    uint32_t mark = GetTickCount();
    waitFrom<yields>(mark);
    mark = GetTickCount();
    Clock::time_point previous = Clock::now();
    double cpuStart = cpuSeconds();
    Clock::time_point wallStart = previous;
    for (int i = 0; i < frames; ++i) {
        waitFrom<yields>(mark);
        mark = GetTickCount();
        Clock::time_point now = Clock::now();
        intervals.push_back(std::chrono::duration<double, std::milli>(now - previous).count());
        previous = now;
    }
    double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    double cpu = (cpuSeconds() - cpuStart) / wall;
    std::sort(intervals.begin(), intervals.end());
    auto at = [&](double fraction) {
        return intervals[std::min(intervals.size() - 1, static_cast<size_t>(fraction * static_cast<double>(intervals.size())))];
    };
    return {at(0.5), at(0.99), intervals.back(), cpu};
}

// Busy processes that inherit this process's affinity, so they compete
// for exactly its cores.
std::vector<pid_t> startBusy(int count) {
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        pid_t child = fork();
        if (child == 0) {
            volatile unsigned long spin = 0;
            for (;;) {
                spin = spin + 1;
            }
        }
        if (child > 0) {
            children.push_back(child);
        }
    }
    return children;
}

void stopBusy(const std::vector<pid_t>& children) {
    for (pid_t child : children) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

void print(const char* way, int busy, const Figures& f) {
    std::printf("%-6s busy %d  median %6.3f ms  p99 %6.3f ms  max %6.3f ms  cpu %.2f\n", way, busy, f.median, f.p99,
                f.maximum, f.cpu);
}

}  // namespace

int main(int argc, char** argv) {
    int busy = argc > 1 ? std::atoi(argv[1]) : 2;
    int frames = argc > 2 ? std::atoi(argv[2]) : 300;
    int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    sched_getaffinity(0, sizeof(cores), &cores);
    std::printf("cores %d, %d busy processes when loaded, %d frames a run, %d rounds\n", CPU_COUNT(&cores), busy,
                frames, rounds);
    for (int round = 0; round < rounds; ++round) {
        for (int load : {0, busy}) {
            std::vector<pid_t> children = startBusy(load);
            print("spin", load, run<false>(frames));
            print("yield", load, run<true>(frames));
            stopBusy(children);
        }
    }
    return 0;
}
