/*
 * Presents the storage of a 2D texture as one Surface per level, made with the texture and living
 * as long as it does. Calls that name a level go through level() and answer D3DERR_INVALIDCALL
 * when it gives null.
 */
#include "d3d9/resources/Texture.h"

namespace platform::d3d9 {

Texture::Texture(std::unique_ptr<TextureStorage> storage) : BaseTexture(std::move(storage)) {
    for (UINT i = 0; i < store->shape().levels; ++i) {
        levels.push_back(std::make_unique<Surface>(this, *store, 0, i));
    }
}

HRESULT Texture::GetLevelDesc(UINT index, D3DSURFACE_DESC* desc) {
    Surface* surface = level(index);
    return surface != nullptr ? surface->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT Texture::GetSurfaceLevel(UINT index, IDirect3DSurface9** out) {
    Surface* surface = level(index);
    if (out == nullptr || surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The reference goes on the texture itself, because the surface's Release passes to its
    // container.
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

// The rectangle is for face 0, the one face a 2D texture has.
HRESULT Texture::AddDirtyRect(const RECT* dirtyRect) { return addDirtyRect(0, dirtyRect); }

}  // namespace platform::d3d9
