// A volume texture: its levels as volumes (platform-internal).
#pragma once

#include <memory>
#include <vector>

#include "d3d9/resources/BaseTexture.h"
#include "d3d9/resources/Volume.h"

namespace platform::d3d9 {

// Owns the Volume objects and adds the volume-specific calls to what BaseTexture provides.
class VolumeTexture final : public BaseTexture<IDirect3DVolumeTexture9, IID_IDirect3DVolumeTexture9> {
public:
    explicit VolumeTexture(std::unique_ptr<TextureStorage> storage);

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override;
    HRESULT GetVolumeLevel(UINT level, IDirect3DVolume9** volume) override;
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* lockedVolume, const D3DBOX* box, DWORD flags) override;
    HRESULT UnlockBox(UINT level) override;
    HRESULT AddDirtyBox(const D3DBOX* dirtyBox) override;

    // Null for an index at or past visibleLevels(), which callers must check. The pointer is
    // borrowed and carries no reference.
    Volume* level(UINT index) const { return index < visibleLevels() ? levels[index].get() : nullptr; }

private:
    ~VolumeTexture() override = default;

    // One entry per storage level, at its index. As a member of the derived class it is destroyed
    // before the base, so the volumes go before the storage they refer to.
    std::vector<std::unique_ptr<Volume>> levels;
};

}  // namespace platform::d3d9
