// A surface: one image of a texture (a level, or a face of a cube level), or
// a surface of its own (a render target, an off-screen plain surface, a
// depth-stencil surface, the back buffer) that owns its pixels. Its pixels
// live in a TextureStorage; LockRect hands out its CPU copy in Direct3D's
// layout (platform-internal).
#pragma once

#include <memory>

#include "d3d9.h"
#include "d3d9/resources/FramebufferCache.h"
#include "d3d9/resources/PrivateData.h"
#include "d3d9/resources/ReferenceCounts.h"
#include "d3d9/resources/TextureStorage.h"

namespace platform::d3d9 {

class Device;

class Surface final : public IDirect3DSurface9, public ReferenceCounts {
public:
    // An image of a texture; the texture carries the reference count.
    Surface(IDirect3DBaseTexture9* texture, TextureStorage& storage, UINT face, UINT level);
    // A surface of its own, or null with *result saying why. An implicit one
    // (the back buffer, the automatic depth-stencil surface) belongs to the
    // device, which destroys it; while the application holds it, it holds
    // the device.
    static Surface* create(Device* device, const FormatInfo& format, UINT width, UINT height, DWORD usage, D3DPOOL pool,
                           bool implicit, HRESULT* result);
    static void destroyImplicit(Surface* surface) { delete surface; }
    // Two surfaces of their own trade their pixels (storage and GL texture).
    static void swapPixels(Surface& a, Surface& b);
    ~Surface() override;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) override;
    HRESULT GetPrivateData(REFGUID guid, void* data, DWORD* size) override;
    HRESULT FreePrivateData(REFGUID guid) override;
    DWORD SetPriority(DWORD priority) override;
    DWORD GetPriority() override;
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetContainer(REFIID riid, void** container) override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
    HRESULT GetDC(HDC* hdc) override;
    HRESULT ReleaseDC(HDC hdc) override;

    TextureStorage& storage() const { return *store; }
    const FormatInfo& format() const { return store->format(); }
    Device* owner() const { return store->owner(); }
    UINT face() const { return faceIndex; }
    UINT level() const { return levelIndex; }
    UINT width() const { return store->layout(levelIndex).width; }
    UINT height() const { return store->layout(levelIndex).height; }
    bool isRenderTarget() const { return store->renderTarget(); }
    bool isDepthStencil() const { return store->format().depth(); }
    bool isTextureLevel() const { return container != nullptr; }
    // The image as a framebuffer attachment.
    FramebufferCache::Attachment attachment() const;
    // The device binds or unbinds the surface as a target: an internal
    // reference on the surface, or on the texture it is an image of.
    void hold();
    void letGo();
    // Drawing or a GPU copy changed the pixels.
    void drawn() { store->drawn(faceIndex, levelIndex); }

private:
    Surface(Device* device, std::unique_ptr<TextureStorage> storage, bool implicit);

    IDirect3DBaseTexture9* container = nullptr;  // the texture, or null for a surface of its own
    Device* implicitOwner = nullptr;             // set for implicit surfaces
    std::unique_ptr<TextureStorage> owned;
    TextureStorage* store;
    UINT faceIndex = 0;
    UINT levelIndex = 0;
    ULONG implicitReferences = 0;  // the application's, of an implicit surface
    DWORD priority = 0;
    PrivateData privateData;
};

// Converts a lock rectangle (null: the whole image) to a box; false when it
// is inverted or negative.
bool rectToBox(const RECT* rect, UINT width, UINT height, Box* box);

}  // namespace platform::d3d9
