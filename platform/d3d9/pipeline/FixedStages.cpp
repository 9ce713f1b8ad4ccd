/*
 * Turns the recorded state into compiled fixed-function shader halves and feeds their uniforms.
 * For a draw, the pipeline builds a key from the state, looks it up in its map and, on a miss,
 * generates, compiles and stores the half. Once a half is linked into a program, its locate()
 * creates an uploader bound to that program's uniform locations. Each upload() compares version
 * counters in the state with those it last sent and passes on only the groups that changed. The
 * uploaders write through glUniform calls, so their program must be the one in use.
 */
#include "d3d9/pipeline/FixedStages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "d3d9/pipeline/ClipSpace.h"
#include "d3d9/pipeline/Lighting.h"
#include "d3d9/pipeline/ShaderCompile.h"
#include "d3d9/pipeline/StageId.h"

namespace platform::d3d9 {

namespace {

// Returns 0 after logging the compiler's message; callers turn that into a null stage.
GLuint compile(GLenum type, const std::string& source) {
    std::string log;
    GLuint shader = compileShaderHalf(type, source, log);
    if (shader == 0) {
        std::fprintf(stderr, "d3d9: fixed-function %s half does not compile: %s\n",
                     type == GL_VERTEX_SHADER ? "vertex" : "fragment", log.c_str());
    }
    return shader;
}

// D3DCOLOR packs alpha, red, green and blue from the top byte down, while GLSL wants r, g, b, a.
// 0x80FF0000 becomes (1, 0, 0, 0.502).
void colorToVec4(D3DCOLOR color, float out[4]) {
    out[0] = float((color >> 16) & 0xff) / 255.0f;
    out[1] = float((color >> 8) & 0xff) / 255.0f;
    out[2] = float(color & 0xff) / 255.0f;
    out[3] = float(color >> 24) / 255.0f;
}

// Render states are DWORDs, and float-valued ones hold the float's bit pattern: 0x3F800000 is 1.0.
// A numeric cast would give 1065353216 instead.
float renderFloat(const RecordedState& state, D3DRENDERSTATETYPE type) { return bitsFloat(state.renderStates[type]); }

// Gives -1 for a uniform the generated source lacks or the linker removed. The glUniform calls
// ignore location -1, so the uploads need no test for what a key left out.
GLint locationOf(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

// A GLSL mat3 read from a row-major 3 x 3 gives M * v = v·M, as mat4 does.
class FixedVertexUniforms final : public StageUniforms {
public:
    // The program must be linked by now, because locations are assigned at link time. They hold
    // for this program only, so each linked pair needs its own object.
    explicit FixedVertexUniforms(GLuint program)
        : worldView(locationOf(program, "ffp_worldView")),
          projection(locationOf(program, "ffp_projection")),
          normals(locationOf(program, "ffp_normalMatrix")),
          world(locationOf(program, "ffp_world")),
          screen(locationOf(program, "ffp_screen")),
          depth(locationOf(program, "ffp_depth")),
          textureMatrix(locationOf(program, "ffp_textureMatrix")),
          materialDiffuse(locationOf(program, "ffp_materialDiffuse")),
          materialAmbient(locationOf(program, "ffp_materialAmbient")),
          materialSpecular(locationOf(program, "ffp_materialSpecular")),
          materialEmissive(locationOf(program, "ffp_materialEmissive")),
          materialPower(locationOf(program, "ffp_materialPower")),
          globalAmbient(locationOf(program, "ffp_globalAmbient")),
          lightDiffuse(locationOf(program, "ffp_lightDiffuse")),
          lightSpecular(locationOf(program, "ffp_lightSpecular")),
          lightAmbient(locationOf(program, "ffp_lightAmbient")),
          lightPosition(locationOf(program, "ffp_lightPosition")),
          lightDirection(locationOf(program, "ffp_lightDirection")),
          lightAttenuation(locationOf(program, "ffp_lightAttenuation")),
          lightSpot(locationOf(program, "ffp_lightSpot")),
          fog(locationOf(program, "ffp_fog")),
          pointSize(locationOf(program, "ffp_pointSize")),
          pointScale(locationOf(program, "ffp_pointScale")) {}

    // The comparisons are taken first and the versions stored last, because several groups depend
    // on more than one counter.
    void upload(const RecordedState& state) override {
        const bool transforms = state.transformVersion != transformVersion;
        const bool viewport = state.viewportVersion != viewportVersion;
        const bool renderStates = state.renderStateVersion != renderStateVersion;
        if (transforms) {
            uploadTransforms(state);
        }
        // Both the clip matrix and the pretransformed mapping are derived from the viewport, so a
        // viewport change alone has to resend them.
        if (transforms || viewport) {
            D3DMATRIX clip = toGlClipSpace(state.projection, state.viewport);
            glUniformMatrix4fv(projection, 1, GL_FALSE, &clip.m[0][0]);
            PretransformedMapping mapping = pretransformedMapping(state.viewport);
            glUniform4fv(screen, 1, mapping.screen);
            glUniform2fv(depth, 1, mapping.depth);
        }
        // Lights are sent in camera space, so a moved camera makes them stale even when no light
        // has changed.
        if (transforms || state.lightVersion != lightVersion) {
            uploadLights(state);
        }
        if (state.materialVersion != materialVersion) {
            const D3DMATERIAL9& m = state.material;
            // Each D3DCOLORVALUE is four consecutive floats, r, g, b, a, so the address of r
            // serves as a vec4.
            glUniform4fv(materialDiffuse, 1, &m.Diffuse.r);
            glUniform4fv(materialAmbient, 1, &m.Ambient.r);
            glUniform4fv(materialSpecular, 1, &m.Specular.r);
            glUniform4fv(materialEmissive, 1, &m.Emissive.r);
            glUniform1f(materialPower, m.Power);
        }
        // The viewport is part of the test because its height travels in the fourth component of
        // pointSize.
        if (renderStates || viewport) {
            float ambient[4];
            colorToVec4(state.renderStates[D3DRS_AMBIENT], ambient);
            glUniform4fv(globalAmbient, 1, ambient);
            glUniform3f(fog, renderFloat(state, D3DRS_FOGSTART), renderFloat(state, D3DRS_FOGEND),
                        renderFloat(state, D3DRS_FOGDENSITY));
            glUniform4f(pointSize, renderFloat(state, D3DRS_POINTSIZE), renderFloat(state, D3DRS_POINTSIZE_MIN),
                        renderFloat(state, D3DRS_POINTSIZE_MAX), float(state.viewport.Height));
            glUniform3f(pointScale, renderFloat(state, D3DRS_POINTSCALE_A), renderFloat(state, D3DRS_POINTSCALE_B),
                        renderFloat(state, D3DRS_POINTSCALE_C));
        }
        transformVersion = state.transformVersion;
        viewportVersion = state.viewportVersion;
        lightVersion = state.lightVersion;
        materialVersion = state.materialVersion;
        renderStateVersion = state.renderStateVersion;
    }

private:
    // World matrices 0..3 (as far as vertex blending reaches) with the view.
    void uploadTransforms(const RecordedState& state) {
        D3DMATRIX wv[kBlendMatrices];
        float n[kBlendMatrices][9];
        for (int i = 0; i < kBlendMatrices; ++i) {
            // Row-vector order: the vertex goes through world first, then view. The normal matrix
            // is derived from the combined result, so normals end up in the same camera space as
            // the lights.
            wv[i] = multiplyMatrices(state.world[i], state.view);
            normalMatrix(wv[i], n[i]);
        }
        // The matrices lie back to back, so one call fills the whole GLSL array. GL_FALSE leaves
        // the rows in place for GLSL to read as columns, which is what makes M * v work out as
        // v·M.
        glUniformMatrix4fv(worldView, kBlendMatrices, GL_FALSE, &wv[0].m[0][0]);
        glUniformMatrix4fv(world, kBlendMatrices, GL_FALSE, &state.world[0].m[0][0]);
        glUniformMatrix3fv(normals, kBlendMatrices, GL_FALSE, &n[0][0]);
        glUniformMatrix4fv(textureMatrix, kFixedStages, GL_FALSE, &state.texture[0].m[0][0]);
    }
    static constexpr int kBlendMatrices = 4;

    // The first eight enabled lights, in index order as the key packs them,
    // moved into camera space.
    void uploadLights(const RecordedState& state) {
        // Zeroed first, since the full arrays are uploaded below: slots beyond the enabled lights
        // receive zeros rather than uninitialised memory.
        float diffuse[kFixedLights][4] = {}, specular[kFixedLights][4] = {}, ambient[kFixedLights][4] = {};
        float position[kFixedLights][3] = {}, direction[kFixedLights][3] = {};
        float attenuation[kFixedLights][4] = {}, spot[kFixedLights][3] = {};
        int count = 0;
        for (const auto& [index, recorded] : state.lights) {
            // Count is the packed slot and advances for enabled lights only. With lights 2 and 5
            // enabled, they fill slots 0 and 1, matching lightType[0] and lightType[1] in the key.
            // Lights beyond the eighth are left out, as they are there.
            if (!recorded.enabled || count == kFixedLights) {
                continue;
            }
            const CameraLight l = cameraLight(recorded.light, state.view);
            std::copy(l.diffuse.begin(), l.diffuse.end(), diffuse[count]);
            std::copy(l.specular.begin(), l.specular.end(), specular[count]);
            std::copy(l.ambient.begin(), l.ambient.end(), ambient[count]);
            std::copy(l.position.begin(), l.position.end(), position[count]);
            std::copy(l.direction.begin(), l.direction.end(), direction[count]);
            std::copy(l.attenuation.begin(), l.attenuation.end(), attenuation[count]);
            std::copy(l.spot.begin(), l.spot.end(), spot[count]);
            ++count;
        }
        // Sends all eight slots whatever the count, so a light that was switched off leaves no old
        // values behind.
        glUniform4fv(lightDiffuse, kFixedLights, &diffuse[0][0]);
        glUniform4fv(lightSpecular, kFixedLights, &specular[0][0]);
        glUniform4fv(lightAmbient, kFixedLights, &ambient[0][0]);
        glUniform3fv(lightPosition, kFixedLights, &position[0][0]);
        glUniform3fv(lightDirection, kFixedLights, &direction[0][0]);
        glUniform4fv(lightAttenuation, kFixedLights, &attenuation[0][0]);
        glUniform3fv(lightSpot, kFixedLights, &spot[0][0]);
    }

    GLint worldView, projection, normals, world, screen, depth, textureMatrix;
    GLint materialDiffuse, materialAmbient, materialSpecular, materialEmissive, materialPower, globalAmbient;
    GLint lightDiffuse, lightSpecular, lightAmbient, lightPosition, lightDirection, lightAttenuation, lightSpot;
    GLint fog, pointSize, pointScale;
    // What this program last received, not what the device last changed: another program may have
    // been in use in between. Since these start at 0, a counter in the state must be nonzero by
    // the first upload for its group to be sent.
    Version transformVersion = 0, viewportVersion = 0, lightVersion = 0, materialVersion = 0, renderStateVersion = 0;
};

// The fragment half's counterpart, with its own version counters. A change consumed by the vertex
// uploader is therefore still seen here.
class FixedFragmentUniforms final : public StageUniforms {
public:
    explicit FixedFragmentUniforms(GLuint program)
        : factor(locationOf(program, "ffp_factor")),
          constant(locationOf(program, "ffp_constant")),
          alphaRef(locationOf(program, "ffp_alphaRef")),
          fogColor(locationOf(program, "ffp_fogColor")),
          fogTable(locationOf(program, "ffp_fogTable")),
          bumpMatrix(locationOf(program, "ffp_bumpMatrix")),
          bumpLuminance(locationOf(program, "ffp_bumpLuminance")) {
        // Stage s samples texture unit s.
        for (int s = 0; s < kFixedStages; ++s) {
            // Builds ffp_sampler0 to ffp_sampler7. Samplers missing from the program give -1 and
            // are skipped.
            GLint sampler = locationOf(program, (fixed_names::kSampler + std::to_string(s)).c_str());
            if (sampler >= 0) {
                // Set once, as the stage-to-unit pairing is fixed. glProgramUniform1i names its
                // program, so this works before the program is in use, unlike the calls in
                // upload().
                glProgramUniform1i(program, sampler, s);
            }
        }
    }

    void upload(const RecordedState& state) override {
        const auto& rs = state.renderStates;
        // The transform version counts here too, because the fog choice below reads the projection
        // matrix.
        if (state.renderStateVersion != renderStateVersion || state.transformVersion != transformVersion) {
            float rgba[4];
            colorToVec4(rs[D3DRS_TEXTUREFACTOR], rgba);
            glUniform4fv(factor, 1, rgba);
            // Stays in 0..255 instead of being scaled to 0..1; only the low byte of the state
            // counts, so 0x1FF acts as 255.
            glUniform1f(alphaRef, float(rs[D3DRS_ALPHAREF] & 0xff));
            colorToVec4(rs[D3DRS_FOGCOLOR], rgba);
            glUniform4fv(fogColor, 1, rgba);
            // Perspective projections fog by the eye distance w, others by depth.
            const bool byW = state.projection._34 != 0.0f;
            // The fourth component is a switch for the shader: 1 for a projection with a nonzero
            // _34, which derives w from z, and 0 for an orthographic one, where _34 is 0 and w
            // says nothing about distance.
            glUniform4f(fogTable, renderFloat(state, D3DRS_FOGSTART), renderFloat(state, D3DRS_FOGEND),
                        renderFloat(state, D3DRS_FOGDENSITY), byW ? 1.0f : 0.0f);
        }
        // The loop fills all eight stages, including disabled ones, so the arrays are fully
        // initialised before they are sent.
        if (state.stageVersion != stageVersion) {
            float constants[kFixedStages][4], matrices[kFixedStages][4], luminance[kFixedStages][2];
            for (int s = 0; s < kFixedStages; ++s) {
                const auto& ss = state.stageStates[s];
                colorToVec4(ss[D3DTSS_CONSTANT], constants[s]);
                // Row by row, 00, 01, 10, 11, packed into one vec4 per stage; the GLSL must pick
                // its components in this order.
                matrices[s][0] = bitsFloat(ss[D3DTSS_BUMPENVMAT00]);
                matrices[s][1] = bitsFloat(ss[D3DTSS_BUMPENVMAT01]);
                matrices[s][2] = bitsFloat(ss[D3DTSS_BUMPENVMAT10]);
                matrices[s][3] = bitsFloat(ss[D3DTSS_BUMPENVMAT11]);
                luminance[s][0] = bitsFloat(ss[D3DTSS_BUMPENVLSCALE]);
                luminance[s][1] = bitsFloat(ss[D3DTSS_BUMPENVLOFFSET]);
            }
            glUniform4fv(constant, kFixedStages, &constants[0][0]);
            glUniform4fv(bumpMatrix, kFixedStages, &matrices[0][0]);
            glUniform2fv(bumpLuminance, kFixedStages, &luminance[0][0]);
        }
        renderStateVersion = state.renderStateVersion;
        transformVersion = state.transformVersion;
        stageVersion = state.stageVersion;
    }

private:
    GLint factor, constant, alphaRef, fogColor, fogTable, bumpMatrix, bumpLuminance;
    Version renderStateVersion = 0, transformVersion = 0, stageVersion = 0;
};

// Tells which vertex element feeds which attribute location. The colours and point size are listed
// even when the key says the vertex lacks them, whereas texture coordinate sets appear only when
// present.
std::vector<VertexInput> inputsOf(const FixedVertexKey& key) {
    std::vector<VertexInput> inputs = {
        {BYTE(key.pretransformed ? D3DDECLUSAGE_POSITIONT : D3DDECLUSAGE_POSITION), 0, kAttributePosition},
        {D3DDECLUSAGE_COLOR, 0, kAttributeDiffuse},
        {D3DDECLUSAGE_COLOR, 1, kAttributeSpecular},
        {D3DDECLUSAGE_PSIZE, 0, kAttributePointSize},
    };
    // The first passed element takes the normal's location, so listing the normal as well would
    // give one location two sources. A normal that is to be passed on arrives through the passed
    // list.
    if (key.passedCount == 0) {
        inputs.push_back({D3DDECLUSAGE_NORMAL, 0, kAttributeNormal});
    }
    // With two passed elements, the first goes to location 1 and the second to location 5, in the
    // order of kPassedLocations.
    for (int i = 0; i < key.passedCount && i < kPassedElements; ++i) {
        inputs.push_back({key.passedUsage[i], key.passedIndex[i], kPassedLocations[i]});
    }
    // Cannot collide with a passed element at the same location: fixedVertexKey sets vertexBlend
    // only for untransformed vertices and passedCount only for pretransformed ones.
    if (key.vertexBlend != 0) {
        inputs.push_back({D3DDECLUSAGE_BLENDWEIGHT, 0, kAttributeBlendWeight});
    }
    for (int set = 0; set < kFixedStages; ++set) {
        if (key.texCoordSize[set] != 0) {
            // Set 3 lands at location 11, for example.
            inputs.push_back({D3DDECLUSAGE_TEXCOORD, BYTE(set), GLuint(kAttributeTexCoord0 + set)});
        }
    }
    return inputs;
}

// Finds the half of a key, or makes it; null for one that does not compile.
template <typename Half, typename Key, typename Map, typename Make>
const Stage* halfFor(Map& halves, const Key& key, Make make) {
    // A stored null also counts as found. A key that failed once returns null from then on,
    // without compiling and logging again at each draw.
    auto found = halves.find(key);
    if (found != halves.end()) {
        return found->second.get();
    }
    std::unique_ptr<Half> half = make();
    // The raw pointer is taken before the move empties half. The map then owns the object, and the
    // pointer stays valid while its entry exists, even if the map rehashes.
    const Stage* result = half.get();
    halves.emplace(key, std::move(half));
    return result;
}

}  // namespace

// Makes a fresh uploader per program, so one vertex half linked with several fragment halves keeps
// separate locations and versions for each.
std::unique_ptr<StageUniforms> FixedVertexStage::locate(GLuint program) const {
    return std::make_unique<FixedVertexUniforms>(program);
}

std::unique_ptr<StageUniforms> FixedFragmentStage::locate(GLuint program) const {
    return std::make_unique<FixedFragmentUniforms>(program);
}

// Returns a stage owned by the pipeline's map, or null when the half does not compile.
const Stage* FixedFunctionPipeline::vertexStage(const RecordedState& state, const FixedVertexInputs& inputs,
                                                bool pixelShader) {
    FixedVertexKey key = fixedVertexKey(state, inputs, pixelShader);
    // The lambda runs only on a miss and before halfFor returns, so capturing the local key by
    // reference is sound.
    return halfFor<FixedVertexStage>(vertexHalves, key, [&]() -> std::unique_ptr<FixedVertexStage> {
        GLuint shader = compile(GL_VERTEX_SHADER, fixedVertexSource(key));
        // An id is drawn only for a half that compiled. The input list comes from the same key as
        // the source, which keeps attribute locations and GLSL in step.
        return shader != 0 ? std::make_unique<FixedVertexStage>(shader, newStageId(), inputsOf(key)) : nullptr;
    });
}

// The flag says whether a translated vertex shader precedes this half. It changes which coordinate
// sets are sampled and how they are divided, so one state can need two different halves.
const Stage* FixedFunctionPipeline::fragmentStage(const RecordedState& state, bool vertexShader) {
    FixedFragmentKey key = fixedFragmentKey(state, vertexShader);
    return halfFor<FixedFragmentStage>(fragmentHalves, key, [&]() -> std::unique_ptr<FixedFragmentStage> {
        GLuint shader = compile(GL_FRAGMENT_SHADER, fixedFragmentSource(key));
        // The input list is empty because a fragment half reads varyings, not vertex elements.
        return shader != 0 ? std::make_unique<FixedFragmentStage>(shader, newStageId(), std::vector<VertexInput>{})
                           : nullptr;
    });
}

}  // namespace platform::d3d9
