/*
 * Compiles one translated shader into a GL shader object and feeds its uniforms from the recorded
 * device state. compile creates the TranslatedStage, which owns the shader object; locate then
 * builds a TranslatedUniforms for a linked program, with locations and register maps found once.
 * Its upload runs with that program current and sends only the groups whose version counters or
 * values have moved since its last call.
 */
#include "d3d9/shaders/TranslatedStage.h"

#include <algorithm>
#include <cstdio>

#include "d3d9/device/RecordedState.h"
#include "d3d9/pipeline/ShaderCompile.h"
#include "d3d9/pipeline/StageId.h"
#include "d3d9/shaders/TextureStageUniforms.h"

namespace platform::d3d9::shaders {

namespace {

// A uniform array of the stage and the registers its elements hold.
struct UniformArray {
    GLint location = -1;
    // One entry per vec4, ivec4 or bool element, in array order; stays empty when the program does
    // not use the array.
    std::vector<uint16_t> registers;
};

UniformArray findArray(GLuint program, const std::string& name, const std::vector<uint16_t>& registers,
                       bool byIndex) {
    UniformArray array;
    array.location = glGetUniformLocation(program, name.c_str());
    if (array.location < 0) {
        return array;
    }
    // The translation's map gives the register of each element, so {1, 3} means that element 1
    // holds c3.
    if (!byIndex) {
        array.registers = registers;
        return array;
    }
    // Element n is register n: as many as GL says the array holds.
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char found[64];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(i), sizeof found, nullptr, &size, &type, found);
        // GL usually reports an array under its name with [0] added, so both spellings are
        // accepted. The size covers only the active elements, which can be fewer than were
        // declared.
        if (name + "[0]" == found || name == found) {
            for (GLint r = 0; r < size; ++r) {
                array.registers.push_back(uint16_t(r));
            }
        }
    }
    return array;
}

class TranslatedUniforms final : public StageUniforms {
public:
    TranslatedUniforms(GLuint program, const Translation& translation)
        : vertex(translation.version.vertex),
          operations(program),
          projections(program, translation.projectedStages),
          srgbReads(program, vertex) {
        const std::string prefix = vertex ? "vs_uniforms_" : "ps_uniforms_";
        const bool byIndex = translation.registersByIndex;
        floats = findArray(program, prefix + "vec4", translation.registers.floats, byIndex);
        ints = findArray(program, prefix + "ivec4", translation.registers.integers, byIndex);
        bools = findArray(program, prefix + "bool", translation.registers.bools, byIndex);
        clampToOne = !vertex && translation.version.major == 1;
        readsStages = std::any_of(floats.registers.begin(), floats.registers.end(), isStageValue);
        for (const DefinedFloat& defined : translation.defined) {
            // A register can fill more than one element, so the search goes on after a match and
            // records each position.
            for (size_t i = 0; i < floats.registers.size(); ++i) {
                if (floats.registers[i] == defined.reg) {
                    literals.push_back({i, defined.value});
                }
            }
        }
        fixup = glGetUniformLocation(program, kPositionFixup);
        // What never changes is set once, here.
        const GLint flip = glGetUniformLocation(program, kPixelPositionFlip);
        if (flip >= 0) {
            // glProgramUniform names its program, so this works before the program is made
            // current, unlike the glUniform calls in upload.
            glProgramUniform2f(program, flip, 1.0f, -0.5f);
        }
        const int samplers = vertex ? 4 : 16;
        for (int s = 0; s < samplers; ++s) {
            const std::string name = (vertex ? "vs_s" : "ps_s") + std::to_string(s);
            const GLint location = glGetUniformLocation(program, name.c_str());
            if (location >= 0) {
                // Vertex and pixel samplers share one set of texture units, so samplerUnit places
                // the vertex ones after the pixel ones.
                glProgramUniform1i(program, location, samplerUnit(vertex, s));
            }
        }
    }

    void upload(const RecordedState& state) override {
        srgbReads.upload(state);
        if (vertex) {
            uploadConstants(state.vertexConstants, state);
            const DWORD pointMin = state.renderStates[D3DRS_POINTSIZE_MIN];
            const DWORD pointMax = state.renderStates[D3DRS_POINTSIZE_MAX];
            // The two point sizes have no version counter of their own, so their raw bits are
            // compared instead.
            if (fixup >= 0 && (seenViewport != state.viewportVersion || seenPointMin != pointMin ||
                               seenPointMax != pointMax)) {
                seenViewport = state.viewportVersion;
                seenPointMin = pointMin;
                seenPointMax = pointMax;
                // An 800 by 600 viewport gives 0.00125 and about 0.00167; the lower limit of 1
                // avoids dividing by zero when a side is 0.
                glUniform4f(fixup, 1.0f / float(std::max<DWORD>(1, state.viewport.Width)),
                            1.0f / float(std::max<DWORD>(1, state.viewport.Height)), bitsFloat(pointMin),
                            bitsFloat(pointMax));
            }
        } else {
            uploadConstants(state.pixelConstants, state);
            operations.upload(state);
            projections.upload(state);
        }
    }

private:
    template <typename Constants>
    void uploadConstants(const Constants& constants, const RecordedState& state) {
        // Stage state changes matter here only if the array holds bump values; other shaders skip
        // the upload when just the stages change.
        if (floats.location >= 0 && (seenFloats != constants.floatVersion || (readsStages && seenStages != state.stageVersion))) {
            seenFloats = constants.floatVersion;
            seenStages = state.stageVersion;
            gatherFloats(constants.floats, state);
            glUniform4fv(floats.location, GLsizei(floats.registers.size()), floatScratch.data());
        }
        if (ints.location >= 0 && seenInts != constants.intVersion) {
            seenInts = constants.intVersion;
            gather(constants.ints, ints.registers, intScratch);
            glUniform4iv(ints.location, GLsizei(ints.registers.size()), intScratch.data());
        }
        if (bools.location >= 0 && seenBools != constants.boolVersion) {
            seenBools = constants.boolVersion;
            boolScratch.clear();
            for (uint16_t r : bools.registers) {
                // Bools take one integer per element, not four, so they bypass gather. A register
                // outside the file reads as 0.
                boolScratch.push_back(r < constants.bools.size() && constants.bools[r] ? 1 : 0);
            }
            glUniform1iv(bools.location, GLsizei(boolScratch.size()), boolScratch.data());
        }
    }

    // The float array's elements: the registers (clamped to -1..1 for model 1
    // pixel shaders), with def literals and stage values where they belong.
    template <typename File>
    void gatherFloats(const File& file, const RecordedState& state) {
        gather(file, floats.registers, floatScratch);
        // The clamp has to come before the two steps below: a constant set to 2.0 is uploaded as
        // 1.0, while a def literal of 2.0 and the bump values keep their full range.
        if (clampToOne) {
            for (float& value : floatScratch) {
                value = std::clamp(value, -1.0f, 1.0f);
            }
        }
        for (const auto& [element, value] : literals) {
            // Each element is four floats wide, so element 2 starts at float 8.
            std::copy(value.begin(), value.end(), floatScratch.begin() + ptrdiff_t(element * 4));
        }
        for (size_t i = 0; readsStages && i < floats.registers.size(); ++i) {
            if (isStageValue(floats.registers[i])) {
                const std::array<float, 4> value = stageValue(state, floats.registers[i]);
                std::copy(value.begin(), value.end(), floatScratch.begin() + ptrdiff_t(i * 4));
            }
        }
    }

    // The registers the array's elements hold, one after another; registers
    // the stage does not have read as zero.
    template <typename Register, size_t Count, typename Value>
    static void gather(const std::array<Register, Count>& file, const std::vector<uint16_t>& registers,
                       std::vector<Value>& out) {
        // Zeroing first is what makes unmatched registers read as zero: {5, 0xFFFF} gives eight
        // values, the first four from register 5 and the rest 0. Stage codes also fail the range
        // test and are filled in later by gatherFloats.
        out.assign(registers.size() * 4, Value(0));
        for (size_t i = 0; i < registers.size(); ++i) {
            if (registers[i] < Count) {
                std::copy(file[registers[i]].begin(), file[registers[i]].end(), out.begin() + ptrdiff_t(i * 4));
            }
        }
    }

    // Must stay declared before srgbReads: members are initialised in declaration order, and the
    // constructor passes this one to it.
    bool vertex;
    PixelOperationUniforms operations;
    ProjectionUniforms projections;
    SrgbReadUniforms srgbReads;
    UniformArray floats, ints, bools;
    GLint fixup = -1;
    bool readsStages = false;  // bump values of the stage states among the floats
    Version seenStages = 0;
    bool clampToOne = false;  // model 1 pixel shaders see constants in -1..1
    std::vector<std::pair<size_t, std::array<float, 4>>> literals;  // elements holding a def
    Version seenFloats = 0, seenInts = 0, seenBools = 0, seenViewport = 0;
    DWORD seenPointMin = 0, seenPointMax = 0;
    // The scratch buffers are members so that their storage can be reused from one upload to the
    // next.
    std::vector<float> floatScratch;
    std::vector<int> intScratch;
    std::vector<GLint> boolScratch;
};

}  // namespace

GLint samplerUnit(bool vertex, int sampler) { return vertex ? GLint(RecordedState::kPixelSamplers) + sampler : sampler; }

std::unique_ptr<TranslatedStage> TranslatedStage::compile(Translation translation, const PixelOperations& operations,
                                                          std::string& error) {
    // Input i is given attribute location i, and 16 is the number of attributes that GL
    // guarantees.
    if (translation.inputs.size() > 16) {
        error = "it reads more than 16 vertex inputs";
        return nullptr;
    }
    std::string log;
    GLuint name = compileShaderHalf(translation.version.vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER,
                                    withPixelOperations(translation.glsl, operations), log);
    // On failure the compiler's log goes into the message and no stage is created. On success the
    // new stage takes over the shader object.
    if (name == 0) {
        error = "its GLSL does not compile: " + log;
        return nullptr;
    }
    return std::unique_ptr<TranslatedStage>(new TranslatedStage(std::move(translation), operations, name));
}

TranslatedStage::TranslatedStage(Translation translated, const PixelOperations& pixelOperations, GLuint shaderName)
    : translation(std::move(translated)), operations(pixelOperations), name(shaderName), identity(newStageId()) {
    // The loop reads the member translation, because the parameter translated has already been
    // moved from.
    for (size_t i = 0; i < translation.inputs.size(); ++i) {
        const ShaderInput& input = translation.inputs[i];
        vertexInputs.push_back({input.usage, input.usageIndex, GLuint(i)});
    }
    uint8_t written = 0;
    for (int n = 0; n < 4; ++n) {
        // Finds the colour outputs by searching the GLSL text: a shader that writes gl_FragData[0]
        // and gl_FragData[2] gets 1 | 4 = 5.
        if (translation.glsl.find("gl_FragData[" + std::to_string(n) + "]") != std::string::npos) {
            written |= uint8_t(1u << n);
        }
    }
    // With no gl_FragData output in the text, the mask falls back to target 0 alone.
    targets = written != 0 ? written : 1;
}

TranslatedStage::~TranslatedStage() {
    if (name != 0) {
        // GL puts off the deletion while the shader is still attached to a program, so programs
        // linked from it keep working.
        glDeleteShader(name);
    }
}

std::unique_ptr<StageUniforms> TranslatedStage::locate(GLuint program) const {
    // Uniform values and the versions last seen belong to one program, so each program needs its
    // own object. It copies what it needs from the translation and keeps no reference to this
    // stage.
    return std::make_unique<TranslatedUniforms>(program, translation);
}

}  // namespace platform::d3d9::shaders
