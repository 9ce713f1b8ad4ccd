// D3DXCheck*Requirements and D3DXCreate*Texture: sizes, levels and formats
// rounded to what the device takes.
#include <algorithm>

#include "d3dx9/common/Report.h"
#include "d3dx9/texture/PixelFormat.h"
#include "d3dx9/texture/TextureFormats.h"

namespace platform::d3dx9 {

namespace {

// Zero counts as "not given", like the two D3DX marks. D3DX_DEFAULT_NONPOW2 is left out on purpose
// of this test: it also turns off the power-of-two rounding, so roundSize checks for it by itself.
bool isDefault(UINT size) { return size == 0 || size == D3DX_DEFAULT || size == D3DX_FROM_FILE; }

// The smallest power of two not below v: 300 gives 512, 256 stays 256, and 0 or 1 gives 1.
UINT roundUpToPowerOfTwo(UINT v) {
    UINT p = 1;
    // The second condition ends the loop at the top bit. One more shift would make p zero, which
    // stays below v for ever.
    while (p < v && p < (1u << 31)) {
        p <<= 1;
    }
    return p;
}

// Length of a full mip chain, set by the largest side alone: 300 x 20 goes 300, 150, 75, 37, 18,
// 9, 4, 2, 1, which is 9 levels. Sizes of 0 or 1 give one level.
UINT chainLength(UINT w, UINT h, UINT d) {
    UINT largest = std::max({w, h, d}), levels = 1;
    while (largest > 1) {
        largest /= 2;
        ++levels;
    }
    return levels;
}

// Rounds one size: 256 when not given (or the other side when that is), a
// power of two where the device needs one, multiples of 4 for DXT, within the caps.
UINT roundSize(UINT size, UINT other, bool powerOfTwo, bool blocks, DWORD maximum) {
    // Has to be noted before size is replaced below, since the mark itself is lost there. It frees
    // only the side that carries it; the other side is still rounded.
    bool keepAsGiven = size == D3DX_DEFAULT_NONPOW2;
    if (isDefault(size) || keepAsGiven) {
        size = isDefault(other) || other == D3DX_DEFAULT_NONPOW2 ? 256 : other;
    }
    if (powerOfTwo && !keepAsGiven) {
        size = roundUpToPowerOfTwo(size);
    }
    // Comes after the power-of-two step, which can leave 1 or 2: both become 4 here, still a power
    // of two. A width of 30 that was not rounded before becomes 32.
    if (blocks) {
        size = (size + 3) & ~3u;
    }
    // The cap goes last, over what the rounding added: 5000 rounds up to 8192 and a cap of 4096
    // brings it back to 4096. A cap of 0 counts as not reported and is read as 16384.
    return std::max<UINT>(1, std::min<UINT>(size, maximum == 0 ? 16384 : maximum));
}

// The values set here are the ones used when the device does not give its caps: no power of two
// needed, and generous limits.
struct Rounding {
    bool powerOfTwo = false;
    DWORD maxWidth = 16384, maxHeight = 16384, maxVolume = 2048;
};

Rounding roundingOf(IDirect3DDevice9* device) {
    Rounding r;
    D3DCAPS9 caps{};
    if (SUCCEEDED(device->GetDeviceCaps(&caps))) {
        // A device that sets both bits is treated as taking other sizes, so only the plain POW2
        // bit without the conditional one brings rounding.
        r.powerOfTwo = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) && !(caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL);
        r.maxWidth = caps.MaxTextureWidth, r.maxHeight = caps.MaxTextureHeight, r.maxVolume = caps.MaxVolumeExtent;
    }
    return r;
}

// No pointer, an unknown format and the "from file" mark all mean A8R8G8B8, as there is no file to
// ask here. The result may still be a fallback of that, or of the format asked for.
D3DFORMAT chosenFormat(IDirect3DDevice9* device, const D3DFORMAT* format, DWORD usage, D3DRESOURCETYPE type) {
    D3DFORMAT wanted = format == nullptr || *format == D3DFMT_UNKNOWN || *format == D3DFMT_FROM_FILE
                           ? D3DFMT_A8R8G8B8
                           : *format;
    return supportedFormat(device, wanted, usage, type);
}

// Zero, D3DX_DEFAULT and counts beyond the chain all become the full chain. For 256 x 256 that is
// 9, so 12 becomes 9 while 4 stays 4. A null pointer means the caller does not ask for levels.
void roundLevels(UINT* levels, UINT w, UINT h, UINT d) {
    if (levels != nullptr) {
        const UINT full = chainLength(w, h, d);
        *levels = (*levels == 0 || *levels == D3DX_DEFAULT || *levels > full) ? full : *levels;
    }
}

}  // namespace

bool formatHasAlpha(D3DFORMAT format) { return layoutOf(format).hasAlpha; }

// One step down the fallbacks; D3DFMT_UNKNOWN ends them. Every start reaches one of the two 8-bit
// formats in at most two steps, so loops over this function end. A new entry must not lead back to
// an earlier format.
D3DFORMAT fallbackFormat(D3DFORMAT format) {
    if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
        return D3DFMT_UNKNOWN;
    }
    if (format == D3DFMT_R32F || format == D3DFMT_G32R32F || format == D3DFMT_A32B32G32R32F ||
        format == D3DFMT_R16F || format == D3DFMT_G16R16F) {
        // Half floats come before 8 bits, as they can still hold values outside 0 to 1.
        return D3DFMT_A16B16G16R16F;
    }
    return formatHasAlpha(format) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

D3DFORMAT supportedFormat(IDirect3DDevice9* device, D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type) {
    IDirect3D9* direct3d = nullptr;
    // GetDirect3D adds a reference, given back by the Release below. Without the interface nothing
    // can be checked, so the format goes back as it came.
    if (FAILED(device->GetDirect3D(&direct3d))) {
        return format;
    }
    D3DDISPLAYMODE mode{};
    device->GetDisplayMode(0, &mode);
    // The display mode's result is not tested: mode starts zeroed, which is D3DFMT_UNKNOWN, so a
    // failed call ends up with X8R8G8B8 here.
    const D3DFORMAT adapter = mode.Format == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : mode.Format;
    // The first the device takes, going down the fallbacks; when it takes none
    // of them it cannot say, and creation decides on the format itself.
    D3DFORMAT answer = format;
    for (D3DFORMAT candidate = format; candidate != D3DFMT_UNKNOWN; candidate = fallbackFormat(candidate)) {
        // SUCCEEDED also takes D3DOK_NOAUTOGEN, the answer for a format that works but cannot have
        // its mip levels generated.
        if (SUCCEEDED(direct3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, adapter, usage, type, candidate))) {
            answer = candidate;
            break;
        }
    }
    direct3d->Release();
    return answer;
}

}  // namespace platform::d3dx9

using namespace platform::d3dx9;

// Any pointer but the device may be null; the others are read and then overwritten with what the
// device takes. The format is settled first, because a DXT format changes how the sizes are
// rounded.
TARVINE_PLATFORM_API HRESULT D3DXCheckTextureRequirements(IDirect3DDevice9* device, UINT* width, UINT* height,
                                                         UINT* numMipLevels, DWORD usage, D3DFORMAT* format,
                                                         D3DPOOL) {
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const Rounding r = roundingOf(device);
    const D3DFORMAT f = chosenFormat(device, format, usage, D3DRTYPE_TEXTURE);
    const bool blocks = layoutOf(f).blocks;
    // Both sides are copied before either is written back, as each may take its default from the
    // other. With powers of two, 300 and D3DX_DEFAULT give 512 x 512.
    const UINT w = width ? *width : 0, h = height ? *height : 0;
    const UINT rw = roundSize(w, h, r.powerOfTwo, blocks, r.maxWidth);
    const UINT rh = roundSize(h, w, r.powerOfTwo, blocks, r.maxHeight);
    if (width) *width = rw;
    if (height) *height = rh;
    if (format) *format = f;
    roundLevels(numMipLevels, rw, rh, 1);
    return D3D_OK;
}

TARVINE_PLATFORM_API HRESULT D3DXCheckCubeTextureRequirements(IDirect3DDevice9* device, UINT* size,
                                                             UINT* numMipLevels, DWORD usage, D3DFORMAT* format,
                                                             D3DPOOL) {
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const Rounding r = roundingOf(device);
    const D3DFORMAT f = chosenFormat(device, format, usage, D3DRTYPE_CUBETEXTURE);
    // There is no other side to borrow from, so passing 0 for it makes a size not given 256.
    const UINT s = roundSize(size ? *size : 0, 0, r.powerOfTwo, layoutOf(f).blocks, r.maxWidth);
    if (size) *size = s;
    if (format) *format = f;
    roundLevels(numMipLevels, s, s, 1);
    return D3D_OK;
}

TARVINE_PLATFORM_API HRESULT D3DXCheckVolumeTextureRequirements(IDirect3DDevice9* device, UINT* width, UINT* height,
                                                               UINT* depth, UINT* numMipLevels, DWORD usage,
                                                               D3DFORMAT* format, D3DPOOL) {
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const Rounding r = roundingOf(device);
    const D3DFORMAT f = chosenFormat(device, format, usage, D3DRTYPE_VOLUMETEXTURE);
    const bool blocks = layoutOf(f).blocks;
    const UINT w = width ? *width : 0, h = height ? *height : 0, d = depth ? *depth : 0;
    const UINT rw = roundSize(w, h, r.powerOfTwo, blocks, r.maxVolume);
    const UINT rh = roundSize(h, w, r.powerOfTwo, blocks, r.maxVolume);
    // Depth defaults to 1, not 256, and does not borrow from the width or height. It is not
    // rounded to blocks, since DXT blocks are 4 x 4 within one slice.
    const UINT rd = roundSize(d == 0 || d == D3DX_DEFAULT ? 1 : d, 1, r.powerOfTwo, false, r.maxVolume);
    if (width) *width = rw;
    if (height) *height = rh;
    if (depth) *depth = rd;
    if (format) *format = f;
    roundLevels(numMipLevels, rw, rh, rd);
    return D3D_OK;
}

TARVINE_PLATFORM_API HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels,
                                              DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DTexture9** texture) {
    if (texture == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    // The parameters are this function's own copies, so the check can round them in place. Its
    // result needs no test: with a device given it returns D3D_OK. A level count of 0 reaches the
    // device as the full count.
    D3DXCheckTextureRequirements(device, &width, &height, &mipLevels, usage, &format, pool);
    return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture, nullptr);
}

TARVINE_PLATFORM_API HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* device, UINT size, UINT mipLevels, DWORD usage,
                                                  D3DFORMAT format, D3DPOOL pool,
                                                  IDirect3DCubeTexture9** cubeTexture) {
    if (cubeTexture == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *cubeTexture = nullptr;
    // As for 2D textures, the rounded copies are what the device is asked for.
    D3DXCheckCubeTextureRequirements(device, &size, &mipLevels, usage, &format, pool);
    return device->CreateCubeTexture(size, mipLevels, usage, format, pool, cubeTexture, nullptr);
}

TARVINE_PLATFORM_API HRESULT D3DXCreateVolumeTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT depth,
                                                    UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                    IDirect3DVolumeTexture9** volumeTexture) {
    if (volumeTexture == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *volumeTexture = nullptr;
    // Depth is rounded with the rest, and the level count follows the largest of the three rounded
    // sides.
    D3DXCheckVolumeTextureRequirements(device, &width, &height, &depth, &mipLevels, usage, &format, pool);
    return device->CreateVolumeTexture(width, height, depth, mipLevels, usage, format, pool, volumeTexture, nullptr);
}
