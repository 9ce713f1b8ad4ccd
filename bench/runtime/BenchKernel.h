// A kernel with a real window and device for the runtime benchmarks, and
// effects that do nothing, so that what is measured is the kernel's own work.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "KernelInterface.h"
#include "kernel/Kernel.h"

namespace runtime_bench {

class TrivialEffect : public Effect {
public:
    void update(float step) override { sum += step; }
    float sum = 0.0f;
};

class TrivialClass : public EffectClass {
public:
    const char* getName() override { return "trivial"; }
    Effect* create() override { return new TrivialEffect; }
    void release(Effect* effect) override { delete effect; }
};

inline std::unique_ptr<Kernel> startKernel(int32_t fixedFrameRate) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto kernel = std::make_unique<Kernel>();
    DisplaySettings settings{};
    static int windows = 0;   // a window class per title: one title per window
    std::snprintf(settings.title, sizeof settings.title, "runtime benchmark %d", ++windows);
    settings.width = 320;
    settings.height = 240;
    KernelOptions options{};
    options.fixedFrameRate = fixedFrameRate;
    kernel->initialise(&settings, &options);
    return kernel;
}

// Every bank holds all `effects` trivial effects of the table.
inline void bankTrivialEffects(Kernel& kernel, TrivialClass& effectClass, uint32_t effects) {
    kernel.addEffectClass(&effectClass);
    for (uint32_t i = 0; i < effects; ++i) {
        Effect* effect = kernel.createEffect("trivial", nullptr);
        for (uint32_t bank = 0; bank < Kernel::bankCount; ++bank) {
            kernel.addToBank(effect, bank);
        }
    }
    kernel.loadEffects();
}

}  // namespace runtime_bench
