/*
 * Implements the root object an application gets from Direct3DCreate9: its reference count, the
 * desktop mode, the device caps and the creation of devices. Calls check the adapter and pointers
 * first, then ask SDL, the probed GL limits or Device::create for the answer. The desktop mode can
 * be read only while SDL's video subsystem is initialized. Named test failures can make creation
 * of the object or of a device fail on purpose.
 */
#include "d3d9/device/Direct3D.h"

#include <SDL.h>

#include <cstring>

#include "common/testing.h"
#include "d3d9/device/Device.h"
#include "d3d9/device/DeviceCaps.h"
#include "d3d9/device/NotImplemented.h"

namespace platform::d3d9 {

HRESULT Direct3D::QueryInterface(REFIID, void** object) {
    if (object != nullptr) {
        *object = nullptr;
    }
    // No interface id is accepted, not even IUnknown, so another reference is taken through
    // AddRef.
    return E_NOINTERFACE;
}

ULONG Direct3D::AddRef() { return ++references; }

ULONG Direct3D::Release() {
    // The count is copied to a local because the member is gone after delete this.
    ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

bool desktopMode(D3DDISPLAYMODE& mode) {
    SDL_DisplayMode desktop{};
    // On failure mode is left untouched. SDL gives a refresh rate of 0 when it is unspecified,
    // which is reported as 60 below.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        return false;
    }
    mode.Width = UINT(desktop.w);
    mode.Height = UINT(desktop.h);
    mode.RefreshRate = desktop.refresh_rate > 0 ? UINT(desktop.refresh_rate) : 60;
    mode.Format = D3DFMT_X8R8G8B8;
    return true;
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    if (adapter != D3DADAPTER_DEFAULT || mode == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return desktopMode(*mode) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE, D3DCAPS9* caps) {
    if (adapter != D3DADAPTER_DEFAULT || caps == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (!limits) {
        limits = probeGlLimits();
    }
    describeCaps(*caps, *limits);
    return D3D_OK;
}

HRESULT Direct3D::RegisterSoftwareDevice(void*) {
    return notImplemented("IDirect3D9::RegisterSoftwareDevice");
}

HMONITOR Direct3D::GetAdapterMonitor(UINT) {
    notImplemented("IDirect3D9::GetAdapterMonitor");
    return nullptr;
}

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE, HWND focusWindow, DWORD behaviorFlags,
                               D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** returned) {
    if (returned == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *returned = nullptr;
    const DWORD processing = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                             D3DCREATE_MIXED_VERTEXPROCESSING;
    // Exactly one way of processing vertices.
    const DWORD asked = behaviorFlags & processing;
    // asked & (asked - 1) clears the lowest set bit, so it is nonzero when two or more are set:
    // 0x60 (software and hardware) gives 0x60 & 0x5f = 0x40 and is refused, 0x40 alone gives 0.
    if (parameters == nullptr || adapter != D3DADAPTER_DEFAULT || asked == 0 || (asked & (asked - 1)) != 0) {
        return D3DERR_INVALIDCALL;
    }
    if (platform::testing::consumeFailure("CreateDevice")) {
        return D3DERR_NOTAVAILABLE;
    }
    // Asked only for hardware vertex processing, so a test can fail that request and let a
    // software one through.
    if ((behaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) != 0 &&
        platform::testing::consumeFailure("CreateDevice:HAL")) {
        return D3DERR_NOTAVAILABLE;
    }
    Device* device = nullptr;
    HRESULT result = Device::create(this, focusWindow, behaviorFlags, *parameters, &device);
    *returned = device;
    return result;
}

}  // namespace platform::d3d9

TARVINE_PLATFORM_API IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    // The top bit is masked off because debug builds of the Direct3D 9 headers set it: 0x80000020
    // becomes 0x20, version 32. A wrong version returns before the test failure is consumed.
    if ((sdkVersion & 0x7fffffffu) != D3D_SDK_VERSION || platform::testing::consumeFailure("Direct3DCreate9")) {
        return nullptr;
    }
    return new platform::d3d9::Direct3D();
}
