// A nested module: says when it is loaded and unloaded, and how many modules
// the kernel counted at that moment. It registers an effect class named like
// the module whose effects say when they are released and deleted. Built
// twice, as probe_alpha and probe_beta.
#include "KernelInterface.h"
#include "ProbeLog.h"

namespace {

class ProbeEffect : public Effect {
public:
    void deinit() override { probe("deinit %s", instanceName); }
    ~ProbeEffect() override { probe("delete %s", instanceName); }
};

class ProbeClass : public EffectClass {
public:
    const char* getName() override { return PROBE_NAME; }
    Effect* create() override { return new ProbeEffect(); }
    void release(Effect* effect) override { delete effect; }
};

ProbeClass probeClass;

}  // namespace

extern "C" __attribute__((visibility("default"))) void loadModule(KernelInterface* kernel) {
    probe("load %s count=%u", PROBE_NAME, kernel->getModuleCount());
    kernel->addEffectClass(&probeClass);
}

extern "C" __attribute__((visibility("default"))) void unloadModule(KernelInterface* kernel) {
    probe("unload %s count=%u", PROBE_NAME, kernel->getModuleCount());
}
