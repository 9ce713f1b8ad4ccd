/*
 * Defines two global parameter descriptors, each with a name and default.
 */
#include "kernel/HostParameters.h"

FloatParameter speedParameter("speed", "blah", -100.0f, 100.0f, 1.0f);
SwitchParameter activeParameter("active", "blah", 1);
