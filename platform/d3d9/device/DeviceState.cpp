// Recording Direct3D states and turning them into GL state when a batch is drawn.
#include <algorithm>
#include <cstring>

#include "d3d9/device/Device.h"
#include "d3d9/device/NotImplemented.h"
#include "d3d9/resources/Texture.h"

namespace platform::d3d9 {

namespace {

GLenum compareFunction(DWORD func) {
    switch (func) {
        case D3DCMP_NEVER: return GL_NEVER;
        case D3DCMP_LESS: return GL_LESS;
        case D3DCMP_EQUAL: return GL_EQUAL;
        case D3DCMP_LESSEQUAL: return GL_LEQUAL;
        case D3DCMP_GREATER: return GL_GREATER;
        case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
        case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

GLenum blendFactor(DWORD blend, bool source) {
    switch (blend) {
        case D3DBLEND_ZERO: return GL_ZERO;
        case D3DBLEND_ONE: return GL_ONE;
        case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
        case 12: return source ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;            // D3DBLEND_BOTHSRCALPHA
        case 13: return source ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;            // D3DBLEND_BOTHINVSRCALPHA
        default: return source ? GL_ONE : GL_ZERO;
    }
}

GLenum blendEquation(DWORD op) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        case D3DBLENDOP_MIN: return GL_MIN;
        case D3DBLENDOP_MAX: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

GLint addressMode(DWORD mode) {
    switch (mode) {
        case D3DTADDRESS_MIRROR:
        case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        default: return GL_REPEAT;
    }
}

GLint minFilter(DWORD min, DWORD mip) {
    bool linear = min == D3DTEXF_LINEAR || min == D3DTEXF_ANISOTROPIC;
    switch (mip) {
        case D3DTEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        case D3DTEXF_LINEAR:
        case D3DTEXF_ANISOTROPIC: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        default: return linear ? GL_LINEAR : GL_NEAREST;
    }
}

}  // namespace

void Device::resetStates() {
    state.reset(presentation);
    recomputeTransform();
    changed(kDirtyAll);
}

// ---- Viewport and transforms ----

HRESULT Device::SetViewport(const D3DVIEWPORT9* next) {
    if (next == nullptr || next->Width == 0 || next->Height == 0 || uint64_t(next->X) + next->Width > target->width() ||
        uint64_t(next->Y) + next->Height > target->height() || !(next->MinZ >= 0.0f && next->MinZ <= 1.0f) ||
        !(next->MaxZ >= 0.0f && next->MaxZ <= 1.0f)) {
        return D3DERR_INVALIDCALL;
    }
    if (std::memcmp(next, &state.viewport, sizeof state.viewport) == 0) {
        return D3D_OK;
    }
    flush();
    recordValue(state.viewport, *next, state.viewportVersion);
    changed(kDirtyViewport);
    ++viewportVersion;
    recomputeTransform();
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

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
    D3DMATRIX* slot = transformSlot(state, type);
    if (matrix == nullptr || slot == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (std::memcmp(slot, matrix, sizeof *slot) == 0) {
        return D3D_OK;
    }
    flush();
    recordValue(*slot, *matrix, state.transformVersion);
    recomputeTransform();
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
    D3DMATRIX product = multiplyMatrices(*matrix, *slot);
    return SetTransform(type, &product);
}

// world * view * projection, then what takes Direct3D's clip space to GL's:
// y flipped (the target's rows run top-down), z from 0..w to -w..w, and half a
// pixel towards the bottom-right so that integer screen coordinates fall on
// GL's pixel centres.
void Device::recomputeTransform() {
    D3DMATRIX m = multiplyMatrices(multiplyMatrices(state.world[0], state.view), state.projection);
    const float halfPixelX = 1.0f / float(state.viewport.Width);
    const float halfPixelY = 1.0f / float(state.viewport.Height);
    for (int i = 0; i < 4; ++i) {
        float x = m.m[i][0], y = m.m[i][1], z = m.m[i][2], w = m.m[i][3];
        combined[i * 4 + 0] = x + w * halfPixelX;
        combined[i * 4 + 1] = -y + w * halfPixelY;
        combined[i * 4 + 2] = 2.0f * z - w;
        combined[i * 4 + 3] = w;
    }
    ++transformVersion;
}

// ---- Material, lights, clip planes, scissor, clip status ----

HRESULT Device::SetMaterial(const D3DMATERIAL9* material) {
    if (material == nullptr) {
        return D3DERR_INVALIDCALL;
    }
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

HRESULT Device::SetLight(DWORD index, const D3DLIGHT9* light) {
    if (light == nullptr || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) {
        return D3DERR_INVALIDCALL;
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

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
    auto [slot, added] = state.lights.try_emplace(index);
    if (added) {
        slot->second.light = RecordedState::defaultLight();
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
    std::array<float, 4> value{plane[0], plane[1], plane[2], plane[3]};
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

HRESULT Device::SetScissorRect(const RECT* rect) {
    if (rect == nullptr || rect->left > rect->right || rect->top > rect->bottom) {
        return D3DERR_INVALIDCALL;
    }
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

HRESULT Device::SetSoftwareVertexProcessing(BOOL software) {
    state.softwareVertexProcessing = software != FALSE;
    return D3D_OK;
}

BOOL Device::GetSoftwareVertexProcessing() { return state.softwareVertexProcessing; }

HRESULT Device::SetNPatchMode(float segments) {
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
    if (DWORD(type) >= RecordedState::kRenderStates) {
        return D3DERR_INVALIDCALL;
    }
    if (state.renderStates[type] == value) {
        return D3D_OK;
    }
    uint32_t bits = 0;
    switch (type) {
        case D3DRS_ZENABLE:
        case D3DRS_ZWRITEENABLE:
        case D3DRS_ZFUNC: bits = kDirtyDepth; break;
        case D3DRS_CULLMODE:
        case D3DRS_FILLMODE:
        case D3DRS_POINTSIZE: bits = kDirtyRaster; break;
        case D3DRS_ALPHABLENDENABLE:
        case D3DRS_SRCBLEND:
        case D3DRS_DESTBLEND:
        case D3DRS_BLENDOP: bits = kDirtyBlend; break;
        case D3DRS_SHADEMODE:
        case D3DRS_ALPHATESTENABLE:
        case D3DRS_ALPHAFUNC: bits = kDirtyProgram; break;
        case D3DRS_COLORWRITEENABLE: bits = kDirtyMasks; break;
        case D3DRS_ALPHAREF:
            flush();
            ++alphaRefVersion;
            break;
        case D3DRS_TEXTUREFACTOR:
            flush();
            ++factorVersion;
            break;
        default: break;  // recorded only (lighting, dithering, fog, ...)
    }
    if (bits != 0) {
        flush();
        changed(bits);
    }
    state.renderStates[type] = value;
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
    const DWORD slot = RecordedState::samplerSlot(sampler);
    if (slot >= RecordedState::kSamplers || DWORD(type) >= RecordedState::kSamplerStates) {
        return D3DERR_INVALIDCALL;
    }
    if (state.samplerStates[slot][type] == value) {
        return D3D_OK;
    }
    if (slot == 0) {
        flush();
        changed(kDirtySampler);
    }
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

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= RecordedState::kTextureStages || DWORD(type) >= RecordedState::kStageStates) {
        return D3DERR_INVALIDCALL;
    }
    if (state.stageStates[stage][type] == value) {
        return D3D_OK;
    }
    if (stage == 0) {
        flush();
        changed(kDirtyProgram);
    }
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

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    const DWORD slot = RecordedState::samplerSlot(stage);
    if (slot >= RecordedState::kSamplers) {
        return D3DERR_INVALIDCALL;
    }
    if (state.textures[slot] == texture) {
        return D3D_OK;
    }
    if (slot == 0) {
        flush();
        // Whether a texture is bound selects the program as well.
        if (!state.textures[0] != (texture == nullptr)) {
            changed(kDirtyProgram);
        }
        changed(kDirtyTexture);
    }
    state.textures[slot].reset(texture);
    ++state.textureVersion;
    return D3D_OK;
}

// ---- Applying ----

bool Device::applyTarget() {
    if (dirty & kDirtyTarget) {
        GLuint framebuffer = target->framebuffer(depthStencil, presentation.BackBufferWidth,
                                                 presentation.BackBufferHeight);
        if (framebuffer == 0) {
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        dirty &= ~kDirtyTarget;
    }
    return true;
}

void Device::applyViewport() {
    const D3DVIEWPORT9& viewport = state.viewport;
    glViewport(GLint(viewport.X), GLint(viewport.Y), GLsizei(viewport.Width), GLsizei(viewport.Height));
    glDepthRange(viewport.MinZ, viewport.MaxZ);
}

void Device::applyDepthAndRaster() {
    if (state.renderStates[D3DRS_ZENABLE] != D3DZB_FALSE && target->hasDepth()) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(compareFunction(state.renderStates[D3DRS_ZFUNC]));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(state.renderStates[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    // Direct3D's clockwise (on a y-down screen) is GL's counter-clockwise here.
    switch (state.renderStates[D3DRS_CULLMODE]) {
        case D3DCULL_NONE: glDisable(GL_CULL_FACE); break;
        case D3DCULL_CW:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            break;
        default:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            break;
    }
    switch (state.renderStates[D3DRS_FILLMODE]) {
        case D3DFILL_POINT: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
        case D3DFILL_WIREFRAME: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
        default: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
    }
    glPointSize(std::clamp(bitsFloat(state.renderStates[D3DRS_POINTSIZE]), 1.0f, 64.0f));
}

void Device::applyBlend() {
    if (state.renderStates[D3DRS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        glBlendFunc(blendFactor(state.renderStates[D3DRS_SRCBLEND], true), blendFactor(state.renderStates[D3DRS_DESTBLEND], false));
        glBlendEquation(blendEquation(state.renderStates[D3DRS_BLENDOP]));
    } else {
        glDisable(GL_BLEND);
    }
}

void Device::applySampler() {
    const auto& s = state.samplerStates[0];
    uint64_t key = (uint64_t(s[D3DSAMP_MINFILTER] & 0xf) << 0) | (uint64_t(s[D3DSAMP_MAGFILTER] & 0xf) << 4) |
                   (uint64_t(s[D3DSAMP_MIPFILTER] & 0xf) << 8) | (uint64_t(s[D3DSAMP_ADDRESSU] & 0xf) << 12) |
                   (uint64_t(s[D3DSAMP_ADDRESSV] & 0xf) << 16) | (uint64_t(s[D3DSAMP_BORDERCOLOR]) << 32);
    GLuint& sampler = samplers[key];
    if (sampler == 0) {
        glGenSamplers(1, &sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter(s[D3DSAMP_MINFILTER], s[D3DSAMP_MIPFILTER]));
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                            s[D3DSAMP_MAGFILTER] == D3DTEXF_POINT || s[D3DSAMP_MAGFILTER] == D3DTEXF_NONE ? GL_NEAREST
                                                                                                      : GL_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, addressMode(s[D3DSAMP_ADDRESSU]));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, addressMode(s[D3DSAMP_ADDRESSV]));
        float border[4];
        colorToFloats(s[D3DSAMP_BORDERCOLOR], border);
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    }
    glBindSampler(0, sampler);
}

void Device::uploadUniforms(Program& current) {
    if (current.transformVersion != transformVersion && current.transform >= 0) {
        glUniformMatrix4fv(current.transform, 1, GL_FALSE, combined);
        current.transformVersion = transformVersion;
    }
    if (current.viewportVersion != viewportVersion && current.screen >= 0) {
        const D3DVIEWPORT9& viewport = state.viewport;
        glUniform4f(current.screen, 2.0f / float(viewport.Width), 2.0f / float(viewport.Height),
                    float(viewport.X) - 0.5f, float(viewport.Y) - 0.5f);
        // Pretransformed z is the final depth: undo the depth range here.
        float range = viewport.MaxZ - viewport.MinZ;
        float scale = range > 0.0f ? 2.0f / range : 0.0f;
        glUniform2f(current.depth, scale, range > 0.0f ? -viewport.MinZ * scale - 1.0f : 0.0f);
        current.viewportVersion = viewportVersion;
    }
    if (current.alphaRefVersion != alphaRefVersion && current.alphaRef >= 0) {
        glUniform1f(current.alphaRef, float(state.renderStates[D3DRS_ALPHAREF] & 0xff));
        current.alphaRefVersion = alphaRefVersion;
    }
    if (current.factorVersion != factorVersion && current.factor >= 0) {
        float rgba[4];
        colorToFloats(state.renderStates[D3DRS_TEXTUREFACTOR], rgba);
        glUniform4fv(current.factor, 1, rgba);
        current.factorVersion = factorVersion;
    }
}

bool Device::applyState() {
    if (!applyTarget()) {
        return false;
    }
    if (dirty & kDirtyViewport) {
        applyViewport();
    }
    if (dirty & (kDirtyDepth | kDirtyRaster)) {
        applyDepthAndRaster();
    }
    if (dirty & kDirtyMasks) {
        DWORD mask = state.renderStates[D3DRS_COLORWRITEENABLE];
        glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                    mask & 8 ? GL_TRUE : GL_FALSE);
    }
    if (dirty & kDirtyBlend) {
        applyBlend();
    }
    if (dirty & kDirtyTexture) {
        auto* texture = static_cast<Texture*>(static_cast<IDirect3DTexture9*>(state.textures[0].get()));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture != nullptr ? texture->glTexture() : 0);
    }
    if (dirty & kDirtySampler) {
        applySampler();
    }
    if (dirty & kDirtyProgram) {
        VertexLayout layout;
        VertexLayout::describe(state.fvf, layout);
        const auto& stage = state.stageStates[0];
        PipelineKey key;
        key.pretransformed = layout.pretransformed;
        key.textured = bool(state.textures[0]);
        key.flatShading = state.renderStates[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
        key.colorOp = stage[D3DTSS_COLOROP];
        key.colorArg1 = stage[D3DTSS_COLORARG1];
        key.colorArg2 = stage[D3DTSS_COLORARG2];
        key.alphaOp = stage[D3DTSS_ALPHAOP];
        key.alphaArg1 = stage[D3DTSS_ALPHAARG1];
        key.alphaArg2 = stage[D3DTSS_ALPHAARG2];
        key.alphaFunc = state.renderStates[D3DRS_ALPHATESTENABLE] ? state.renderStates[D3DRS_ALPHAFUNC] : DWORD(D3DCMP_ALWAYS);
        program = programs.get(key);
        if (program == nullptr) {
            return false;
        }
        glUseProgram(program->name);
    }
    if (program == nullptr) {
        return false;
    }
    uploadUniforms(*program);
    dirty &= kDirtyLayout;
    return true;
}

}  // namespace platform::d3d9
