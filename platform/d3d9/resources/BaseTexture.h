// What the three texture kinds (2D, cube, volume) share: the reference
// count, the device, private data, priority and level of detail, the level
// count and mipmap generation, over one TextureStorage (platform-internal).
#pragma once

#include <algorithm>
#include <memory>
#include <utility>

#include "d3d9.h"
#include "d3d9/device/Device.h"
#include "d3d9/resources/PrivateData.h"
#include "d3d9/resources/ReferenceCounts.h"
#include "d3d9/resources/Surface.h"
#include "d3d9/resources/TextureStorage.h"

namespace platform::d3d9 {

template <typename Interface, const GUID& kInterfaceId>
class BaseTexture : public Interface, public ReferenceCounts {
public:
    BaseTexture(const BaseTexture&) = delete;
    BaseTexture& operator=(const BaseTexture&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DBaseTexture9 ||
            riid == kInterfaceId) {
            AddRef();
            *object = static_cast<Interface*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return addReference(); }
    ULONG Release() override { return releaseReference(); }

    HRESULT GetDevice(IDirect3DDevice9** out) override {
        if (out == nullptr || store->owner() == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        store->owner()->AddRef();
        *out = store->owner();
        return D3D_OK;
    }
    HRESULT SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) override {
        return privateData.set(guid, data, size, flags);
    }
    HRESULT GetPrivateData(REFGUID guid, void* data, DWORD* size) override { return privateData.get(guid, data, size); }
    HRESULT FreePrivateData(REFGUID guid) override { return privateData.free(guid); }
    DWORD SetPriority(DWORD value) override { return std::exchange(priority, value); }
    DWORD GetPriority() override { return priority; }
    void PreLoad() override {}

    // Only managed textures have a level of detail; it is kept for the
    // samplers (the most detailed level they use).
    DWORD SetLOD(DWORD lod) override {
        if (store->pool() != D3DPOOL_MANAGED) {
            return 0;
        }
        return std::exchange(detail, std::min(lod, GetLevelCount() - 1));
    }
    DWORD GetLOD() override { return detail; }
    // An AUTOGENMIPMAP texture shows one level; the device keeps the rest.
    DWORD GetLevelCount() override { return visibleLevels(); }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override {
        if (filter == D3DTEXF_NONE || filter > D3DTEXF_ANISOTROPIC) {
            return D3DERR_INVALIDCALL;
        }
        autoGenFilter = filter;
        return D3D_OK;
    }
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return autoGenFilter; }
    void GenerateMipSubLevels() override {
        if (store->autoMipmaps()) {
            store->generateMipmaps();
        }
    }

    TextureStorage& storage() const { return *store; }
    UINT visibleLevels() const { return store->autoMipmaps() ? 1 : store->shape().levels; }

protected:
    // AddDirtyRect of a face (null: the whole face).
    HRESULT addDirtyRect(UINT face, const RECT* rect) {
        if (rect == nullptr) {
            return store->addDirtyRegion(face, nullptr);
        }
        const LevelLayout& top = store->layout(0);
        Box box;
        return rectToBox(rect, top.width, top.height, &box) ? store->addDirtyRegion(face, &box) : D3DERR_INVALIDCALL;
    }

    explicit BaseTexture(std::unique_ptr<TextureStorage> storage) : store(std::move(storage)) {}
    ~BaseTexture() override = default;

    std::unique_ptr<TextureStorage> store;

private:
    DWORD priority = 0;
    DWORD detail = 0;
    D3DTEXTUREFILTERTYPE autoGenFilter = D3DTEXF_LINEAR;
    PrivateData privateData;
};

// The storage behind any of the device's textures (null for null).
TextureStorage* storageOf(IDirect3DBaseTexture9* texture);

}  // namespace platform::d3d9
