// A 2D texture with its mip levels as surfaces (platform-internal).
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "d3d9.h"
#include "d3d9/resources/Surface.h"

namespace platform::d3d9 {

class Device;

class Texture final : public IDirect3DTexture9 {
public:
    // A GL texture of the given size and levels (levels already resolved, >= 1).
    Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT SetPrivateData(REFGUID guid, const void* data, DWORD sizeOfData, DWORD flags) override;
    HRESULT GetPrivateData(REFGUID guid, void* data, DWORD* sizeOfData) override;
    HRESULT FreePrivateData(REFGUID guid) override;
    DWORD SetPriority(DWORD priority) override;
    DWORD GetPriority() override { return priority; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD SetLOD(DWORD lodNew) override;
    DWORD GetLOD() override { return 0; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(levels.size()); }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filterType) override;
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return autoGenFilter; }
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surfaceLevel) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT AddDirtyRect(const RECT* dirtyRect) override;

    void orphan();
    GLuint glTexture() const { return glName; }
    Surface* level(UINT index) const { return index < levels.size() ? levels[index].get() : nullptr; }
    // Level 0 changed: rebuild the smaller levels.
    void regenerateMipmaps();
    // Replaces level 0 with BGRA rows (top-down, tightly packed) and rebuilds
    // the smaller levels; no staging copy is kept.
    bool fill(const BYTE* bgra);

    // Number of levels of a full chain for that size.
    static UINT fullChainLength(UINT width, UINT height);

private:
    ~Texture();

    ULONG references = 1;
    Device* device;
    GLuint glName = 0;
    std::vector<std::unique_ptr<Surface>> levels;
    DWORD usage;
    DWORD priority = 0;
    D3DTEXTUREFILTERTYPE autoGenFilter = D3DTEXF_LINEAR;
};

}  // namespace platform::d3d9
