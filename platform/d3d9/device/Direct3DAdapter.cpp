// What the Direct3D object tells about its one adapter: who it is, the
// display modes, and which formats and combinations a device can use, from
// the device's format table.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "d3d9/device/Direct3D.h"
#include "d3d9/resources/Format.h"

namespace platform::d3d9 {

namespace {

// Formats the display (and a full-screen back buffer) can have.
bool displayFormat(D3DFORMAT format) {
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 ||
           format == D3DFMT_A2R10G10B10;
}

// A back buffer may also carry alpha, which the display formats of 32 and 16 bits here lack:
// A8R8G8B8 beside X8R8G8B8, and A1R5G5B5 beside X1R5G5B5.
bool backBufferFormat(D3DFORMAT format) {
    return displayFormat(format) || format == D3DFMT_A8R8G8B8 || format == D3DFMT_A1R5G5B5;
}

// A format missing from the table gives a null entry and counts as unusable, so callers may pass
// any value.
bool renderTargetFormat(D3DFORMAT format) {
    const FormatInfo* info = findFormat(format);
    return info != nullptr && info->can(kUseRenderTarget);
}

// SRGBWRITEENABLE encodes what a draw or a Clear writes; offered for the
// targets of eight bits a channel, where the encoding keeps its precision.
bool srgbWriteFormat(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8B8G8R8 ||
           format == D3DFMT_X8B8G8R8;
}

// SRGBTEXTURE decodes what the fixed-function stages and shaders read;
// offered for the colour formats of eight bits a channel and the DXT blocks,
// the ones sRGB images are stored in.
bool srgbReadFormat(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A8B8G8R8:
        case D3DFMT_X8B8G8R8:
        case D3DFMT_L8:
        case D3DFMT_A8L8:
        case D3DFMT_DXT1:
        case D3DFMT_DXT2:
        case D3DFMT_DXT3:
        case D3DFMT_DXT4:
        case D3DFMT_DXT5: return true;
        default: return false;
    }
}

bool depthFormat(D3DFORMAT format) {
    const FormatInfo* info = findFormat(format);
    return info != nullptr && info->can(kUseDepthStencil);
}

// The modes SDL lists for the first display at 24 or 32 bits a pixel; when
// it lists none with a size (the offscreen driver), the desktop's one mode.
std::vector<D3DDISPLAYMODE> adapterModes() {
    std::vector<D3DDISPLAYMODE> modes;
    // Without SDL video the list is empty, and the desktop fallback below would fail for the same
    // reason.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return modes;
    }
    // SDL answers a failed count with a negative number, which simply skips the loop.
    for (int i = 0, count = SDL_GetNumDisplayModes(0); i < count; ++i) {
        SDL_DisplayMode found{};
        // A mode that cannot be read, has no size or has fewer than 24 bits a pixel is left out. A
        // 16-bit 5-6-5 mode is dropped, for example, since everything kept is reported as
        // X8R8G8B8.
        if (SDL_GetDisplayMode(0, i, &found) != 0 || found.w <= 0 || found.h <= 0 ||
            SDL_BITSPERPIXEL(found.format) < 24) {
            continue;
        }
        const UINT rate = found.refresh_rate > 0 ? UINT(found.refresh_rate) : 60;
        modes.push_back(D3DDISPLAYMODE{UINT(found.w), UINT(found.h), rate, D3DFMT_X8R8G8B8});
    }
    D3DDISPLAYMODE desktop{};
    // desktopMode runs only when nothing was kept; if it fails as well, the list stays empty and
    // the adapter has 0 modes.
    if (modes.empty() && desktopMode(desktop)) {
        modes.push_back(desktop);
    }
    return modes;
}

}  // namespace

HRESULT Direct3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) {
    if (adapter != D3DADAPTER_DEFAULT || identifier == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Fields not set below, such as the vendor and device numbers, are left at 0.
    std::memset(identifier, 0, sizeof *identifier);
    // SDL returns null while no video driver is running, hence the substitute text in the
    // description.
    const char* driver = SDL_GetCurrentVideoDriver();
    std::snprintf(identifier->Driver, sizeof identifier->Driver, "tarvine_d3d9");
    std::snprintf(identifier->Description, sizeof identifier->Description, "Tarvine Direct3D 9 over OpenGL (SDL %s)",
                  driver != nullptr ? driver : "without video");
    std::snprintf(identifier->DeviceName, sizeof identifier->DeviceName, "\\\\.\\DISPLAY1");
    // The version packs four 16-bit parts, highest first: 9 in the top part and 1 in the lowest
    // read as 9.0.0.1.
    identifier->DriverVersion.QuadPart = (9ll << 48) | 1;
    // A fixed identifier: the adapter is the same on every run.
    identifier->DeviceIdentifier = GUID{0x7461726e, 0x7669, 0x6e65, {0x64, 0x33, 0x64, 0x39, 0x67, 0x6c, 0x00, 0x01}};
    return D3D_OK;
}

UINT Direct3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
    // Each listed mode is X8R8G8B8, so for another display format the answer is 0 modes, although
    // displayFormat accepts it elsewhere.
    if (adapter != D3DADAPTER_DEFAULT || format != D3DFMT_X8R8G8B8) {
        return 0;
    }
    return UINT(adapterModes().size());
}

HRESULT Direct3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) {
    if (adapter != D3DADAPTER_DEFAULT || format != D3DFMT_X8R8G8B8 || mode == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The list is built again for every call, so the index is checked against what SDL reports
    // now. If the display changed since the modes were counted, a number that was valid then may
    // be refused.
    const std::vector<D3DDISPLAYMODE> modes = adapterModes();
    if (index >= modes.size()) {
        return D3DERR_INVALIDCALL;
    }
    *mode = modes[index];
    return D3D_OK;
}

// A wrong adapter is an invalid call, while an unsuitable device type or format is merely not
// available. Only the HAL device exists here.
HRESULT Direct3D::CheckDeviceType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, D3DFORMAT backBuffer,
                                  BOOL windowed) {
    if (adapter != D3DADAPTER_DEFAULT) {
        return D3DERR_INVALIDCALL;
    }
    if (deviceType != D3DDEVTYPE_HAL || !displayFormat(adapterFormat)) {
        return D3DERR_NOTAVAILABLE;
    }
    // D3DFMT_UNKNOWN means that the program leaves the back buffer format open, which is allowed
    // in a window alone; in full screen it falls through to backBufferFormat and is refused.
    const bool anyBuffer = windowed && backBuffer == D3DFMT_UNKNOWN;
    return anyBuffer || backBufferFormat(backBuffer) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                                    D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    if (adapter != D3DADAPTER_DEFAULT || !displayFormat(adapterFormat)) {
        return D3DERR_INVALIDCALL;
    }
    if (deviceType != D3DDEVTYPE_HAL) {
        return D3DERR_NOTAVAILABLE;
    }
    if (((usage & D3DUSAGE_QUERY_SRGBWRITE) != 0 && !srgbWriteFormat(checkFormat)) ||
        ((usage & D3DUSAGE_QUERY_SRGBREAD) != 0 && !srgbReadFormat(checkFormat))) {
        return D3DERR_NOTAVAILABLE;
    }
    return checkFormatSupport(checkFormat, usage & ~DWORD(D3DUSAGE_QUERY_SRGBWRITE | D3DUSAGE_QUERY_SRGBREAD),
                              resourceType);
}

// Multisampled targets are not offered: only D3DMULTISAMPLE_NONE.
HRESULT Direct3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT surfaceFormat, BOOL,
                                             D3DMULTISAMPLE_TYPE multiSampleType, DWORD* qualityLevels) {
    // Zeroed before any check, so each refusal leaves 0 levels behind.
    if (qualityLevels != nullptr) {
        *qualityLevels = 0;
    }
    if (adapter != D3DADAPTER_DEFAULT) {
        return D3DERR_INVALIDCALL;
    }
    // The surface may be a colour target or a depth-stencil one; a format that is neither is
    // refused even without multisampling.
    if (deviceType != D3DDEVTYPE_HAL || multiSampleType != D3DMULTISAMPLE_NONE ||
        !(renderTargetFormat(surfaceFormat) || depthFormat(surfaceFormat))) {
        return D3DERR_NOTAVAILABLE;
    }
    // Plain rendering counts as a single quality level, with 0 as its only valid number.
    if (qualityLevels != nullptr) {
        *qualityLevels = 1;
    }
    return D3D_OK;
}

// GL draws with any depth-stencil format beside any colour target.
HRESULT Direct3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                         D3DFORMAT renderTarget, D3DFORMAT depthStencil) {
    if (adapter != D3DADAPTER_DEFAULT || !displayFormat(adapterFormat)) {
        return D3DERR_INVALIDCALL;
    }
    // Each format is judged by itself, since no pairing is ruled out.
    return deviceType == D3DDEVTYPE_HAL && renderTargetFormat(renderTarget) && depthFormat(depthStencil)
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
}

// StretchRect converts between any colour format that is not block
// compressed and any render-target format.
HRESULT Direct3D::CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT source, D3DFORMAT target) {
    if (adapter != D3DADAPTER_DEFAULT) {
        return D3DERR_INVALIDCALL;
    }
    const FormatInfo* from = findFormat(source);
    // The source must be of the plain colour kind, which leaves out depth formats and compressed
    // blocks, and the target must be one that can be rendered to. The null test has to come before
    // the kind is read.
    return deviceType == D3DDEVTYPE_HAL && from != nullptr && from->kind == FormatKind::Color &&
                   renderTargetFormat(target)
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
}

}  // namespace platform::d3d9
