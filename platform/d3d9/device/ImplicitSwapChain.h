// The device's own swap chain, as GetSwapChain(0) hands it out: its calls
// are the device's for swap chain 0. The device owns it (made on first
// use); while the application holds it, it holds the device, as the back
// buffers do (platform-internal).
#pragma once

#include "d3d9.h"
#include "d3d9/device/SwapChainBase.h"

namespace platform::d3d9 {

class ImplicitSwapChain final : public SwapChainBase {
public:
    explicit ImplicitSwapChain(Device& owner) : SwapChainBase(owner) {}
    ~ImplicitSwapChain() = default;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride, const RGNDATA* dirtyRegion,
                    DWORD flags) override;
    HRESULT GetFrontBufferData(IDirect3DSurface9* destSurface) override;
    HRESULT GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* parameters) override;

private:
    ULONG references = 0;
};

}  // namespace platform::d3d9
