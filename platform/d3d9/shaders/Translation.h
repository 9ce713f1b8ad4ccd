// A Direct3D 9 shader as GLSL for this device's GL context: MojoShader's
// translation of the bytecode, or the GLSL record D3DX's compiler embedded,
// with the device's fix-ups applied (platform-internal).
//
// Vertex halves keep Direct3D's clip space in the translated code; a wrapper
// main then flips y (the targets' rows run top-down), maps depth from 0..w to
// -w..w and moves the position by half a pixel so that integer screen
// coordinates land on GL's pixel centres, exactly as the fixed-function path
// does. Varyings follow the device's contract: COLOR0/1 in the built-in colour
// varyings, TEXCOORDn in gl_TexCoord[n], FOG in gl_FogFragCoord, PSIZE in
// gl_PointSize, so any vertex half links with any fragment half.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "d3d9/shaders/GlslCorrections.h"
#include "d3d9/shaders/TokenStream.h"

namespace platform::d3d9::shaders {

struct ShaderInput {
    uint8_t usage = 0;  // D3DDECLUSAGE
    uint8_t usageIndex = 0;
    std::string name;  // the GLSL attribute
};

// Which constant register each element of a uniform array holds.
struct RegisterMap {
    std::vector<uint16_t> floats;    // vs_uniforms_vec4 / ps_uniforms_vec4
    std::vector<uint16_t> integers;  // *_uniforms_ivec4
    std::vector<uint16_t> bools;     // *_uniforms_bool
};

struct Translation {
    StreamVersion version;
    std::string glsl;
    std::vector<ShaderInput> inputs;  // vertex shaders only
    RegisterMap registers;
    // Element n holds register n (GLSL from D3DX): the arrays' sizes come from GL.
    bool registersByIndex = false;
    // Registers the stream defines: what an element of the float array that
    // holds one of them reads (relative addressing reaches them there).
    std::vector<DefinedFloat> defined;
    bool writesPointSize = false;
    uint8_t projectedStages = 0;  // stages whose coordinates tex and texbem project
};

// Names the fix-ups add, for the uniform uploads.
// vec4: half pixel x, y in clip units; POINTSIZE_MIN, POINTSIZE_MAX
inline constexpr const char* kPositionFixup = "tv_position_fixup";
inline constexpr const char* kPixelPositionFlip = "vposFlip";        // vec2 MojoShader reads for vPos

// Translates a measured stream; false with a message when MojoShader or the
// embedded record refuses it.
bool translate(const uint32_t* tokens, const MeasuredStream& measured, Translation& out, std::string& error);

}  // namespace platform::d3d9::shaders
