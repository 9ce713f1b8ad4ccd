// Played channels on the default output (dummy driver) and on the no-sound
// device: real-time positions, seeks, pause, ends, and what is being heard.
#include <atomic>
#include <chrono>
#include <random>
#include <cmath>
#include <thread>

#include "SoundTest.h"

using namespace bass_fixtures;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Runs each test once per device number, since a channel must behave alike with and without a real
// output. SetUp opens the device, the two helpers load channels, and the tests compare positions
// with a steady clock while the output side moves on by itself. As that side is not in step with
// the test thread, timing checks accept a range, whereas a held position is compared exactly. The
// helpers hand out handles without freeing them; closing the device does that.
class BassPlayback : public SoundTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a device that did not open.
        ASSERT_TRUE(BASS_Init(GetParam(), 44100, 0, nullptr, nullptr));
    }

    DWORD stream(const std::string& path, DWORD flags = 0) {
        DWORD handle = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, flags);
        // An ASSERT macro returns without a value and would not compile in a function that returns
        // a handle, so a failed load is recorded and 0 is passed on.
        EXPECT_NE(handle, 0u) << BASS_ErrorGetCode();
        return handle;
    }
    DWORD music(DWORD flags = 0) {
        // Prescanning works out the length while loading, which seeking by byte position relies
        // on; the tests seek music that way.
        DWORD handle = BASS_MusicLoad(FALSE, moduleFile().c_str(), 0, 0, flags | BASS_MUSIC_PRESCAN, 0);
        EXPECT_NE(handle, 0u) << BASS_ErrorGetCode();
        return handle;
    }

    static double since(SteadyClock::time_point start) {
        return std::chrono::duration<double>(SteadyClock::now() - start).count();
    }
};

// Slack for a loaded machine: the output thread may be scheduled late, and
// positions wait for its next block (seen: 0.12 s late at a load of 4 per core
// under the sanitizers).
constexpr double kTolerance = 0.15;

TEST_P(BassPlayback, PositionsAdvanceInRealTime) {
    const DWORD channels[] = {stream(wavFile()), stream(oggFile()), music()};
    // Taken before the first channel starts, so the later ones have played slightly less than the
    // measured time. The tolerance covers that.
    auto start = SteadyClock::now();
    for (DWORD handle : channels) {
        ASSERT_TRUE(BASS_ChannelPlay(handle, FALSE));
        EXPECT_EQ(BASS_ChannelIsActive(handle), DWORD(BASS_ACTIVE_PLAYING));
    }
    double previous[3] = {0, 0, 0};
    for (int sample = 0; sample < 6; ++sample) {
        std::this_thread::sleep_for(100ms);
        for (int i = 0; i < 3; ++i) {
            // The clock is read on both sides, so a pause of this thread between does not count.
            const double earliest = since(start);
            const double now = positionSeconds(channels[i]);
            const double latest = since(start);
            // With clock readings of 0.300 and 0.302 s around the call, the position must lie
            // between 0.150 and 0.452 s.
            EXPECT_GT(now, earliest - kTolerance) << "channel " << i;
            EXPECT_LT(now, latest + kTolerance) << "channel " << i;
            // Equal values pass, because a position may stand still until the next output block.
            EXPECT_GE(now, previous[i]) << "positions never go back";
            previous[i] = now;
        }
    }
}

TEST_P(BassPlayback, SeekIsReadBackAtOnceAndPlayContinuesFromThere) {
    for (DWORD handle : {stream(wavFile()), stream(oggFile()), music()}) {
        ASSERT_TRUE(BASS_ChannelPlay(handle, FALSE));
        std::this_thread::sleep_for(50ms);
        for (double target : {0.7, 0.2, 0.5}) {  // forwards, backwards, forwards
            // The byte count depends on the channel's format: 0.5 s of 16-bit stereo at 44100 Hz
            // is 88200 bytes.
            const QWORD bytes = BASS_ChannelSeconds2Bytes(handle, target);
            const auto seek = SteadyClock::now();
            ASSERT_TRUE(BASS_ChannelSetPosition(handle, bytes, BASS_POS_BYTE));
            // The output may have played on for a moment since: as long as
            // this thread took between the two calls (on a busy machine it
            // may be held up), and a little more.
            const QWORD now = BASS_ChannelGetPosition(handle, BASS_POS_BYTE);
            const double between = since(seek);
            EXPECT_GE(now, bytes);
            EXPECT_LE(now, bytes + BASS_ChannelSeconds2Bytes(handle, between + 0.005));
        }
        auto start = SteadyClock::now();
        std::this_thread::sleep_for(150ms);
        const double earliest = since(start);
        const double now = positionSeconds(handle);
        // The last target was 0.5 s and at least 0.15 s has passed since, so the lower bound is no
        // less than 0.5: the channel must have moved on from the target.
        EXPECT_GT(now, 0.5 + earliest - kTolerance);
        EXPECT_LT(now, 0.5 + since(start) + kTolerance);
    }
}

TEST_P(BassPlayback, PauseHoldsThePositionAndPlayResumesIt) {
    DWORD handle = stream(oggFile());
    auto start = SteadyClock::now();
    ASSERT_TRUE(BASS_ChannelPlay(handle, FALSE));
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(BASS_ChannelPause(handle));
    const double played = since(start);
    EXPECT_EQ(BASS_ChannelIsActive(handle), DWORD(BASS_ACTIVE_PAUSED));
    const QWORD held = BASS_ChannelGetPosition(handle, BASS_POS_BYTE);
    EXPECT_NEAR(seconds(handle, held), played, kTolerance);
    std::this_thread::sleep_for(100ms);
    // Compared to the byte, with no tolerance: nothing may advance while the channel is paused.
    EXPECT_EQ(BASS_ChannelGetPosition(handle, BASS_POS_BYTE), held);
    EXPECT_FALSE(BASS_ChannelPause(handle));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);

    start = SteadyClock::now();
    ASSERT_TRUE(BASS_ChannelPlay(handle, FALSE));
    std::this_thread::sleep_for(100ms);
    const double earliest = since(start);
    const double now = positionSeconds(handle);
    EXPECT_GT(now, seconds(handle, held) + earliest - kTolerance);
    EXPECT_LT(now, seconds(handle, held) + since(start) + kTolerance);
    // The lower bound above can lie up to 0.05 s before the held position, as 0.1 s of sleep is
    // less than the tolerance. This check rules out a resume that jumps back.
    EXPECT_GE(BASS_ChannelGetPosition(handle, BASS_POS_BYTE), held);

    ASSERT_TRUE(BASS_ChannelStop(handle));
    EXPECT_EQ(BASS_ChannelIsActive(handle), DWORD(BASS_ACTIVE_STOPPED));
    EXPECT_FALSE(BASS_ChannelPause(handle));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOPLAY);
    // TRUE asks for a restart, so the position must read 0 although the channel had played before
    // the stop.
    ASSERT_TRUE(BASS_ChannelPlay(handle, TRUE));
    EXPECT_EQ(BASS_ChannelGetPosition(handle, BASS_POS_BYTE), 0u);
}

TEST_P(BassPlayback, ChannelsEndOrLoopAtTheirLength) {
    SineSpec shortSine;
    shortSine.seconds = 0.15;
    const std::string path = folder.path("short.wav");
    writeFile(path, sineWav(shortSine));
    DWORD once = stream(path);
    DWORD looped = stream(path, BASS_SAMPLE_LOOP);
    DWORD freed = stream(path, BASS_STREAM_AUTOFREE);
    for (DWORD handle : {once, looped, freed}) {
        ASSERT_TRUE(BASS_ChannelPlay(handle, FALSE));
    }
    // 0.15 s of sound; a loaded machine may take longer to play it.
    auto start = SteadyClock::now();
    // The looped channel is left out because it does not end. A channel that frees itself also
    // leaves the loop, since an unknown handle is reported as stopped. The 2 s limit keeps a stuck
    // output from hanging the test.
    while ((BASS_ChannelIsActive(once) == BASS_ACTIVE_PLAYING || BASS_ChannelIsActive(freed) == BASS_ACTIVE_PLAYING) &&
           since(start) < 2.0) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_GT(since(start), 0.15 - kTolerance);
    EXPECT_EQ(BASS_ChannelIsActive(once), DWORD(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(BASS_ChannelGetPosition(once, BASS_POS_BYTE), BASS_ChannelGetLength(once, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ChannelIsActive(looped), DWORD(BASS_ACTIVE_PLAYING));
    EXPECT_LT(BASS_ChannelGetPosition(looped, BASS_POS_BYTE), BASS_ChannelGetLength(looped, BASS_POS_BYTE));
    // The channel freed itself at its end, so playing it reports an unknown handle instead of
    // starting it over.
    EXPECT_FALSE(BASS_ChannelPlay(freed, FALSE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    // An ended channel plays again from the start.
    ASSERT_TRUE(BASS_ChannelPlay(once, FALSE));
    EXPECT_EQ(BASS_ChannelGetPosition(once, BASS_POS_BYTE), 0u);
}

TEST_P(BassPlayback, DataLevelAndSpectrumAreWhatIsBeingHeard) {
    DWORD handle = stream(wavFile());
    float idle[64];
    // Without BASS_DATA_FLOAT the buffer receives 16-bit samples. Silence is all zero bits, which
    // also reads as 0.0f.
    EXPECT_EQ(BASS_ChannelGetData(handle, idle, sizeof idle), sizeof idle);  // silence before playing
    EXPECT_EQ(idle[10], 0.0f);
    EXPECT_EQ(BASS_ChannelGetLevel(handle), DWORD(-1));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOPLAY);

    ASSERT_TRUE(BASS_ChannelSetAttribute(handle, BASS_ATTRIB_VOL, 0.25f));  // the data is taken before the volume
    ASSERT_TRUE(BASS_ChannelPlay(handle, FALSE));
    std::this_thread::sleep_for(200ms);

    const QWORD before = BASS_ChannelGetPosition(handle, BASS_POS_BYTE);
    float samples[2 * 1024];
    ASSERT_EQ(BASS_ChannelGetData(handle, samples, sizeof samples | BASS_DATA_FLOAT), sizeof samples);
    float peak = 0.0f;
    for (float s : samples) {
        peak = std::max(peak, std::fabs(s));
    }
    // The sine's own peak is 0.5; with the volume applied it would be 0.5 * 0.25 = 0.125.
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    EXPECT_LE(BASS_ChannelGetPosition(handle, BASS_POS_BYTE) - before, QWORD(0.05 * 44100 * 4))
        << "reading the data does not move the channel";

    float bins[1024];
    ASSERT_EQ(BASS_ChannelGetData(handle, bins, BASS_DATA_FFT2048), sizeof bins);
    // A transform of 2048 samples gives 1024 bins of 44100 / 2048 = 21.53 Hz each. Bin 46 is
    // centred near 990 Hz, so the strongest tone lies between about 980 and 1001 Hz.
    EXPECT_EQ(std::max_element(bins, bins + 1024) - bins, 46);

    DWORD level = BASS_ChannelGetLevel(handle);
    // The low word holds the left level and the high word the right, with 32768 as full scale: 0.5
    // * 32768 = 16384.
    EXPECT_NEAR(double(level & 0xFFFF), 16384, 200);
    EXPECT_NEAR(double(level >> 16), 16384, 200);
    EXPECT_EQ(BASS_ChannelGetData(handle, nullptr, BASS_DATA_AVAILABLE) % 4, 0u);
}

TEST_P(BassPlayback, MusicPositionsInOrdersAndRows) {
    DWORD handle = music();
    EXPECT_EQ(BASS_ChannelGetLength(handle, BASS_POS_MUSIC_ORDER), 1u);
    // The low word is the order and the high word the row, here order 0 and row 8. At 0.12 s a row
    // that is 0.96 s. The channel is not playing, so the values read back stay put.
    ASSERT_TRUE(BASS_ChannelSetPosition(handle, 0 | (8 << 16), BASS_POS_MUSIC_ORDER));
    EXPECT_NEAR(positionSeconds(handle), 8 * 0.12, 1e-4);
    EXPECT_EQ(BASS_ChannelGetPosition(handle, BASS_POS_MUSIC_ORDER), QWORD(8 << 16));
    // The module has one order, so order 5 lies past its end.
    EXPECT_FALSE(BASS_ChannelSetPosition(handle, 5, BASS_POS_MUSIC_ORDER));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_POSITION);
    EXPECT_EQ(BASS_ChannelGetPosition(stream(wavFile()), BASS_POS_MUSIC_ORDER), QWORD(-1));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
}

TEST_P(BassPlayback, DeviceStopEndsPlayAndStartIsNeededAgain) {
    DWORD handle = stream(wavFile());
    ASSERT_TRUE(BASS_ChannelPlay(handle, FALSE));
    ASSERT_TRUE(BASS_Pause());
    EXPECT_EQ(BASS_ChannelIsActive(handle), DWORD(BASS_ACTIVE_PAUSED));
    const QWORD held = BASS_ChannelGetPosition(handle, BASS_POS_BYTE);
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(BASS_ChannelGetPosition(handle, BASS_POS_BYTE), held);
    ASSERT_TRUE(BASS_Start());
    EXPECT_EQ(BASS_ChannelIsActive(handle), DWORD(BASS_ACTIVE_PLAYING));
    // A decoding channel is drained by its caller and not by the device, so stopping the output
    // leaves it active as long as it has data left.
    DWORD decoding = BASS_StreamCreateFile(FALSE, wavFile().c_str(), 0, 0, BASS_STREAM_DECODE);
    ASSERT_TRUE(BASS_Stop());
    EXPECT_EQ(BASS_ChannelIsActive(handle), DWORD(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(BASS_ChannelIsActive(decoding), DWORD(BASS_ACTIVE_PLAYING)) << "not on the output";
    EXPECT_FALSE(BASS_ChannelPlay(handle, FALSE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_START);
    ASSERT_TRUE(BASS_Start());
    EXPECT_TRUE(BASS_ChannelPlay(handle, FALSE));
    ASSERT_TRUE(BASS_Free());
    // A freed handle and a stopped channel give the same answer here; the error code tells them
    // apart.
    EXPECT_EQ(BASS_ChannelIsActive(handle), DWORD(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    // A handle kept from before names nothing on the next device either.
    ASSERT_TRUE(BASS_Init(GetParam(), 44100, 0, nullptr, nullptr));
    DWORD next = stream(wavFile());
    EXPECT_NE(next, handle);
    EXPECT_FALSE(BASS_ChannelPlay(handle, FALSE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

TEST_P(BassPlayback, CallsFromSeveralThreadsRaceTheMixerSafely) {
    const Bytes ogg = readFile(oggFile());
    const Bytes module = readFile(moduleFile());
    std::atomic<DWORD> slots[6] = {};  // handles shared by every thread: one frees what another plays
    std::atomic<bool> done{false};
    // Each thread has its own generator and buffer, so the slots, the read-only file data and the
    // library are what they share.
    auto work = [&](unsigned seed) {
        std::mt19937 random(seed);
        float buffer[2048];
        while (!done) {
            std::atomic<DWORD>& slot = slots[random() % 6];
            // Another thread may free this handle at any moment after the load, and it may be 0.
            // The calls below are therefore expected to fail at times, and their results are
            // ignored.
            DWORD handle = slot.load();
            switch (random() % 9) {
            case 0:
                if (handle == 0) {
                    DWORD made = random() % 2 ? BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), 0)
                                              : BASS_MusicLoad(TRUE, module.data(), 0, DWORD(module.size()), 0, 0);
                    // Two threads may both find the slot empty and load a channel. The one that
                    // comes second finds its expected 0 gone and frees its own channel, whose
                    // handle would otherwise be lost.
                    if (!slot.compare_exchange_strong(handle, made)) {
                        BASS_ChannelFree(made);
                    }
                }
                break;
            case 1: BASS_ChannelPlay(handle, random() % 4 == 0); break;
            case 2:
                BASS_ChannelSetPosition(handle, BASS_ChannelSeconds2Bytes(handle, (random() % 100) / 100.0), BASS_POS_BYTE);
                break;
            case 3: BASS_ChannelGetData(handle, buffer, BASS_DATA_FFT1024); break;
            case 4: BASS_ChannelGetData(handle, buffer, sizeof buffer); break;
            case 5: BASS_ChannelPause(handle); break;
            case 6: BASS_ChannelGetLevel(handle), BASS_ChannelGetPosition(handle, BASS_POS_BYTE); break;
            case 7: BASS_ChannelSetAttribute(handle, BASS_ATTRIB_VOL, float(random() % 10) / 10); break;
            default:
                // The exchange lets one thread alone take the handle out of the slot, so two
                // threads do not free the same one. It is tried in about one of 36 rounds (1/9 *
                // 1/4), which gives channels time to be used.
                if (random() % 4 == 0 && slot.compare_exchange_strong(handle, 0)) {
                    BASS_ChannelFree(handle);
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        threads.emplace_back(work, seed);
    }
    std::this_thread::sleep_for(300ms);
    done = true;
    // The threads refer to local variables of this test, so they must end before it returns.
    // Destroying a thread that was not joined would also terminate the program.
    for (auto& thread : threads) {
        thread.join();
    }
    // Whatever is left is freed by BASS_Free in the tear-down; the device plays on.
    EXPECT_TRUE(BASS_ChannelPlay(stream(wavFile()), FALSE));
}

// The function supplies readable suffixes in place of the indices 0 and 1. They must differ from
// each other and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Devices, BassPlayback, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param == 1 ? "DefaultOutput" : "NoSound"; });

}  // namespace
