// A translated shader as one half of the device's GL programs: its compiled
// GL shader object, the vertex inputs it reads and, per linked program, the
// uploads of its constants (platform-internal).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "d3d9/pipeline/Stage.h"
#include "d3d9/shaders/PixelOperations.h"
#include "d3d9/shaders/Translation.h"

namespace platform::d3d9::shaders {

class TranslatedStage final : public Stage {
public:
    // Compiles the translation (a pixel shader with the operations given);
    // null with a message when GL refuses it.
    static std::unique_ptr<TranslatedStage> compile(Translation translation, const PixelOperations& operations,
                                                    std::string& error);
    ~TranslatedStage() override;
    TranslatedStage(const TranslatedStage&) = delete;
    TranslatedStage& operator=(const TranslatedStage&) = delete;

    GLuint shader() const override { return name; }
    uint64_t id() const override { return identity; }
    const std::vector<VertexInput>& inputs() const override { return vertexInputs; }
    std::unique_ptr<StageUniforms> locate(GLuint program) const override;
    uint8_t colorOutputs() const override { return targets; }

    bool vertex() const { return translation.version.vertex; }
    const Translation& source() const { return translation; }
    const PixelOperations& pixelOperations() const { return operations; }
    bool writesPointSize() const { return translation.writesPointSize; }
    // The GL shader object is freed with the context; after this the stage only forgets it.
    void orphan() { name = 0; }

private:
    TranslatedStage(Translation translation, const PixelOperations& operations, GLuint name);

    Translation translation;
    PixelOperations operations;
    GLuint name;
    uint64_t identity;
    std::vector<VertexInput> vertexInputs;
    uint8_t targets = 1;  // the gl_FragData[n] the GLSL writes, target 0 without any
};

// The texture unit of a sampler register: pixel samplers 0..15 on units
// 0..15, vertex samplers (D3DVERTEXTEXTURESAMPLER0..3) on units 16..19.
GLint samplerUnit(bool vertex, int sampler);

}  // namespace platform::d3d9::shaders
