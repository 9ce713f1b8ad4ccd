// Shader assembly text to Direct3D 9 bytecode through MojoShader's assembler,
// for the build-time shader tool and the tests (not part of the device).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::d3d9::shaders {

// Assembles source (vs_1_1 .. ps_3_0); false with "line N: message" on error.
bool assembleShader(const std::string& source, std::vector<uint32_t>& tokens, std::string& error);

}  // namespace platform::d3d9::shaders
