#include "d3d9/resources/Texture.h"

#include <algorithm>
#include <utility>

#include "d3d9/device/Device.h"
#include "d3d9/device/NotImplemented.h"
#include "d3d9/resources/MipChain.h"

namespace platform::d3d9 {

UINT Texture::fullChainLength(UINT width, UINT height) {
    UINT levels = 1;
    for (UINT size = std::max(width, height); size > 1; size >>= 1) {
        ++levels;
    }
    return levels;
}

Texture::Texture(Device* owner, UINT width, UINT height, UINT levelCount, DWORD usage, D3DFORMAT format, D3DPOOL)
    : device(owner), usage(usage) {
    glGenTextures(1, &glName);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, glName);
    for (UINT i = 0; i < levelCount; ++i) {
        UINT w = std::max(width >> i, 1u);
        UINT h = std::max(height >> i, 1u);
        glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        levels.push_back(std::make_unique<Surface>(this, this, owner, glName, i, w, h, format, usage));
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levelCount - 1));
    if (format == D3DFMT_X8R8G8B8) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
}

Texture::~Texture() {
    if (device == nullptr) {
        return;
    }
    device->forget(this);
    if (device->makeCurrent()) {
        for (auto& level : levels) {
            level->releaseGl();
        }
        glDeleteTextures(1, &glName);
    }
}

void Texture::orphan() {
    device = nullptr;
    glName = 0;
    for (auto& level : levels) {
        level->orphan();
    }
}

HRESULT Texture::QueryInterface(REFIID, void** object) {
    if (object != nullptr) {
        *object = nullptr;
    }
    return E_NOINTERFACE;
}

ULONG Texture::AddRef() { return ++references; }

ULONG Texture::Release() {
    ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT Texture::GetDevice(IDirect3DDevice9** out) {
    if (out == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device->AddRef();
    *out = device;
    return D3D_OK;
}

HRESULT Texture::GetLevelDesc(UINT index, D3DSURFACE_DESC* desc) {
    Surface* surface = level(index);
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    HRESULT result = surface->GetDesc(desc);
    if (SUCCEEDED(result)) {
        desc->Type = D3DRTYPE_TEXTURE;
    }
    return result;
}

HRESULT Texture::GetSurfaceLevel(UINT index, IDirect3DSurface9** out) {
    Surface* surface = level(index);
    if (out == nullptr || surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    AddRef();
    *out = surface;
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT index, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    Surface* surface = level(index);
    return surface != nullptr ? surface->LockRect(lockedRect, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT Texture::UnlockRect(UINT index) {
    Surface* surface = level(index);
    return surface != nullptr ? surface->UnlockRect() : D3DERR_INVALIDCALL;
}

bool Texture::fill(const BYTE* bgra) {
    if (device == nullptr || !device->makeCurrent()) {
        return false;
    }
    device->flush();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, glName);
    device->textureBindingChanged();
    // The smaller levels are made here from the pixels at hand, which is
    // cheaper than drawing them with a software GL.
    PixelBytes smaller, next;
    const BYTE* pixels = bgra;
    for (size_t i = 0; i < levels.size(); ++i) {
        Surface& level = *levels[i];
        if (i > 0) {
            const Surface& above = *levels[i - 1];
            halveLevel(pixels, above.width(), above.height(), next);
            smaller.swap(next);
            pixels = smaller.data();
        }
        glTexSubImage2D(GL_TEXTURE_2D, GLint(i), 0, 0, GLsizei(level.width()), GLsizei(level.height()), GL_BGRA,
                        GL_UNSIGNED_BYTE, pixels);
        level.markDrawn();
    }
    return true;
}

void Texture::regenerateMipmaps() {
    if (device == nullptr || !device->makeCurrent()) {
        return;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, glName);
    glGenerateMipmap(GL_TEXTURE_2D);
    device->textureBindingChanged();
    for (size_t i = 1; i < levels.size(); ++i) {
        levels[i]->markDrawn();
    }
}

// ---- Resource and texture calls beside the levels ----

HRESULT Texture::SetPrivateData(REFGUID, const void*, DWORD, DWORD) {
    return notImplemented("IDirect3DTexture9::SetPrivateData");
}

HRESULT Texture::GetPrivateData(REFGUID, void*, DWORD*) {
    return notImplemented("IDirect3DTexture9::GetPrivateData");
}

HRESULT Texture::FreePrivateData(REFGUID) { return notImplemented("IDirect3DTexture9::FreePrivateData"); }

// Priorities only order eviction, which GL does by itself.
DWORD Texture::SetPriority(DWORD next) { return std::exchange(priority, next); }

DWORD Texture::SetLOD(DWORD) {
    notImplemented("IDirect3DTexture9::SetLOD");
    return 0;
}

HRESULT Texture::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filterType) {
    if (filterType == D3DTEXF_NONE) {
        return D3DERR_INVALIDCALL;
    }
    autoGenFilter = filterType;
    return D3D_OK;
}

void Texture::GenerateMipSubLevels() {
    if (usage & D3DUSAGE_AUTOGENMIPMAP) {
        regenerateMipmaps();
    }
}

// Every lock already reaches GL at UnlockRect: nothing is left dirty.
HRESULT Texture::AddDirtyRect(const RECT*) { return D3D_OK; }

}  // namespace platform::d3d9
