// CPU time per second of music (44100 stereo frames), one iteration each:
//  - Module/* : an 8-channel tracker module with a note on every row;
//  - Ogg/*    : 20 s of that module's music as Ogg Vorbis, quality 0.4.
// "Direct" calls libopenmpt or libvorbisfile alone, "Mixer" plays the file on
// a channel through the mixer as the output thread pulls it (1024-frame
// blocks), "DecodeChannel" pulls a decoding channel with BASS_ChannelGetData
// as offline rendering does.
#include <benchmark/benchmark.h>
#include <libopenmpt/libopenmpt.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "AudioFixtures.h"
#include "bass.h"
#include "bass/Channel.h"
#include "bass/Decoder.h"
#include "bass/Mixer.h"

using namespace bass_fixtures;

namespace {

constexpr unsigned kRate = 44100;
// Frames a block. The output buffers hold kBlock * 2 floats (2048, left and right interleaved), so
// a pull may ask for at most kBlock frames.
constexpr size_t kBlock = 1024;

const ModuleSpec kSong{8, 4, 64, true};

// Built on the first call and kept until the process ends, so a decoder or stream that reads
// straight from this memory never outlives it.
const Bytes& moduleData() {
    static const Bytes data = trackerModule(kSong);
    return data;
}

const Bytes& oggData() {
    // The first call renders and encodes the music, which is slow. The benchmarks call oggData()
    // before their timing loops, so that work is not measured.
    static const Bytes data = [] {
        openmpt_module* module = openmpt_module_create_from_memory2(moduleData().data(), moduleData().size(), nullptr,
                                                                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        // 20 * 44100 * 2 = 1 764 000 floats, all zero at first. No repeat count is set here, so if
        // the module ended early the rest would stay silence.
        std::vector<float> music(size_t(20 * kRate) * 2);
        openmpt_module_read_interleaved_float_stereo(module, kRate, music.size() / 2, music.data());
        openmpt_module_destroy(module);
        return encodeOgg(music, kRate, 2);
    }();
    return data;
}

// One second in blocks, the way an output pulls it.
template <typename Pull>
void pullOneSecond(Pull pull) {
    // 44100 frames make 43 blocks of 1024 and a last one of 68, so pull is called 44 times and has
    // to take a count below kBlock.
    size_t left = kRate;
    while (left > 0) {
        size_t count = std::min(left, kBlock);
        pull(count);
        left -= count;
    }
}

void ModuleDirect(benchmark::State& state) {
    openmpt_module* module = openmpt_module_create_from_memory2(moduleData().data(), moduleData().size(), nullptr,
                                                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // -1 repeats without end. Otherwise the module would finish after some iterations and the
    // later ones would time reads that render nothing.
    openmpt_module_set_repeat_count(module, -1);
    std::vector<float> out(kBlock * 2);
    for (auto _ : state) {
        pullOneSecond([&](size_t count) {
            openmpt_module_read_interleaved_float_stereo(module, kRate, count, out.data());
        });
        benchmark::DoNotOptimize(out.data());
    }
    openmpt_module_destroy(module);
}

void OggDirect(benchmark::State& state) {
    const std::string path = "/tmp/tarvine-bass-bench.ogg";
    writeFile(path, oggData());
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        state.SkipWithError("the Ogg file does not open");
        return;
    }
    std::vector<float> out(kBlock * 2);
    for (auto _ : state) {
        pullOneSecond([&](size_t count) {
            // ov_read_float may return fewer frames than asked for, so it is called until the
            // block is full; done counts the frames already placed.
            size_t done = 0;
            while (done < count) {
                float** pcm;
                int link;
                long got = ov_read_float(&file, &pcm, int(count - done), &link);
                // 0 is the end of the stream. Rewinding without advancing done goes on filling the
                // same block from the start of the music, which gives the loop the other variants
                // get from their loop flag.
                if (got <= 0) {
                    ov_pcm_seek(&file, 0);
                    continue;
                }
                // libvorbisfile returns one array per channel, and the loop interleaves them as
                // the other variants' output is. Reading pcm[1] relies on oggData() encoding two
                // channels.
                for (long i = 0; i < got; ++i) {
                    out[(done + size_t(i)) * 2] = pcm[0][i];
                    out[(done + size_t(i)) * 2 + 1] = pcm[1][i];
                }
                done += size_t(got);
            }
        });
        benchmark::DoNotOptimize(out.data());
    }
    ov_clear(&file);
    std::remove(path.c_str());
}

// Shared by both Mixer variants. It takes the opened file by value because the decoder inside is
// moved into the channel.
void mixChannel(benchmark::State& state, bass::DecoderResult opened, bass::ChannelKind kind) {
    if (!opened.decoder) {
        state.SkipWithError("the file does not open");
        return;
    }
    bass::Mixer mixer(kRate);
    // The loop flag keeps the channel sounding however many iterations the benchmark library
    // chooses to run.
    auto channel = std::make_shared<bass::Channel>(kind, BASS_SAMPLE_LOOP, std::move(opened.decoder), kRate);
    channel->play(false);
    mixer.add(channel);
    std::vector<float> out(kBlock * 2);
    for (auto _ : state) {
        pullOneSecond([&](size_t count) { mixer.mix(out.data(), count, bass::Clock::now()); });
        benchmark::DoNotOptimize(out.data());
    }
}

void ModuleMixer(benchmark::State& state) {
    mixChannel(state, bass::openModule(moduleData(), kRate, false, 0), bass::ChannelKind::Music);
}

void OggMixer(benchmark::State& state) { mixChannel(state, bass::openVorbis(oggData()), bass::ChannelKind::Stream); }

void pullDecodingChannel(benchmark::State& state, bool music) {
    // Device 0 is BASS's "no sound" device: decoding channels need an initialised library but no
    // audio hardware.
    BASS_Init(0, kRate, 0, nullptr, nullptr);
    const Bytes& data = music ? moduleData() : oggData();
    const DWORD flags = BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_SAMPLE_LOOP;
    // The same flags serve both calls, since BASS gives the music and stream versions of decode,
    // float and loop equal values. With TRUE the data is read from memory, which must stay valid
    // while the handle lives.
    DWORD handle = music ? BASS_MusicLoad(TRUE, data.data(), 0, DWORD(data.size()), flags, 0)
                         : BASS_StreamCreateFile(TRUE, data.data(), 0, data.size(), flags);
    std::vector<float> out(kBlock * 2);
    for (auto _ : state) {
        pullOneSecond([&](size_t count) {
            // The length is in bytes: 1024 frames * 2 channels * 4 bytes = 8192. BASS_DATA_FLOAT
            // is a flag carried in the high bits of the same argument.
            BASS_ChannelGetData(handle, out.data(), DWORD(count * 2 * sizeof(float)) | BASS_DATA_FLOAT);
        });
        benchmark::DoNotOptimize(out.data());
    }
    // Frees the channel too, so the handle needs no call of its own, and lets the next run start
    // again from BASS_Init.
    BASS_Free();
}

void ModuleDecodeChannel(benchmark::State& state) { pullDecodingChannel(state, true); }
void OggDecodeChannel(benchmark::State& state) { pullDecodingChannel(state, false); }

// Repetitions report their minimum and maximum beside the mean and median;
// compare CPU times in one run: taskset -c 8 bass_mix_bench --benchmark_repetitions=7
double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
// Dereferences the iterator at once, so v must not be empty.
double maximum(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// The statistics appear when the benchmark is repeated. The names form groups, so a filter such as
// Module/ picks the three variants to compare.
BENCHMARK(ModuleDirect)->Name("Module/Direct")->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum)->ComputeStatistics("max", maximum);
BENCHMARK(ModuleMixer)->Name("Module/Mixer")->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum)->ComputeStatistics("max", maximum);
BENCHMARK(ModuleDecodeChannel)->Name("Module/DecodeChannel")->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum)->ComputeStatistics("max", maximum);
BENCHMARK(OggDirect)->Name("Ogg/Direct")->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum)->ComputeStatistics("max", maximum);
BENCHMARK(OggMixer)->Name("Ogg/Mixer")->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum)->ComputeStatistics("max", maximum);
BENCHMARK(OggDecodeChannel)->Name("Ogg/DecodeChannel")->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum)->ComputeStatistics("max", maximum);

}  // namespace

BENCHMARK_MAIN();
