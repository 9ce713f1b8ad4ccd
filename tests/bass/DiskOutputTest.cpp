// The real output: with SDL's disk driver the mix lands in a file, which must
// hold the stream's samples at the channel's and the master volume.
#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "SoundTest.h"

using namespace bass_fixtures;
using namespace std::chrono_literals;

namespace {

class BassDiskOutput : public SoundTest {};

// Plays `sine` from a WAV through the disk driver at the given volumes and
// answers what the output file holds, as stereo float frames.
// With `newVolume` >= 0 the driver runs in real time and the volume changes
// to it a moment into the sound; otherwise the driver runs flat out.
std::vector<float> playToDisk(TempFolder& folder, const SineSpec& sine, float volume, float master,
                              float newVolume = -1.0f) {
    const std::string output = folder.path("mix.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    if (newVolume < 0.0f) {
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    } else {
        unsetenv("SDL_DISKAUDIODELAY");
    }
    const std::string path = folder.path("sine.wav");
    writeFile(path, sineWav(sine));

    EXPECT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    EXPECT_TRUE(BASS_SetVolume(master));
    DWORD handle = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
    EXPECT_NE(handle, 0u);
    EXPECT_TRUE(BASS_ChannelSetAttribute(handle, BASS_ATTRIB_VOL, volume));
    std::this_thread::sleep_for(30ms);  // the master volume ramps to its value before the sound starts
    EXPECT_TRUE(BASS_ChannelPlay(handle, FALSE));
    if (newVolume >= 0.0f) {
        std::this_thread::sleep_for(150ms);
        EXPECT_TRUE(BASS_ChannelSetAttribute(handle, BASS_ATTRIB_VOL, newVolume));
    }
    for (int wait = 0; wait < 500 && BASS_ChannelIsActive(handle) == BASS_ACTIVE_PLAYING; ++wait) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(BASS_ChannelIsActive(handle), DWORD(BASS_ACTIVE_STOPPED));
    EXPECT_TRUE(BASS_Free());

    const Bytes raw = readFile(output);
    std::vector<float> mix(raw.size() / sizeof(float));
    std::memcpy(mix.data(), raw.data(), mix.size() * sizeof(float));
    return mix;
}

TEST_F(BassDiskOutput, PlayedStreamIsWrittenSampleForSample) {
    struct Case {
        unsigned rate;
        unsigned channels;
        double tolerance;  // 16-bit data; linear interpolation where the rate differs
    };
    for (const Case& c : {Case{44100, 2, 1e-4}, Case{22050, 1, 1e-3}, Case{48000, 2, 1e-3}}) {
        SCOPED_TRACE(c.rate);
        SineSpec sine;
        sine.seconds = 0.5;
        sine.frequency = 440.0;
        sine.rate = c.rate;
        sine.channels = c.channels;
        const std::vector<float> mix = playToDisk(folder, sine, 0.5f, 0.8f);

        size_t first = 0;
        while (first < mix.size() && mix[first] == 0.0f) {
            ++first;
        }
        ASSERT_LT(first, mix.size()) << "the output holds nothing but silence";
        ASSERT_EQ(first % 2, 0u) << "left channel first";
        const size_t start = first / 2 - 1;  // the sine's first frame is 0
        const size_t frames = 22050;          // half a second at the device rate
        ASSERT_GE(mix.size() / 2, start + frames + 100);
        for (size_t i = 0; i < frames; ++i) {
            const double expected = sineAt(sine.frequency, sine.amplitude, 44100, i) * 0.5 * 0.8;
            ASSERT_NEAR(mix[(start + i) * 2], expected, c.tolerance) << "frame " << i;
            ASSERT_EQ(mix[(start + i) * 2], mix[(start + i) * 2 + 1]);
        }
        for (size_t i = frames + 2; i < frames + 100; ++i) {
            ASSERT_EQ(mix[(start + i) * 2], 0.0f) << "silence after the end, frame " << i;
        }
    }
}

TEST_F(BassDiskOutput, VolumeChangesAreRampedNotStepped) {
    SineSpec level;  // a constant 0.5
    level.frequency = 0.0;
    level.phase = kPi / 2;
    level.seconds = 0.4;
    const std::vector<float> mix = playToDisk(folder, level, 1.0f, 1.0f, 0.2f);
    size_t first = 0;
    size_t last = mix.size();
    while (first < mix.size() && mix[first] == 0.0f) {
        ++first;
    }
    while (last > first && mix[last - 1] == 0.0f) {
        --last;
    }
    ASSERT_GT(last - first, 2 * 10000u);
    EXPECT_NEAR(mix[first], 0.5f, 1e-3);
    EXPECT_NEAR(mix[last - 1], 0.1f, 1e-3);
    // A step from 0.5 to 0.1 spread over a block of 1024 frames is 0.0004 a frame.
    float steepest = 0.0f;
    for (size_t i = first + 2; i < last; i += 2) {
        steepest = std::max(steepest, std::fabs(mix[i] - mix[i - 2]));
    }
    EXPECT_LT(steepest, 0.001f);
}

}  // namespace
