// A driver module for the runtime's run through the real binary: it brings
// up window, device and sound, banks two effects, loads them, runs 100
// frames at a fixed rate of 50 and logs what the effects saw of the clock.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "KernelInterface.h"

namespace {

// Keeps tallies instead of drawing, so the driver can log afterwards how often each callback ran
// and what the kernel's clock last showed.
class ClockEffect : public Effect {
public:
    void init() override { ++inits; }
    void update(float step) override {
        ++updates;
        // The exact comparison works because 2.0 has an exact float form. A step that is off by
        // the least amount is counted, and the run goes on.
        if (step != 2.0f) {
            ++otherSteps;
        }
        lastTime = kernel->getTime();
    }
    void render() override { ++renders; }

    int inits = 0;
    int updates = 0;
    int renders = 0;
    int otherSteps = 0;
    // Stays at -1 when update was never called, which sets that case apart from a clock reading of
    // 0.
    float lastTime = -1.0f;
};

class ClockClass : public EffectClass {
public:
    const char* getName() override { return "clock"; }
    Effect* create() override { return new ClockEffect; }
    void release(Effect* effect) override { delete effect; }
};

// The kernel is handed this object's address, so it lives at namespace scope and outlasts
// loadModule.
ClockClass clockClass;

}  // namespace

extern "C" __attribute__((visibility("default"))) void loadModule(KernelInterface* kernel) {
    DisplaySettings settings{};
    std::strcpy(settings.title, "runtime clock driver");
    settings.width = 160;
    settings.height = 120;
    KernelOptions options{};
    options.fixedFrameRate = 50;
    kernel->initialise(&settings, &options);
    kernel->log("clock: device %s", kernel->getDevice() != nullptr ? "yes" : "no");

    kernel->addEffectClass(&clockClass);
    // The cast holds because ClockClass::create makes nothing but ClockEffect objects. The two
    // requests spell the class name with different capitals, while getName answers "clock".
    auto* first = static_cast<ClockEffect*>(kernel->createEffect("Clock", nullptr));
    auto* second = static_cast<ClockEffect*>(kernel->createEffect("clock", "second"));
    kernel->addToBank(first, 0);
    kernel->addToBank(second, 3);
    kernel->loadEffects();

    // Counts the frames that answered 0. A nonzero answer leaves the loop before the increment, so
    // a failure on the first call logs 0 frames.
    int frames = 0;
    for (; frames < 100; ++frames) {
        if (kernel->frame() != 0) {
            break;
        }
    }
    for (ClockEffect* effect : {first, second}) {
        kernel->log("clock: %s inits %d updates %d renders %d other steps %d time %.4f", effect->instanceName,
                    effect->inits, effect->updates, effect->renders, effect->otherSteps,
                    static_cast<double>(effect->lastTime));
    }
    kernel->log("clock: frames %d time %.4f", frames, static_cast<double>(kernel->getTime()));
    kernel->close();
    kernel->log("clock: after close frame answers %d", kernel->frame());
}
