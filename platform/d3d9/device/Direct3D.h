// The Direct3D object: adapters and device creation (platform-internal).
#pragma once

#include "d3d9.h"

namespace platform::d3d9 {

class Direct3D final : public IDirect3D9 {
public:
    Direct3D() = default;
    Direct3D(const Direct3D&) = delete;
    Direct3D& operator=(const Direct3D&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* presentationParameters,
                         IDirect3DDevice9** returnedDeviceInterface) override;

private:
    ~Direct3D() = default;
    ULONG references = 1;
};

// What every device of this library can do; maxTextureSize from GL.
void describeCaps(D3DCAPS9& caps, UINT maxTextureSize);
// The desktop's mode through SDL, or false when there is no display.
bool desktopMode(D3DDISPLAYMODE& mode);

}  // namespace platform::d3d9
