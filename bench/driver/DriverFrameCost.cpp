// The driver's own work per frame (timeline, key replay, music sync) beside
// the kernel's frame, both over the real window and device offscreen, with a
// tick source that ends the 14 ms busy wait at its first look.
//
// Each iteration is one frame: Demo::beforeFrame, then Kernel::frame, timed
// apart. Cases: an empty timeline; 1 000 key events over 20 s (about one a
// frame at 50 frames a second); the same with music playing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Demo.h"
#include "common/testing.h"
#include "kernel/Kernel.h"

namespace {

const FrameTimer* followedTimer = nullptr;
uint32_t virtualNow = 1000;

DWORD frameFloorClock() {
    uint32_t end = followedTimer != nullptr ? followedTimer->frameEndMark() : 0;
    if (static_cast<uint32_t>(virtualNow - end) < 14u) {
        virtualNow = end + 14u;
    }
    return virtualNow;
}

void writeSilentWav(const std::string& path, uint32_t seconds) {
    const uint32_t rate = 44100;
    const uint32_t bytes = rate * 2 * seconds;
    std::ofstream out(path, std::ios::binary);
    auto put = [&out](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    out << "RIFF";
    put(36 + bytes, 4);
    out << "WAVEfmt ";
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    out << "data";
    put(bytes, 4);
    std::string silence(bytes, '\0');
    out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

std::string script(int events, bool withMusic, int run) {
    std::string text = "<demo><display title=\"driverbench" + std::to_string(run) +
                       "\" width=\"640\" height=\"480\"/><options fixedframerate=\"50\"/>";
    if (withMusic) {
        text += "<music file=\"bench.wav\"/>";
    }
    text += "<timeline>";
    for (int i = 0; i < events; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "<event time=\"%.2f\" bank=\"%d\" trigger=\"%c\"/>", 0.02 * i, i % 4,
                      "abcdefghijklmnopqrstuvwxyz0123456789"[i % 36]);
        text += line;
    }
    return text + "</timeline></demo>";
}

void BM_DriverFrame(benchmark::State& state) {
    static int run = 0;
    int events = static_cast<int>(state.range(0));
    bool withMusic = state.range(1) != 0;
    auto kernel = std::make_unique<Kernel>();
    auto demo = std::make_unique<demoxml::Demo>(*kernel);
    if (!demo->read("bench.xml", script(events, withMusic, ++run)) || !demo->start() || kernel->getDevice() == nullptr) {
        state.SkipWithError("the demo did not start");
        return;
    }
    followedTimer = kernel->frameTimer;
    platform::testing::setTickSource(&frameFloorClock);
    double driverMicroseconds = 0.0;
    double kernelMicroseconds = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        demo->beforeFrame();
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(kernel->frame());
        auto t2 = std::chrono::steady_clock::now();
        driverMicroseconds += std::chrono::duration<double, std::micro>(t1 - t0).count();
        kernelMicroseconds += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["driver_us"] = driverMicroseconds / frames;
    state.counters["kernel_us"] = kernelMicroseconds / frames;
    state.counters["driver_share_%"] = 100.0 * driverMicroseconds / kernelMicroseconds;
    kernel->close();
    demo.reset();
    kernel.reset();
    platform::testing::setTickSource(nullptr);
    followedTimer = nullptr;
}

// 1 000 frames: 20 s of demo time, so every event of the long timeline is passed.
BENCHMARK(BM_DriverFrame)->Args({0, 0})->Args({1000, 0})->Args({1000, 1})->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // A run folder of its own: the music file under data/music/, the log.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarvine-driver-bench";
    std::filesystem::create_directories(folder / "data/music");
    writeSilentWav((folder / "data/music/bench.wav").string(), 30);
    if (chdir(folder.c_str()) != 0) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
