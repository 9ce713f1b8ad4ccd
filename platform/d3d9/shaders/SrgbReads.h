// D3DSAMP_SRGBTEXTURE for translated shaders: every texture read of a
// sampler register is decoded from sRGB to linear light when that sampler's
// state says so. Whether it does is a uniform per sampler (tv_srgb_ps_sN), set
// from the sampler states (TextureStageUniforms), so the state costs no
// variant of the shader (platform-internal).
#pragma once

#include <string>

namespace platform::d3d9::shaders {

// Routes each read of a sampler register (vs_sN, ps_sN) through the decode.
void decodeSrgbReads(std::string& glsl);

// The name of sampler register `sampler`'s decode switch (ps_s0: tv_srgb_ps_s0).
std::string srgbSwitchName(const std::string& sampler);

}  // namespace platform::d3d9::shaders
