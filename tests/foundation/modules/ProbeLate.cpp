// A module that asks the kernel for work from its unloadModule, after the
// effects are gone: the kernel refuses or does nothing, and does not crash.
#include "KernelInterface.h"
#include "ProbeLog.h"

extern "C" __attribute__((visibility("default"))) void unloadModule(KernelInterface* kernel) {
    Effect* late = kernel->createEffect("alpha", "late");
    probe("late effect %s", late ? "made" : "refused");
    kernel->loadEffects();
    probe("late count=%u temp=%s", kernel->getEffectCount(), kernel->getTempName());
}
