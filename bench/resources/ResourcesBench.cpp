// Resource benchmarks:
//   UpdatePath/64        one camera path update with 64 keys (goal: under 100 ns)
//   UpdateCameras/32     the frame's update of 32 such cameras, per camera
//   MemoryStream64MiB    reading a 64 MiB data file whole through MemoryStream
//   Cat64MiB             `cat` of the same file to /dev/null, for comparison
// Compare real times, repetitions in one run (cat's CPU time is a child's):
//   taskset -c 6,7 resources_bench --benchmark_filter='64MiB' --benchmark_repetitions=9
// Run from any folder: the data file is made once in a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "resources/MemoryStream.h"
#include "resources/PathCamera.h"
#include "resources/ResourceStore.h"

namespace {

void fillPath(Camera& camera, int32_t keys) {
    for (int32_t i = 0; i < keys; ++i) {
        CameraKey& key = camera.keys[i];
        float t = static_cast<float>(i) * 100.0f;
        key = CameraKey{t, {t, -t, 0.5f * t}, {0.1f * t, 0.2f * t, 0}, {1, 2, 3}, {0, 0, 1, 1}, 40.0f + i};
    }
    camera.keyCount = keys;
    camera.easeLength = 0.0f;
    camera.loopMode = 1;
    camera.rangeEnd = 100.0f * static_cast<float>(keys - 1);
}

// Steps of 1.4 (a 14 ms frame): the key interval changes every ~70 frames
// and the wrap sends the search back to the start once per lap.
void UpdatePath(benchmark::State& state) {
    auto camera = std::make_unique<PathCamera>("bench");
    fillPath(*camera, static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        camera->updatePath(1.4f);
        benchmark::DoNotOptimize(camera->position);
    }
}
BENCHMARK(UpdatePath)->Arg(64)->Arg(2);

// A key search from the start on every update: the worst case, time just
// before the last key with a stale kept index.
void UpdatePathFullSearch(benchmark::State& state) {
    auto camera = std::make_unique<PathCamera>("bench");
    fillPath(*camera, 64);
    for (auto _ : state) {
        camera->keyIndex = 0;
        camera->pathTime = 6250.0f;
        camera->updatePath(0.0f);
        benchmark::DoNotOptimize(camera->position);
    }
}
BENCHMARK(UpdatePathFullSearch);

void UpdateCameras(benchmark::State& state) {
    ResourceStore store;
    for (int64_t i = 0; i < state.range(0); ++i) {
        Camera* camera = store.createCamera(("camera" + std::to_string(i)).c_str());
        fillPath(*camera, 64);
        camera->pathTime = static_cast<float>(i) * 37.0f;
    }
    for (auto _ : state) {
        store.updateCameras(1.4f);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(UpdateCameras)->Arg(32);

constexpr size_t bigFileSize = 64u << 20;

// Repetitions report their minimum and maximum beside the mean and median.
double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maximum(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// A folder with data/music/big.wav of 64 MiB, made on first use and
// removed at exit.
class BigDataFile {
public:
    BigDataFile() {
        char pattern[] = "/tmp/tarvine-bench-XXXXXX";
        folder = mkdtemp(pattern);
        std::filesystem::create_directories(folder / "data/music");
        std::vector<char> bytes(bigFileSize);
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(i * 2654435761u >> 24);
        }
        std::ofstream(folder / "data/music/big.wav", std::ios::binary).write(bytes.data(), bytes.size());
    }
    ~BigDataFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
};

const std::filesystem::path& dataFolder() {
    static BigDataFile file;
    return file.folder;
}

void MemoryStream64MiB(benchmark::State& state) {
    std::filesystem::current_path(dataFolder());
    for (auto _ : state) {
        MemoryStream stream("big.wav");
        if (stream.size() != bigFileSize) {
            state.SkipWithError("short read");
        }
        benchmark::DoNotOptimize(stream.handle);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bigFileSize));
}
BENCHMARK(MemoryStream64MiB)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", minimum)
    ->ComputeStatistics("max", maximum);

void Cat64MiB(benchmark::State& state) {
    std::string command = "cat '" + (dataFolder() / "data/music/big.wav").string() + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("cat failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bigFileSize));
}
BENCHMARK(Cat64MiB)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", minimum)
    ->ComputeStatistics("max", maximum);

}  // namespace

BENCHMARK_MAIN();
