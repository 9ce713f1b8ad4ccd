/*
 * Computes uniform values from the recorded texture stage and sampler states and uploads them to a
 * linked program. Each class looks up its locations once, when built, and then compares version
 * counters so that unchanged state costs no GL calls. The uploads use glUniform, which writes to
 * the current program, so the program given to the constructor must be in use when upload is
 * called.
 */
#include "d3d9/shaders/TextureStageUniforms.h"

#include "d3d9/resources/VertexDeclaration.h"

namespace platform::d3d9::shaders {

namespace {

// The components of texture coordinate set `index` the vertex declaration
// gives (4 when it gives none or a vertex shader writes the sets).
int coordinateSize(const RecordedState& state, DWORD index) {
    if (state.vertexShader.get() != nullptr || state.declaration.get() == nullptr) {
        return 4;
    }
    const auto* declaration = static_cast<const VertexDeclaration*>(state.declaration.get());
    const D3DVERTEXELEMENT9* element = declaration->find(D3DDECLUSAGE_TEXCOORD, BYTE(index));
    if (element == nullptr || element->Type > D3DDECLTYPE_FLOAT4) {
        return 4;
    }
    // D3DDECLTYPE_FLOAT1 to FLOAT4 are 0 to 3, so the type plus one is the component count.
    return int(element->Type) + 1;
}

// The divisor's component as a selector (all zero: no projection).
std::array<float, 4> divisorOf(const RecordedState& state, int stage) {
    std::array<float, 4> selector{};
    const DWORD flags = state.stageStates[stage][D3DTSS_TEXTURETRANSFORMFLAGS];
    if ((flags & D3DTTFF_PROJECTED) == 0) {
        return selector;
    }
    DWORD count = flags & 0xff;
    if (count == 0) {
        // The low 16 bits are the coordinate set; the high bits select how coordinates are
        // generated.
        count = DWORD(coordinateSize(state, state.stageStates[stage][D3DTSS_TEXCOORDINDEX] & 0xffff));
    }
    // COUNT3 with PROJECTED gives count 3 and sets selector[2], so z divides. A count of 1 or
    // above 4 leaves the selector at zero and the coordinates undivided.
    if (count >= 2 && count <= 4) {
        selector[count - 1] = 1.0f;
    }
    return selector;
}

}  // namespace

std::array<float, 4> stageValue(const RecordedState& state, uint16_t code) {
    const bool matrix = code < kBumpLuminanceRegister;
    // Code 0xF102 is at or above 0xF100, so it means the luminance pair of stage 2.
    const auto& ss = state.stageStates[(code - (matrix ? kBumpMatrixRegister : kBumpLuminanceRegister)) & 7];
    if (matrix) {
        return {bitsFloat(ss[D3DTSS_BUMPENVMAT00]), bitsFloat(ss[D3DTSS_BUMPENVMAT01]),
                bitsFloat(ss[D3DTSS_BUMPENVMAT10]), bitsFloat(ss[D3DTSS_BUMPENVMAT11])};
    }
    return {bitsFloat(ss[D3DTSS_BUMPENVLSCALE]), bitsFloat(ss[D3DTSS_BUMPENVLOFFSET]), 0.0f, 0.0f};
}

ProjectionUniforms::ProjectionUniforms(GLuint program, uint8_t stages) {
    for (int s = 0; s < 8; ++s) {
        locations[size_t(s)] = (stages & (1u << s)) ? glGetUniformLocation(program, projectionName(s).c_str()) : -1;
    }
}

void ProjectionUniforms::upload(const RecordedState& state) {
    // divisorOf depends on the stage states, the declaration and whether a vertex shader is set,
    // so a change in any of the three forces a new upload.
    if (seenStages == state.stageVersion && seenDeclaration == state.declarationVersion &&
        seenShaders == state.shaderVersion) {
        return;
    }
    seenStages = state.stageVersion;
    seenDeclaration = state.declarationVersion;
    seenShaders = state.shaderVersion;
    for (int s = 0; s < 8; ++s) {
        if (locations[size_t(s)] >= 0) {
            glUniform4fv(locations[size_t(s)], 1, divisorOf(state, s).data());
        }
    }
}

SrgbReadUniforms::SrgbReadUniforms(GLuint program, bool vertexHalf) : vertex(vertexHalf) {
    const int samplers = vertex ? 4 : 16;
    // 0 is a valid uniform location, so unused entries need -1; for a vertex half, entries 4 to 15
    // keep it and upload skips them.
    locations.fill(-1);
    for (int s = 0; s < samplers; ++s) {
        const std::string sampler = (vertex ? "vs_s" : "ps_s") + std::to_string(s);
        locations[size_t(s)] = glGetUniformLocation(program, srgbSwitchName(sampler).c_str());
        any |= locations[size_t(s)] >= 0;
    }
}

void SrgbReadUniforms::upload(const RecordedState& state) {
    if (!any || seenSamplers == state.samplerVersion) {
        return;
    }
    seenSamplers = state.samplerVersion;
    for (size_t s = 0; s < locations.size(); ++s) {
        if (locations[s] >= 0) {
            // Vertex samplers sit behind the pixel samplers in the recorded sampler states.
            const size_t slot = vertex ? RecordedState::kPixelSamplers + s : s;
            glUniform1f(locations[s], state.samplerStates[slot][D3DSAMP_SRGBTEXTURE] != FALSE ? 1.0f : 0.0f);
        }
    }
}

}  // namespace platform::d3d9::shaders
