// Shader assembly (models 1.1 to 3.0) to Direct3D 9 bytecode through
// MojoShader's assembler.
#pragma once

#include <string>
#include <vector>

#include "d3dx9/shader/SourceFiles.h"

namespace platform::d3dx9 {

struct AssembledShader {
    std::vector<DWORD> tokens;  // empty on failure
    std::string errors;         // "ERROR file:line:column: message" lines
};

AssembledShader assembleShader(const SourceText& source, const D3DXMACRO* defines, IncludeResolver& includes);

}  // namespace platform::d3dx9
