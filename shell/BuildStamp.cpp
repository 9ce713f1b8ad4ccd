/*
 * Returns the stamps fixed when this one source was compiled.
 */
#include "shell/BuildStamp.h"

const char* buildTime() { return __TIME__; }
const char* buildDate() { return __DATE__; }
