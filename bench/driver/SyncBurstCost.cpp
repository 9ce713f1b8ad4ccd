// A sync editor's burst of keys as the driver takes it: a loopback editor
// sends N set-key commands for one track, in descending rows (each key goes
// before all the others), and the driver's client polls as a frame would,
// merging the keys after each poll. Reported: the whole burst's time, and
// the longest poll (what one frame of the show waits on the link).
//
//   build/bench/sync_burst_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "SyncClient.h"
#include "TrackRules.h"
#include "Tracks.h"
#include "support/LoopbackListener.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TrackListener final : demoxml::SyncListener {
    demoxml::LiveTrack track;
    demoxml::KeyUnits units;
    void syncKey(uint32_t, uint32_t row, float value, uint8_t) override {
        demoxml::TrackKey key;
        key.time = units.timeOf(row);
        key.value = value;
        key.row = row;
        track.setKey(key);
    }
    void syncDeleteKey(uint32_t, uint32_t) override {}
    void syncRow(uint32_t) override {}
    void syncPause(bool) override {}
    void syncSave() override {}
    void syncState(bool, const std::string&) override {}
};

std::string burst(uint32_t keys) {
    std::string bytes;
    bytes.reserve(keys * 14u);
    auto put = [&bytes](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(v >> shift);
    };
    float value = 0.5f;
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    for (uint32_t row = keys; row-- > 0;) {
        bytes += '\0';
        put(0);
        put(row);
        put(bits);
        bytes += '\0';
    }
    return bytes;
}

// The editor's end: greets, reads the track request, sends the burst, then
// holds the connection until told to let go.
void editor(int listener, const std::string& keys, const bool& done) {
    int peer = accept(listener, nullptr, nullptr);
    char greeting[19];
    recv(peer, greeting, sizeof greeting, MSG_WAITALL);
    send(peer, "hello, demo!", 12, MSG_NOSIGNAL);
    char request[6];
    recv(peer, request, sizeof request, MSG_WAITALL);   // get track, length 1, "t"
    send(peer, keys.data(), keys.size(), MSG_NOSIGNAL);
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    close(peer);
}

void BM_DescendingBurst(benchmark::State& state) {
    uint32_t keys = static_cast<uint32_t>(state.range(0));
    std::string bytes = burst(keys);
    double longestPoll = 0.0;
    for (auto _ : state) {
        uint16_t port = 0;
        int listener = tarvine::test::listenOnLoopback(port, 1);
        bool done = false;
        std::thread peer(editor, listener, std::cref(bytes), std::cref(done));
        TrackListener taken;
        demoxml::SyncClient client(taken);
        client.setAddress("127.0.0.1:" + std::to_string(port));
        client.setTracks({"t"});
        Clock::time_point began = Clock::now();
        while (taken.track.keys.size() < keys) {
            Clock::time_point start = Clock::now();
            client.poll(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(start - began).count()));
            taken.track.settle();
            longestPoll = std::max(longestPoll, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        done = true;
        peer.join();
        close(listener);
    }
    state.counters["longest_poll_ms"] = longestPoll;
    state.counters["keys_per_s"] = benchmark::Counter(static_cast<double>(keys) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DescendingBurst)->Arg(15000)->Arg(60000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The merge alone, in process: N keys in descending order, then one settle.
void BM_DescendingKeysMerged(benchmark::State& state) {
    int keys = static_cast<int>(state.range(0));
    for (auto _ : state) {
        demoxml::LiveTrack track;
        for (int row = keys - 1; row >= 0; --row) {
            demoxml::TrackKey key;
            key.time = static_cast<float>(row) / 16.0f;
            track.setKey(key);
        }
        track.settle();
        benchmark::DoNotOptimize(track.keys.data());
    }
}
BENCHMARK(BM_DescendingKeysMerged)->Arg(15000)->Arg(60000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
