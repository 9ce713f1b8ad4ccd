// The frame loop: message pump, demo clock, cameras, banks or render
// delegate, present, and the 14 ms busy wait on the tick count.
#include <sched.h>

#include <cstdio>

#include "d3d9.h"
#include "kernel/Kernel.h"
#include "resources/ResourceStore.h"
#include "windows.h"

namespace {

// At most one frame per this many milliseconds.
constexpr uint32_t frameFloorMilliseconds = 14;

}  // namespace

int32_t Kernel::frame() { return onFrame() ? 1 : 0; }

bool Kernel::onFrame() {
    if (pumpMessages()) {
        return true;
    }
    // Without a device (creation failed, or the window was closed without a
    // quit message) there is nothing to draw on: answer quit, so that a
    // module looping on frame ends.
    IDirect3DDevice9* device = ::getDevice();
    if (device == nullptr) {
        return true;
    }
    float measured = frameTimer->frameTime();
    frameStartTime = time;
    device->BeginScene();
    float step = fixedFrameRate >= 1 ? 100.0f / static_cast<float>(fixedFrameRate) : measured;
    drawFrame(step);
    // An effect may have closed the window while drawing: the device is gone then.
    device = ::getDevice();
    if (device != nullptr) {
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    waitForFrameEnd();
    frameTimer->tick();
    return false;
}

bool Kernel::pumpMessages() {
    bool quit = false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit = true;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return quit;
}

void Kernel::drawFrame(float step) {
    if (showFps) {
        std::printf("fps %3.3f\n", static_cast<double>(frameTimer->framesPerSecond()));
    }
    float scaled = paused ? 0.0f : step * speed;
    time = time + scaled * 0.01f;
    resourceStore->updateCameras(scaled);
    if (delegateItem != 0) {
        static_cast<KernelInterface*>(this)->callRenderDelegate(delegateItem);
    } else {
        drawBanks(scaled);
    }
    frameFlag = false;
}

// Inline (the bank loop calls it for each effect of every frame), with the
// guard's record built only on a throw: the path that does not throw costs
// the two calls and a few tests.
[[gnu::always_inline]] inline void Kernel::updateAndRender(Effect* effect, float step) {
    uint32_t roundsBefore = releaseRounds;
    if (!callEffect(effect, "update", [&] { effect->update(step); })) {
        return;
    }
    // An update that released the effects has freed this one too.
    if (releaseRounds != roundsBefore && wasReleased(effect)) {
        return;
    }
    callEffect(effect, "render", [&] { effect->render(); });
}

void Kernel::drawBanks(float scaled) {
    // The count is read again before every position: effects appended or a
    // bank cleared by update or render are seen at once. Effects released
    // meanwhile leave empty places until the walk ends (nested frames too).
    ++bankWalks;
    for (uint32_t bank = 0; bank < bankCount; ++bank) {
        for (uint32_t i = 0; i < bankCounts[bank]; ++i) {
            Effect* effect = banks[bank][i];
            if (effect == nullptr || effect->active == 0 || isFaulty(effect)) {
                continue;
            }
            updateAndRender(effect, scaled);
        }
    }
    if (--bankWalks == 0) {
        closeUpBanks();
    }
}

void Kernel::waitForFrameEnd() {
    // A busy wait that never sleeps, on an unsigned difference, so that a
    // wrap of the tick counter changes nothing. Each turn yields the
    // processor: alone on a core that returns at once, and when other
    // processes compete for the cores it hands them the time it would burn,
    // with intervals as near 14 ms as the plain spin's or nearer
    // (bench/runtime/WaitUnderLoad.cpp measures both).
    while (static_cast<uint32_t>(GetTickCount() - frameTimer->frameEndMark()) < frameFloorMilliseconds) {
        sched_yield();
    }
}

void Kernel::runEffect(Effect* effect) {
    if (effect == nullptr || wasReleased(effect) || effect->active == 0 || isFaulty(effect)) {
        return;
    }
    updateAndRender(effect, paused ? 0.0f : frameTimer->frameTime() * speed);
}

float Kernel::getTime() { return time; }
