// The Direct3D object: the adapter, its modes and formats, and device
// creation (platform-internal).
#pragma once

#include <optional>

#include "d3d9.h"
#include "d3d9/device/DeviceCaps.h"

namespace platform::d3d9 {

// One reference-counted object for the single adapter. Methods that take an adapter and depend on
// it accept only D3DADAPTER_DEFAULT.
class Direct3D final : public IDirect3D9 {
public:
    Direct3D() = default;
    Direct3D(const Direct3D&) = delete;
    Direct3D& operator=(const Direct3D&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT RegisterSoftwareDevice(void* initializeFunction) override;
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    // Counts modes for D3DFMT_X8R8G8B8 and answers 0 for other formats. The list is read from SDL
    // anew on each call, here and in EnumAdapterModes, so an index holds only while the display's
    // modes stay the same.
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    // D3DFMT_UNKNOWN as the back buffer format is accepted only when windowed.
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override;
    // The sRGB query bits in usage are checked against their own format lists and stripped before
    // the rest goes to the format table.
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    // qualityLevels may be null. Otherwise it is set to 0 on failure and 1 on success.
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE multiSampleType, DWORD* qualityLevels) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override;
    HRESULT CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT sourceFormat,
                                        D3DFORMAT targetFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override;
    HMONITOR GetAdapterMonitor(UINT adapter) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* presentationParameters,
                         IDirect3DDevice9** returnedDeviceInterface) override;

private:
    // Private, so the object cannot live on the stack or be deleted from outside; Release deletes
    // it when the count reaches 0.
    ~Direct3D() = default;
    // Starts at 1 for the caller of Direct3DCreate9, who gives it back with Release.
    ULONG references = 1;
    std::optional<GlLimits> limits;  // read once, on the first GetDeviceCaps
};

// The desktop's mode through SDL, or false when there is no display.
bool desktopMode(D3DDISPLAYMODE& mode);

}  // namespace platform::d3d9
