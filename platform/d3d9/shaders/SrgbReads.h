// D3DSAMP_SRGBTEXTURE for translated shaders: every texture read of a
// sampler register is decoded from sRGB to linear light when that sampler's
// state says so. Whether it does is a uniform per sampler (tv_srgbN), set
// from the sampler states, so the state costs no variant of the shader
// (platform-internal).
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <string>

#include "d3d9/device/RecordedState.h"

namespace platform::d3d9::shaders {

// Routes each read of a sampler register (vs_sN, ps_sN) through the decode.
void decodeSrgbReads(std::string& glsl);

// The decode switches of the samplers a linked program's half reads.
class SrgbReadUniforms {
public:
    SrgbReadUniforms(GLuint program, bool vertex);
    void upload(const RecordedState& state);

private:
    bool vertex;
    std::array<GLint, 16> locations{};
    bool any = false;
    Version seenSamplers = 0;
};

}  // namespace platform::d3d9::shaders
