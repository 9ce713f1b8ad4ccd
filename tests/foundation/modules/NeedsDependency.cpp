// A module linked against a library the run folder does not hold.
#include "KernelInterface.h"

extern "C" int tarvineDependency();

extern "C" __attribute__((visibility("default"))) void loadModule(KernelInterface* kernel) {
    kernel->log("dependency %d", tarvineDependency());
}
