/*
 * Takes an HLSL source through profile parsing, the SPIR-V front end, translation to GLSL and
 * packing into a token stream. A stage signals failure by an empty result or a filled error
 * string, and the first failure ends the run with only errors set, so tokens and constants stay
 * empty.
 */
#include "d3dx9/shader/HlslCompiler.h"

#include <cstring>

#include "d3dx9/shader/ConstantTableData.h"
#include "d3dx9/shader/ShaderTokens.h"

namespace platform::d3dx9 {

namespace {

// The byte count is rounded up to whole words behind the tag, and the zero fill pads the tail: 5
// bytes give 1 + 2 = 3 words, the last three bytes zero.
std::vector<uint32_t> withFourCC(uint32_t fourCC, const std::vector<unsigned char>& bytes) {
    std::vector<uint32_t> payload(1 + (bytes.size() + 3) / 4, 0);
    payload[0] = fourCC;
    std::memcpy(payload.data() + 1, bytes.data(), bytes.size());
    return payload;
}

}  // namespace

std::vector<DWORD> shaderTokens(const ShaderProfile& profile, const std::string& profileName,
                                const std::vector<ShaderConstant>& constants,
                                const d3d9::shaders::CompiledShader& shader) {
    ConstantTableContents table{"Tarvine HLSL (glslang, SPIRV-Cross)", profileName, profile.versionToken(), constants};
    std::vector<uint32_t> record = d3d9::shaders::compiledPayload(shader);
    if (record.empty()) {
        return {};
    }
    std::vector<uint32_t> ctab = withFourCC(d3d9::shaders::kConstantTableFourCC, writeConstantTable(table));
    // ctab already counts its tag word, so the limit covers tag and table together.
    if (ctab.size() > d3d9::shaders::kMaxCommentDwords) {
        return {};
    }
    return writeShaderTokens(profile.versionToken(), {ctab, record});
}

CompiledHlsl compileHlslShader(HlslSource source, const std::string& profileName, IncludeResolver& includes) {
    CompiledHlsl compiled;
    ShaderProfile profile;
    if (!parseProfile(profileName, profile)) {
        compiled.errors = errorLine(source.name, 1, 1,
                                    "the profile '" + profileName +
                                        "' is none of vs_1_1, vs_2_0, vs_2_a, vs_3_0, ps_1_x, ps_2_0, ps_2_a, "
                                        "ps_2_b, ps_3_0");
        return compiled;
    }
    // Has to come before compileHlsl, which picks the fragment or vertex stage from this flag.
    source.pixelShader = profile.pixelShader;
    SpirvModule module = compileHlsl(source, includes);
    if (module.words.empty()) {
        compiled.errors = module.errors;
        return compiled;
    }
    Translation translation = translateSpirv(module.words, profile, scanGlobals(source.text));
    if (!translation.error.empty()) {
        compiled.errors = errorLine(source.name, 1, 1, translation.error);
        return compiled;
    }
    compiled.tokens = shaderTokens(profile, profileName, translation.constants, translation.shader);
    if (compiled.tokens.empty()) {
        compiled.errors = errorLine(source.name, 1, 1, "the compiled shader is too large for a shader token stream");
        return compiled;
    }
    // Moved only now because shaderTokens reads the same vector; moved earlier, the table would be
    // written empty.
    compiled.constants = std::move(translation.constants);
    return compiled;
}

}  // namespace platform::d3dx9
