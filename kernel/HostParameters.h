// The host's own parameter descriptors, named like the kernel's time factor
// and the effects' active flag. Nothing in the host reads them.
#pragma once

#include "KernelInterface.h"

extern FloatParameter speedParameter;     // "speed": -100 to 100, default 1
extern SwitchParameter activeParameter;   // "active": default on
