/*
 * Serves one level of a volume texture, mostly by forwarding. Reference counting, device and
 * container queries go to the texture, while description and locking go to the texture's storage
 * at this object's level. Only private data is held per volume. A caller pairs LockBox with
 * UnlockBox, and both name the same level to the storage.
 */
#include "d3d9/resources/Volume.h"

namespace platform::d3d9 {

Volume::Volume(IDirect3DVolumeTexture9* texture, TextureStorage& storage, UINT levelIndex)
    : container(texture), store(storage), level(levelIndex) {}

// IDirect3DVolume9 derives straight from IUnknown, so these two are the only interfaces answered.
// AddRef lands on the texture, so a pointer obtained here keeps the whole texture alive.
HRESULT Volume::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (riid == IID_IUnknown || riid == IID_IDirect3DVolume9) {
        AddRef();
        *object = static_cast<IDirect3DVolume9*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT Volume::GetDevice(IDirect3DDevice9** device) { return container->GetDevice(device); }

HRESULT Volume::SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) {
    return privateData.set(guid, data, size, flags);
}
HRESULT Volume::GetPrivateData(REFGUID guid, void* data, DWORD* size) { return privateData.get(guid, data, size); }
HRESULT Volume::FreePrivateData(REFGUID guid) { return privateData.free(guid); }

HRESULT Volume::GetContainer(REFIID riid, void** out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return container->QueryInterface(riid, out);
}

HRESULT Volume::GetDesc(D3DVOLUME_DESC* desc) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Sizes are those of this level, while format and pool are the storage's. Of the usage bits
    // only D3DUSAGE_DYNAMIC is reported.
    const LevelLayout& layout = store.layout(level);
    *desc = D3DVOLUME_DESC{store.format().format, D3DRTYPE_VOLUME, DWORD(store.usage() & D3DUSAGE_DYNAMIC),
                           store.pool(),          layout.width,    layout.height,
                           layout.depth};
    return D3D_OK;
}

HRESULT Volume::LockBox(D3DLOCKED_BOX* lockedVolume, const D3DBOX* box, DWORD flags) {
    if (lockedVolume == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const LevelLayout& layout = store.layout(level);
    // Box takes front and back last. Without a caller's box the whole level is locked: a 16x8x4
    // level gives {0, 0, 16, 8, 0, 4}.
    Box area{0, 0, layout.width, layout.height, 0, layout.depth};
    if (box != nullptr) {
        area = Box{box->Left, box->Top, box->Right, box->Bottom, box->Front, box->Back};
    }
    BYTE* bits = nullptr;
    HRESULT result = store.lock(0, level, &area, flags, &bits);
    // A failed lock leaves the caller's structure untouched. The pitches are the level's own even
    // for a smaller box.
    if (SUCCEEDED(result)) {
        lockedVolume->RowPitch = INT(layout.rowPitch);
        lockedVolume->SlicePitch = INT(layout.slicePitch);
        lockedVolume->pBits = bits;
    }
    return result;
}

HRESULT Volume::UnlockBox() { return store.unlock(0, level); }

}  // namespace platform::d3d9
