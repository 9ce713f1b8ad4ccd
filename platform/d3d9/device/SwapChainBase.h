// What swap chain 0 and the additional swap chains share: the device they
// belong to, their interfaces, and the raster status and display mode, which
// are the adapter's whichever chain asks (platform-internal).
#pragma once

#include "d3d9.h"

namespace platform::d3d9 {

class Device;

class SwapChainBase : public IDirect3DSwapChain9 {
public:
    SwapChainBase(const SwapChainBase&) = delete;
    SwapChainBase& operator=(const SwapChainBase&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    HRESULT GetRasterStatus(D3DRASTER_STATUS* rasterStatus) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
    HRESULT GetDevice(IDirect3DDevice9** out) override;

protected:
    explicit SwapChainBase(Device& owner) : device(owner) {}
    ~SwapChainBase() = default;

    Device& device;
};

}  // namespace platform::d3d9
