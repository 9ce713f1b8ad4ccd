#include "kernel/FrameTimer.h"

#include "windows.h"

void FrameTimer::reset() {
    frameCount = 0;
    frameTimeHundredths = 0.0f;
    rate = 0.0f;
    tickMark = GetTickCount();
}

void FrameTimer::tick() {
    ++frameCount;
    uint32_t now = GetTickCount();
    float elapsed = static_cast<float>(static_cast<uint32_t>(now - tickMark));
    frameEnd = now;
    tickMark = now;
    // Two ticks in one millisecond divide by zero: the rate is then not finite.
    rate = static_cast<float>(frameCount) / (elapsed * 0.001f);
    frameCount = 0;
    frameTimeHundredths = elapsed * 0.1f;
}
