// The kernel's own cost of one frame with 4 x 128 banked trivial effects.
//
// A frame is measured whole, over the real window and device, with a tick
// source that answers 14 ms after the last frame end, so the busy wait ends
// at its first look. The device's own calls (BeginScene, EndScene, Present)
// and an empty message pump are measured alone beside it; the kernel's own
// cost is the frame less those two, and the bank loop (512 updates and
// renders) is timed inside the frame by two probe effects that open and
// close it, in turns with the same update and render calls in a bare loop
// over the same pointers (BM_BankLoopInTurns). Heap allocations on the benchmark's thread are counted by the
// operator new below.
#include <benchmark/benchmark.h>

// The operator new and delete below are the replaced global pair (malloc and
// free underneath); gcc cannot see that and warns where they meet inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/runtime/BenchKernel.h"
#include "common/testing.h"
#include "d3d9.h"
#include "windows.h"

namespace {

thread_local bool counting = false;
std::atomic<uint64_t> allocations{0};
// Allocations made by the host's own code: called from this executable,
// which holds the host (linked in statically), and not from one of its
// exported functions, the library template copies that shared libraries
// (the graphics driver's compiler among them) call into. The rest come from
// the platform library, the C++ library and the graphics driver.
std::atomic<uint64_t> hostAllocations{0};

// The executable's code, found once before counting starts.
uintptr_t codeStart = 0;
uintptr_t codeEnd = 0;

void findExecutableCode() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                return 0;   // a shared library; the executable has no name here
            }
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = info->dlpi_phdr[i];
                if (header.p_type == PT_LOAD && (header.p_flags & PF_X) != 0) {
                    codeStart = info->dlpi_addr + header.p_vaddr;
                    codeEnd = codeStart + header.p_memsz;
                }
            }
            return 1;
        },
        nullptr);
}

void noteAllocation(const void* caller) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    auto address = reinterpret_cast<uintptr_t>(caller);
    if (address < codeStart || address >= codeEnd) {
        return;
    }
    Dl_info info{};
    if (dladdr(caller, &info) == 0 || info.dli_sname == nullptr) {
        hostAllocations.fetch_add(1, std::memory_order_relaxed);
    }
}

// A tick count that answers 14 ms after the kernel's last frame end.
const FrameTimer* followedTimer = nullptr;
uint32_t virtualNow = 1000;

DWORD frameFloorClock() {
    uint32_t end = followedTimer != nullptr ? followedTimer->frameEndMark() : 0;
    if (static_cast<uint32_t>(virtualNow - end) < 14u) {
        virtualNow = end + 14u;
    }
    return virtualNow;
}

// The probes open and close the bank loop: they note the allocation count
// and the time when the first effect is updated and the last one rendered.
struct BankLoopMarks {
    uint64_t startAllocations = 0;
    uint64_t endAllocations = 0;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point end;
};

class OpeningProbe : public runtime_bench::TrivialEffect {
public:
    explicit OpeningProbe(BankLoopMarks* marks) : marks(marks) {}
    void update(float step) override {
        marks->start = std::chrono::steady_clock::now();
        marks->startAllocations = allocations.load(std::memory_order_relaxed);
        TrivialEffect::update(step);
    }
    BankLoopMarks* marks;
};

class ClosingProbe : public runtime_bench::TrivialEffect {
public:
    explicit ClosingProbe(BankLoopMarks* marks) : marks(marks) {}
    void render() override {
        marks->endAllocations = allocations.load(std::memory_order_relaxed);
        marks->end = std::chrono::steady_clock::now();
    }
    BankLoopMarks* marks;
};

struct BankedKernel {
    explicit BankedKernel(uint32_t effects) : kernel(runtime_bench::startKernel(50)) {
        followedTimer = kernel->frameTimer;
        platform::testing::setTickSource(&frameFloorClock);
        if (effects > 0) {
            // Every bank holds the trivial effects; the first place of bank 0
            // and the last of bank 3 hold probes that do the same work.
            runtime_bench::bankTrivialEffects(*kernel, trivialClass, effects);
            kernel->banks[0][0] = &first;
            kernel->banks[3][kernel->bankCounts[3] - 1] = &last;
        }
    }
    ~BankedKernel() {
        kernel->clearBank(0);
        kernel->clearBank(3);   // the probes are not the kernel's
        kernel->close();
        kernel.reset();
        platform::testing::setTickSource(nullptr);
        followedTimer = nullptr;
    }
    runtime_bench::TrivialClass trivialClass;
    BankLoopMarks marks;
    OpeningProbe first{&marks};
    ClosingProbe last{&marks};
    std::unique_ptr<Kernel> kernel;
};

double bankLoopMicroseconds(const BankLoopMarks& marks) {
    return std::chrono::duration<double, std::micro>(marks.end - marks.start).count();
}

void BM_Frame(benchmark::State& state) {
    BankedKernel banked(static_cast<uint32_t>(state.range(0)));
    Kernel& kernel = *banked.kernel;
    if (kernel.getDevice() == nullptr) {
        state.SkipWithError("no device");
        return;
    }
    uint32_t drawn = 0;
    for (uint32_t bank = 0; bank < Kernel::bankCount; ++bank) {
        drawn += kernel.bankCounts[bank];
    }
    uint64_t bankLoopAllocations = 0;
    double loopMicroseconds = 0.0;
    findExecutableCode();
    counting = true;
    uint64_t before = allocations.load();
    uint64_t hostBefore = hostAllocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(kernel.frame());
        bankLoopAllocations += banked.marks.endAllocations - banked.marks.startAllocations;
        loopMicroseconds += bankLoopMicroseconds(banked.marks);
    }
    uint64_t total = allocations.load() - before;
    uint64_t host = hostAllocations.load() - hostBefore;
    counting = false;
    state.counters["effects drawn"] = drawn;
    state.counters["host allocs/frame"] = benchmark::Counter(static_cast<double>(host), benchmark::Counter::kAvgIterations);
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
    state.counters["bank loop us"] =
        benchmark::Counter(loopMicroseconds, benchmark::Counter::kAvgIterations);
    state.counters["bank loop allocs/frame"] =
        benchmark::Counter(static_cast<double>(bankLoopAllocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(128)->Unit(benchmark::kMicrosecond);

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The kernel's bank loop inside a frame against the same update and render
// calls on the same effects in a plain loop, taken in turns. Each
// repetition is a round of frames; the ratio of its medians is one figure
// (run with --benchmark_repetitions=5 for min, median and max over rounds).
void BM_BankLoopInTurns(benchmark::State& state) {
    BankedKernel banked(128);
    Kernel& kernel = *banked.kernel;
    if (kernel.getDevice() == nullptr) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<double> kernelTimes, bareTimes;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kernel.frame());
        kernelTimes.push_back(bankLoopMicroseconds(banked.marks));
        for (uint32_t bank = 0; bank < Kernel::bankCount; ++bank) {
            for (uint32_t i = 0; i < kernel.bankCounts[bank]; ++i) {
                Effect* effect = kernel.banks[bank][i];
                effect->update(1.0f);
                effect->render();
            }
        }
        bareTimes.push_back(bankLoopMicroseconds(banked.marks));
    }
    double kernelMedian = median(kernelTimes), bareMedian = median(bareTimes);
    state.counters["kernel loop us"] = kernelMedian;
    state.counters["bare loop us"] = bareMedian;
    state.counters["ratio"] = bareMedian > 0 ? kernelMedian / bareMedian : 0;
}
BENCHMARK(BM_BankLoopInTurns)->Unit(benchmark::kMicrosecond)->Iterations(20000);

void BM_DeviceCalls(benchmark::State& state) {
    BankedKernel banked(0);
    IDirect3DDevice9* device = banked.kernel->getDevice();
    if (device == nullptr) {
        state.SkipWithError("no device");
        return;
    }
    counting = true;
    uint64_t before = allocations.load();
    for (auto _ : state) {
        device->BeginScene();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    uint64_t total = allocations.load() - before;
    counting = false;
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DeviceCalls)->Unit(benchmark::kMicrosecond);

void BM_EmptyPump(benchmark::State& state) {
    BankedKernel banked(0);
    MSG message;
    counting = true;
    uint64_t before = allocations.load();
    for (auto _ : state) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    uint64_t total = allocations.load() - before;
    counting = false;
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EmptyPump)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

void* allocate(std::size_t size, const void* caller) {
    if (counting) {
        noteAllocation(caller);
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return allocate(size, __builtin_return_address(0)); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

BENCHMARK_MAIN();
