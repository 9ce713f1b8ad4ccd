/*
 * Presents a volume texture's mip levels as Volume objects, one made per storage level at
 * construction. Per-level calls look the volume up by index and forward to it, answering
 * D3DERR_INVALIDCALL when the lookup gives null, while dirty boxes go straight to the shared
 * storage.
 */
#include "d3d9/resources/VolumeTexture.h"

namespace platform::d3d9 {

VolumeTexture::VolumeTexture(std::unique_ptr<TextureStorage> storage) : BaseTexture(std::move(storage)) {
    for (UINT i = 0; i < store->shape().levels; ++i) {
        levels.push_back(std::make_unique<Volume>(this, *store, i));
    }
}

HRESULT VolumeTexture::GetLevelDesc(UINT index, D3DVOLUME_DESC* desc) {
    Volume* volume = level(index);
    return volume != nullptr ? volume->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT VolumeTexture::GetVolumeLevel(UINT index, IDirect3DVolume9** out) {
    Volume* volume = level(index);
    if (out == nullptr || volume == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The reference is taken on the texture, not on the volume, and only after both checks, so a
    // failed call leaves the count alone.
    AddRef();
    *out = volume;
    return D3D_OK;
}

HRESULT VolumeTexture::LockBox(UINT index, D3DLOCKED_BOX* lockedVolume, const D3DBOX* box, DWORD flags) {
    Volume* volume = level(index);
    return volume != nullptr ? volume->LockBox(lockedVolume, box, flags) : D3DERR_INVALIDCALL;
}

HRESULT VolumeTexture::UnlockBox(UINT index) {
    Volume* volume = level(index);
    return volume != nullptr ? volume->UnlockBox() : D3DERR_INVALIDCALL;
}

HRESULT VolumeTexture::AddDirtyBox(const D3DBOX* dirtyBox) {
    if (dirtyBox == nullptr) {
        return store->addDirtyRegion(0, nullptr);
    }
    const Box box{dirtyBox->Left, dirtyBox->Top, dirtyBox->Right, dirtyBox->Bottom, dirtyBox->Front, dirtyBox->Back};
    return store->addDirtyRegion(0, &box);
}

}  // namespace platform::d3d9
