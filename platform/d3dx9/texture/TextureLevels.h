// Filling a texture's mip chain from a source (platform-internal): each level
// the file holds is loaded as it is, or converted; the levels it does not
// hold are made from the one above. One writer per kind of texture.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "d3dx9/texture/ImageSource.h"
#include "d3dx9/texture/PixelTransfer.h"

namespace platform::d3dx9 {

class LevelWriter {
public:
    virtual ~LevelWriter() = default;
    virtual uint32_t levelCount() = 0;
    virtual bool size(uint32_t level, uint32_t& width, uint32_t& height, uint32_t& depth) = 0;
    // Loads a source view into the level, scaled to it with the filter.
    virtual HRESULT load(uint32_t level, const PixelView& view, DWORD filter, D3DCOLOR colorKey) = 0;
    virtual HRESULT write(uint32_t level, const RgbaImage& image) = 0;
    // Locks the whole of 2D levels first .. first + count - 1 for writing and hands their
    // rows to fill, whose answer is the result (S_FALSE for volumes, whose
    // levels are not rows).
    virtual HRESULT fillRows(uint32_t first, uint32_t count,
                             const std::function<HRESULT(const std::vector<LockedRows>&)>& fill) = 0;
    // Reads a level back (for D3DXFilterTexture).
    virtual HRESULT read(uint32_t level, RgbaImage& image) = 0;
};

LevelWriter* textureLevels(IDirect3DTexture9* texture);                        // new, owned by the caller
LevelWriter* cubeFaceLevels(IDirect3DCubeTexture9* texture, uint32_t face);    // new, owned by the caller
LevelWriter* volumeLevels(IDirect3DVolumeTexture9* texture);                   // new, owned by the caller

// Levels skip, skip + 1, ... of the source's face go to levels 0, 1, ...;
// the rest are made from the level above with mipFilter (D3DX_FILTER_NONE:
// left as they are).
HRESULT fillLevels(LevelWriter& levels, const ImageSource& source, uint32_t face, uint32_t skip, DWORD filter,
                   DWORD mipFilter, D3DCOLOR colorKey);

// Rebuilds the levels below first from it.
HRESULT rebuildLevels(LevelWriter& levels, uint32_t first, DWORD filter);

}  // namespace platform::d3dx9
