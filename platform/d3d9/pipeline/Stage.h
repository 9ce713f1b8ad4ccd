// One half of a GL program: a compiled vertex or fragment shader object,
// made by the fixed-function generator (from a key of the recorded state) or
// by the shader translator (from Direct3D 9 bytecode). The ProgramLinker
// links any vertex half with any fragment half, because both follow one
// contract:
//  - varyings: COLOR0 gl_FrontColor/gl_Color, COLOR1 gl_FrontSecondaryColor/
//    gl_SecondaryColor, TEXCOORDn gl_TexCoord[n] (n < 8), FOG gl_FogFragCoord,
//    PSIZE gl_PointSize, position gl_Position; colour target n gl_FragData[n],
//    or gl_FragColor for target 0 alone;
//  - vertex inputs by semantic: a vertex half lists the (D3DDECLUSAGE, usage
//    index) pairs it reads with the attribute location it wants; the linker
//    binds those locations before linking and the device feeds them from
//    the current vertex declaration (platform-internal).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "d3d9.h"

namespace platform::d3d9 {

struct RecordedState;

struct VertexInput {
    BYTE usage;       // D3DDECLUSAGE
    BYTE usageIndex;
    GLuint location;  // below 16
};

// The uniform locations of one half inside one linked program.
class StageUniforms {
public:
    virtual ~StageUniforms() = default;
    // Uploads what changed since the last upload to this program (the program is bound).
    virtual void upload(const RecordedState& state) = 0;
};

class Stage {
public:
    virtual ~Stage() = default;
    virtual GLuint shader() const = 0;
    virtual uint64_t id() const = 0;                             // unique, never reused
    virtual const std::vector<VertexInput>& inputs() const = 0;  // empty for fragment halves
    virtual std::unique_ptr<StageUniforms> locate(GLuint program) const = 0;
    // Fragment halves: bit n set when the half writes colour target n; the
    // targets it leaves alone keep their pixels.
    virtual uint8_t colorOutputs() const { return 1; }
    // The fixed-function halves read Direct3D's fixed-function defaults for
    // inputs the declaration lacks (white diffuse); shaders read 0.
    virtual bool fixedFunction() const { return false; }
};

}  // namespace platform::d3d9
