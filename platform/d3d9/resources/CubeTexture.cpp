/*
 * Presents one TextureStorage as a cube texture by keeping a Surface for each face and level.
 * Calls that name a face and level find their surface through image(), which answers null for a
 * bad pair, and then forward to it.
 */
#include "d3d9/resources/CubeTexture.h"

namespace platform::d3d9 {

// The surfaces hold this texture and its storage by pointer or reference, and are appended face by
// face; image() relies on that order.
CubeTexture::CubeTexture(std::unique_ptr<TextureStorage> storage) : BaseTexture(std::move(storage)) {
    for (UINT face = 0; face < 6; ++face) {
        for (UINT level = 0; level < store->shape().levels; ++level) {
            images.push_back(std::make_unique<Surface>(this, *store, face, level));
        }
    }
}

Surface* CubeTexture::image(D3DCUBEMAP_FACES face, UINT level) const {
    if (UINT(face) >= 6 || level >= visibleLevels()) {
        return nullptr;
    }
    // The stride is the full level count, not the visible one: with 4 levels, face 2 level 1 is
    // entry 9, even though an automatic-mipmap texture shows only level 0.
    return images[size_t(face) * store->shape().levels + level].get();
}

HRESULT CubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    // All faces share one size and format per level, so the first face answers for all six.
    Surface* surface = image(D3DCUBEMAP_FACE_POSITIVE_X, level);
    return surface != nullptr ? surface->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** out) {
    Surface* surface = image(face, level);
    if (out == nullptr || surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The caller's reference is counted on the texture, which owns the surface and must stay alive
    // with it.
    AddRef();
    *out = surface;
    return D3D_OK;
}

HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect,
                              DWORD flags) {
    Surface* surface = image(face, level);
    return surface != nullptr ? surface->LockRect(lockedRect, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level) {
    Surface* surface = image(face, level);
    return surface != nullptr ? surface->UnlockRect() : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::AddDirtyRect(D3DCUBEMAP_FACES face, const RECT* dirtyRect) {
    return addDirtyRect(UINT(face), dirtyRect);
}

}  // namespace platform::d3d9
