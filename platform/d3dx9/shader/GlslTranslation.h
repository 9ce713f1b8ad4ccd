// SPIR-V from the HLSL reader to the GLSL the device links: SPIRV-Cross
// writes the body, and a wrapper main() around it speaks the device's
// conventions (uniform registers vs_uniforms_vec4/ps_uniforms_vec4, samplers
// vs_sN/ps_sN, vertex inputs by semantic, COLORn and TEXCOORDn through the
// built-in varyings). Also gives the constant table the registers it chose.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "d3d9/shaders/CompiledContainer.h"
#include "d3dx9/shader/ShaderConstant.h"
#include "d3dx9/shader/SourceScan.h"

namespace platform::d3dx9 {

struct ShaderProfile {
    bool pixelShader = false;
    unsigned major = 2;
    unsigned minor = 0;
    unsigned floatRegisters = 256;  // c0..c(n-1)
    unsigned samplers = 16;
    DWORD versionToken() const { return (pixelShader ? 0xFFFF0000u : 0xFFFE0000u) | major << 8 | minor; }
};

// "vs_2_0", "ps_3_0", ... ; false for a profile the compiler does not write.
bool parseProfile(const std::string& name, ShaderProfile& profile);

struct Translation {
    d3d9::shaders::CompiledShader shader;
    std::vector<ShaderConstant> constants;
    std::string error;  // one message, without place, when the translation fails
};

Translation translateSpirv(const std::vector<uint32_t>& words, const ShaderProfile& profile,
                           const std::map<std::string, DeclaredGlobal>& globals);

}  // namespace platform::d3dx9
