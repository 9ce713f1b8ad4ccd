// A cube texture: six faces of levels, each image a surface (platform-internal).
#pragma once

#include <memory>
#include <vector>

#include "d3d9/resources/BaseTexture.h"
#include "d3d9/resources/Surface.h"

namespace platform::d3d9 {

class CubeTexture final : public BaseTexture<IDirect3DCubeTexture9, IID_IDirect3DCubeTexture9> {
public:
    explicit CubeTexture(std::unique_ptr<TextureStorage> storage);

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect,
                     DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;
    HRESULT AddDirtyRect(D3DCUBEMAP_FACES face, const RECT* dirtyRect) override;

    // An image a module can reach, or null.
    Surface* image(D3DCUBEMAP_FACES face, UINT level) const;

private:
    ~CubeTexture() override = default;

    std::vector<std::unique_ptr<Surface>> images;  // face by face, level by level
};

}  // namespace platform::d3d9
