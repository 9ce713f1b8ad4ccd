// Changes to a token stream before MojoShader reads it, where MojoShader and
// Direct3D 9 part ways (platform-internal):
//   - float constants read relatively (c[a0.x + n], c[aL + n]) need a constant
//     table naming the array they index; Direct3D needs none and lets the
//     whole file be indexed, so the stream gets a table with one array over
//     every float register in place of any table of its own;
//   - nrm becomes the dp3, rsq, mul it stands for (MojoShader normalises all
//     the written components by their own length, Direct3D by that of xyz);
//   - sgn's two scratch registers are operands MojoShader checks as reads of
//     uninitialised registers: they become copies of the source;
//   - the halves of a co-issued pair of model 1 pixel shaders both read the
//     registers as they were before the pair, where MojoShader runs them one
//     after the other: the pair is put in an order where neither reads the
//     other's result, or the second reads a copy made before the pair;
//   - a ps_3_0 input declared POSITION0 is refused, as Direct3D refuses it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "d3d9/shaders/TokenStream.h"

namespace platform::d3d9::shaders {

// Copies the stream with the changes above into out and measures the copy;
// false with a message when the stream is one Direct3D refuses.
bool prepareForTranslation(const uint32_t* tokens, const MeasuredStream& measured, std::vector<uint32_t>& out,
                           MeasuredStream& prepared, std::string& error);

}  // namespace platform::d3d9::shaders
