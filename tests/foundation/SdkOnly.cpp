// A module translation unit that includes the SDK and nothing else. The
// layout static_asserts in the header check the records for this build.
#include "KernelInterface.h"

class Minimal : public Effect {
    void render() override {}
};

extern "C" void loadModule(KernelInterface* kernel) { kernel->log("%s", kernel->getTempName()); }
