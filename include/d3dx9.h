// d3dx9.h: D3DX 9, the helper library over the device. The families have
// headers of their own, included here as D3DX does: d3dx9math.h (vectors,
// matrices, quaternions, planes, colours). The texture loading calls below
// are implemented by the platform library with Debian's image decoders.
#pragma once

#include "d3d9.h"
#include "d3dx9math.h"

#define D3DX_DEFAULT ((UINT)-1)
#define D3DX_DEFAULT_NONPOW2 ((UINT)-2)
#define D3DX_FROM_FILE ((UINT)-3)
#define D3DFMT_FROM_FILE ((D3DFORMAT)-3)

#define D3DX_FILTER_NONE (1 << 0)
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)

#define D3DXERR_INVALIDDATA MAKE_D3DHRESULT(2905)

enum D3DXIMAGE_FILEFORMAT : DWORD {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_HDR = 7,
    D3DXIFF_PFM = 8,
    // Not a D3DX 9 value: this library also reads GIF files.
    D3DXIFF_GIF = 0x100,
    D3DXIFF_FORCE_DWORD = 0x7fffffff
};

// The source image as found in the file.
struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;  // D3DFMT_A8R8G8B8 where the image has alpha
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

// Reads a .tga, .jpg, .png, .bmp or .gif file (recognised by its content) into
// a new texture. Width, height and levels D3DX_DEFAULT take the size from the
// file (kept as it is, not rounded to a power of two) and a full mip chain;
// D3DFMT_UNKNOWN picks A8R8G8B8 for images with alpha, else X8R8G8B8. A
// non-zero colour key turns matching opaque pixels into transparent black.
// On failure *texture is null and the result negative.
TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, LPCSTR srcFile, UINT width,
                                                         UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                         D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                         D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                                         PALETTEENTRY* palette, IDirect3DTexture9** texture);
TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, LPCSTR srcFile,
                                                       IDirect3DTexture9** texture);
TARVINE_PLATFORM_API HRESULT D3DXGetImageInfoFromFileA(LPCSTR srcFile, D3DXIMAGE_INFO* srcInfo);
