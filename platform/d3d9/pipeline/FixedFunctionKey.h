// What selects the code of a fixed-function program: the recorded state that
// changes the generated GLSL, split into a vertex key and a fragment key so
// that either half can be paired with a translated shader on the other stage.
// Everything that only changes a value (matrices, colours, fog distances,
// light positions) is a uniform instead and leaves the keys alone.
//
// Both keys are plain byte records with no padding: compared and hashed as
// bytes, zeroed before they are filled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "d3d9.h"

namespace platform::d3d9 {

constexpr int kFixedStages = 8;
constexpr int kFixedLights = 8;

// Generic attribute locations of the fixed-function vertex inputs.
enum FixedAttribute : uint8_t {
    kAttributePosition = 0,
    kAttributeNormal = 1,
    kAttributeDiffuse = 2,
    kAttributeSpecular = 3,
    kAttributePointSize = 4,
    kAttributeBlendWeight = 5,
    kAttributeTexCoord0 = 8,  // texture coordinate set n at 8 + n
};

// Pretransformed vertices with a pixel shader: up to four other elements
// (normal, tangent, blend weights, fog, ...) handed on to the shader's inputs
// of the same usage, read where normals and blend weights are read otherwise
// (pretransformed vertices use neither).
constexpr int kPassedElements = 4;
constexpr uint8_t kPassedLocations[kPassedElements] = {kAttributeNormal, kAttributeBlendWeight, 6, 7};

struct FixedVertexKey {
    uint8_t pretransformed;      // POSITIONT: screen x, y, depth z and 1/w
    uint8_t vertexBlend;         // weights read (VERTEXBLEND 1..3), 0 without blending
    uint8_t hasNormal;
    uint8_t hasDiffuse;          // COLOR0 in the vertex
    uint8_t hasSpecular;         // COLOR1 in the vertex
    uint8_t hasPointSize;        // PSIZE in the vertex
    uint8_t texCoordSize[kFixedStages];  // floats in each vertex set, 0 when absent

    uint8_t lighting;
    uint8_t lightCount;                  // enabled lights, packed from slot 0
    uint8_t lightType[kFixedLights];     // D3DLIGHTTYPE of each packed light
    uint8_t specular;                    // SPECULARENABLE: compute the specular term
    uint8_t localViewer;
    uint8_t normalizeNormals;
    uint8_t diffuseSource;               // D3DMATERIALCOLORSOURCE after COLORVERTEX
    uint8_t ambientSource;
    uint8_t specularSource;
    uint8_t emissiveSource;

    uint8_t vertexFog;                   // D3DFOGMODE, NONE: the specular alpha is the fog
    uint8_t rangeFog;

    // Per output texture coordinate (= stage): which vertex set feeds it, how it
    // is generated (D3DTSS_TCI_* >> 16) and the transform's output count, 0 off.
    uint8_t texCoordOutputs;             // outputs written: 0..8
    uint8_t texCoordIndex[kFixedStages];
    uint8_t texGen[kFixedStages];
    uint8_t texTransform[kFixedStages];

    uint8_t pointScale;
    uint8_t clipPlanes;                  // mask of enabled user clip planes

    uint8_t passedCount;                 // elements handed on to a pixel shader
    uint8_t passedUsage[kPassedElements];
    uint8_t passedIndex[kPassedElements];

    bool operator==(const FixedVertexKey& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};

// What a stage's texture is, for the sampler type.
enum FixedTextureKind : uint8_t { kTextureNone = 0, kTexture2D = 1, kTextureCube = 2, kTextureVolume = 3 };

struct FixedStageKey {
    uint8_t colorOp, colorArg0, colorArg1, colorArg2;
    uint8_t alphaOp, alphaArg0, alphaArg1, alphaArg2;
    uint8_t resultTemp;      // RESULTARG is TEMP
    uint8_t texture;         // FixedTextureKind
    uint8_t texCoord;        // which interpolated coordinate set it samples
    uint8_t projected;       // 0, or the component (2..4) the coordinate is divided by
    uint8_t srgb;            // SRGBTEXTURE: the texels are decoded to linear light
};

struct FixedFragmentKey {
    FixedStageKey stages[kFixedStages];  // up to the first disabled colour operation
    uint8_t stageCount;
    uint8_t specularAdd;                 // SPECULARENABLE
    uint8_t fog;                         // kFogOff, kFogVertex, or the table mode + kFogTable
    uint8_t alphaFunc;                   // D3DCMPFUNC, ALWAYS when the test is off
    uint8_t srgbWrite;                   // SRGBWRITEENABLE: the result is encoded to sRGB

    bool operator==(const FixedFragmentKey& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};

// FixedFragmentKey::fog: per-pixel (table) modes are D3DFOGMODE + kFogTable.
constexpr uint8_t kFogOff = 0;
constexpr uint8_t kFogVertex = 1;
constexpr uint8_t kFogTable = 4;

static_assert(sizeof(FixedStageKey) == 13 && sizeof(FixedFragmentKey) == kFixedStages * 13 + 5,
              "fixed-function keys are compared as bytes: no padding");

// FNV-1a over the key's bytes.
template <typename Key>
struct FixedKeyHash {
    size_t operator()(const Key& key) const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&key);
        uint64_t hash = 1469598103934665603ull;
        for (size_t i = 0; i < sizeof key; ++i) {
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
        return size_t(hash);
    }
};

// What the vertex declaration feeds the fixed-function inputs.
struct FixedVertexInputs {
    bool pretransformed = false;
    bool normal = false;
    bool diffuse = false;
    bool specular = false;
    bool pointSize = false;
    uint8_t texCoordSize[kFixedStages] = {};  // components of each set, 0 when absent
    // Elements no fixed-function input reads (pretransformed vertices hand them on).
    uint8_t otherCount = 0;
    uint8_t otherUsage[kPassedElements] = {};
    uint8_t otherIndex[kPassedElements] = {};
};

struct RecordedState;

// The inputs of a declaration's elements (ended by D3DDECL_END).
FixedVertexInputs fixedInputsOf(const D3DVERTEXELEMENT9* elements);
// The keys of the recorded state. The vertex half writes every coordinate set
// when a pixel shader reads them; the fragment half samples the sets a
// vertex shader wrote by TEXCOORDINDEX.
FixedVertexKey fixedVertexKey(const RecordedState& state, const FixedVertexInputs& inputs, bool pixelShader);
FixedFragmentKey fixedFragmentKey(const RecordedState& state, bool vertexShader);

// The GLSL of each half. The halves speak through the built-in varyings
// (gl_FrontColor, gl_FrontSecondaryColor, gl_TexCoord[n], gl_FogFragCoord),
// as translated shaders do, so any vertex half links with any fragment half.
std::string fixedVertexSource(const FixedVertexKey& key);
std::string fixedFragmentSource(const FixedFragmentKey& key);

// Names the halves give their uniforms and attributes.
namespace fixed_names {
inline constexpr const char* kSampler = "ffp_sampler";  // ffp_sampler0 .. ffp_sampler7
inline constexpr const char* kTexCoordAttribute = "ffp_texcoord";  // ffp_texcoord0 ..
}  // namespace fixed_names

}  // namespace platform::d3d9
