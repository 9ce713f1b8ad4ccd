// HLSL to SPIR-V through glslang's HLSL reader in its Direct3D 9 mode
// (sampler2D, tex2D, COLOR and TEXCOORDn semantics).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "d3dx9/shader/Messages.h"
#include "d3dx9/shader/SourceFiles.h"

namespace platform::d3dx9 {

struct HlslSource {
    std::string name;  // shown in messages
    std::string text;
    std::string defines;  // #define lines put before the text
    std::string entryPoint;
    bool pixelShader = false;
    bool rowMajorMatrices = false;  // D3DXSHADER_PACKMATRIX_ROWMAJOR
};

struct SpirvModule {
    std::vector<uint32_t> words;  // empty on failure
    std::string errors;           // "ERROR file:line:column: message" lines
};

SpirvModule compileHlsl(const HlslSource& source, IncludeResolver& includes);

// The source after #include and #define; errors as compileHlsl gives them.
SpirvModule preprocessHlsl(const HlslSource& source, IncludeResolver& includes, std::string& text);

}  // namespace platform::d3dx9
