// D3DX's texture loading: an image file, decoded by content, becomes a texture
// with a full mip chain.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "d3d9/device/Device.h"
#include "d3d9/image/ImageDecoder.h"
#include "d3d9/resources/Texture.h"

namespace platform::d3d9 {

namespace {

// This comes to 536870912, which still fits a 32-bit long. A file of exactly this size is
// accepted.
constexpr long kMaxFileBytes = 512L << 20;

bool readWholeFile(const char* name, PixelBytes& bytes) {
    // Only a plain file: opening a pipe would hold the caller until a writer comes.
    struct stat status {};
    if (name == nullptr || stat(name, &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    // The deleter closes the file on each return below; it is not run when fopen gave null.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(name, "rb"), std::fclose);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) {
        return false;
    }
    long size = std::ftell(file.get());
    // One test covers both an empty file and ftell's -1 on failure. The seek back matters because
    // the position is at the end after measuring, where fread would get nothing.
    if (size <= 0 || size > kMaxFileBytes || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        return false;
    }
    bytes.allocate(size_t(size));
    // A short read counts as failure, so a file that shrinks after being measured is not decoded
    // in part.
    return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

// Whatever keeps the bytes from being read, an empty or oversized file included, is reported as
// not found; invalid data means that the bytes were read but did not decode.
HRESULT load(const char* name, DecodedImage& image) {
    PixelBytes bytes;  // filled by fread
    if (name == nullptr || !readWholeFile(name, bytes)) {
        return D3DERR_NOTFOUND;
    }
    return decodeImage(bytes.data(), bytes.size(), name, image) ? D3D_OK : D3DXERR_INVALIDDATA;
}

void describe(const DecodedImage& image, D3DXIMAGE_INFO* info) {
    if (info != nullptr) {
        *info = D3DXIMAGE_INFO{image.width, image.height, 1, 1, image.sourceFormat, D3DRTYPE_TEXTURE, image.fileFormat};
    }
}

// The colour key's pixels (compared as ARGB, alpha included) become transparent black.
bool applyColorKey(DecodedImage& image, D3DCOLOR key) {
    // Pixels are stored as blue, green, red, alpha, so the key 0xFFFF00FF matches the bytes FF 00
    // FF FF. The result tells the caller whether some pixel became transparent.
    bool keyed = false;
    for (size_t i = 0; i < image.bgra.size(); i += 4) {
        uint8_t* p = &image.bgra[i];
        // The casts come before the shifts because a byte would promote to a signed int, and an
        // alpha of 128 or more shifted by 24 would not fit it.
        D3DCOLOR argb = (D3DCOLOR(p[3]) << 24) | (D3DCOLOR(p[2]) << 16) | (D3DCOLOR(p[1]) << 8) | p[0];
        if (argb == key) {
            p[0] = p[1] = p[2] = p[3] = 0;
            keyed = true;
        }
    }
    return keyed;
}

// Nearest-texel scaling to a size the caller asked for.
PixelBytes scaled(const DecodedImage& image, UINT width, UINT height) {
    PixelBytes out(size_t(width) * height * 4);
    for (UINT y = 0; y < height; ++y) {
        // The product is taken in 64 bits so that large sizes cannot wrap. Four rows scaled to two
        // take rows 0 and 2; two scaled to four take 0, 0, 1, 1. As y stays below height, sy stays
        // below the image's height.
        UINT sy = UINT(uint64_t(y) * image.height / height);
        for (UINT x = 0; x < width; ++x) {
            UINT sx = UINT(uint64_t(x) * image.width / width);
            std::copy_n(&image.bgra[(size_t(sy) * image.width + sx) * 4], 4, &out[(size_t(y) * width + x) * 4]);
        }
    }
    return out;
}

UINT sizeFrom(UINT requested, UINT fromFile) {
    // All the special values mean the file's own size, with no rounding to a power of two: a file
    // 300 wide gives 300.
    return requested == 0 || requested == D3DX_DEFAULT || requested == D3DX_DEFAULT_NONPOW2 ||
                   requested == D3DX_FROM_FILE
               ? fromFile
               : requested;
}

}  // namespace

}  // namespace platform::d3d9

using namespace platform::d3d9;

TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, LPCSTR srcFile, UINT width,
                                                         UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                         D3DPOOL pool, DWORD, DWORD, D3DCOLOR colorKey,
                                                         D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                                         IDirect3DTexture9** texture) {
    // Cleared before the checks, so that the caller finds null after each failure below.
    if (texture != nullptr) {
        *texture = nullptr;
    }
    if (device == nullptr || srcFile == nullptr || texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    DecodedImage image;
    HRESULT result = load(srcFile, image);
    if (FAILED(result)) {
        return result;
    }
    // The info describes the file, so it is taken before keying and scaling, and it is filled in
    // even if creating the texture then fails.
    describe(image, srcInfo);
    bool alpha = image.hasAlpha;
    if (colorKey != 0) {
        // An opaque image gains alpha once a pixel has been keyed out, which steers the format
        // choice below.
        alpha |= applyColorKey(image, colorKey);
    }
    // The pixels are uploaded as four bytes each, so other requests, D3DFMT_UNKNOWN among them,
    // turn into one of these two formats. An explicit X8R8G8B8 is kept even when the image has
    // alpha.
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) {
        format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    }
    const UINT w = sizeFrom(width, image.width);
    const UINT h = sizeFrom(height, image.height);
    // Zero asks CreateTexture for the full chain down to 1x1.
    const UINT levels = mipLevels == D3DX_DEFAULT ? 0 : mipLevels == D3DX_FROM_FILE ? 1 : mipLevels;
    IDirect3DTexture9* made = nullptr;
    result = device->CreateTexture(w, h, levels, usage, format, pool, &made, nullptr);
    if (FAILED(result)) {
        return result;
    }
    // Declared outside the branch because pixels may point into it until the fill is done.
    PixelBytes resized;
    const uint8_t* pixels = image.bgra.data();
    if (w != image.width || h != image.height) {
        resized = scaled(image, w, h);
        pixels = resized.data();
    }
    // The cast relies on the device being this platform's own, whose textures are of this class.
    // On failure the new texture is released here, since the caller has not been given it.
    if (!static_cast<Texture*>(made)->fill(pixels)) {
        made->Release();
        return D3DERR_DEVICELOST;
    }
    *texture = made;
    return D3D_OK;
}

TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, LPCSTR srcFile,
                                                       IDirect3DTexture9** texture) {
    return D3DXCreateTextureFromFileExA(device, srcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}

TARVINE_PLATFORM_API HRESULT D3DXGetImageInfoFromFileA(LPCSTR srcFile, D3DXIMAGE_INFO* srcInfo) {
    if (srcFile == nullptr || srcInfo == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The whole image is decoded just to learn its info, so this costs as much as loading it. The
    // caller's struct is left untouched on failure.
    DecodedImage image;
    HRESULT result = load(srcFile, image);
    if (SUCCEEDED(result)) {
        describe(image, srcInfo);
    }
    return result;
}
