// Corrections to MojoShader's GLSL where it computes something other than
// Direct3D 9 does (platform-internal):
//   - vs_1_1 `mov a0.x` rounds toward minus infinity (MojoShader assigns the
//     float, which GLSL refuses);
//   - `loop aL, iN` turns iN.x times whatever its step (MojoShader stops when
//     aL passes start + count, which only holds for a step of 1);
//   - texkill of models 2.0 and up tests all four components, not xyz;
//   - texbeml offsets the luminance by BUMPENVLOFFSET, not by BUMPENVMAT01;
//   - def literals that are infinite or NaN are written as expressions GLSL
//     takes, and model 1 pixel shaders see them clamped to -1..1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "d3d9/shaders/TokenStream.h"

namespace platform::d3d9::shaders {

// A float register the stream defines with def.
struct DefinedFloat {
    uint16_t reg = 0;
    std::array<float, 4> value{};
};

// The float registers the stream defines, in order (a later def wins),
// clamped to -1..1 for model 1 pixel shaders.
std::vector<DefinedFloat> definedFloats(const uint32_t* tokens, const MeasuredStream& measured);

// Applies the corrections above to the GLSL of the stream.
void correctGlsl(std::string& glsl, const StreamVersion& version, const std::vector<DefinedFloat>& defined);

}  // namespace platform::d3d9::shaders
