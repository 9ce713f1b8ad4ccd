// A swap chain CreateAdditionalSwapChain makes: back buffers of its own
// (render-target surfaces of the device) presented into a window of its
// own, drawn with the device's GL context made current on that window for
// the copy. Windowed only, as Direct3D 9 makes them for a device that is not
// an adapter group. It holds the device while it lives; Reset is refused
// until it is released, its back buffers being default-pool surfaces
// (platform-internal).
#pragma once

#include <SDL.h>

#include <vector>

#include "d3d9.h"
#include "d3d9/device/SwapChainBase.h"

namespace platform::d3d9 {

class AdditionalSwapChain final : public SwapChainBase {
public:
    // The parameters resolved (size, format, count); the window must be one
    // the device's context can draw into.
    AdditionalSwapChain(Device& owner, SDL_Window* window, const D3DPRESENT_PARAMETERS& parameters,
                        std::vector<IDirect3DSurface9*> backBuffers);

    ULONG AddRef() override { return ++references; }
    ULONG Release() override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride, const RGNDATA* dirtyRegion,
                    DWORD flags) override;
    HRESULT GetFrontBufferData(IDirect3DSurface9* destSurface) override;
    HRESULT GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* parameters) override;

private:
    ~AdditionalSwapChain();

    Uint32 windowId;
    D3DPRESENT_PARAMETERS presentation;
    std::vector<IDirect3DSurface9*> backBuffers;
    ULONG references = 1;
};

}  // namespace platform::d3d9
