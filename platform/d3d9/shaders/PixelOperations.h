// What Direct3D 9 still does to a pixel shader's colour: the alpha test, fog
// for models below 3.0 (vertex or table fog, blended after the shader) and
// the sRGB write. Each combination is its own compiled variant of the shader
// (platform-internal).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>

#include "d3d9/device/RecordedState.h"
#include "d3d9/shaders/TokenStream.h"

namespace platform::d3d9::shaders {

struct PixelOperations {
    uint8_t alphaFunc = D3DCMP_ALWAYS;  // ALWAYS when the alpha test is off
    uint8_t fog = 0;                    // 0 none, 1 vertex fog, 1 + D3DFOG_* table fog
    bool srgbWrite = false;

    uint32_t packed() const { return uint32_t(alphaFunc) | uint32_t(fog) << 8 | uint32_t(srgbWrite) << 16; }
    bool none() const { return packed() == PixelOperations{}.packed(); }
};

// The operations the recorded state asks of a pixel shader of this model.
PixelOperations pixelOperationsOf(const RecordedState& state, const StreamVersion& version);

// The shader's GLSL with the operations where the wrapper main marks them.
std::string withPixelOperations(const std::string& glsl, const PixelOperations& operations);

// The wrapper main's place for the operations (a comment line).
inline constexpr const char* kPixelOperationsMark = "    // pixel operations\n";

// The uniforms the operations read, inside one linked program.
class PixelOperationUniforms {
public:
    explicit PixelOperationUniforms(GLuint program);
    void upload(const RecordedState& state);

private:
    GLint alphaRef, fogColor, fogTable;
    Version seenRenderStates = 0, seenTransforms = 0;
};

}  // namespace platform::d3d9::shaders
