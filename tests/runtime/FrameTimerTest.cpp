// The frame clock over a virtual tick count.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/FrameTimer.h"
#include "runtime/RuntimeFixtures.h"

using runtime_test::VirtualClock;

// The counter is 32 bits wide, and unsigned subtraction carries the measurement over its wrap.
// From 0xFFFFFFF6, which is 10 below zero, to 10 is 20 ms: a frame time of 2.0 hundredths and a
// rate of 50. From 0xFFFFFFFF to 0 is a single millisecond: 0.1 and 1000.
TEST(RuntimeFrameTimer, MeasuresTheLastFrameAcrossAWrapOfTheCounter) {
    struct Case {
        uint32_t resetAt;
        uint32_t tickAt;
        float frameTime;       // hundredths of a second
        float framesPerSecond;
    };
    for (Case c : {Case{1000, 1020, 2.0f, 50.0f}, Case{0xFFFFFFF6u, 10, 2.0f, 50.0f}, Case{0xFFFFFFFFu, 0, 0.1f, 1000.0f},
                   Case{5, 1005, 100.0f, 1.0f}}) {
        VirtualClock clock(c.resetAt);
        FrameTimer timer;
        timer.reset();
        EXPECT_EQ(timer.frameTime(), 0.0f);
        clock.set(c.tickAt);
        timer.tick();
        EXPECT_FLOAT_EQ(timer.frameTime(), c.frameTime) << c.resetAt;
        EXPECT_FLOAT_EQ(timer.framesPerSecond(), c.framesPerSecond) << c.resetAt;
        EXPECT_EQ(timer.frameEndMark(), c.tickAt);
    }
}

// The second tick reads the same count as the first, so the frame has length zero and the rate is
// not finite. Code that uses framesPerSecond() has to expect that.
TEST(RuntimeFrameTimer, TwoTicksInOneMillisecond) {
    VirtualClock clock(1000);
    FrameTimer timer;
    timer.reset();
    clock.set(1020);
    timer.tick();
    timer.tick();
    EXPECT_EQ(timer.frameTime(), 0.0f);
    EXPECT_FALSE(std::isfinite(timer.framesPerSecond()));
}

TEST(RuntimeFrameTimer, ResetStartsAMeasurementAndKeepsTheFrameEnd) {
    VirtualClock clock(1000);
    FrameTimer timer;
    EXPECT_EQ(timer.frameEndMark(), 0u);   // every field zero at construction
    clock.set(1030);
    timer.tick();
    clock.set(1100);
    timer.reset();
    EXPECT_EQ(timer.frameTime(), 0.0f);
    EXPECT_EQ(timer.framesPerSecond(), 0.0f);
    EXPECT_EQ(timer.frameEndMark(), 1030u);
    clock.set(1110);
    timer.tick();
    // 1110 - 1100 gives 10 ms, or 1.0; measured from the frame end at 1030 it would be 80 ms, or
    // 8.0.
    EXPECT_FLOAT_EQ(timer.frameTime(), 1.0f);   // measured from the reset, not from the last frame end
}
