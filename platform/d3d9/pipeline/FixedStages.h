// The fixed-function halves as Stages, made from keys and kept by key, with
// their uniforms uploaded from the recorded state when its groups change
// (platform-internal).
#pragma once

#include <memory>
#include <unordered_map>

#include "d3d9/device/RecordedState.h"
#include "d3d9/pipeline/FixedFunctionKey.h"
#include "d3d9/pipeline/Stage.h"

namespace platform::d3d9 {

class FixedStage : public Stage {
public:
    FixedStage(GLuint shader, uint64_t id, std::vector<VertexInput> inputs)
        : name(shader), stageId(id), vertexInputs(std::move(inputs)) {}
    GLuint shader() const override { return name; }
    uint64_t id() const override { return stageId; }
    const std::vector<VertexInput>& inputs() const override { return vertexInputs; }
    bool fixedFunction() const override { return true; }

private:
    GLuint name;
    uint64_t stageId;
    std::vector<VertexInput> vertexInputs;
};

class FixedVertexStage final : public FixedStage {
public:
    using FixedStage::FixedStage;
    std::unique_ptr<StageUniforms> locate(GLuint program) const override;
};

class FixedFragmentStage final : public FixedStage {
public:
    using FixedStage::FixedStage;
    std::unique_ptr<StageUniforms> locate(GLuint program) const override;
};

// The halves for the recorded state, compiled on first use and kept for the
// device's life (their GL names go with its context). A half that does not
// compile is logged once and answered null from then on.
class FixedFunctionPipeline {
public:
    FixedFunctionPipeline() = default;
    FixedFunctionPipeline(const FixedFunctionPipeline&) = delete;
    FixedFunctionPipeline& operator=(const FixedFunctionPipeline&) = delete;

    const Stage* vertexStage(const RecordedState& state, const FixedVertexInputs& inputs, bool pixelShader);
    const Stage* fragmentStage(const RecordedState& state, bool vertexShader);

private:
    std::unordered_map<FixedVertexKey, std::unique_ptr<FixedVertexStage>, FixedKeyHash<FixedVertexKey>> vertexHalves;
    std::unordered_map<FixedFragmentKey, std::unique_ptr<FixedFragmentStage>, FixedKeyHash<FixedFragmentKey>>
        fragmentHalves;
};

}  // namespace platform::d3d9
