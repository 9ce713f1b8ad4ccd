// FrameTimer: the frame clock. Tick counts are GetTickCount milliseconds;
// every difference is an unsigned 32-bit subtraction, so a wrap of the
// counter still gives the right elapsed time.
#pragma once

#include <cstdint>

class FrameTimer {
public:
    // Starts a new measurement now; the frame-end mark is kept.
    void reset();
    // Ends a frame: measures it and marks its end.
    void tick();

    float frameTime() const { return frameTimeHundredths; }
    float framesPerSecond() const { return rate; }
    uint32_t frameEndMark() const { return frameEnd; }

private:
    uint32_t frameCount = 0;
    uint32_t tickMark = 0;
    uint32_t frameEnd = 0;
    float frameTimeHundredths = 0.0f;   // length of the last frame in 1/100 s
    float rate = 0.0f;                  // frames per second at the last tick
};
