/*
 * Turns the recorded sampler states of a slot into a GL sampler object and binds it to a texture
 * unit. bindAll compares the state version and calls bind for each slot; bind builds a key, looks
 * it up in the map and calls make on a miss. The `bound` array then spares the GL call when the
 * unit already holds that sampler.
 */
#include "d3d9/pipeline/SamplerCache.h"

#include <algorithm>

#include "d3d9/pipeline/StateTranslation.h"

namespace platform::d3d9 {

void SamplerCache::bind(const RecordedState& state, DWORD slot, GLuint unit) {
    if (slot >= RecordedState::kSamplers || unit >= bound.size()) {
        return;
    }
    const auto& s = state.samplerStates[slot];
    // Zeroed first because the D3DSAMP_ values start at 1: element 0 is never filled and must
    // compare equal in every key.
    Key key{};
    for (DWORD type = D3DSAMP_ADDRESSU; type <= D3DSAMP_MAXANISOTROPY; ++type) {
        key[type] = s[type];
    }
    auto found = samplers.find(key);
    GLuint sampler = found != samplers.end() ? found->second : make(key);
    if (bound[unit] != sampler) {
        glBindSampler(unit, sampler);
        bound[unit] = sampler;
    }
}

void SamplerCache::bindAll(const RecordedState& state) {
    if (state.samplerVersion == appliedVersion) {
        return;
    }
    for (DWORD slot = 0; slot < RecordedState::kSamplers; ++slot) {
        bind(state, slot, GLuint(slot));
    }
    appliedVersion = state.samplerVersion;
}

GLuint SamplerCache::make(const Key& s) {
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, glMinFilter(s[D3DSAMP_MINFILTER], s[D3DSAMP_MIPFILTER]));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, glMagFilter(s[D3DSAMP_MAGFILTER]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, glAddressMode(s[D3DSAMP_ADDRESSU]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, glAddressMode(s[D3DSAMP_ADDRESSV]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, glAddressMode(s[D3DSAMP_ADDRESSW]));
    const D3DCOLOR c = s[D3DSAMP_BORDERCOLOR];
    // D3DCOLOR packs ARGB while GL wants RGBA: 0x80ff0000 becomes {1, 0, 0, 0.502}.
    const float border[4] = {float((c >> 16) & 0xff) / 255.0f, float((c >> 8) & 0xff) / 255.0f,
                             float(c & 0xff) / 255.0f, float(c >> 24) / 255.0f};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, bitsFloat(s[D3DSAMP_MIPMAPLODBIAS]));
    // MAXMIPLEVEL names the most detailed level used.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, float(s[D3DSAMP_MAXMIPLEVEL]));
    const bool anisotropic = s[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || s[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
    // Without an anisotropic filter the ratio is 1, which turns it off in GL; otherwise 0 is
    // raised to 1 and 32 lowered to 16.
    const float anisotropy = anisotropic ? float(std::clamp<DWORD>(s[D3DSAMP_MAXANISOTROPY], 1, 16)) : 1.0f;
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, anisotropy);
    samplers.emplace(s, sampler);
    return sampler;
}

}  // namespace platform::d3d9
