// A surface: one mip level of a texture, or the device's back buffer. Its
// pixels live in a GL texture level; LockRect copies them to a staging buffer
// (32-bit ARGB, rows top-down) and UnlockRect writes changes back
// (platform-internal).
#pragma once

#include <epoxy/gl.h>

#include <vector>

#include "d3d9.h"

namespace platform::d3d9 {

class Device;
class Texture;

class Surface final : public IDirect3DSurface9 {
public:
    // container carries the reference count: the texture, or the device for
    // the back buffer.
    Surface(IUnknown* container, Texture* texture, Device* device, GLuint glTexture, UINT level, UINT width,
            UINT height, D3DFORMAT format, DWORD usage);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface() = default;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT SetPrivateData(REFGUID guid, const void* data, DWORD sizeOfData, DWORD flags) override;
    HRESULT GetPrivateData(REFGUID guid, void* data, DWORD* sizeOfData) override;
    HRESULT FreePrivateData(REFGUID guid) override;
    DWORD SetPriority(DWORD) override { return 0; }
    DWORD GetPriority() override { return 0; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetContainer(REFIID riid, void** container) override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
    HRESULT GetDC(HDC* hdc) override;
    HRESULT ReleaseDC(HDC hdc) override;

    // The device has gone: no GL any more.
    void orphan();
    // Frees the surface's own GL objects (the context is current).
    void releaseGl();
    Device* owner() const { return device; }
    GLuint glTexture() const { return glName; }
    UINT mipLevel() const { return level; }
    UINT width() const { return sizeX; }
    UINT height() const { return sizeY; }
    bool isRenderTarget() const { return (usage & D3DUSAGE_RENDERTARGET) != 0; }
    // Drawing or copying changed the GL pixels: the staging copy is stale.
    void markDrawn() { stagingCurrent = false; }

    // The framebuffer that draws into this surface (render targets and the
    // back buffer), made on first use; 0 when it cannot be made.
    GLuint framebuffer(GLuint sharedDepth, UINT sharedDepthWidth, UINT sharedDepthHeight);
    bool hasDepth() const { return depthAttached; }

private:
    bool readBack();

    IUnknown* holder;
    Texture* parent;
    Device* device;
    GLuint glName;
    UINT level;
    UINT sizeX;
    UINT sizeY;
    D3DFORMAT format;
    DWORD usage;

    GLuint drawFramebuffer = 0;
    GLuint ownDepth = 0;
    bool depthAttached = false;

    std::vector<BYTE> staging;
    bool stagingCurrent = false;
    bool locked = false;
    DWORD lockFlags = 0;
    RECT lockArea{};
};

}  // namespace platform::d3d9
