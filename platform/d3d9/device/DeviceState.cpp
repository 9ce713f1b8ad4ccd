// Recording Direct3D states and turning them into GL state when a batch is drawn.
#include <algorithm>
#include <cstring>

#include "d3d9/device/Device.h"
#include "d3d9/resources/Texture.h"

namespace platform::d3d9 {

namespace {

D3DMATRIX identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

DWORD floatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float bitsFloat(DWORD bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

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
    renderStates.fill(0);
    renderStates[D3DRS_ZENABLE] = presentation.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    renderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
    renderStates[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    renderStates[D3DRS_ZWRITEENABLE] = TRUE;
    renderStates[D3DRS_LASTPIXEL] = TRUE;
    renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    renderStates[D3DRS_TEXTUREFACTOR] = 0xffffffff;
    renderStates[D3DRS_LIGHTING] = TRUE;
    renderStates[D3DRS_COLORVERTEX] = TRUE;
    renderStates[D3DRS_POINTSIZE] = floatBits(1.0f);
    renderStates[D3DRS_COLORWRITEENABLE] = 0xf;
    renderStates[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    for (auto& sampler : samplerStates) {
        sampler.fill(0);
        sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        sampler[D3DSAMP_MAXANISOTROPY] = 1;
    }
    for (DWORD stage = 0; stage < stageStates.size(); ++stage) {
        auto& states = stageStates[stage];
        states.fill(0);
        states[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        states[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        states[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        states[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        states[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        states[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        states[D3DTSS_TEXCOORDINDEX] = stage;
    }
    world = view = projection = identity();
    viewport = D3DVIEWPORT9{0, 0, presentation.BackBufferWidth, presentation.BackBufferHeight, 0.0f, 1.0f};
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
    if (std::memcmp(next, &viewport, sizeof viewport) == 0) {
        return D3D_OK;
    }
    flush();
    viewport = *next;
    changed(kDirtyViewport);
    ++viewportVersion;
    recomputeTransform();
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = viewport;
    return D3D_OK;
}

static D3DMATRIX* transformSlot(D3DTRANSFORMSTATETYPE state, D3DMATRIX& world, D3DMATRIX& view, D3DMATRIX& projection) {
    switch (state) {
        case D3DTS_WORLD: return &world;
        case D3DTS_VIEW: return &view;
        case D3DTS_PROJECTION: return &projection;
        default: return nullptr;
    }
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    D3DMATRIX* slot = transformSlot(state, world, view, projection);
    if (matrix == nullptr || slot == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (std::memcmp(slot, matrix, sizeof *slot) == 0) {
        return D3D_OK;
    }
    flush();
    *slot = *matrix;
    recomputeTransform();
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    D3DMATRIX* slot = transformSlot(state, world, view, projection);
    if (matrix == nullptr || slot == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *matrix = *slot;
    return D3D_OK;
}

// world * view * projection, then what takes Direct3D's clip space to GL's:
// y flipped (the target's rows run top-down), z from 0..w to -w..w, and half a
// pixel towards the bottom-right so that integer screen coordinates fall on
// GL's pixel centres.
void Device::recomputeTransform() {
    D3DMATRIX m = multiply(multiply(world, view), projection);
    const float halfPixelX = 1.0f / float(viewport.Width);
    const float halfPixelY = 1.0f / float(viewport.Height);
    for (int i = 0; i < 4; ++i) {
        float x = m.m[i][0], y = m.m[i][1], z = m.m[i][2], w = m.m[i][3];
        combined[i * 4 + 0] = x + w * halfPixelX;
        combined[i * 4 + 1] = -y + w * halfPixelY;
        combined[i * 4 + 2] = 2.0f * z - w;
        combined[i * 4 + 3] = w;
    }
    ++transformVersion;
}

// ---- Render, sampler and stage states ----

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (DWORD(state) >= renderStates.size()) {
        return D3DERR_INVALIDCALL;
    }
    if (renderStates[state] == value) {
        return D3D_OK;
    }
    uint32_t bits = 0;
    switch (state) {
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
    renderStates[state] = value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (DWORD(state) >= renderStates.size() || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = renderStates[state];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (sampler >= samplerStates.size() || DWORD(type) >= samplerStates[0].size()) {
        return D3DERR_INVALIDCALL;
    }
    if (samplerStates[sampler][type] == value) {
        return D3D_OK;
    }
    if (sampler == 0) {
        flush();
        changed(kDirtySampler);
    }
    samplerStates[sampler][type] = value;
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    if (sampler >= samplerStates.size() || DWORD(type) >= samplerStates[0].size() || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = samplerStates[sampler][type];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= stageStates.size() || DWORD(type) >= stageStates[0].size()) {
        return D3DERR_INVALIDCALL;
    }
    if (stageStates[stage][type] == value) {
        return D3D_OK;
    }
    if (stage == 0) {
        flush();
        changed(kDirtyProgram);
    }
    stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (stage >= stageStates.size() || DWORD(type) >= stageStates[0].size() || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = stageStates[stage][type];
    return D3D_OK;
}

HRESULT Device::SetFVF(DWORD next) {
    if (next == fvf) {
        return D3D_OK;
    }
    flush();
    fvf = next;
    changed(kDirtyProgram | kDirtyLayout);
    return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = fvf;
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
    glViewport(GLint(viewport.X), GLint(viewport.Y), GLsizei(viewport.Width), GLsizei(viewport.Height));
    glDepthRange(viewport.MinZ, viewport.MaxZ);
}

void Device::applyDepthAndRaster() {
    if (renderStates[D3DRS_ZENABLE] != D3DZB_FALSE && target->hasDepth()) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(compareFunction(renderStates[D3DRS_ZFUNC]));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(renderStates[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    // Direct3D's clockwise (on a y-down screen) is GL's counter-clockwise here.
    switch (renderStates[D3DRS_CULLMODE]) {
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
    switch (renderStates[D3DRS_FILLMODE]) {
        case D3DFILL_POINT: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
        case D3DFILL_WIREFRAME: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
        default: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
    }
    glPointSize(std::clamp(bitsFloat(renderStates[D3DRS_POINTSIZE]), 1.0f, 64.0f));
}

void Device::applyBlend() {
    if (renderStates[D3DRS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        glBlendFunc(blendFactor(renderStates[D3DRS_SRCBLEND], true), blendFactor(renderStates[D3DRS_DESTBLEND], false));
        glBlendEquation(blendEquation(renderStates[D3DRS_BLENDOP]));
    } else {
        glDisable(GL_BLEND);
    }
}

void Device::applySampler() {
    const auto& s = samplerStates[0];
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
        glUniform4f(current.screen, 2.0f / float(viewport.Width), 2.0f / float(viewport.Height),
                    float(viewport.X) - 0.5f, float(viewport.Y) - 0.5f);
        // Pretransformed z is the final depth: undo the depth range here.
        float range = viewport.MaxZ - viewport.MinZ;
        float scale = range > 0.0f ? 2.0f / range : 0.0f;
        glUniform2f(current.depth, scale, range > 0.0f ? -viewport.MinZ * scale - 1.0f : 0.0f);
        current.viewportVersion = viewportVersion;
    }
    if (current.alphaRefVersion != alphaRefVersion && current.alphaRef >= 0) {
        glUniform1f(current.alphaRef, float(renderStates[D3DRS_ALPHAREF] & 0xff));
        current.alphaRefVersion = alphaRefVersion;
    }
    if (current.factorVersion != factorVersion && current.factor >= 0) {
        float rgba[4];
        colorToFloats(renderStates[D3DRS_TEXTUREFACTOR], rgba);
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
        DWORD mask = renderStates[D3DRS_COLORWRITEENABLE];
        glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                    mask & 8 ? GL_TRUE : GL_FALSE);
    }
    if (dirty & kDirtyBlend) {
        applyBlend();
    }
    if (dirty & kDirtyTexture) {
        auto* texture = static_cast<Texture*>(static_cast<IDirect3DTexture9*>(stageTextures[0]));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture != nullptr ? texture->glTexture() : 0);
    }
    if (dirty & kDirtySampler) {
        applySampler();
    }
    if (dirty & kDirtyProgram) {
        VertexLayout layout;
        VertexLayout::describe(fvf, layout);
        const auto& stage = stageStates[0];
        PipelineKey key;
        key.pretransformed = layout.pretransformed;
        key.textured = stageTextures[0] != nullptr;
        key.flatShading = renderStates[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
        key.colorOp = stage[D3DTSS_COLOROP];
        key.colorArg1 = stage[D3DTSS_COLORARG1];
        key.colorArg2 = stage[D3DTSS_COLORARG2];
        key.alphaOp = stage[D3DTSS_ALPHAOP];
        key.alphaArg1 = stage[D3DTSS_ALPHAARG1];
        key.alphaArg2 = stage[D3DTSS_ALPHAARG2];
        key.alphaFunc = renderStates[D3DRS_ALPHATESTENABLE] ? renderStates[D3DRS_ALPHAFUNC] : DWORD(D3DCMP_ALWAYS);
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
