#include "d3d9/device/ImplicitSwapChain.h"

#include "d3d9/device/Device.h"

namespace platform::d3d9 {

HRESULT ImplicitSwapChain::QueryInterface(REFIID riid, void** object) {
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

ULONG ImplicitSwapChain::AddRef() {
    if (references++ == 0) {
        device.AddRef();
    }
    return references;
}

ULONG ImplicitSwapChain::Release() {
    if (references == 0) {
        return 0;
    }
    const ULONG left = --references;
    if (left == 0) {
        device.Release();  // may destroy the device, and this swap chain with it
    }
    return left;
}

HRESULT ImplicitSwapChain::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                                   const RGNDATA* dirtyRegion, DWORD) {
    return device.Present(sourceRect, destRect, destWindowOverride, dirtyRegion);
}

HRESULT ImplicitSwapChain::GetFrontBufferData(IDirect3DSurface9* destSurface) {
    return device.GetFrontBufferData(0, destSurface);
}

HRESULT ImplicitSwapChain::GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) {
    return device.GetBackBuffer(0, backBuffer, type, surface);
}

HRESULT ImplicitSwapChain::GetRasterStatus(D3DRASTER_STATUS* rasterStatus) {
    return device.GetRasterStatus(0, rasterStatus);
}

HRESULT ImplicitSwapChain::GetDisplayMode(D3DDISPLAYMODE* mode) { return device.GetDisplayMode(0, mode); }

HRESULT ImplicitSwapChain::GetDevice(IDirect3DDevice9** out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device.AddRef();
    *out = &device;
    return D3D_OK;
}

HRESULT ImplicitSwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* parameters) {
    if (parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *parameters = device.presentationParameters();
    return D3D_OK;
}

}  // namespace platform::d3d9
