/*
 * Presents a set of back buffers into one window through the device that owns the GL work. The
 * constructor registers the chain with the device and takes a reference on it; the final Release
 * deletes the chain, which undoes both.
 */
#include "d3d9/device/AdditionalSwapChain.h"

#include "d3d9/device/Device.h"
#include "d3d9/device/NotImplemented.h"

namespace platform::d3d9 {

// Takes over the caller's references to the surfaces: none is added here, and the destructor
// releases each. The window is kept by id, so one destroyed later is found missing instead of
// leaving a dangling pointer.
AdditionalSwapChain::AdditionalSwapChain(Device& owner, SDL_Window* window, const D3DPRESENT_PARAMETERS& parameters,
                                         std::vector<IDirect3DSurface9*> surfaces)
    : SwapChainBase(owner), windowId(SDL_GetWindowID(window)), presentation(parameters), backBuffers(std::move(surfaces)) {
    device.AddRef();
    device.adopt(this);
}

AdditionalSwapChain::~AdditionalSwapChain() {
    for (IDirect3DSurface9* surface : backBuffers) {
        surface->Release();
    }
    // The device's reference goes last, as it may be the one keeping the device alive for the
    // calls before it.
    device.forget(this);
    device.Release();
}

ULONG AdditionalSwapChain::Release() {
    if (references == 0) {
        return 0;
    }
    const ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT AdditionalSwapChain::Present(const RECT* sourceRect, const RECT* destRect, HWND, const RGNDATA*, DWORD) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (window == nullptr) {
        return D3DERR_DEVICELOST;  // its window has gone
    }
    const HRESULT shown = device.presentInto(window, backBuffers.front(), sourceRect, destRect);
    if (SUCCEEDED(shown)) {
        // Reached only after a successful present, so a failed one does not rotate the buffers.
        device.rotateContents(backBuffers);
    }
    return shown;
}

HRESULT AdditionalSwapChain::GetFrontBufferData(IDirect3DSurface9*) {
    return notImplemented("IDirect3DSwapChain9::GetFrontBufferData of an additional swap chain");
}

HRESULT AdditionalSwapChain::GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface) {
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    // The result is already null here, so a bad index leaves no stale pointer; on success the
    // caller owns one reference.
    if (backBuffer >= backBuffers.size()) {
        return D3DERR_INVALIDCALL;
    }
    *surface = backBuffers[backBuffer];
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT AdditionalSwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* parameters) {
    if (parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *parameters = presentation;
    return D3D_OK;
}

}  // namespace platform::d3d9
