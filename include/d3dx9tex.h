// d3dx9tex.h: textures from files and memory, texture creation with D3DX's
// size and format rounding, filling, filtering, format conversion between
// surfaces, and saving. Implemented by the platform library
// (platform/d3dx9/texture) over the device's own interface.
//
// Files read: .dds (DXT1 to DXT5 kept compressed where the device takes them,
// the uncompressed and float formats, mip chains, cube and volume maps, DX10
// headers naming a format Direct3D 9 has), .png, .jpg, .bmp, .tga and .gif,
// recognised by their content. Files written: .png, .bmp, .tga and .dds.
//
// Every load that fails writes one line on standard error naming the call,
// the file and the reason ("d3dx9: <call>: <file>: <why>"). A file whose data
// end before its image does (a file cut short, or a header declaring more
// pixels than the data can hold) is refused, never filled in. One load may
// take at most 1 GiB for pixels: the texture's levels and faces in its
// format, the decoded image where it is not decoded straight into the
// texture, and the working copies of a conversion or scaling. A load beyond
// that (say an 8192-pixel-wide image as a cube map, or a small file asked to
// become 16384 x 16384) fails with E_OUTOFMEMORY before anything is made.
// Image files are at most 16384 pixels on a side and 8192 x 8192 pixels.
#pragma once

#include "d3dx9.h"

// ---- Filters: a filter type in the low byte, modifiers above it ----
#define D3DX_FILTER_NONE (1 << 0)
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)
#define D3DX_FILTER_MIRROR_U (1 << 16)
#define D3DX_FILTER_MIRROR_V (2 << 16)
#define D3DX_FILTER_MIRROR_W (4 << 16)
#define D3DX_FILTER_MIRROR (7 << 16)
#define D3DX_FILTER_DITHER (1 << 19)
#define D3DX_FILTER_DITHER_DIFFUSION (2 << 19)
#define D3DX_FILTER_SRGB_IN (1 << 21)
#define D3DX_FILTER_SRGB_OUT (2 << 21)
#define D3DX_FILTER_SRGB (3 << 21)
// In a mip filter argument: the number of a .dds file's levels to skip, 0 to 31.
#define D3DX_SKIP_DDS_MIP_LEVELS_MASK 0x1F
#define D3DX_SKIP_DDS_MIP_LEVELS_SHIFT 26
#define D3DX_SKIP_DDS_MIP_LEVELS(levels, filter) \
    ((((levels) & D3DX_SKIP_DDS_MIP_LEVELS_MASK) << D3DX_SKIP_DDS_MIP_LEVELS_SHIFT) | \
     ((filter) == D3DX_DEFAULT ? D3DX_FILTER_BOX : (filter)))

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

// The source image as found in the file: for a .dds file its own format,
// depth and levels and whether it is a texture, a cube or a volume; for the
// other files one level, D3DFMT_A8R8G8B8 where the image has alpha.
struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

// ---- Image information ----
TARVINE_PLATFORM_API HRESULT D3DXGetImageInfoFromFileA(LPCSTR srcFile, D3DXIMAGE_INFO* srcInfo);
TARVINE_PLATFORM_API HRESULT D3DXGetImageInfoFromFileW(LPCWSTR srcFile, D3DXIMAGE_INFO* srcInfo);
TARVINE_PLATFORM_API HRESULT D3DXGetImageInfoFromFileInMemory(LPCVOID srcData, UINT srcDataSize,
                                                              D3DXIMAGE_INFO* srcInfo);

// ---- 2D textures ----
// Width, height and levels D3DX_DEFAULT (or 0) take the size from the file,
// kept as it is rather than rounded to a power of two, and a full mip chain;
// D3DX_FROM_FILE takes the file's own levels. D3DFMT_UNKNOWN (or
// D3DFMT_FROM_FILE) takes the file's format; a format the device does not
// take is replaced by the closest one it does. A non-zero colour key turns
// matching pixels (ARGB, alpha included) into transparent black. Levels the
// file does not hold are made from the one above with mipFilter (D3DX_DEFAULT:
// a box filter; D3DX_FILTER_NONE: left as created). On failure the output is
// null and the result negative.
TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, LPCSTR srcFile, UINT width,
                                                         UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                         D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                         D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                                         PALETTEENTRY* palette, IDirect3DTexture9** texture);
TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR srcFile, UINT width,
                                                         UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                         D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                         D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                                         PALETTEENTRY* palette, IDirect3DTexture9** texture);
TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, LPCSTR srcFile,
                                                       IDirect3DTexture9** texture);
TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromFileW(IDirect3DDevice9* device, LPCWSTR srcFile,
                                                       IDirect3DTexture9** texture);
TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, LPCVOID srcData,
                                                                UINT srcDataSize, UINT width, UINT height,
                                                                UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                                D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                                D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                                                PALETTEENTRY* palette, IDirect3DTexture9** texture);
TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, LPCVOID srcData,
                                                              UINT srcDataSize, IDirect3DTexture9** texture);

// ---- Cube textures: a .dds cube map, or one image for all six faces ----
TARVINE_PLATFORM_API HRESULT D3DXCreateCubeTextureFromFileExA(IDirect3DDevice9* device, LPCSTR srcFile, UINT size,
                                                             UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                             D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                             D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                                             PALETTEENTRY* palette,
                                                             IDirect3DCubeTexture9** cubeTexture);
TARVINE_PLATFORM_API HRESULT D3DXCreateCubeTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR srcFile, UINT size,
                                                             UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                             D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                             D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                                             PALETTEENTRY* palette,
                                                             IDirect3DCubeTexture9** cubeTexture);
TARVINE_PLATFORM_API HRESULT D3DXCreateCubeTextureFromFileA(IDirect3DDevice9* device, LPCSTR srcFile,
                                                           IDirect3DCubeTexture9** cubeTexture);
TARVINE_PLATFORM_API HRESULT D3DXCreateCubeTextureFromFileW(IDirect3DDevice9* device, LPCWSTR srcFile,
                                                           IDirect3DCubeTexture9** cubeTexture);
TARVINE_PLATFORM_API HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(
    IDirect3DDevice9* device, LPCVOID srcData, UINT srcDataSize, UINT size, UINT mipLevels, DWORD usage,
    D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
    PALETTEENTRY* palette, IDirect3DCubeTexture9** cubeTexture);
TARVINE_PLATFORM_API HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* device, LPCVOID srcData,
                                                                  UINT srcDataSize,
                                                                  IDirect3DCubeTexture9** cubeTexture);

// ---- Volume textures: a .dds volume map, or one image as a volume one deep ----
TARVINE_PLATFORM_API HRESULT D3DXCreateVolumeTextureFromFileExA(
    IDirect3DDevice9* device, LPCSTR srcFile, UINT width, UINT height, UINT depth, UINT mipLevels, DWORD usage,
    D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
    PALETTEENTRY* palette, IDirect3DVolumeTexture9** volumeTexture);
TARVINE_PLATFORM_API HRESULT D3DXCreateVolumeTextureFromFileExW(
    IDirect3DDevice9* device, LPCWSTR srcFile, UINT width, UINT height, UINT depth, UINT mipLevels, DWORD usage,
    D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
    PALETTEENTRY* palette, IDirect3DVolumeTexture9** volumeTexture);
TARVINE_PLATFORM_API HRESULT D3DXCreateVolumeTextureFromFileA(IDirect3DDevice9* device, LPCSTR srcFile,
                                                             IDirect3DVolumeTexture9** volumeTexture);
TARVINE_PLATFORM_API HRESULT D3DXCreateVolumeTextureFromFileW(IDirect3DDevice9* device, LPCWSTR srcFile,
                                                             IDirect3DVolumeTexture9** volumeTexture);
TARVINE_PLATFORM_API HRESULT D3DXCreateVolumeTextureFromFileInMemoryEx(
    IDirect3DDevice9* device, LPCVOID srcData, UINT srcDataSize, UINT width, UINT height, UINT depth,
    UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
    D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette, IDirect3DVolumeTexture9** volumeTexture);
TARVINE_PLATFORM_API HRESULT D3DXCreateVolumeTextureFromFileInMemory(IDirect3DDevice9* device, LPCVOID srcData,
                                                                    UINT srcDataSize,
                                                                    IDirect3DVolumeTexture9** volumeTexture);

// ---- Creation with D3DX's rounding ----
// Sizes 0 or D3DX_DEFAULT become 256; sizes round up to powers of two unless
// the device takes any size; DXT sizes to multiples of 4; levels 0 or
// D3DX_DEFAULT to a full chain, more than a full chain to one; a format the
// device does not take to the closest one it does (D3DFMT_UNKNOWN:
// A8R8G8B8). Every pointer may be null.
TARVINE_PLATFORM_API HRESULT D3DXCheckTextureRequirements(IDirect3DDevice9* device, UINT* width, UINT* height,
                                                         UINT* numMipLevels, DWORD usage, D3DFORMAT* format,
                                                         D3DPOOL pool);
TARVINE_PLATFORM_API HRESULT D3DXCheckCubeTextureRequirements(IDirect3DDevice9* device, UINT* size,
                                                             UINT* numMipLevels, DWORD usage, D3DFORMAT* format,
                                                             D3DPOOL pool);
TARVINE_PLATFORM_API HRESULT D3DXCheckVolumeTextureRequirements(IDirect3DDevice9* device, UINT* width, UINT* height,
                                                               UINT* depth, UINT* numMipLevels, DWORD usage,
                                                               D3DFORMAT* format, D3DPOOL pool);
TARVINE_PLATFORM_API HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels,
                                              DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DTexture9** texture);
TARVINE_PLATFORM_API HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* device, UINT size, UINT mipLevels, DWORD usage,
                                                  D3DFORMAT format, D3DPOOL pool,
                                                  IDirect3DCubeTexture9** cubeTexture);
TARVINE_PLATFORM_API HRESULT D3DXCreateVolumeTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT depth,
                                                    UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                    IDirect3DVolumeTexture9** volumeTexture);

// ---- Filling and filtering ----
// Called for every texel of every level with its centre in texture
// coordinates and the size of one texel; x, y, z and w of the colour written
// are red, green, blue and alpha, from 0 to 1.
typedef VOID (*LPD3DXFILL2D)(D3DXVECTOR4* out, const D3DXVECTOR2* texCoord, const D3DXVECTOR2* texelSize,
                             LPVOID data);
typedef VOID (*LPD3DXFILL3D)(D3DXVECTOR4* out, const D3DXVECTOR3* texCoord, const D3DXVECTOR3* texelSize,
                             LPVOID data);
TARVINE_PLATFORM_API HRESULT D3DXFillTexture(IDirect3DTexture9* texture, LPD3DXFILL2D function, LPVOID data);
// For cube faces the coordinate is the direction through the texel's centre.
TARVINE_PLATFORM_API HRESULT D3DXFillCubeTexture(IDirect3DCubeTexture9* cubeTexture, LPD3DXFILL3D function,
                                                LPVOID data);
TARVINE_PLATFORM_API HRESULT D3DXFillVolumeTexture(IDirect3DVolumeTexture9* volumeTexture, LPD3DXFILL3D function,
                                                  LPVOID data);
// Rebuilds the levels below srcLevel (D3DX_DEFAULT: 0) from it with the
// filter (D3DX_DEFAULT: box). Textures, cube and volume textures.
TARVINE_PLATFORM_API HRESULT D3DXFilterTexture(IDirect3DBaseTexture9* baseTexture, const PALETTEENTRY* palette,
                                              UINT srcLevel, DWORD filter);

// ---- Surfaces: conversion and filtering between formats and sizes ----
// srcRect/destRect null: the whole image or surface. The filter scales
// (D3DX_FILTER_NONE: no scaling, the smaller size is copied; POINT: nearest;
// LINEAR, TRIANGLE and BOX: bilinear or box averages); a colour key makes
// matching source pixels transparent black.
TARVINE_PLATFORM_API HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destSurface,
                                                       const PALETTEENTRY* destPalette, const RECT* destRect,
                                                       IDirect3DSurface9* srcSurface, const PALETTEENTRY* srcPalette,
                                                       const RECT* srcRect, DWORD filter, D3DCOLOR colorKey);
TARVINE_PLATFORM_API HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* destSurface,
                                                      const PALETTEENTRY* destPalette, const RECT* destRect,
                                                      LPCVOID srcMemory, D3DFORMAT srcFormat, UINT srcPitch,
                                                      const PALETTEENTRY* srcPalette, const RECT* srcRect,
                                                      DWORD filter, D3DCOLOR colorKey);
TARVINE_PLATFORM_API HRESULT D3DXLoadSurfaceFromFileA(IDirect3DSurface9* destSurface, const PALETTEENTRY* destPalette,
                                                     const RECT* destRect, LPCSTR srcFile, const RECT* srcRect,
                                                     DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo);
TARVINE_PLATFORM_API HRESULT D3DXLoadSurfaceFromFileW(IDirect3DSurface9* destSurface, const PALETTEENTRY* destPalette,
                                                     const RECT* destRect, LPCWSTR srcFile, const RECT* srcRect,
                                                     DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo);
TARVINE_PLATFORM_API HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* destSurface,
                                                            const PALETTEENTRY* destPalette, const RECT* destRect,
                                                            LPCVOID srcData, UINT srcDataSize, const RECT* srcRect,
                                                            DWORD filter, D3DCOLOR colorKey,
                                                            D3DXIMAGE_INFO* srcInfo);

// ---- Saving: D3DXIFF_PNG, D3DXIFF_BMP, D3DXIFF_TGA and D3DXIFF_DDS ----
// PNG, BMP and TGA keep alpha where the format has it; DDS keeps the format
// as it is and, for a texture, every level (and every face of a cube).
TARVINE_PLATFORM_API HRESULT D3DXSaveSurfaceToFileA(LPCSTR destFile, D3DXIMAGE_FILEFORMAT destFormat,
                                                   IDirect3DSurface9* srcSurface, const PALETTEENTRY* srcPalette,
                                                   const RECT* srcRect);
TARVINE_PLATFORM_API HRESULT D3DXSaveSurfaceToFileW(LPCWSTR destFile, D3DXIMAGE_FILEFORMAT destFormat,
                                                   IDirect3DSurface9* srcSurface, const PALETTEENTRY* srcPalette,
                                                   const RECT* srcRect);
TARVINE_PLATFORM_API HRESULT D3DXSaveTextureToFileA(LPCSTR destFile, D3DXIMAGE_FILEFORMAT destFormat,
                                                   IDirect3DBaseTexture9* srcTexture, const PALETTEENTRY* srcPalette);
TARVINE_PLATFORM_API HRESULT D3DXSaveTextureToFileW(LPCWSTR destFile, D3DXIMAGE_FILEFORMAT destFormat,
                                                   IDirect3DBaseTexture9* srcTexture, const PALETTEENTRY* srcPalette);
// The same files' bytes in a new buffer.
TARVINE_PLATFORM_API HRESULT D3DXSaveSurfaceToFileInMemory(ID3DXBuffer** destBuffer, D3DXIMAGE_FILEFORMAT destFormat,
                                                          IDirect3DSurface9* srcSurface, const PALETTEENTRY* srcPalette,
                                                          const RECT* srcRect);
TARVINE_PLATFORM_API HRESULT D3DXSaveTextureToFileInMemory(ID3DXBuffer** destBuffer, D3DXIMAGE_FILEFORMAT destFormat,
                                                          IDirect3DBaseTexture9* srcTexture,
                                                          const PALETTEENTRY* srcPalette);

// ---- Not offered: these answer E_NOTIMPL and log their name once ----
TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromResourceA(IDirect3DDevice9* device, HMODULE module,
                                                           LPCSTR resource, IDirect3DTexture9** texture);
TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromResourceW(IDirect3DDevice9* device, HMODULE module,
                                                           LPCWSTR resource, IDirect3DTexture9** texture);
TARVINE_PLATFORM_API HRESULT D3DXComputeNormalMap(IDirect3DTexture9* texture, IDirect3DTexture9* srcTexture,
                                                 const PALETTEENTRY* srcPalette, DWORD flags, DWORD channel,
                                                 FLOAT amplitude);

// ---- Generic names: the W forms when UNICODE is defined, else the A forms ----
#define D3DXGetImageInfoFromFile TARVINE_GENERIC(D3DXGetImageInfoFromFile)
#define D3DXCreateTextureFromFile TARVINE_GENERIC(D3DXCreateTextureFromFile)
#define D3DXCreateTextureFromFileEx TARVINE_GENERIC(D3DXCreateTextureFromFileEx)
#define D3DXCreateCubeTextureFromFile TARVINE_GENERIC(D3DXCreateCubeTextureFromFile)
#define D3DXCreateCubeTextureFromFileEx TARVINE_GENERIC(D3DXCreateCubeTextureFromFileEx)
#define D3DXCreateVolumeTextureFromFile TARVINE_GENERIC(D3DXCreateVolumeTextureFromFile)
#define D3DXCreateVolumeTextureFromFileEx TARVINE_GENERIC(D3DXCreateVolumeTextureFromFileEx)
#define D3DXLoadSurfaceFromFile TARVINE_GENERIC(D3DXLoadSurfaceFromFile)
#define D3DXSaveSurfaceToFile TARVINE_GENERIC(D3DXSaveSurfaceToFile)
#define D3DXSaveTextureToFile TARVINE_GENERIC(D3DXSaveTextureToFile)
#define D3DXCreateTextureFromResource TARVINE_GENERIC(D3DXCreateTextureFromResource)
