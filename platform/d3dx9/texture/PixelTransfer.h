// Pixels between memory, surfaces and volumes in any format D3DX converts
// (platform-internal): decoded to floating-point RGBA, resampled with a
// D3DX_FILTER_ type, colour-keyed and encoded again; copied as they are
// where nothing needs converting.
#pragma once

#include <cstdint>
#include <vector>

#include "d3dx9.h"
#include "d3dx9/texture/ImageSource.h"
#include "d3dx9/texture/PixelFormat.h"

namespace platform::d3dx9 {

struct RgbaImage {
    uint32_t width = 0, height = 0, depth = 1;
    std::vector<Rgba> pixels;  // x fastest, then y, then z
};

// The part of a view inside rect (null: all of it); false for a format that does not convert.
bool decodeView(const PixelView& view, const RECT* rect, RgbaImage& out);
RgbaImage resample(RgbaImage image, uint32_t width, uint32_t height, uint32_t depth, DWORD filter);
// Half the size (at least 1) by averaging, as mip levels are made.
RgbaImage halve(RgbaImage image);
// The next mip level of a view with a mip filter, as halving its decoded
// pixels makes it, without decoding the whole view at once where the halving
// is 2 x 2 boxes.
RgbaImage halveView(const PixelView& view, DWORD filter);
void applyColorKey(RgbaImage& image, D3DCOLOR key);

// The rows of a locked level: its format, size and pitch.
struct LockedRows {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    uint32_t width = 0, height = 0;
    size_t pitch = 0;
    uint8_t* bits = nullptr;
};

// Whether levels 1.. of a chain can be made from level 0 a row at a time:
// all of one format that converts by rows, each level half the one above
// by 2 x 2 boxes (no odd sides, no point filter). Only the shapes are read.
bool chainGoesByRows(const std::vector<LockedRows>& levels, DWORD mipFilter);
// Makes them so, as halveView and then halve on each level would make them,
// keeping only two rows of floats per level: while level 0 is being
// written, each time more of its rows are ready (rows from the top), which
// keeps them in the cache; makeChainByRows for a level 0 already whole.
class ChainByRows {
public:
    explicit ChainByRows(const std::vector<LockedRows>& levels);
    void rowsReady(uint32_t rows);

private:
    // Per level: a row waiting for its pair, a row just made, and how many rows are written.
    struct Step {
        std::vector<Rgba> waiting, made;
        bool hasWaiting = false;
        uint32_t written = 0;
    };
    const std::vector<LockedRows>& levels;
    std::vector<Step> steps;
    bool fromBytes = false;  // 8-bit BGRA halving on both axes: level 1 straight from the bytes
    uint32_t taken = 0;      // rows of the first level made from level 0's rows
};
void makeChainByRows(const std::vector<LockedRows>& levels);

// Into a surface: converts, scales to destRect with the filter and keys; or
// copies rows as they are when the format, size and rectangles all match.
HRESULT loadSurface(IDirect3DSurface9* dest, const RECT* destRect, const PixelView& source, const RECT* sourceRect,
                    DWORD filter, D3DCOLOR colorKey);
HRESULT writeSurface(IDirect3DSurface9* dest, const RECT* destRect, const RgbaImage& image);
HRESULT loadVolume(IDirect3DVolume9* dest, const PixelView& source, DWORD filter, D3DCOLOR colorKey);
HRESULT writeVolume(IDirect3DVolume9* dest, const RgbaImage& image);

// A surface's pixels as they are (format and rows), read through LockRect or,
// for a render target, through GetRenderTargetData.
struct SurfacePixels {
    PixelView view;
    std::vector<uint8_t> bytes;
};
HRESULT readSurface(IDirect3DSurface9* surface, SurfacePixels& out);
HRESULT readVolume(IDirect3DVolume9* volume, SurfacePixels& out);

}  // namespace platform::d3dx9
