// The fixed-function keys of the recorded state: what the vertex and the
// fragment half must do for the next draw.
#include "d3d9/device/RecordedState.h"
#include "d3d9/pipeline/FixedFunctionKey.h"
#include "d3d9/pipeline/Lighting.h"

namespace platform::d3d9 {

namespace {

// Components a declaration type gives a shader input.
uint8_t componentCount(BYTE type) {
    // The default covers the four-component types, such as D3DCOLOR, UBYTE4 and FLOAT4. UNUSED
    // gives 0, which fixedInputsOf takes as the sign to skip the element.
    switch (type) {
        case D3DDECLTYPE_FLOAT1: return 1;
        case D3DDECLTYPE_FLOAT2:
        case D3DDECLTYPE_SHORT2:
        case D3DDECLTYPE_SHORT2N:
        case D3DDECLTYPE_USHORT2N:
        case D3DDECLTYPE_FLOAT16_2: return 2;
        case D3DDECLTYPE_FLOAT3:
        case D3DDECLTYPE_UDEC3:
        case D3DDECLTYPE_DEC3N: return 3;
        case D3DDECLTYPE_UNUSED: return 0;
        default: return 4;
    }
}

// COLORVERTEX and the presence of either vertex colour are settled here, so the key carries a
// final source and needs no field for COLORVERTEX itself.
uint8_t colorSource(DWORD source, bool colorVertex, const FixedVertexInputs& inputs) {
    return materialColorSource(source, colorVertex, inputs.diffuse, inputs.specular);
}

uint8_t textureKind(IDirect3DBaseTexture9* texture) {
    if (texture == nullptr) {
        return kTextureNone;
    }
    switch (texture->GetType()) {
        case D3DRTYPE_CUBETEXTURE: return kTextureCube;
        case D3DRTYPE_VOLUMETEXTURE: return kTextureVolume;
        default: return kTexture2D;
    }
}

// Stages take part up to the first one whose colour operation is DISABLE.
int activeStages(const RecordedState& state) {
    // The raw state is tested, before operation() replaces unknown values, so only DISABLE itself
    // ends the chain. With MODULATE, ADD, DISABLE, MODULATE in stages 0 to 3 the count is 2, and
    // stage 3 leaves no trace in the fragment key.
    int count = 0;
    while (count < kFixedStages && state.stageStates[count][D3DTSS_COLOROP] != D3DTOP_DISABLE) {
        ++count;
    }
    return count;
}

// Keeps the source selector and the two modifier bits. Any other bit is dropped, as it would split
// one program into several keys.
uint8_t argument(DWORD arg) { return uint8_t(arg & (D3DTA_SELECTMASK | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)); }

// Valid operations run from DISABLE (1) to LERP (26). Values outside, such as 0 or 27, become
// MODULATE, and the range test comes before the cast so that a large value cannot wrap into
// another operation.
uint8_t operation(DWORD op) { return op >= D3DTOP_DISABLE && op <= D3DTOP_LERP ? uint8_t(op) : uint8_t(D3DTOP_MODULATE); }

}  // namespace

FixedVertexInputs fixedInputsOf(const D3DVERTEXELEMENT9* elements) {
    FixedVertexInputs inputs;
    // Stream 0xff marks D3DDECL_END. A null array yields the defaults: no inputs, not
    // pretransformed.
    for (const D3DVERTEXELEMENT9* e = elements; e != nullptr && e->Stream != 0xff; ++e) {
        const uint8_t size = componentCount(e->Type);
        if (size == 0) {
            continue;
        }
        switch (e->Usage) {
            case D3DDECLUSAGE_POSITIONT: inputs.pretransformed = e->UsageIndex == 0; break;
            case D3DDECLUSAGE_NORMAL: inputs.normal |= e->UsageIndex == 0; break;
            case D3DDECLUSAGE_PSIZE: inputs.pointSize |= e->UsageIndex == 0; break;
            case D3DDECLUSAGE_COLOR:
                inputs.diffuse |= e->UsageIndex == 0;
                inputs.specular |= e->UsageIndex == 1;
                break;
            case D3DDECLUSAGE_TEXCOORD:
                // Sets from 8 up have no stage to feed. The test also keeps the index inside
                // texCoordSize.
                if (e->UsageIndex < kFixedStages) {
                    inputs.texCoordSize[e->UsageIndex] = size;
                }
                break;
            default: break;
        }
        // NORMAL counts as other as well as setting the flag above, because a pretransformed
        // vertex has no lighting to use it and can only pass it on.
        const bool other = e->Usage != D3DDECLUSAGE_POSITIONT && e->Usage != D3DDECLUSAGE_POSITION &&
                           e->Usage != D3DDECLUSAGE_COLOR && e->Usage != D3DDECLUSAGE_TEXCOORD &&
                           e->Usage != D3DDECLUSAGE_PSIZE;
        // A fifth such element is dropped: there are only four locations to pass them through.
        // Declaration order decides which four stay.
        if (other && inputs.otherCount < kPassedElements) {
            inputs.otherUsage[inputs.otherCount] = e->Usage;
            inputs.otherIndex[inputs.otherCount++] = e->UsageIndex;
        }
    }
    return inputs;
}

FixedVertexKey fixedVertexKey(const RecordedState& state, const FixedVertexInputs& inputs, bool pixelShader) {
    const auto& rs = state.renderStates;
    // Value-initialised to zero, since keys are compared and hashed as bytes. Fields skipped below
    // then stay equal between states that need the same code.
    FixedVertexKey key{};
    key.pretransformed = inputs.pretransformed;
    // Blending 1..3 weights over world matrices 0..3; the other settings
    // (none, tweening, 0 weights) draw with world matrix 0.
    const DWORD blend = rs[D3DRS_VERTEXBLEND];
    key.vertexBlend = blend >= D3DVBF_1WEIGHTS && blend <= D3DVBF_3WEIGHTS && !inputs.pretransformed ? uint8_t(blend) : 0;
    key.hasNormal = inputs.normal;
    key.hasDiffuse = inputs.diffuse;
    key.hasSpecular = inputs.specular;
    key.hasPointSize = inputs.pointSize;
    for (int set = 0; set < kFixedStages; ++set) {
        key.texCoordSize[set] = inputs.texCoordSize[set];
    }

    // With lighting off, the lights, material sources and specular fields stay zero, so changing
    // them does not ask for another vertex half.
    key.lighting = rs[D3DRS_LIGHTING] && !inputs.pretransformed;
    if (key.lighting) {
        // Packs enabled lights without gaps: with lights 0 and 3 on and 1 off, light 3 takes slot
        // 1. FixedVertexUniforms::uploadLights walks the same container with the same test and
        // limit, and must go on doing so, or a light's values would meet the code for another
        // type.
        for (const auto& [index, recorded] : state.lights) {
            if (recorded.enabled && key.lightCount < kFixedLights) {
                DWORD type = recorded.light.Type;
                key.lightType[key.lightCount++] =
                    type == D3DLIGHT_POINT || type == D3DLIGHT_SPOT ? uint8_t(type) : uint8_t(D3DLIGHT_DIRECTIONAL);
            }
        }
        key.specular = rs[D3DRS_SPECULARENABLE] != FALSE;
        key.normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != FALSE;
        const bool colorVertex = rs[D3DRS_COLORVERTEX] != FALSE;
        key.diffuseSource = colorSource(rs[D3DRS_DIFFUSEMATERIALSOURCE], colorVertex, inputs);
        key.ambientSource = colorSource(rs[D3DRS_AMBIENTMATERIALSOURCE], colorVertex, inputs);
        key.specularSource = colorSource(rs[D3DRS_SPECULARMATERIALSOURCE], colorVertex, inputs);
        key.emissiveSource = colorSource(rs[D3DRS_EMISSIVEMATERIALSOURCE], colorVertex, inputs);
    }

    // Table fog takes precedence: vertexFog stays NONE when a table mode is set, and
    // fixedFragmentKey selects the per-pixel mode instead.
    if (rs[D3DRS_FOGENABLE] && rs[D3DRS_FOGTABLEMODE] == D3DFOG_NONE && rs[D3DRS_FOGVERTEXMODE] <= D3DFOG_LINEAR) {
        key.vertexFog = uint8_t(rs[D3DRS_FOGVERTEXMODE]);
        key.rangeFog = key.vertexFog != D3DFOG_NONE && rs[D3DRS_RANGEFOGENABLE] != FALSE;
    }

    // A pixel shader may read any coordinate set; the stages read their own.
    key.texCoordOutputs = uint8_t(pixelShader ? kFixedStages : activeStages(state));
    for (int s = 0; s < key.texCoordOutputs; ++s) {
        // The low word names a vertex set, the high word a generation mode. 0x00020001 gives set 1
        // and mode 2, camera-space position. A set number of 9 falls back to 0, a mode above
        // SPHEREMAP (4) to plain vertex coordinates.
        const DWORD index = state.stageStates[s][D3DTSS_TEXCOORDINDEX];
        const DWORD generation = index >> 16;
        key.texCoordIndex[s] = uint8_t(index & 0xffff) < kFixedStages ? uint8_t(index & 0xffff) : 0;
        key.texGen[s] = generation <= (D3DTSS_TCI_SPHEREMAP >> 16) && !inputs.pretransformed ? uint8_t(generation) : 0;
        // The mask strips D3DTTFF_PROJECTED (0x100), which concerns the fragment half alone.
        // COUNT3 | PROJECTED, 0x103, leaves 3.
        const DWORD count = state.stageStates[s][D3DTSS_TEXTURETRANSFORMFLAGS] & 0xff;
        // Pretransformed coordinates are never transformed.
        key.texTransform[s] = count <= D3DTTFF_COUNT4 && !inputs.pretransformed ? uint8_t(count) : 0;
    }

    // The viewer's place matters to the highlight only.
    key.localViewer = key.specular && rs[D3DRS_LOCALVIEWER] != FALSE;

    key.pointScale = rs[D3DRS_POINTSCALEENABLE] != FALSE && !inputs.pretransformed;
    // Six user planes, one bit each. Clearing CLIPPING turns them off together.
    key.clipPlanes = rs[D3DRS_CLIPPING] && !inputs.pretransformed ? uint8_t(rs[D3DRS_CLIPPLANEENABLE] & 0x3f) : 0;
    // Without a pixel shader nothing reads these elements, so they stay out of the key. A nonzero
    // passedCount also makes inputsOf give the normal's location to the first of them.
    if (inputs.pretransformed && pixelShader) {
        key.passedCount = inputs.otherCount;
        for (int i = 0; i < inputs.otherCount; ++i) {
            key.passedUsage[i] = inputs.otherUsage[i];
            key.passedIndex[i] = inputs.otherIndex[i];
        }
    }
    return key;
}

FixedFragmentKey fixedFragmentKey(const RecordedState& state, bool vertexShader) {
    const auto& rs = state.renderStates;
    FixedFragmentKey key{};
    key.stageCount = uint8_t(activeStages(state));
    for (int s = 0; s < key.stageCount; ++s) {
        const auto& ss = state.stageStates[s];
        // Stages past stageCount keep their zero bytes, so leftover settings behind a disabled
        // stage do not make a new key.
        FixedStageKey& stage = key.stages[s];
        stage.colorOp = operation(ss[D3DTSS_COLOROP]);
        stage.colorArg0 = argument(ss[D3DTSS_COLORARG0]);
        stage.colorArg1 = argument(ss[D3DTSS_COLORARG1]);
        stage.colorArg2 = argument(ss[D3DTSS_COLORARG2]);
        stage.alphaOp = operation(ss[D3DTSS_ALPHAOP]);
        stage.alphaArg0 = argument(ss[D3DTSS_ALPHAARG0]);
        stage.alphaArg1 = argument(ss[D3DTSS_ALPHAARG1]);
        stage.alphaArg2 = argument(ss[D3DTSS_ALPHAARG2]);
        stage.resultTemp = (ss[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP;
        stage.texture = textureKind(state.textures[s].get());
        // Without a texture there are no texels to decode, so the sampler's setting is ignored.
        stage.srgb = stage.texture != kTextureNone && state.samplerStates[s][D3DSAMP_SRGBTEXTURE] != FALSE;
        // Our vertex half writes stage s's coordinates to set s; a vertex
        // shader's sets are chosen by the index.
        const DWORD index = ss[D3DTSS_TEXCOORDINDEX] & 0xffff;
        stage.texCoord = uint8_t(vertexShader ? (index < kFixedStages ? index : 0) : s);
        const DWORD flags = ss[D3DTSS_TEXTURETRANSFORMFLAGS];
        const DWORD count = flags & 0xff;
        // A vertex shader's coordinates are divided by their w, whatever the count.
        const uint8_t divisor = vertexShader ? 4 : count >= 2 && count <= 4 ? uint8_t(count) : 0;
        // Zero means no division. 0x103 divides by component 3 after our vertex half, but by
        // component 4 after a vertex shader; PROJECTED with a count of 0 or 1 divides only after a
        // vertex shader.
        stage.projected = (flags & D3DTTFF_PROJECTED) ? divisor : 0;
    }
    key.specularAdd = rs[D3DRS_SPECULARENABLE] != FALSE;
    if (rs[D3DRS_FOGENABLE]) {
        const DWORD table = rs[D3DRS_FOGTABLEMODE];
        // Table modes 1 to 3 become 5 to 7, clear of kFogVertex (1). With no table mode, or an
        // unknown one, the fragment half uses the fog factor from the vertex stage.
        key.fog = table != D3DFOG_NONE && table <= D3DFOG_LINEAR ? uint8_t(kFogTable + table) : kFogVertex;
    }
    // A disabled test is stored as ALWAYS, so the stored function does not split keys while the
    // test is off. The reference value is a uniform.
    key.alphaFunc = rs[D3DRS_ALPHATESTENABLE] ? uint8_t(rs[D3DRS_ALPHAFUNC]) : uint8_t(D3DCMP_ALWAYS);
    key.srgbWrite = rs[D3DRS_SRGBWRITEENABLE] != FALSE;
    return key;
}

}  // namespace platform::d3d9
