/*
 * Remembers a chosen part of the device's recorded state and puts it back on request. A mask says
 * which entries belong to a block: it comes either from a block type (everything, the pixel half
 * or the vertex half) or from comparing a record made during recording with marker values and with
 * the state before it. For the second way the record has to be marked before the first Set* call
 * and examined after the last. Capture then refreshes the masked entries from the device's record,
 * while Apply replays them through the device's own Set* calls. Both are refused without a device
 * or while recording is under way.
 */
#include "d3d9/device/StateBlock.h"

#include <cstring>

#include "d3d9/device/Device.h"

namespace platform::d3d9 {

namespace {

// The render states of each half, as Direct3D 9 divides them.
constexpr D3DRENDERSTATETYPE kPixelRenderStates[] = {
    D3DRS_ZENABLE,
    D3DRS_FILLMODE,
    D3DRS_SHADEMODE,
    D3DRS_ZWRITEENABLE,
    D3DRS_ALPHATESTENABLE,
    D3DRS_LASTPIXEL,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_ZFUNC,
    D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC,
    D3DRS_DITHERENABLE,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_FOGSTART,
    D3DRS_FOGEND,
    D3DRS_FOGDENSITY,
    D3DRS_STENCILENABLE,
    D3DRS_STENCILFAIL,
    D3DRS_STENCILZFAIL,
    D3DRS_STENCILPASS,
    D3DRS_STENCILFUNC,
    D3DRS_STENCILREF,
    D3DRS_STENCILMASK,
    D3DRS_STENCILWRITEMASK,
    D3DRS_TEXTUREFACTOR,
    D3DRS_WRAP0,
    D3DRS_WRAP1,
    D3DRS_WRAP2,
    D3DRS_WRAP3,
    D3DRS_WRAP4,
    D3DRS_WRAP5,
    D3DRS_WRAP6,
    D3DRS_WRAP7,
    D3DRS_COLORWRITEENABLE,
    D3DRS_BLENDOP,
    D3DRS_SCISSORTESTENABLE,
    D3DRS_SLOPESCALEDEPTHBIAS,
    D3DRS_ANTIALIASEDLINEENABLE,
    D3DRS_TWOSIDEDSTENCILMODE,
    D3DRS_CCW_STENCILFAIL,
    D3DRS_CCW_STENCILZFAIL,
    D3DRS_CCW_STENCILPASS,
    D3DRS_CCW_STENCILFUNC,
    D3DRS_COLORWRITEENABLE1,
    D3DRS_COLORWRITEENABLE2,
    D3DRS_COLORWRITEENABLE3,
    D3DRS_BLENDFACTOR,
    D3DRS_SRGBWRITEENABLE,
    D3DRS_DEPTHBIAS,
    D3DRS_WRAP8,
    D3DRS_WRAP9,
    D3DRS_WRAP10,
    D3DRS_WRAP11,
    D3DRS_WRAP12,
    D3DRS_WRAP13,
    D3DRS_WRAP14,
    D3DRS_WRAP15,
    D3DRS_SEPARATEALPHABLENDENABLE,
    D3DRS_SRCBLENDALPHA,
    D3DRS_DESTBLENDALPHA,
    D3DRS_BLENDOPALPHA,
};
// The halves overlap: D3DRS_SHADEMODE, D3DRS_FOGSTART, D3DRS_FOGEND and D3DRS_FOGDENSITY stand in
// both lists. A mask built from both simply sets those bits twice.
constexpr D3DRENDERSTATETYPE kVertexRenderStates[] = {
    D3DRS_CULLMODE,
    D3DRS_FOGENABLE,
    D3DRS_FOGCOLOR,
    D3DRS_FOGTABLEMODE,
    D3DRS_FOGSTART,
    D3DRS_FOGEND,
    D3DRS_FOGDENSITY,
    D3DRS_RANGEFOGENABLE,
    D3DRS_AMBIENT,
    D3DRS_COLORVERTEX,
    D3DRS_FOGVERTEXMODE,
    D3DRS_CLIPPING,
    D3DRS_LIGHTING,
    D3DRS_LOCALVIEWER,
    D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_VERTEXBLEND,
    D3DRS_CLIPPLANEENABLE,
    D3DRS_POINTSIZE,
    D3DRS_POINTSIZE_MIN,
    D3DRS_POINTSPRITEENABLE,
    D3DRS_POINTSCALEENABLE,
    D3DRS_POINTSCALE_A,
    D3DRS_POINTSCALE_B,
    D3DRS_POINTSCALE_C,
    D3DRS_MULTISAMPLEANTIALIAS,
    D3DRS_MULTISAMPLEMASK,
    D3DRS_PATCHEDGESTYLE,
    D3DRS_POINTSIZE_MAX,
    D3DRS_INDEXEDVERTEXBLENDENABLE,
    D3DRS_TWEENFACTOR,
    D3DRS_POSITIONDEGREE,
    D3DRS_NORMALDEGREE,
    D3DRS_MINTESSELLATIONLEVEL,
    D3DRS_MAXTESSELLATIONLEVEL,
    D3DRS_ADAPTIVETESS_X,
    D3DRS_ADAPTIVETESS_Y,
    D3DRS_ADAPTIVETESS_Z,
    D3DRS_ADAPTIVETESS_W,
    D3DRS_ENABLEADAPTIVETESSELLATION,
    D3DRS_NORMALIZENORMALS,
    D3DRS_SPECULARENABLE,
    D3DRS_SHADEMODE,
};

// A value no Set* call gives, so that every call during recording changes
// the record.
constexpr DWORD kUnset = 0xbaadf00du;

// Fills a value with 0xff bytes as its "not set" mark; in a float that pattern is a NaN. T must be
// plain data: overwriting a ComRef this way would destroy its pointer, which is why streams are
// marked field by field and references not at all.
template <typename T>
void poison(T& value) {
    std::memset(&value, 0xff, sizeof value);
}

// Compares bytes, not numbers. The poison pattern in a float is a NaN, which is unequal even to
// itself under !=, so a numeric comparison would report every untouched float as changed.
template <typename T>
bool differs(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) != 0;
}

// The inverse of RecordedState::samplerSlot, for handing a slot back to the Set* calls. Slots 0 to
// 15 are their own numbers; slot 17 becomes D3DVERTEXTEXTURESAMPLER0 + 1.
DWORD samplerNumber(DWORD slot) {
    return slot < RecordedState::kPixelSamplers ? slot
                                                : D3DVERTEXTEXTURESAMPLER0 + (slot - RecordedState::kPixelSamplers);
}

template <size_t N>
void setAll(std::bitset<N>& bits) {
    bits.set();
}

// Copies the entries named by the mask and leaves the rest of the target as it was. It does not
// touch the versions, so it suits a block's private values; written into the device's live record
// this way, a change would go unnoticed by whoever compares versions.
void copyMasked(const StateMask& mask, const RecordedState& from, RecordedState& to) {
    for (DWORD i = 0; i < RecordedState::kRenderStates; ++i) {
        if (mask.renderStates[i]) {
            to.renderStates[i] = from.renderStates[i];
        }
    }
    for (DWORD s = 0; s < RecordedState::kSamplers; ++s) {
        for (DWORD i = 0; i < RecordedState::kSamplerStates; ++i) {
            if (mask.samplerStates[s][i]) {
                to.samplerStates[s][i] = from.samplerStates[s][i];
            }
        }
        if (mask.textures[s]) {
            to.textures[s] = from.textures[s];
        }
    }
    for (DWORD t = 0; t < RecordedState::kTextureStages; ++t) {
        for (DWORD i = 0; i < RecordedState::kStageStates; ++i) {
            if (mask.stageStates[t][i]) {
                to.stageStates[t][i] = from.stageStates[t][i];
            }
        }
    }
    for (DWORD i = 0; i < RecordedState::kWorldMatrices; ++i) {
        if (mask.world[i]) {
            to.world[i] = from.world[i];
        }
    }
    for (DWORD i = 0; i < RecordedState::kTextureMatrices; ++i) {
        if (mask.textureMatrices[i]) {
            to.texture[i] = from.texture[i];
        }
    }
    if (mask.view)
        to.view = from.view;
    if (mask.projection)
        to.projection = from.projection;
    if (mask.viewport)
        to.viewport = from.viewport;
    if (mask.scissor)
        to.scissor = from.scissor;
    if (mask.material)
        to.material = from.material;
    // Replaces the whole map, so lights that the source no longer has vanish from the target too.
    // ofType asks for this; recordedMask names single indexes instead.
    if (mask.allLights) {
        to.lights = from.lights;
    }
    for (DWORD index : mask.lights) {
        auto found = from.lights.find(index);
        if (found != from.lights.end()) {
            to.lights[index] = found->second;
        } else {
            // The source has no such light, so an older copy must not linger in the target, where
            // Apply would bring it back.
            to.lights.erase(index);
        }
    }
    for (DWORD i = 0; i < RecordedState::kClipPlanes; ++i) {
        if (mask.clipPlanes[i]) {
            to.clipPlanes[i] = from.clipPlanes[i];
        }
    }
    for (DWORD i = 0; i < RecordedState::kStreams; ++i) {
        if (mask.streams[i]) {
            // Copied field by field because the frequency has its own mask bit: a vertex state
            // block holds the frequencies without the buffers.
            to.streams[i].buffer = from.streams[i].buffer;
            to.streams[i].offset = from.streams[i].offset;
            to.streams[i].stride = from.streams[i].stride;
        }
        if (mask.frequencies[i]) {
            to.streams[i].frequency = from.streams[i].frequency;
        }
    }
    if (mask.indices)
        to.indices = from.indices;
    if (mask.declaration) {
        // These two travel together, because Apply looks at fvf to decide which of the two calls
        // restores the vertex layout.
        to.declaration = from.declaration;
        to.fvf = from.fvf;
    }
    if (mask.vertexShader)
        to.vertexShader = from.vertexShader;
    if (mask.pixelShader)
        to.pixelShader = from.pixelShader;
    if (mask.nPatch)
        to.nPatchSegments = from.nPatchSegments;
    for (UINT i = 0; i < RecordedState::kVertexFloatConstants; ++i) {
        if (mask.vertexFloats[i])
            to.vertexConstants.floats[i] = from.vertexConstants.floats[i];
    }
    for (UINT i = 0; i < RecordedState::kPixelFloatConstants; ++i) {
        if (mask.pixelFloats[i])
            to.pixelConstants.floats[i] = from.pixelConstants.floats[i];
    }
    for (UINT i = 0; i < RecordedState::kIntConstants; ++i) {
        if (mask.vertexInts[i])
            to.vertexConstants.ints[i] = from.vertexConstants.ints[i];
        if (mask.pixelInts[i])
            to.pixelConstants.ints[i] = from.pixelConstants.ints[i];
    }
    for (UINT i = 0; i < RecordedState::kBoolConstants; ++i) {
        if (mask.vertexBools[i])
            to.vertexConstants.bools[i] = from.vertexConstants.bools[i];
        if (mask.pixelBools[i])
            to.pixelConstants.bools[i] = from.pixelConstants.bools[i];
    }
}

}  // namespace

// Builds the mask for a predefined block type. D3DSBT_ALL runs through all three branches: the
// first adds what belongs to neither half, such as textures, transforms and stream buffers, and
// the other two add the halves. A type that is none of the three yields a mask with nothing added.
StateMask StateMask::ofType(D3DSTATEBLOCKTYPE type) {
    StateMask mask;
    const bool all = type == D3DSBT_ALL;
    const bool pixel = all || type == D3DSBT_PIXELSTATE;
    const bool vertex = all || type == D3DSBT_VERTEXSTATE;
    if (all) {
        setAll(mask.renderStates);
        setAll(mask.textures);
        setAll(mask.world);
        setAll(mask.textureMatrices);
        setAll(mask.clipPlanes);
        setAll(mask.streams);
        mask.view = mask.projection = mask.viewport = mask.scissor = mask.material = mask.indices = true;
    }
    if (pixel) {
        for (D3DRENDERSTATETYPE state : kPixelRenderStates) {
            mask.renderStates[state] = true;
        }
        for (auto& sampler : mask.samplerStates) {
            // Sets the whole row and then takes back the one state that belongs to the vertex
            // half. For D3DSBT_PIXELSTATE all is false, so D3DSAMP_DMAPOFFSET ends up clear; for
            // D3DSBT_ALL it stays set.
            sampler.set();
            sampler[D3DSAMP_DMAPOFFSET] = all;
        }
        for (auto& stage : mask.stageStates) {
            stage.set();
            // The same pattern for texture stages: these two states are left to the vertex half
            // unless the block takes everything.
            stage[D3DTSS_TEXCOORDINDEX] = stage[D3DTSS_TEXTURETRANSFORMFLAGS] = all;
        }
        mask.pixelShader = true;
        setAll(mask.pixelFloats);
        setAll(mask.pixelInts);
        setAll(mask.pixelBools);
    }
    if (vertex) {
        for (D3DRENDERSTATETYPE state : kVertexRenderStates) {
            mask.renderStates[state] = true;
        }
        for (auto& sampler : mask.samplerStates) {
            // Sets single bits without clearing the row, so what the pixel branch set before it
            // survives for D3DSBT_ALL.
            sampler[D3DSAMP_DMAPOFFSET] = true;
        }
        for (auto& stage : mask.stageStates) {
            stage[D3DTSS_TEXCOORDINDEX] = stage[D3DTSS_TEXTURETRANSFORMFLAGS] = true;
        }
        mask.allLights = mask.vertexShader = mask.declaration = mask.nPatch = true;
        setAll(mask.frequencies);
        setAll(mask.vertexFloats);
        setAll(mask.vertexInts);
        setAll(mask.vertexBools);
    }
    return mask;
}

// Prepares a record for recording by giving its plain values a mark that recordedMask can later
// tell from a set value. Textures, buffers, the declaration and shaders keep what they hold, since
// a reference has no such mark. Versions stay as they are. Software vertex processing, clip status
// and the palette are not marked, as no mask covers them.
void markForRecording(RecordedState& state) {
    for (auto& value : state.renderStates) value = kUnset;
    for (auto& sampler : state.samplerStates) sampler.fill(kUnset);
    for (auto& stage : state.stageStates) stage.fill(kUnset);
    poison(state.world);
    poison(state.view);
    poison(state.projection);
    poison(state.texture);
    poison(state.viewport);
    poison(state.scissor);
    poison(state.material);
    // An empty map is the mark for lights: whatever index is present afterwards was put there
    // during recording.
    state.lights.clear();
    poison(state.clipPlanes);
    for (StreamSource& stream : state.streams) {
        // The buffer in the same struct is a reference and has to stay intact.
        stream.offset = stream.stride = stream.frequency = kUnset;
    }
    state.fvf = kUnset;
    poison(state.vertexConstants.floats);
    poison(state.vertexConstants.ints);
    poison(state.vertexConstants.bools);
    poison(state.pixelConstants.floats);
    poison(state.pixelConstants.ints);
    poison(state.pixelConstants.bools);
    poison(state.nPatchSegments);
}

// Finds out what was set during recording. Plain values count as set when they no longer carry
// their mark; references count when they point to something other than in before. That works only
// if the recorded state started out with the same references as before and went through
// markForRecording.
StateMask recordedMask(const RecordedState& recorded, const RecordedState& before) {
    RecordedState untouched;
    // Marking a second record with the same function gives the byte patterns to compare with, so
    // the two cannot drift apart when the marking changes.
    markForRecording(untouched);
    StateMask mask;
    for (DWORD i = 0; i < RecordedState::kRenderStates; ++i) {
        mask.renderStates[i] = recorded.renderStates[i] != kUnset;
    }
    for (DWORD s = 0; s < RecordedState::kSamplers; ++s) {
        for (DWORD i = 0; i < RecordedState::kSamplerStates; ++i) {
            mask.samplerStates[s][i] = recorded.samplerStates[s][i] != kUnset;
        }
        mask.textures[s] = recorded.textures[s].get() != before.textures[s].get();
    }
    for (DWORD t = 0; t < RecordedState::kTextureStages; ++t) {
        for (DWORD i = 0; i < RecordedState::kStageStates; ++i) {
            mask.stageStates[t][i] = recorded.stageStates[t][i] != kUnset;
        }
    }
    for (DWORD i = 0; i < RecordedState::kWorldMatrices; ++i) {
        mask.world[i] = differs(recorded.world[i], untouched.world[i]);
    }
    for (DWORD i = 0; i < RecordedState::kTextureMatrices; ++i) {
        mask.textureMatrices[i] = differs(recorded.texture[i], untouched.texture[i]);
    }
    mask.view = differs(recorded.view, untouched.view);
    mask.projection = differs(recorded.projection, untouched.projection);
    mask.viewport = differs(recorded.viewport, untouched.viewport);
    mask.scissor = differs(recorded.scissor, untouched.scissor);
    mask.material = differs(recorded.material, untouched.material);
    // The map was emptied when recording began, so each index in it belongs to the block, whether
    // its light is enabled or not.
    for (const auto& [index, light] : recorded.lights) {
        mask.lights.insert(index);
    }
    for (DWORD i = 0; i < RecordedState::kClipPlanes; ++i) {
        mask.clipPlanes[i] = differs(recorded.clipPlanes[i], untouched.clipPlanes[i]);
    }
    for (DWORD i = 0; i < RecordedState::kStreams; ++i) {
        const StreamSource& stream = recorded.streams[i];
        // Any one of the three is enough. Offset and stride carry marks, so setting the same
        // buffer again with real values for them is still noticed, though its pointer has not
        // changed.
        mask.streams[i] =
            stream.offset != kUnset || stream.stride != kUnset || stream.buffer.get() != before.streams[i].buffer.get();
        mask.frequencies[i] = stream.frequency != kUnset;
    }
    mask.indices = recorded.indices.get() != before.indices.get();
    // SetVertexDeclaration writes fvf 0, which also differs from the mark, so either call is
    // noticed even when the declaration pointer stays the same.
    mask.declaration = recorded.fvf != kUnset || recorded.declaration.get() != before.declaration.get();
    mask.vertexShader = recorded.vertexShader.get() != before.vertexShader.get();
    mask.pixelShader = recorded.pixelShader.get() != before.pixelShader.get();
    mask.nPatch = differs(recorded.nPatchSegments, untouched.nPatchSegments);
    for (UINT i = 0; i < RecordedState::kVertexFloatConstants; ++i) {
        mask.vertexFloats[i] = differs(recorded.vertexConstants.floats[i], untouched.vertexConstants.floats[i]);
    }
    for (UINT i = 0; i < RecordedState::kPixelFloatConstants; ++i) {
        mask.pixelFloats[i] = differs(recorded.pixelConstants.floats[i], untouched.pixelConstants.floats[i]);
    }
    for (UINT i = 0; i < RecordedState::kIntConstants; ++i) {
        mask.vertexInts[i] = differs(recorded.vertexConstants.ints[i], untouched.vertexConstants.ints[i]);
        mask.pixelInts[i] = differs(recorded.pixelConstants.ints[i], untouched.pixelConstants.ints[i]);
    }
    for (UINT i = 0; i < RecordedState::kBoolConstants; ++i) {
        mask.vertexBools[i] = differs(recorded.vertexConstants.bools[i], untouched.vertexConstants.bools[i]);
        mask.pixelBools[i] = differs(recorded.pixelConstants.bools[i], untouched.pixelConstants.bools[i]);
    }
    return mask;
}

// Takes a full copy of the record, so the block has values to apply even before the first Capture.
// Entries outside the mask are copied too but are not used. Registering with the device comes
// last, once the members are complete.
StateBlock::StateBlock(Device* owner, const StateMask& stateMask, const RecordedState& recorded)
    : device(owner), mask(stateMask), values(recorded) {
    device->adopt(this);
}

StateBlock::~StateBlock() {
    // A block whose device pointer is already null has nobody to sign off from.
    if (device != nullptr) {
        device->forget(this);
    }
}

HRESULT StateBlock::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (riid == IID_IUnknown || riid == IID_IDirect3DStateBlock9) {
        // The caller receives a counted reference of its own and must release it.
        AddRef();
        *object = static_cast<IDirect3DStateBlock9*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG StateBlock::Release() {
    // The count is kept in a local, because the member is gone once the object has deleted itself.
    ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT StateBlock::GetDevice(IDirect3DDevice9** out) {
    if (out == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Adds a reference on the caller's behalf, as COM expects of a returned interface.
    device->AddRef();
    *out = device;
    return D3D_OK;
}

// Refreshes the values from the device's current state. The mask stays as it was made, so a block
// keeps covering the same entries however often it is captured.
HRESULT StateBlock::Capture() {
    if (device == nullptr || device->recordingStateBlock()) {
        return D3DERR_INVALIDCALL;
    }
    copyMasked(mask, device->recorded(), values);
    return D3D_OK;
}

// Replays the masked values through the public Set* calls instead of copying them into the
// device's record, so that the setters do their own work for each value, such as counting up the
// versions that drawing relies on.
HRESULT StateBlock::Apply() {
    if (device == nullptr || device->recordingStateBlock()) {
        return D3DERR_INVALIDCALL;
    }
    IDirect3DDevice9* d = device;
    for (DWORD i = 0; i < RecordedState::kRenderStates; ++i) {
        if (mask.renderStates[i]) {
            d->SetRenderState(D3DRENDERSTATETYPE(i), values.renderStates[i]);
        }
    }
    for (DWORD s = 0; s < RecordedState::kSamplers; ++s) {
        // Starts at 1 because D3DSAMPLERSTATETYPE has no member 0, while ofType sets the whole row
        // of bits, including bit 0.
        for (DWORD i = 1; i < RecordedState::kSamplerStates; ++i) {
            if (mask.samplerStates[s][i]) {
                d->SetSamplerState(samplerNumber(s), D3DSAMPLERSTATETYPE(i), values.samplerStates[s][i]);
            }
        }
        if (mask.textures[s]) {
            d->SetTexture(samplerNumber(s), values.textures[s].get());
        }
    }
    for (DWORD t = 0; t < RecordedState::kTextureStages; ++t) {
        // Stage states start at 1 too: D3DTSS_COLOROP is the first.
        for (DWORD i = 1; i < RecordedState::kStageStates; ++i) {
            if (mask.stageStates[t][i]) {
                d->SetTextureStageState(t, D3DTEXTURESTAGESTATETYPE(i), values.stageStates[t][i]);
            }
        }
    }
    for (DWORD i = 0; i < RecordedState::kWorldMatrices; ++i) {
        if (mask.world[i]) {
            d->SetTransform(D3DTS_WORLDMATRIX(i), &values.world[i]);
        }
    }
    for (DWORD i = 0; i < RecordedState::kTextureMatrices; ++i) {
        if (mask.textureMatrices[i]) {
            // Texture matrices have consecutive numbers, so index 3 becomes D3DTS_TEXTURE3.
            d->SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + i), &values.texture[i]);
        }
    }
    if (mask.view)
        d->SetTransform(D3DTS_VIEW, &values.view);
    if (mask.projection)
        d->SetTransform(D3DTS_PROJECTION, &values.projection);
    if (mask.viewport)
        d->SetViewport(&values.viewport);
    if (mask.scissor)
        d->SetScissorRect(&values.scissor);
    if (mask.material)
        d->SetMaterial(&values.material);
    // Walks the stored lights, not the mask, so an index that Capture erased is passed over and
    // the device's light there is left alone.
    for (const auto& [index, light] : values.lights) {
        if (mask.allLights || mask.lights.count(index) != 0) {
            // Set before it is enabled, so that LightEnable finds this light instead of supplying
            // the default one for an index never set.
            d->SetLight(index, &light.light);
            d->LightEnable(index, light.enabled);
        }
    }
    for (DWORD i = 0; i < RecordedState::kClipPlanes; ++i) {
        if (mask.clipPlanes[i]) {
            d->SetClipPlane(i, values.clipPlanes[i].data());
        }
    }
    if (mask.declaration) {
        // A non-zero fvf means the layout came from SetFVF, and repeating that call restores both
        // the code and the declaration made from it. SetVertexDeclaration alone would leave fvf at
        // 0, and GetFVF would then no longer report the code.
        if (values.fvf != 0) {
            d->SetFVF(values.fvf);
        } else {
            d->SetVertexDeclaration(values.declaration.get());
        }
    }
    for (DWORD i = 0; i < RecordedState::kStreams; ++i) {
        if (mask.streams[i]) {
            d->SetStreamSource(i, values.streams[i].buffer.get(), values.streams[i].offset, values.streams[i].stride);
        }
        // Tested apart from the buffer, since a vertex state block carries only this part of a
        // stream.
        if (mask.frequencies[i]) {
            d->SetStreamSourceFreq(i, values.streams[i].frequency);
        }
    }
    if (mask.indices)
        d->SetIndices(values.indices.get());
    if (mask.vertexShader)
        d->SetVertexShader(values.vertexShader.get());
    if (mask.pixelShader)
        d->SetPixelShader(values.pixelShader.get());
    if (mask.nPatch)
        d->SetNPatchMode(values.nPatchSegments);
    for (UINT i = 0; i < RecordedState::kVertexFloatConstants; ++i) {
        // The last argument counts registers, not floats: each call sends one register of four
        // floats, so gaps in the mask leave the registers between them untouched.
        if (mask.vertexFloats[i])
            d->SetVertexShaderConstantF(i, values.vertexConstants.floats[i].data(), 1);
    }
    for (UINT i = 0; i < RecordedState::kPixelFloatConstants; ++i) {
        if (mask.pixelFloats[i])
            d->SetPixelShaderConstantF(i, values.pixelConstants.floats[i].data(), 1);
    }
    for (UINT i = 0; i < RecordedState::kIntConstants; ++i) {
        if (mask.vertexInts[i])
            d->SetVertexShaderConstantI(i, values.vertexConstants.ints[i].data(), 1);
        if (mask.pixelInts[i])
            d->SetPixelShaderConstantI(i, values.pixelConstants.ints[i].data(), 1);
    }
    for (UINT i = 0; i < RecordedState::kBoolConstants; ++i) {
        // A boolean register is a single BOOL, so its address is passed directly, without the
        // data() the four-part constants need.
        if (mask.vertexBools[i])
            d->SetVertexShaderConstantB(i, &values.vertexConstants.bools[i], 1);
        if (mask.pixelBools[i])
            d->SetPixelShaderConstantB(i, &values.pixelConstants.bools[i], 1);
    }
    return D3D_OK;
}

}  // namespace platform::d3d9
