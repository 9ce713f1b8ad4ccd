// Shader assembly text to Direct3D 9 bytecode through MojoShader's assembler,
// for the build-time shader tool and the tests (not part of the device).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::d3d9::shaders {

// Assembles source (vs_1_1 .. ps_3_0); false with "line N: message" on error.
bool assembleShader(const std::string& source, std::vector<uint32_t>& tokens, std::string& error);

// MojoShader's assembler writes every ps_3_0 input declaration as POSITION0;
// this puts back the usages the source's dcl_<usage><index> vN lines name.
// assembleShader does it; other callers of the assembler (D3DX) need it too.
void mendPixelInputUsages(const std::string& source, std::vector<uint32_t>& tokens);

}  // namespace platform::d3d9::shaders
