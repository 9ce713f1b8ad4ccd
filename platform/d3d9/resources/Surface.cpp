#include "d3d9/resources/Surface.h"

#include "d3d9/device/Device.h"
#include "d3d9/device/NotImplemented.h"
#include "d3d9/resources/Texture.h"

namespace platform::d3d9 {

Surface::Surface(IUnknown* container, Texture* texture, Device* owner, GLuint glTexture, UINT mipLevel, UINT width,
                 UINT height, D3DFORMAT pixelFormat, DWORD surfaceUsage)
    : holder(container), parent(texture), device(owner), glName(glTexture), level(mipLevel), sizeX(width),
      sizeY(height), format(pixelFormat), usage(surfaceUsage) {}

void Surface::orphan() {
    device = nullptr;
    glName = 0;
    drawFramebuffer = 0;
    ownDepth = 0;
}

void Surface::releaseGl() {
    if (drawFramebuffer != 0) {
        glDeleteFramebuffers(1, &drawFramebuffer);
    }
    if (ownDepth != 0) {
        glDeleteRenderbuffers(1, &ownDepth);
    }
    drawFramebuffer = ownDepth = 0;
}

HRESULT Surface::QueryInterface(REFIID riid, void** object) { return holder->QueryInterface(riid, object); }
ULONG Surface::AddRef() { return holder->AddRef(); }
ULONG Surface::Release() { return holder->Release(); }

HRESULT Surface::GetDevice(IDirect3DDevice9** out) {
    if (out == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device->AddRef();
    *out = device;
    return D3D_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, usage, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0, sizeX, sizeY};
    return D3D_OK;
}

GLuint Surface::framebuffer(GLuint sharedDepth, UINT sharedWidth, UINT sharedHeight) {
    if (drawFramebuffer != 0 || glName == 0) {
        return drawFramebuffer;
    }
    glGenFramebuffers(1, &drawFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glName, GLint(level));
    // Targets that fit share the automatic depth-stencil buffer, as in
    // Direct3D; larger ones get one of their own so depth still works.
    GLuint depth = sharedDepth;
    if (sharedDepth != 0 && (sizeX > sharedWidth || sizeY > sharedHeight)) {
        glGenRenderbuffers(1, &ownDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, ownDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(sizeX), GLsizei(sizeY));
        depth = ownDepth;
    }
    if (depth != 0) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        depthAttached = true;
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        releaseGl();
        depthAttached = false;
        return 0;
    }
    return drawFramebuffer;
}

bool Surface::readBack() {
    if (!device->makeCurrent()) {
        return false;
    }
    staging.resize(size_t(sizeX) * sizeY * 4);
    device->readFramebufferFor(*this);
    glReadPixels(0, 0, GLsizei(sizeX), GLsizei(sizeY), GL_BGRA, GL_UNSIGNED_BYTE, staging.data());
    stagingCurrent = true;
    return true;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    if (lockedRect == nullptr || device == nullptr || locked) {
        return D3DERR_INVALIDCALL;
    }
    RECT area = rect ? *rect : RECT{0, 0, LONG(sizeX), LONG(sizeY)};
    if (area.left < 0 || area.top < 0 || area.left >= area.right || area.top >= area.bottom ||
        area.right > LONG(sizeX) || area.bottom > LONG(sizeY)) {
        return D3DERR_INVALIDCALL;
    }
    bool discard = (flags & D3DLOCK_DISCARD) != 0 && (flags & D3DLOCK_READONLY) == 0;
    device->flush();  // gathered draws may still change these pixels
    if (!discard && !stagingCurrent && !readBack()) {
        return D3DERR_DEVICELOST;
    }
    staging.resize(size_t(sizeX) * sizeY * 4);
    const INT pitch = INT(sizeX * 4);
    lockedRect->Pitch = pitch;
    lockedRect->pBits = staging.data() + size_t(area.top) * size_t(pitch) + size_t(area.left) * 4;
    locked = true;
    lockFlags = flags;
    lockArea = area;
    if (discard) {
        stagingCurrent = false;
    }
    return D3D_OK;
}

HRESULT Surface::UnlockRect() {
    if (!locked) {
        return D3DERR_INVALIDCALL;
    }
    locked = false;
    if ((lockFlags & D3DLOCK_READONLY) != 0 || device == nullptr) {
        return D3D_OK;
    }
    device->flush();
    if (!device->makeCurrent()) {
        return D3DERR_DEVICELOST;
    }
    // Only the locked rectangle goes back; the staging copy matches the GL
    // pixels afterwards when it did before or when the whole level was written.
    const LONG width = lockArea.right - lockArea.left;
    const LONG height = lockArea.bottom - lockArea.top;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, glName);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(sizeX));
    glTexSubImage2D(GL_TEXTURE_2D, GLint(level), lockArea.left, lockArea.top, width, height, GL_BGRA,
                    GL_UNSIGNED_BYTE, staging.data() + (size_t(lockArea.top) * sizeX + size_t(lockArea.left)) * 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    device->textureBindingChanged();
    if (width == LONG(sizeX) && height == LONG(sizeY)) {
        stagingCurrent = true;
    }
    if (parent != nullptr && level == 0 && parent->GetLevelCount() > 1) {
        parent->regenerateMipmaps();
    }
    return D3D_OK;
}

// ---- Resource and surface calls beside the pixels ----

HRESULT Surface::SetPrivateData(REFGUID, const void*, DWORD, DWORD) {
    return notImplemented("IDirect3DSurface9::SetPrivateData");
}

HRESULT Surface::GetPrivateData(REFGUID, void*, DWORD*) {
    return notImplemented("IDirect3DSurface9::GetPrivateData");
}

HRESULT Surface::FreePrivateData(REFGUID) { return notImplemented("IDirect3DSurface9::FreePrivateData"); }

HRESULT Surface::GetContainer(REFIID, void** container) {
    if (container != nullptr) {
        *container = nullptr;
    }
    return notImplemented("IDirect3DSurface9::GetContainer");
}

HRESULT Surface::GetDC(HDC* hdc) {
    if (hdc != nullptr) {
        *hdc = nullptr;
    }
    return notImplemented("IDirect3DSurface9::GetDC");
}

HRESULT Surface::ReleaseDC(HDC) { return notImplemented("IDirect3DSurface9::ReleaseDC"); }

}  // namespace platform::d3d9
