/*
 * Answers the questions that do not depend on which swap chain is asked: identity goes through
 * QueryInterface, while raster status and display mode are passed to the owning device with index
 * 0.
 */
#include "d3d9/device/SwapChainBase.h"

#include "d3d9/device/Device.h"

namespace platform::d3d9 {

HRESULT SwapChainBase::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (riid == IID_IUnknown || riid == IID_IDirect3DSwapChain9) {
        AddRef();
        *object = static_cast<IDirect3DSwapChain9*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT SwapChainBase::GetRasterStatus(D3DRASTER_STATUS* rasterStatus) {
    return device.GetRasterStatus(0, rasterStatus);
}

HRESULT SwapChainBase::GetDisplayMode(D3DDISPLAYMODE* mode) { return device.GetDisplayMode(0, mode); }

HRESULT SwapChainBase::GetDevice(IDirect3DDevice9** out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The caller gets a reference of its own and has to Release it.
    device.AddRef();
    *out = &device;
    return D3D_OK;
}

}  // namespace platform::d3d9
