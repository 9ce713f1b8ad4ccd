// Transport: the driver's hold on the demo clock through the kernel's
// control interface: jumps (clamped to 0 and the end time, and by the keys
// to the --loop range), pause, frame
// steps, restart, the --loop range, and the clamps after each frame (mouse
// scrubbing stops at 0 and at the end instead of running negative or ending
// the show). Without a control interface (an older host) it does nothing.
#pragma once

#include <cmath>
#include <optional>
#include <utility>

#include "ControlKeys.h"
#include "KernelInterface.h"

namespace demoxml {

class JumpListener {
public:
    // The clock was set to `time` by a jump: bring the timeline there without replaying events.
    virtual void jumped(float time) = 0;

protected:
    ~JumpListener() = default;
};

class Transport {
public:
    // The speed the kernel's mouse seeking sets: the clock is being scrubbed.
    static constexpr float scrubSpeed = 100.0f;

    Transport(KernelInterface& kernel, KernelControl* control, JumpListener& listener)
        : kernel(kernel), control(control), listener(listener) {}

    // The end time, the --loop range and the fixed frame rate (0: measured frame times).
    void configure(std::optional<float> end, std::optional<std::pair<float, float>> loop, int32_t fixedFrameRate) {
        endTime = end;
        loopRange = loop;
        fixedStep = fixedFrameRate >= 1 ? std::optional<float>(1.0f / static_cast<float>(fixedFrameRate)) : std::nullopt;
    }
    bool available() const { return control != nullptr; }
    KernelControl* kernelControl() const { return control; }

    // Sets the clock to `time`, clamped to 0 and the end time; reaching the end pauses.
    void seek(float time);
    void setPaused(bool paused);
    bool paused() const { return control != nullptr && control->isPaused(); }
    void act(ControlAction action);
    // Before each frame: a frame that would scrub past 0 or the end is set to land on it.
    void beforeFrame();
    // After each frame: the loop's wrap and the clamps.
    void afterFrame();
    // Whether the clock has played past the end time (not merely been set there).
    bool pastEnd() const;

private:
    // A key's target time kept inside the --loop range, when there is one.
    float insideLoop(float time) const;
    bool scrubbing() const { return control != nullptr && std::abs(control->getSpeed()) >= scrubSpeed; }
    // Seconds of demo time one frame advances, at speed 1.
    float frameSeconds() const { return fixedStep ? *fixedStep : control->getFrameTime() * 0.01f; }

    KernelInterface& kernel;
    KernelControl* control;
    JumpListener& listener;
    std::optional<float> endTime;
    std::optional<std::pair<float, float>> loopRange;
    std::optional<float> fixedStep;
};

}  // namespace demoxml
