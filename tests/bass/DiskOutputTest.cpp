// The real output: with SDL's disk driver the mix lands in a file, which must
// hold the stream's samples at the channel's and the master volume.
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "SoundTest.h"

using namespace bass_fixtures;
using namespace std::chrono_literals;

namespace {

class BassDiskOutput : public SoundTest {};

TEST_F(BassDiskOutput, PlayedStreamIsWrittenSampleForSample) {
    const std::string output = folder.path("mix.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    SineSpec sine;
    sine.seconds = 0.5;
    sine.frequency = 440.0;
    const std::string path = folder.path("a440.wav");
    writeFile(path, sineWav(sine));

    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    DWORD handle = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
    ASSERT_NE(handle, 0u);
    ASSERT_TRUE(BASS_ChannelSetAttribute(handle, BASS_ATTRIB_VOL, 0.5f));
    ASSERT_TRUE(BASS_SetVolume(0.8f));
    ASSERT_TRUE(BASS_ChannelPlay(handle, FALSE));
    for (int wait = 0; wait < 500 && BASS_ChannelIsActive(handle) == BASS_ACTIVE_PLAYING; ++wait) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(BASS_ChannelIsActive(handle), DWORD(BASS_ACTIVE_STOPPED));
    ASSERT_TRUE(BASS_Free());

    const Bytes raw = readFile(output);
    std::vector<float> mix(raw.size() / sizeof(float));
    std::memcpy(mix.data(), raw.data(), mix.size() * sizeof(float));
    size_t first = 0;
    while (first < mix.size() && mix[first] == 0.0f) {
        ++first;
    }
    ASSERT_LT(first, mix.size()) << "the output holds nothing but silence";
    ASSERT_EQ(first % 2, 0u) << "left channel first";
    const size_t start = first / 2 - 1;  // the sine's first frame is 0
    const size_t frames = size_t(sine.seconds * sine.rate);
    ASSERT_GE(mix.size() / 2, start + frames + 100);
    for (size_t i = 0; i < frames; ++i) {
        const double expected = sineAt(sine.frequency, sine.amplitude, sine.rate, i) * 0.5 * 0.8;
        ASSERT_NEAR(mix[(start + i) * 2], expected, 1e-4) << "frame " << i;
        ASSERT_EQ(mix[(start + i) * 2], mix[(start + i) * 2 + 1]);
    }
    for (size_t i = frames; i < frames + 100; ++i) {
        ASSERT_EQ(mix[(start + i) * 2], 0.0f) << "silence after the end, frame " << i;
    }
}

}  // namespace
