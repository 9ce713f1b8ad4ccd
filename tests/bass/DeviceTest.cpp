// The device calls as the host makes them: device 1, then device 0 when that
// fails; BASS_Stop and BASS_Free at teardown, also when nothing started.
#include <gtest/gtest.h>

#include <cstdlib>

#include "bass.h"
#include "common/testing.h"

namespace {

// Checks the results and error codes of opening and closing an output device. SetUp selects SDL's
// dummy driver through the environment, so device 1 needs no sound hardware. The tests call
// BASS_Init themselves, and TearDown closes what they left open and clears injected failures, so
// no state passes to the next test. An error code is read straight after the call it belongs to,
// before another call can replace it.
class BassDevice : public ::testing::Test {
protected:
    // The last argument overwrites an existing value, so a driver name set inside one test is gone
    // in the next.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override {
        BASS_Stop();
        BASS_Free();
        platform::testing::clearFailures();
    }
};

TEST_F(BassDevice, DefaultOutputStartsOnTheDummyDriver) {
    EXPECT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
    EXPECT_FALSE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
}

TEST_F(BassDevice, FallsBackToTheNoSoundDeviceWhenOutputFails) {
    platform::testing::failNext("BASS_Init:1");
    EXPECT_FALSE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DRIVER);
    // No BASS_Free comes between the two calls: a failed start must leave nothing open.
    EXPECT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
}

TEST_F(BassDevice, DefaultOutputFailsWhereNoDriverOpens) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DRIVER);
    EXPECT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
}

TEST_F(BassDevice, StopAndFreeAreSafeWithoutAStartAndTwice) {
    EXPECT_FALSE(BASS_Stop());
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    EXPECT_FALSE(BASS_Free());
    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    EXPECT_TRUE(BASS_Stop());
    EXPECT_TRUE(BASS_Stop());
    EXPECT_TRUE(BASS_Free());
    EXPECT_FALSE(BASS_Free());
    // A freed device starts again.
    EXPECT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
}

TEST_F(BassDevice, RefusesUnknownDevicesAndRates) {
    EXPECT_FALSE(BASS_Init(2, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
    EXPECT_FALSE(BASS_Init(1, 100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FORMAT);
}

}  // namespace
