// Everything a Direct3D 9 device records between draws, in one place: the
// setters write it, the Get* calls read it, state blocks capture and apply
// groups of it, and drawing turns it into GL state and uniforms.
//
// Each group carries a version that goes up whenever something in the group
// changes (never for a value set to what it already was), so whoever keeps
// derived GL state or uploaded uniforms compares versions and redoes only
// what changed. Versions start at 1; 0 means "never seen" to a consumer.
//
// Groups of other rooms (shaders, fixed function, resources) are added below
// their own marked headings (platform-internal).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>

#include "d3d9.h"
#include "d3d9/device/ComRef.h"

namespace platform::d3d9 {

using Version = uint64_t;

// Stores a plain record (no references inside) in slot and bumps version
// when it differs bytewise; answers whether it changed.
template <typename T>
bool recordValue(T& slot, const T& value, Version& version) {
    if (std::memcmp(&slot, &value, sizeof(T)) == 0) {
        return false;
    }
    std::memcpy(&slot, &value, sizeof(T));
    ++version;
    return true;
}

// A light as SetLight gave it, and whether LightEnable turned it on.
struct RecordedLight {
    D3DLIGHT9 light{};
    bool enabled = false;
};

// One vertex stream: the buffer, where its vertices start, their stride and
// the SetStreamSourceFreq setting (1, or D3DSTREAMSOURCE_* | count).
struct StreamSource {
    ComRef<IDirect3DVertexBuffer9> buffer;
    UINT offset = 0;
    UINT stride = 0;
    UINT frequency = 1;
};

// Float, integer and boolean constants of one shader stage, each kind with
// its own version.
template <UINT FloatCount>
struct ShaderConstants {
    std::array<std::array<float, 4>, FloatCount> floats{};
    std::array<std::array<int, 4>, 16> ints{};
    std::array<BOOL, 16> bools{};
    Version floatVersion = 1;
    Version intVersion = 1;
    Version boolVersion = 1;
};

struct RecordedState {
    // Sizes of the record; the Set* calls refuse indexes outside them.
    static constexpr DWORD kRenderStates = 256;
    static constexpr DWORD kPixelSamplers = 16;
    static constexpr DWORD kVertexSamplers = 4;  // D3DVERTEXTEXTURESAMPLER0..3
    static constexpr DWORD kSamplers = kPixelSamplers + kVertexSamplers;
    static constexpr DWORD kSamplerStates = 14;
    static constexpr DWORD kTextureStages = 8;
    static constexpr DWORD kStageStates = 33;
    static constexpr DWORD kWorldMatrices = 256;
    static constexpr DWORD kTextureMatrices = 8;
    static constexpr DWORD kClipPlanes = 6;
    static constexpr DWORD kStreams = 16;
    static constexpr UINT kVertexFloatConstants = 256;
    static constexpr UINT kPixelFloatConstants = 224;
    static constexpr UINT kIntConstants = 16;
    static constexpr UINT kBoolConstants = 16;

    // The index into samplers/textures of a SetTexture/SetSamplerState
    // number (0..15, D3DVERTEXTEXTURESAMPLER0..3), or kSamplers when it is none.
    static DWORD samplerSlot(DWORD sampler) {
        if (sampler < kPixelSamplers) {
            return sampler;
        }
        if (sampler >= D3DVERTEXTEXTURESAMPLER0 && sampler <= D3DVERTEXTEXTURESAMPLER3) {
            return kPixelSamplers + (sampler - D3DVERTEXTEXTURESAMPLER0);
        }
        return kSamplers;
    }

    // Direct3D 9's defaults for a device with these presentation parameters.
    void reset(const D3DPRESENT_PARAMETERS& presentation);

    // ---- Render states (D3DRS_*) ----
    std::array<DWORD, kRenderStates> renderStates{};
    Version renderStateVersion = 1;

    // ---- Samplers (D3DSAMP_*) and their textures ----
    std::array<std::array<DWORD, kSamplerStates>, kSamplers> samplerStates{};
    Version samplerVersion = 1;
    std::array<ComRef<IDirect3DBaseTexture9>, kSamplers> textures{};
    Version textureVersion = 1;

    // ---- Texture stages (D3DTSS_*) ----
    std::array<std::array<DWORD, kStageStates>, kTextureStages> stageStates{};
    Version stageVersion = 1;

    // ---- Transforms ----
    std::array<D3DMATRIX, kWorldMatrices> world{};
    D3DMATRIX view{};
    D3DMATRIX projection{};
    std::array<D3DMATRIX, kTextureMatrices> texture{};
    Version transformVersion = 1;

    // ---- Viewport and scissor rectangle ----
    D3DVIEWPORT9 viewport{};
    Version viewportVersion = 1;
    RECT scissor{};
    Version scissorVersion = 1;

    // ---- Lighting: lights by index, the material ----
    std::map<DWORD, RecordedLight> lights;
    Version lightVersion = 1;
    D3DMATERIAL9 material{};
    Version materialVersion = 1;

    // ---- User clip planes (a, b, c, d) ----
    std::array<std::array<float, 4>, kClipPlanes> clipPlanes{};
    Version clipPlaneVersion = 1;

    // ---- Vertex input: streams, indices, declaration or FVF ----
    std::array<StreamSource, kStreams> streams{};
    Version streamVersion = 1;
    ComRef<IDirect3DIndexBuffer9> indices;
    Version indexVersion = 1;
    // SetFVF sets both: fvf and the declaration made from it. SetVertexDeclaration
    // sets the declaration and fvf 0.
    ComRef<IDirect3DVertexDeclaration9> declaration;
    DWORD fvf = 0;
    Version declarationVersion = 1;

    // ---- Shaders and their constants ----
    ComRef<IDirect3DVertexShader9> vertexShader;
    ComRef<IDirect3DPixelShader9> pixelShader;
    Version shaderVersion = 1;
    ShaderConstants<kVertexFloatConstants> vertexConstants;
    ShaderConstants<kPixelFloatConstants> pixelConstants;

    // ---- Recorded only: N-patches, vertex processing, clip status, palette ----
    float nPatchSegments = 0.0f;
    BOOL softwareVertexProcessing = FALSE;
    D3DCLIPSTATUS9 clipStatus{};
    UINT currentTexturePalette = 0;

    // The default light LightEnable gives an index never set: white,
    // directional, shining along +z.
    static D3DLIGHT9 defaultLight();
};

// The identity matrix.
D3DMATRIX identityMatrix();
// a * b, Direct3D's row-vector order.
D3DMATRIX multiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b);

// The far end of the depth range a viewport gives GL: MaxZ, or for a
// viewport whose MaxZ is not above its MinZ a sliver above MinZ, as
// Direct3D 9 maps such a viewport (never below MinZ).
inline float depthRangeFar(const D3DVIEWPORT9& viewport) {
    return viewport.MaxZ > viewport.MinZ ? viewport.MaxZ : viewport.MinZ + 0.001f;
}

// A float state value's bits as the DWORD SetRenderState takes, and back.
DWORD floatBits(float value);
float bitsFloat(DWORD bits);

}  // namespace platform::d3d9
