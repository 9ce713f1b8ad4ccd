// The uniforms behind TextureStageReads and SrgbReads: bump values of the
// stage states for the float register map's codes, each stage's projection
// divisor, and each sampler's sRGB decode switch (platform-internal).
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>

#include "d3d9/device/RecordedState.h"
#include "d3d9/shaders/SrgbReads.h"
#include "d3d9/shaders/TextureStageReads.h"

namespace platform::d3d9::shaders {

// The four floats a stage-value code stands for.
std::array<float, 4> stageValue(const RecordedState& state, uint16_t code);

// The projection uniforms of the stages a linked program projects.
class ProjectionUniforms {
public:
    ProjectionUniforms(GLuint program, uint8_t stages);
    void upload(const RecordedState& state);

private:
    std::array<GLint, 8> locations{};
    Version seenStages = 0, seenDeclaration = 0, seenShaders = 0;
};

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
