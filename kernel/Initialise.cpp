// initialise. Placeholder: nothing starts.
#include "kernel/Kernel.h"

int32_t Kernel::initialise(DisplaySettings*, KernelOptions*) { return 0; }
void Kernel::close() { onClose(); }
