// A nested module: says when it is loaded and unloaded, and how many modules
// the kernel counted at that moment. Built twice, as probe_alpha and probe_beta.
#include "KernelInterface.h"
#include "ProbeLog.h"

extern "C" __attribute__((visibility("default"))) void loadModule(KernelInterface* kernel) {
    probe("load %s count=%u", PROBE_NAME, kernel->getModuleCount());
}

extern "C" __attribute__((visibility("default"))) void unloadModule(KernelInterface* kernel) {
    probe("unload %s count=%u", PROBE_NAME, kernel->getModuleCount());
}
