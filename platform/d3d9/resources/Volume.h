// A volume: one level of a volume texture, locked as a box of slices
// (platform-internal).
#pragma once

#include "d3d9.h"
#include "d3d9/resources/PrivateData.h"
#include "d3d9/resources/TextureStorage.h"

namespace platform::d3d9 {

// A view of one level that has no reference count of its own. AddRef and Release pass to the
// texture, so releasing a volume never destroys it, and it lives exactly as long as the texture
// that owns it.
class Volume final : public IDirect3DVolume9 {
public:
    // The texture carries the reference count.
    Volume(IDirect3DVolumeTexture9* texture, TextureStorage& storage, UINT level);
    ~Volume() = default;
    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return container->AddRef(); }
    ULONG Release() override { return container->Release(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) override;
    HRESULT GetPrivateData(REFGUID guid, void* data, DWORD* size) override;
    HRESULT FreePrivateData(REFGUID guid) override;
    HRESULT GetContainer(REFIID riid, void** container) override;
    HRESULT GetDesc(D3DVOLUME_DESC* desc) override;
    HRESULT LockBox(D3DLOCKED_BOX* lockedVolume, const D3DBOX* box, DWORD flags) override;
    HRESULT UnlockBox() override;

private:
    // Held without a reference: the texture owns this volume, so counting it here would keep the
    // texture's count from reaching zero.
    IDirect3DVolumeTexture9* container;
    // Borrowed, so the storage must outlive the volume.
    TextureStorage& store;
    UINT level;
    PrivateData privateData;
};

}  // namespace platform::d3d9
