/*
 * Forwards the swap chain's calls to the device as swap chain 0 and ties the two lifetimes
 * together. However many references the application holds here, they count as one reference on the
 * device.
 */
#include "d3d9/device/ImplicitSwapChain.h"

#include "d3d9/device/Device.h"

namespace platform::d3d9 {

ULONG ImplicitSwapChain::AddRef() {
    // Only the step from 0 to 1 takes the device reference; Release gives it back on the step to
    // 0.
    if (references++ == 0) {
        device.AddRef();
    }
    return references;
}

ULONG ImplicitSwapChain::Release() {
    // The count is unsigned, so going below 0 would wrap around.
    if (references == 0) {
        return 0;
    }
    // Kept in a local because this object may no longer exist after device.Release.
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

HRESULT ImplicitSwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* parameters) {
    if (parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *parameters = device.presentationParameters();
    return D3D_OK;
}

}  // namespace platform::d3d9
