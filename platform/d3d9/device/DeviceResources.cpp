// Resources and targets: textures, surfaces, render targets, copies between them.
#include <algorithm>

#include "common/testing.h"
#include "d3d9/device/Device.h"
#include "d3d9/device/NotImplemented.h"
#include "d3d9/resources/Texture.h"

namespace platform::d3d9 {

// ---- Textures ----

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** texture, HANDLE*) {
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
    if (width == 0 || height == 0 || width > maxTexture || height > maxTexture ||
        (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) || (renderTarget && pool != D3DPOOL_DEFAULT)) {
        return D3DERR_INVALIDCALL;
    }
    if (platform::testing::consumeFailure("CreateTexture")) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    if (!makeCurrent()) {
        return D3DERR_DEVICELOST;
    }
    UINT chain = Texture::fullChainLength(width, height);
    UINT resolved = levels == 0 ? chain : std::min(levels, chain);
    if (usage & D3DUSAGE_AUTOGENMIPMAP) {
        resolved = chain;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    auto* made = new Texture(this, width, height, resolved, usage, format, pool);
    changed(kDirtyTexture);
    if (glGetError() != GL_NO_ERROR) {
        made->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    textures.insert(made);
    *texture = made;
    return D3D_OK;
}

// ---- Targets ----

Surface* Device::surfaceOf(IDirect3DSurface9* surface) const {
    auto* ours = static_cast<Surface*>(surface);
    return ours != nullptr && ours->owner() == this ? ours : nullptr;
}

void Device::setTarget(Surface* next) {
    if (next == target) {
        return;
    }
    flush();
    if (next != backBuffer) {
        next->AddRef();
    }
    if (target != backBuffer) {
        target->Release();
    }
    target = next;
    changed(kDirtyTarget | kDirtyDepth);
}

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* renderTarget) {
    Surface* next = surfaceOf(renderTarget);
    if (index != 0 || next == nullptr || !next->isRenderTarget() || next->mipLevel() != 0) {
        return D3DERR_INVALIDCALL;
    }
    setTarget(next);
    // Setting a render target resets the viewport to the whole target.
    D3DVIEWPORT9 whole{0, 0, next->width(), next->height(), 0.0f, 1.0f};
    return SetViewport(&whole);
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** renderTarget) {
    if (index != 0 || renderTarget == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    target->AddRef();
    *renderTarget = target;
    return D3D_OK;
}

GLuint Device::readFramebufferFor(const Surface& surface) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.glTexture(),
                           GLint(surface.mipLevel()));
    changed(kDirtyTarget);
    return readFramebuffer;
}

HRESULT Device::StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect, IDirect3DSurface9* destSurface,
                            const RECT* destRect, D3DTEXTUREFILTERTYPE filter) {
    Surface* source = surfaceOf(sourceSurface);
    Surface* dest = surfaceOf(destSurface);
    if (source == nullptr || dest == nullptr || source == dest) {
        return D3DERR_INVALIDCALL;
    }
    RECT from = sourceRect ? *sourceRect : RECT{0, 0, LONG(source->width()), LONG(source->height())};
    RECT to = destRect ? *destRect : RECT{0, 0, LONG(dest->width()), LONG(dest->height())};
    auto inside = [](const RECT& r, const Surface& s) {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= LONG(s.width()) &&
               r.bottom <= LONG(s.height());
    };
    if (!inside(from, *source) || !inside(to, *dest)) {
        return D3DERR_INVALIDCALL;
    }
    flush();
    if (!makeCurrent()) {
        return D3DERR_DEVICELOST;
    }
    GLuint drawTo = 0;
    glGenFramebuffers(1, &drawTo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawTo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, dest->glTexture(),
                           GLint(dest->mipLevel()));
    readFramebufferFor(*source);
    glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom,
                      GL_COLOR_BUFFER_BIT, filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &drawTo);
    dest->markDrawn();
    changed(kDirtyTarget);
    return D3D_OK;
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) {
    Surface* source = surfaceOf(renderTarget);
    Surface* dest = surfaceOf(destSurface);
    if (source == nullptr || dest == nullptr || source->width() != dest->width() ||
        source->height() != dest->height()) {
        return D3DERR_INVALIDCALL;
    }
    return StretchRect(renderTarget, nullptr, destSurface, nullptr, D3DTEXF_NONE);
}

// ---- Not offered yet ----

HRESULT Device::CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                    IDirect3DVolumeTexture9** volumeTexture, HANDLE*) {
    if (volumeTexture != nullptr) {
        *volumeTexture = nullptr;
    }
    return notImplemented("IDirect3DDevice9::CreateVolumeTexture");
}

HRESULT Device::CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9** cubeTexture,
                                  HANDLE*) {
    if (cubeTexture != nullptr) {
        *cubeTexture = nullptr;
    }
    return notImplemented("IDirect3DDevice9::CreateCubeTexture");
}

HRESULT Device::CreateRenderTarget(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                   IDirect3DSurface9** surface, HANDLE*) {
    if (surface != nullptr) {
        *surface = nullptr;
    }
    return notImplemented("IDirect3DDevice9::CreateRenderTarget");
}

HRESULT Device::CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL,
                                          IDirect3DSurface9** surface, HANDLE*) {
    if (surface != nullptr) {
        *surface = nullptr;
    }
    return notImplemented("IDirect3DDevice9::CreateDepthStencilSurface");
}

HRESULT Device::CreateOffscreenPlainSurface(UINT, UINT, D3DFORMAT, D3DPOOL, IDirect3DSurface9** surface, HANDLE*) {
    if (surface != nullptr) {
        *surface = nullptr;
    }
    return notImplemented("IDirect3DDevice9::CreateOffscreenPlainSurface");
}

HRESULT Device::UpdateSurface(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const POINT*) {
    return notImplemented("IDirect3DDevice9::UpdateSurface");
}

HRESULT Device::UpdateTexture(IDirect3DBaseTexture9*, IDirect3DBaseTexture9*) {
    return notImplemented("IDirect3DDevice9::UpdateTexture");
}

HRESULT Device::GetFrontBufferData(UINT, IDirect3DSurface9*) {
    return notImplemented("IDirect3DDevice9::GetFrontBufferData");
}

HRESULT Device::ColorFill(IDirect3DSurface9*, const RECT*, D3DCOLOR) {
    return notImplemented("IDirect3DDevice9::ColorFill");
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9*) {
    return notImplemented("IDirect3DDevice9::SetDepthStencilSurface");
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** zStencilSurface) {
    if (zStencilSurface != nullptr) {
        *zStencilSurface = nullptr;
    }
    return notImplemented("IDirect3DDevice9::GetDepthStencilSurface");
}

}  // namespace platform::d3d9
