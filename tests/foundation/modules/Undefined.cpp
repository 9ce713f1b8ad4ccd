// A module that needs a function no library provides: the loader refuses it.
#include "KernelInterface.h"

extern "C" void tarvineNoSuchFunction();

extern "C" __attribute__((visibility("default"))) void loadModule(KernelInterface*) { tarvineNoSuchFunction(); }
