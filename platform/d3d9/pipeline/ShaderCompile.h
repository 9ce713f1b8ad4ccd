// One GLSL half compiled, for the fixed-function stages and the translated
// shaders alike (platform-internal).
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace platform::d3d9 {

// The compiled shader of TYPE from SOURCE; 0 when it does not compile, with
// the compiler's log in `log` (and nothing left behind in GL).
GLuint compileShaderHalf(GLenum type, const std::string& source, std::string& log);

}  // namespace platform::d3d9
