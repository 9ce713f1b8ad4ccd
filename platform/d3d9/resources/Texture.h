// A 2D texture: its levels as surfaces (platform-internal).
#pragma once

#include <memory>
#include <vector>

#include "d3d9/resources/BaseTexture.h"
#include "d3d9/resources/Surface.h"

namespace platform::d3d9 {

class Texture final : public BaseTexture<IDirect3DTexture9, IID_IDirect3DTexture9> {
public:
    explicit Texture(std::unique_ptr<TextureStorage> storage);

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surfaceLevel) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT AddDirtyRect(const RECT* dirtyRect) override;

    // A level a module can reach (level 0 only for AUTOGENMIPMAP), or null.
    Surface* level(UINT index) const { return index < visibleLevels() ? levels[index].get() : nullptr; }

private:
    ~Texture() override = default;

    std::vector<std::unique_ptr<Surface>> levels;
};

}  // namespace platform::d3d9
