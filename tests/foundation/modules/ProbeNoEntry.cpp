// A module without loadModule: it still counts as loaded and is still unloaded.
#include "KernelInterface.h"
#include "ProbeLog.h"

extern "C" __attribute__((visibility("default"))) void unloadModule(KernelInterface*) { probe("unload noentry"); }
