// Recording Direct3D states and turning them into GL state when a batch is drawn.
#include <algorithm>
#include <cstring>

#include "d3d9/device/Device.h"
#include "d3d9/device/NotImplemented.h"
#include "d3d9/resources/Texture.h"
#include "d3d9/shaders/ShaderObject.h"

namespace platform::d3d9 {


// The processing mode is set after the reset so that it follows how the device was created,
// whatever the reset left there. Every dirty bit is then raised, so the next applyState sends
// everything to GL again.
void Device::resetStates() {
    state.reset(presentation);
    state.softwareVertexProcessing = softwareOnly();
    changed(kDirtyAll);
}

// ---- Viewport and transforms ----

// A viewport may be larger than the target or reach past it: drawing is
// clipped to the target, as Direct3D 9 does.
HRESULT Device::SetViewport(const D3DVIEWPORT9* next) {
    // The depth tests are written as a negated range so that NaN, which fails every comparison, is
    // refused too. X and Y may reach 32767 and the sizes 32768; their sum is not compared with the
    // target.
    if (next == nullptr || next->Width == 0 || next->Height == 0 || next->X > 0x7fff || next->Y > 0x7fff ||
        next->Width > 0x8000 || next->Height > 0x8000 || !(next->MinZ >= 0.0f && next->MinZ <= 1.0f) ||
        !(next->MaxZ >= 0.0f && next->MaxZ <= 1.0f)) {
        return D3DERR_INVALIDCALL;
    }
    // Setting the same viewport again must not break the batch, so this returns before the flush.
    if (std::memcmp(next, &state.viewport, sizeof state.viewport) == 0) {
        return D3D_OK;
    }
    // Batched draws still need the old viewport, so they go out before it is overwritten. The
    // dirty bit follows, because applying state for those draws would clear it.
    flush();
    recordValue(state.viewport, *next, state.viewportVersion);
    changed(kDirtyViewport);
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = state.viewport;
    return D3D_OK;
}

// The recorded matrix a transform state names, or null for none.
static D3DMATRIX* transformSlot(RecordedState& state, D3DTRANSFORMSTATETYPE type) {
    // The matrix states are sparse: view is 2, projection 3, textures start at 16 and world
    // matrices at 256. So 18 names texture[2] and 259 names world[3], as long as the arrays are
    // that long.
    const DWORD index = DWORD(type);
    if (index == D3DTS_VIEW) {
        return &state.view;
    }
    if (index == D3DTS_PROJECTION) {
        return &state.projection;
    }
    if (index >= D3DTS_TEXTURE0 && index < D3DTS_TEXTURE0 + RecordedState::kTextureMatrices) {
        return &state.texture[index - D3DTS_TEXTURE0];
    }
    if (index >= D3DTS_WORLD && index < D3DTS_WORLD + RecordedState::kWorldMatrices) {
        return &state.world[index - D3DTS_WORLD];
    }
    return nullptr;
}

// An unknown transform state is refused, not ignored. The comparison is by bytes, and an equal
// matrix costs neither a flush nor a new version.
HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
    D3DMATRIX* slot = transformSlot(state, type);
    if (matrix == nullptr || slot == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (std::memcmp(slot, matrix, sizeof *slot) == 0) {
        return D3D_OK;
    }
    flush();
    // All transforms share one version, so a change to any matrix marks the whole set as changed.
    recordValue(*slot, *matrix, state.transformVersion);
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) {
    D3DMATRIX* slot = transformSlot(state, type);
    if (matrix == nullptr || slot == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *matrix = *slot;
    return D3D_OK;
}

HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
    D3DMATRIX* slot = transformSlot(state, type);
    if (matrix == nullptr || slot == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The given matrix is the left operand and the recorded one the right; swapping them would
    // change the result. The product is built in a local, so the slot keeps its old value until
    // SetTransform has flushed. Multiplying by identity normally gives equal bytes and ends there
    // without a flush.
    D3DMATRIX product = multiplyMatrices(*matrix, *slot);
    return SetTransform(type, &product);
}

// ---- Material, lights, clip planes, scissor, clip status ----

HRESULT Device::SetMaterial(const D3DMATERIAL9* material) {
    if (material == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The old and new values are both handed over before recordValue overwrites the material, so
    // pending draws can still go out with the old one.
    flushBefore(state.material, *material);
    recordValue(state.material, *material, state.materialVersion);
    return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* material) {
    if (material == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *material = state.material;
    return D3D_OK;
}

// Lights are kept in a map by index, so an application may use sparse numbers such as 1000 without
// filling the ones below. Only point, spot and directional types are accepted.
HRESULT Device::SetLight(DWORD index, const D3DLIGHT9* light) {
    if (light == nullptr || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) {
        return D3DERR_INVALIDCALL;
    }
    // Looked up with find because operator[] would insert an entry, and the flush has to come
    // before the state changes. A light not seen before always flushes.
    auto found = state.lights.find(index);
    if (found == state.lights.end() || std::memcmp(&found->second.light, light, sizeof *light) != 0) {
        flush();
    }
    recordValue(state.lights[index].light, *light, state.lightVersion);
    return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT9* light) {
    auto found = state.lights.find(index);
    if (light == nullptr || found == state.lights.end()) {
        return D3DERR_INVALIDCALL;
    }
    *light = found->second.light;
    return D3D_OK;
}

// Enabling or disabling an index that was never set creates the default light there, so a later
// GetLight on it succeeds.
HRESULT Device::LightEnable(DWORD index, BOOL enable) {
    auto known = state.lights.find(index);
    // Comparing with FALSE turns any nonzero BOOL into true, so 5 on an enabled light is no change
    // and the batch goes on.
    if (known == state.lights.end() || known->second.enabled != (enable != FALSE)) {
        flush();
    }
    auto [slot, added] = state.lights.try_emplace(index);
    if (added) {
        slot->second.light = RecordedState::defaultLight();
        // The new entry is a change in itself, even when the call disables the light.
        ++state.lightVersion;
    }
    recordValue(slot->second.enabled, enable != FALSE, state.lightVersion);
    return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
    auto found = state.lights.find(index);
    if (enable == nullptr || found == state.lights.end()) {
        return D3DERR_INVALIDCALL;
    }
    // Direct3D answers 128 for an enabled light, not TRUE.
    *enable = found->second.enabled ? 128 : FALSE;
    return D3D_OK;
}

HRESULT Device::SetClipPlane(DWORD index, const float* plane) {
    if (plane == nullptr || index >= RecordedState::kClipPlanes) {
        return D3DERR_INVALIDCALL;
    }
    // The caller's four floats become an array of the recorded type, so the plane is compared and
    // stored as one value.
    std::array<float, 4> value{plane[0], plane[1], plane[2], plane[3]};
    flushBefore(state.clipPlanes[index], value);
    recordValue(state.clipPlanes[index], value, state.clipPlaneVersion);
    return D3D_OK;
}

HRESULT Device::GetClipPlane(DWORD index, float* plane) {
    if (plane == nullptr || index >= RecordedState::kClipPlanes) {
        return D3DERR_INVALIDCALL;
    }
    std::copy(state.clipPlanes[index].begin(), state.clipPlanes[index].end(), plane);
    return D3D_OK;
}

// An empty rectangle (left equal to right, or top to bottom) is accepted; only an inverted one is
// refused. The rectangle is not clipped to the target here.
HRESULT Device::SetScissorRect(const RECT* rect) {
    if (rect == nullptr || rect->left > rect->right || rect->top > rect->bottom) {
        return D3DERR_INVALIDCALL;
    }
    flushBefore(state.scissor, *rect);
    recordValue(state.scissor, *rect, state.scissorVersion);
    return D3D_OK;
}

HRESULT Device::GetScissorRect(RECT* rect) {
    if (rect == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *rect = state.scissor;
    return D3D_OK;
}

HRESULT Device::SetClipStatus(const D3DCLIPSTATUS9* clipStatus) {
    if (clipStatus == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Kept only to be read back by GetClipStatus, so it needs no flush, version or dirty bit.
    state.clipStatus = *clipStatus;
    return D3D_OK;
}

HRESULT Device::GetClipStatus(D3DCLIPSTATUS9* clipStatus) {
    if (clipStatus == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *clipStatus = state.clipStatus;
    return D3D_OK;
}

// ---- Vertex processing, N-patches, palettes, validation ----

// Only a device made with D3DCREATE_MIXED_VERTEXPROCESSING switches; a
// software or hardware device keeps the mode it was made with.
HRESULT Device::SetSoftwareVertexProcessing(BOOL software) {
    const bool on = software != FALSE;
    // A request for the mode the device already has succeeds: a hardware device accepts FALSE and
    // refuses TRUE. The mode also decides whether the vertex float constants above the record can
    // be reached.
    if ((creation.BehaviorFlags & D3DCREATE_MIXED_VERTEXPROCESSING) == 0 && on != softwareOnly()) {
        return D3DERR_INVALIDCALL;
    }
    state.softwareVertexProcessing = on;
    return D3D_OK;
}

BOOL Device::GetSoftwareVertexProcessing() { return state.softwareVertexProcessing; }

HRESULT Device::SetNPatchMode(float segments) {
    // Written as a negation so that NaN is refused along with negative values.
    if (!(segments >= 0.0f)) {
        return D3DERR_INVALIDCALL;
    }
    state.nPatchSegments = segments;
    return D3D_OK;
}

float Device::GetNPatchMode() { return state.nPatchSegments; }

HRESULT Device::SetPaletteEntries(UINT, const PALETTEENTRY*) {
    return notImplemented("IDirect3DDevice9::SetPaletteEntries");
}

HRESULT Device::GetPaletteEntries(UINT, PALETTEENTRY*) {
    return notImplemented("IDirect3DDevice9::GetPaletteEntries");
}

// Only the number is recorded; it is not checked against any set of palettes.
HRESULT Device::SetCurrentTexturePalette(UINT paletteNumber) {
    state.currentTexturePalette = paletteNumber;
    return D3D_OK;
}

HRESULT Device::GetCurrentTexturePalette(UINT* paletteNumber) {
    if (paletteNumber == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *paletteNumber = state.currentTexturePalette;
    return D3D_OK;
}

HRESULT Device::ValidateDevice(DWORD* numPasses) {
    if (numPasses == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Every combination the device records is drawn in one pass.
    *numPasses = 1;
    return D3D_OK;
}

// ---- Render, sampler and stage states ----

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE type, DWORD value) {
    // The type is used as an array index below, so this bound is what keeps the access inside
    // renderStates. A number inside the bound is recorded even if it names no known state.
    if (DWORD(type) >= RecordedState::kRenderStates) {
        return D3DERR_INVALIDCALL;
    }
    if (state.renderStates[type] == value) {
        return D3D_OK;
    }
    // Everything drawn so far used the old value.
    flush();
    state.renderStates[type] = value;
    // No dirty bit is needed, because applyState passes the whole recorded state to raster.apply
    // each time it gets that far.
    ++state.renderStateVersion;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE type, DWORD* value) {
    if (DWORD(type) >= RecordedState::kRenderStates || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = state.renderStates[type];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    // Sampler numbers are not contiguous in Direct3D: vertex samplers start at 257. samplerSlot
    // turns them into array slots, and the check below relies on a number without a slot coming
    // out at kSamplers or above.
    const DWORD slot = RecordedState::samplerSlot(sampler);
    if (slot >= RecordedState::kSamplers || DWORD(type) >= RecordedState::kSamplerStates) {
        return D3DERR_INVALIDCALL;
    }
    if (state.samplerStates[slot][type] == value) {
        return D3D_OK;
    }
    flush();
    state.samplerStates[slot][type] = value;
    ++state.samplerVersion;
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    const DWORD slot = RecordedState::samplerSlot(sampler);
    if (slot >= RecordedState::kSamplers || DWORD(type) >= RecordedState::kSamplerStates || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = state.samplerStates[slot][type];
    return D3D_OK;
}

// Stages are plain indices here, unlike sampler numbers, so they go straight to the bounds check.
HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= RecordedState::kTextureStages || DWORD(type) >= RecordedState::kStageStates) {
        return D3DERR_INVALIDCALL;
    }
    if (state.stageStates[stage][type] == value) {
        return D3D_OK;
    }
    flush();
    state.stageStates[stage][type] = value;
    ++state.stageVersion;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (stage >= RecordedState::kTextureStages || DWORD(type) >= RecordedState::kStageStates || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = state.stageStates[stage][type];
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
    const DWORD slot = RecordedState::samplerSlot(stage);
    if (slot >= RecordedState::kSamplers || texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    state.textures[slot].copyTo(texture);
    return D3D_OK;
}

// Takes the same sampler numbers as SetSamplerState, so vertex textures are set here as well. A
// null texture empties the slot.
HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    const DWORD slot = RecordedState::samplerSlot(stage);
    if (slot >= RecordedState::kSamplers) {
        return D3DERR_INVALIDCALL;
    }
    if (state.textures[slot] == texture) {
        return D3D_OK;
    }
    // The flush must come before the slot is reset, as batched draws use the texture it holds. It
    // must also come before the dirty bit is raised, or applying those draws would clear the bit
    // and the new texture would not be bound.
    flush();
    changed(kDirtyTexture);
    state.textures[slot].reset(texture);
    ++state.textureVersion;
    return D3D_OK;
}

// ---- Applying ----

bool Device::applyTarget() {
    // A framebuffer of 0 means failure here, not GL's default one. The dirty bit then stays set,
    // so the next draw tries again.
    if (dirty & kDirtyTarget) {
        GLuint framebuffer = targets.drawFramebuffer(this);
        if (framebuffer == 0) {
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        dirty &= ~kDirtyTarget;
    }
    return true;
}

// The depth range goes out with the rectangle because Direct3D keeps MinZ and MaxZ in the
// viewport. applyState calls this only while the viewport bit is set.
void Device::applyViewport() {
    const D3DVIEWPORT9& viewport = state.viewport;
    glViewport(GLint(viewport.X), GLint(viewport.Y), GLsizei(viewport.Width), GLsizei(viewport.Height));
    glDepthRange(viewport.MinZ, depthRangeFar(viewport));
}

// Binds each sampler slot's texture to the unit of the same number, at the
// bind point of its kind (the point it held before emptied); units whose
// texture did not change are left alone.
void Device::applyTextures() {
    for (DWORD stage = 0; stage < RecordedState::kSamplers; ++stage) {
        const TextureStorage* texture = storageOf(state.textures[stage].get());
        // An empty slot is treated as 2D texture 0, which unbinds whatever the unit held.
        const UnitBinding next{texture != nullptr ? texture->shape().kind : GLenum(GL_TEXTURE_2D),
                               texture != nullptr ? texture->glTexture() : 0};
        // unitBindings mirrors what GL has bound and spares redundant calls. A binding made
        // elsewhere on these units must be noted in it too, or the comparison would skip a needed
        // bind.
        UnitBinding& bound = unitBindings[stage];
        if (bound.kind == next.kind && bound.texture == next.texture) {
            continue;
        }
        glActiveTexture(GL_TEXTURE0 + stage);
        if (bound.kind != next.kind) {
            // A unit has a separate bind point for each kind. When slot 3 goes from a 2D texture
            // to a cube map, the 2D point of unit 3 is emptied before the cube map is bound.
            glBindTexture(bound.kind, 0);
        }
        glBindTexture(next.kind, next.texture);
        bound = next;
    }
    // Leaves unit 0 active whichever units were touched, so later texture calls have a known unit
    // to work on.
    glActiveTexture(GL_TEXTURE0);
}

// The halves for the recorded state (a set shader, or the fixed-function
// pipeline for its stage), linked and given their uniforms.
bool Device::applyProgram(const VertexDeclaration& declaration) {
    const Stage* vertexShader = shaders::stageOf(state.vertexShader.get());
    // The pixel stage is looked up with the recorded state as well, so the same shader object can
    // give different stages as states change.
    const Stage* pixelShader = shaders::stageOf(state.pixelShader.get(), state);
    // Each fixed-function half is told whether its partner is a shader, since the two must agree
    // on what passes between them. The vertex half also depends on which inputs the declaration
    // supplies.
    vertexHalf = vertexShader != nullptr
                     ? vertexShader
                     : fixedFunction.vertexStage(state, fixedInputsOf(declaration.terminated()), pixelShader != nullptr);
    const Stage* fragmentHalf =
        pixelShader != nullptr ? pixelShader : fixedFunction.fragmentStage(state, vertexShader != nullptr);
    // If either half is missing nothing is linked and the draw is refused, while program keeps
    // naming the one GL last used.
    LinkedProgram* next = vertexHalf != nullptr && fragmentHalf != nullptr ? linker.program(*vertexHalf, *fragmentHalf)
                                                                           : nullptr;
    if (next == nullptr) {
        return false;
    }
    if (next != program) {
        glUseProgram(next->name);
        program = next;
    }
    // Uploaded even when the program is unchanged, because constants and states can change between
    // draws without a new program. It follows glUseProgram because plain uniform calls act on the
    // program in use.
    program->vertexUniforms->upload(state);
    program->fragmentUniforms->upload(state);
    return true;
}

// The steps of a depth buffer that a depth bias of 1 spans (a float
// buffer's are its mantissa's).
static int depthBitsOf(const Surface* depth) {
    // Without a depth buffer the common 24 is given, so the setup still holds a usable number;
    // targetHasDepth tells the two cases apart.
    if (depth == nullptr) {
        return 24;
    }
    switch (depth->format().targetStorage) {
        case GL_DEPTH_COMPONENT16: return 16;
        case GL_DEPTH_COMPONENT32: return 32;
        case GL_DEPTH_COMPONENT32F:
        case GL_DEPTH32F_STENCIL8: return 23;
        default: return 24;
    }
}

// Brings GL in line with the recorded state before a draw. False means the draw cannot go ahead;
// the dirty bits not yet cleared stay set, so the next call repeats those steps.
bool Device::applyState() {
    // The target comes first because its depth and stencil attachments shape the raster setup
    // below.
    if (!applyTarget()) {
        return false;
    }
    if (dirty & kDirtyViewport) {
        applyViewport();
    }
    // Clear and target changes set masks, depth and scissor state of their own.
    if (dirty & (kDirtyMasks | kDirtyDepth | kDirtyTarget)) {
        raster.invalidate();
    }
    const VertexDeclaration* declaration = declarationOf(state.declaration.get());
    if (declaration == nullptr) {
        return false;
    }
    DrawSetup setup;
    setup.targetHasDepth = targets.hasDepth();
    setup.targetHasStencil = targets.hasStencil();
    setup.depthBits = depthBitsOf(targets.depth());
    setup.pretransformed = declaration->pretransformed();
    const shaders::TranslatedStage* vertexShader = shaders::stageOf(state.vertexShader.get());
    setup.vertexShader = vertexShader != nullptr;
    // The fixed-function pipeline always counts as giving a point size; a vertex shader does so
    // only if it writes one.
    setup.vertexPointSize = vertexShader == nullptr || vertexShader->writesPointSize();
    // Direct3D clamps vertex colours to 0 to 1 before shader model 3. A version 2 shader or the
    // fixed-function pipeline therefore clamps, and a version 3 shader does not.
    setup.clampVertexColors = vertexShader == nullptr || vertexShader->source().version.major < 3;
    const Stage* pixelShader = shaders::stageOf(state.pixelShader.get(), state);
    // A pixel shader may write several render targets; the fixed-function pipeline writes just
    // one.
    setup.colorOutputs = pixelShader != nullptr ? pixelShader->colorOutputs() : 1;
    raster.apply(state, setup);
    if (dirty & kDirtyTexture) {
        applyTextures();
    }
    // Runs on every call, not only when textures changed, because sampler states can change while
    // the textures stay bound.
    samplers.bindAll(state);
    if (!applyProgram(*declaration)) {
        return false;
    }
    // Reached only after every step has succeeded. The layout bit is kept because nothing here
    // sets up the vertex layout, so that work is still pending.
    dirty &= kDirtyLayout;
    return true;
}

}  // namespace platform::d3d9
