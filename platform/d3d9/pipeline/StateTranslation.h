// Direct3D 9 render and sampler state values as the GL values that do the
// same (platform-internal). Only the mapping lives here; what is applied when
// is the job of RasterState and SamplerCache.
#pragma once

#include <epoxy/gl.h>

#include "d3d9.h"

namespace platform::d3d9 {

GLenum glCompareFunction(DWORD func);
GLenum glStencilOperation(DWORD op);
GLenum glBlendEquationOf(DWORD op);

// The GL factors of one blend, source and destination together: the
// BOTHSRCALPHA and BOTHINVSRCALPHA sources set the destination too.
struct BlendFactors {
    GLenum source;
    GLenum destination;
};
BlendFactors glBlendFactors(DWORD source, DWORD destination);

GLint glAddressMode(DWORD mode);
GLint glMinFilter(DWORD min, DWORD mip);
GLint glMagFilter(DWORD mag);

}  // namespace platform::d3d9
