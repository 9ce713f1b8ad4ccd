// The generated fixed-function GLSL compiles for every operation, argument,
// generation mode, light type and fog mode, and each half links with the
// other kind of half: ours, and #version 110 halves written as translated
// shaders are (built-in varyings, gl_FragColor).
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d9/pipeline/FixedFunctionKey.h"

namespace {

using namespace platform::d3d9;

// One hidden window and one GL context serve the whole suite: gtest makes a new fixture object for
// each test, so both live in static members. compile and links need that context to be current,
// which SDL sees to when it creates it.
class FixedFunctionSource : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // SDL reads these attributes when it creates the window and the context, so they come
        // first. The compatibility profile is needed because the #version 110 halves use built-ins
        // such as gl_FrontColor and gl_TexCoord, which a core profile lacks.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        window = SDL_CreateWindow("glsl", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
    }
    // The context stays until exit: tearing the GL driver down leaves what it
    // keeps without a name for the leak checker's suppressions.

    // A compiled shader, or 0 with the log and the source as the failure.
    static GLuint compile(GLenum type, const std::string& source) {
        GLuint shader = glCreateShader(type);
        const char* text = source.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint ok = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        // ADD_FAILURE does not end the test, so a loop over many keys goes on and reports each
        // source that fails to compile.
        if (!ok) {
            char log[2048] = {};
            glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            ADD_FAILURE() << log << "\n" << source;
            glDeleteShader(shader);
            return 0;
        }
        return shader;
    }

    // The shaders stay the caller's: deleting the program detaches them, so one half can be linked
    // with several partners in turn.
    static bool links(GLuint vertex, GLuint fragment) {
        GLuint program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            ADD_FAILURE() << log;
        }
        glDeleteProgram(program);
        return ok == GL_TRUE;
    }

    static inline SDL_Window* window = nullptr;
    static inline SDL_GLContext context = nullptr;
};

// The base of the lit keys: a normal, a vertex colour that feeds the diffuse term, and one texture
// coordinate of two components. Callers change only the fields they vary.
FixedVertexKey litVertex() {
    FixedVertexKey key{};
    key.hasNormal = key.hasDiffuse = 1;
    key.texCoordSize[0] = 2;
    key.lighting = 1;
    key.diffuseSource = D3DMCS_COLOR1;
    key.texCoordOutputs = 1;
    return key;
}

// Returns 16 keys: one pretransformed, six for lights, five for coordinate generation and four for
// fog.
std::vector<FixedVertexKey> vertexKeys() {
    std::vector<FixedVertexKey> keys;
    FixedVertexKey screen{};
    screen.pretransformed = screen.hasDiffuse = 1;
    screen.texCoordSize[0] = 2;
    screen.texCoordOutputs = 1;
    keys.push_back(screen);
    // Every light type, with and without specular and a local viewer.
    for (uint8_t type : {D3DLIGHT_POINT, D3DLIGHT_SPOT, D3DLIGHT_DIRECTIONAL}) {
        for (int variant = 0; variant < 2; ++variant) {
            FixedVertexKey key = litVertex();
            key.lightCount = kFixedLights;
            for (auto& light : key.lightType) {
                light = type;
            }
            // The three flags rise together: variant 0 has none of them and variant 1 has all, so
            // mixtures are not covered.
            key.specular = key.localViewer = key.normalizeNormals = uint8_t(variant);
            key.ambientSource = D3DMCS_COLOR2;
            key.emissiveSource = D3DMCS_MATERIAL;
            keys.push_back(key);
        }
    }
    // Every generation mode with every transform count, on all eight outputs.
    for (uint8_t gen = 0; gen <= 4; ++gen) {
        FixedVertexKey key = litVertex();
        key.texCoordOutputs = kFixedStages;
        for (int set = 0; set < kFixedStages; ++set) {
            // Sizes repeat 1, 2, 3, 4 and transform counts repeat 0 to 4, so set 5 has size 2 and
            // count 0. The index 7 - set never equals set, so the two numbers cannot be mixed up
            // unnoticed in the key.
            key.texCoordSize[set] = uint8_t(set % 4 + 1);
            key.texCoordIndex[set] = uint8_t(7 - set);
            key.texGen[set] = gen;
            key.texTransform[set] = uint8_t(set % 5);
        }
        keys.push_back(key);
    }
    // Fog modes, range fog, point scale, clip planes.
    for (uint8_t fog = D3DFOG_NONE; fog <= D3DFOG_LINEAR; ++fog) {
        FixedVertexKey key = litVertex();
        key.vertexFog = fog;
        // D3DFOG_EXP (1) and D3DFOG_LINEAR (3) turn on range fog and the per-vertex point size;
        // D3DFOG_NONE (0) and D3DFOG_EXP2 (2) leave both off.
        key.rangeFog = fog & 1;
        key.pointScale = 1;
        key.hasPointSize = fog & 1;
        key.clipPlanes = 0x3f;
        key.vertexBlend = fog;  // 0..3 weights
        keys.push_back(key);
    }
    return keys;
}

// Colour and alpha get the same operation and arguments. The third argument is fixed to the
// texture factor, which matters to the operations that take three, D3DTOP_MULTIPLYADD and
// D3DTOP_LERP.
FixedStageKey stage(uint8_t op, uint8_t arg1, uint8_t arg2, uint8_t texture = kTexture2D) {
    FixedStageKey s{};
    s.colorOp = s.alphaOp = op;
    s.colorArg1 = s.alphaArg1 = arg1;
    s.colorArg2 = s.alphaArg2 = arg2;
    s.colorArg0 = s.alphaArg0 = D3DTA_TFACTOR;
    s.texture = texture;
    return s;
}

std::vector<FixedFragmentKey> fragmentKeys() {
    std::vector<FixedFragmentKey> keys;
    // Every operation with modified arguments of every kind, two per stage.
    const uint8_t args[] = {D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTA_SPECULAR, D3DTA_TEMP,
                            D3DTA_CONSTANT};
    // One key for each operation from 1 to 26, with that operation on all its stages.
    for (uint8_t op = D3DTOP_DISABLE; op <= D3DTOP_LERP; ++op) {
        FixedFragmentKey key{};
        key.stageCount = kFixedStages;
        for (int s = 0; s < kFixedStages; ++s) {
            // The first argument walks the table and the second runs three entries ahead. Stage 5,
            // for example, takes the complement of D3DTA_TEMP and a plain D3DTA_CURRENT, while
            // stage 3 takes the complement of D3DTA_TFACTOR and the replicated alpha of
            // D3DTA_CONSTANT.
            uint8_t arg1 = args[s % 7] | (s & 1 ? D3DTA_COMPLEMENT : 0);
            uint8_t arg2 = args[(s + 3) % 7] | (s & 2 ? D3DTA_ALPHAREPLICATE : 0);
            key.stages[s] = stage(op, arg1, arg2, uint8_t(s % 4));
            key.stages[s].texCoord = uint8_t(s);
            // Stage 3 writes the temporary register, which stage 5 then reads as its first
            // argument. Stage 2 reads it before any stage has written it.
            key.stages[s].resultTemp = s == 3;
            // Gives 1, 0, 3, 4 and repeats; the value 2 is left out.
            key.stages[s].projected = uint8_t(s % 4 == 1 ? 0 : s % 4 + 1);
        }
        keys.push_back(key);
    }
    // Fog of every kind, specular, alpha test functions.
    for (uint8_t fog : {uint8_t(kFogOff), uint8_t(kFogVertex), uint8_t(kFogTable + D3DFOG_EXP),
                        uint8_t(kFogTable + D3DFOG_EXP2), uint8_t(kFogTable + D3DFOG_LINEAR)}) {
        FixedFragmentKey key{};
        key.stageCount = 1;
        key.stages[0] = stage(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        key.fog = fog;
        key.specularAdd = 1;
        // The remainder is 0 to 7, so the function stays within D3DCMP_NEVER (1) to D3DCMP_ALWAYS
        // (8) whatever the fog value. A remainder of 3 gives D3DCMP_LESSEQUAL.
        key.alphaFunc = uint8_t(D3DCMP_NEVER + fog % 8);
        key.srgbWrite = fog & 1;
        key.stages[0].srgb = 1;
        keys.push_back(key);
    }
    return keys;
}

// A vertex and a fragment half as a translated shader writes them.
const char* kTranslatedVertex = R"(#version 110
attribute vec4 position;
void main() {
    gl_Position = position;
    gl_FrontColor = vec4(1.0);
    gl_FrontSecondaryColor = vec4(0.0);
    gl_TexCoord[0] = vec4(0.0);
    gl_TexCoord[7] = vec4(0.0);
    gl_FogFragCoord = 1.0;
}
)";
// gl_Color and gl_SecondaryColor are what the vertex half wrote as gl_FrontColor and
// gl_FrontSecondaryColor, so a generated vertex half has to supply those built-ins for this one to
// link meaningfully.
const char* kTranslatedFragment = R"(#version 110
uniform sampler2D ps_s0;
void main() { gl_FragColor = texture2D(ps_s0, gl_TexCoord[0].xy) * gl_Color + gl_SecondaryColor; }
)";

// The translated halves are compiled first and must succeed, since each generated half is linked
// against one of them.
TEST_F(FixedFunctionSource, EveryHalfCompilesAndLinksWithEitherKindOfPartner) {
    GLuint translatedVertex = compile(GL_VERTEX_SHADER, kTranslatedVertex);
    GLuint translatedFragment = compile(GL_FRAGMENT_SHADER, kTranslatedFragment);
    ASSERT_NE(translatedVertex, 0u);
    ASSERT_NE(translatedFragment, 0u);
    std::vector<GLuint> vertexHalves;
    for (const FixedVertexKey& key : vertexKeys()) {
        vertexHalves.push_back(compile(GL_VERTEX_SHADER, fixedVertexSource(key)));
    }
    std::vector<GLuint> fragmentHalves;
    for (const FixedFragmentKey& key : fragmentKeys()) {
        fragmentHalves.push_back(compile(GL_FRAGMENT_SHADER, fixedFragmentSource(key)));
    }
    // Generated vertex halves meet the translated fragment and the first generated one, not every
    // fragment key. A 0 marks a half that has already been reported by compile, so it is skipped.
    for (GLuint vertex : vertexHalves) {
        if (vertex != 0) {
            EXPECT_TRUE(links(vertex, translatedFragment));
            EXPECT_TRUE(links(vertex, fragmentHalves.front()));
        }
    }
    for (GLuint fragment : fragmentHalves) {
        if (fragment != 0) {
            EXPECT_TRUE(links(translatedVertex, fragment));
        }
    }
    // glDeleteShader ignores 0, so failed halves need no check here.
    for (GLuint shader : vertexHalves) {
        glDeleteShader(shader);
    }
    for (GLuint shader : fragmentHalves) {
        glDeleteShader(shader);
    }
    glDeleteShader(translatedVertex);
    glDeleteShader(translatedFragment);
}

}  // namespace
