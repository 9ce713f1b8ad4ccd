// d3dx9.h: the D3DX 9 texture loading calls, implemented by the platform
// library (platform/d3d9) with Debian's image decoders.
#pragma once

#include "d3d9.h"
