// HLSL source to the token stream D3DXCompileShader hands back: the version
// token, the "CTAB" constant table and the "TVGL" record with the GLSL the
// device links (see d3d9/shaders/CompiledContainer.h).
#pragma once

#include <string>
#include <vector>

#include "d3dx9/shader/GlslTranslation.h"
#include "d3dx9/shader/HlslFrontEnd.h"

namespace platform::d3dx9 {

struct CompiledHlsl {
    std::vector<DWORD> tokens;  // empty on failure
    std::vector<ShaderConstant> constants;
    std::string errors;  // "ERROR file:line:column: message" lines
};

// source.pixelShader is set from the profile.
CompiledHlsl compileHlslShader(HlslSource source, const std::string& profileName, IncludeResolver& includes);

// The token stream of a compiled shader with its constant table.
std::vector<DWORD> shaderTokens(const ShaderProfile& profile, const std::string& profileName,
                                const std::vector<ShaderConstant>& constants,
                                const d3d9::shaders::CompiledShader& shader);

}  // namespace platform::d3dx9
