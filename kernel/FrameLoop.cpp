// The frame loop. Placeholder: no device, so a frame answers quit.
#include "kernel/Kernel.h"

bool Kernel::onFrame() { return true; }
int32_t Kernel::frame() { return onFrame() ? 1 : 0; }
void Kernel::runEffect(Effect*) {}
float Kernel::getTime() { return time; }
