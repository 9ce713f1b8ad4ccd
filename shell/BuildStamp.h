// The build's own time and date stamps, as the compiler wrote them
// ("01:23:38" and "Sep  9 2005"). The banner and the window-class name use them.
#pragma once

const char* buildTime();
const char* buildDate();
