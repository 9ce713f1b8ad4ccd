#include "d3dx9/texture/TextureLevels.h"

#include <algorithm>

#include "PageMemory.h"
#include "d3dx9/texture/RowsAlongside.h"

namespace platform::d3dx9 {

namespace {

// The chain of a large level 0 is made on a thread of its own, following the
// decoder a batch of rows behind (while they are still in the cache): it
// then costs the load little more than the decode. A small one is not worth
// starting a thread for.
constexpr size_t kPixelsForAThread = 256 * 256;
constexpr uint32_t kRowsPerWake = 32;

// Has the system give the pages of memory about to be written their frames
// now, so that the writer takes no page faults there (the system zeroes each
// page first). It writes nothing: the writer may already be at work in
// them. Only whole pages inside the range are asked for, a step of
// kPopulateStep bytes at each call (true while more remain); a system
// without the request leaves the faults to the writer.
constexpr size_t kPopulateStep = size_t(2) << 20;

class PagesAhead {
public:
    PagesAhead(uint8_t* bits, size_t size) {
        const uintptr_t page = uintptr_t(tarvine::portable::pageSize());
        next = (reinterpret_cast<uintptr_t>(bits) + page - 1) & ~(page - 1);
        end = std::max(next, (reinterpret_cast<uintptr_t>(bits) + size) & ~(page - 1));
    }
    bool populateStep() {
        const size_t length = std::min<size_t>(kPopulateStep, end - next);
        if (length > 0 && !tarvine::portable::populatePages(reinterpret_cast<void*>(next), length)) {
            return false;
        }
        next += length;
        return next < end;
    }

private:
    uintptr_t next, end;
};

// Releases what the Get* calls handed out.
struct Released {
    IUnknown* object;
    // Runs after the return expression has been evaluated, so a call made in that expression still
    // has its object. The pointer is null when the Get* call failed.
    ~Released() {
        if (object != nullptr) {
            object->Release();
        }
    }
};

// The level operations for everything built of surfaces; a derived class supplies surfaceOf and
// the level count. Each call fetches its surface and gives it back before returning, so nothing is
// held between calls.
class SurfaceLevels : public LevelWriter {
public:
    HRESULT load(uint32_t level, const PixelView& view, DWORD filter, D3DCOLOR colorKey) override {
        IDirect3DSurface9* surface = nullptr;
        HRESULT result = surfaceOf(level, &surface);
        Released hold{surface};
        return FAILED(result) ? result : loadSurface(surface, nullptr, view, nullptr, filter, colorKey);
    }
    HRESULT write(uint32_t level, const RgbaImage& image) override {
        IDirect3DSurface9* surface = nullptr;
        HRESULT result = surfaceOf(level, &surface);
        Released hold{surface};
        return FAILED(result) ? result : writeSurface(surface, nullptr, image);
    }
    // Locks count levels from first all at once, passes their rows to the callback and unlocks
    // them afterwards. The row pointers are good only inside the callback, whose result, S_FALSE
    // included, is returned as it is.
    HRESULT fillRows(uint32_t first, uint32_t count,
                     const std::function<HRESULT(const std::vector<LockedRows>&)>& fill) override {
        std::vector<IDirect3DSurface9*> surfaces;
        std::vector<LockedRows> rows;
        HRESULT result = D3D_OK;
        for (uint32_t level = first; level < first + count && SUCCEEDED(result); ++level) {
            IDirect3DSurface9* surface = nullptr;
            D3DSURFACE_DESC desc{};
            D3DLOCKED_RECT locked{};
            result = surfaceOf(level, &surface);
            // The discard flag gives up the old texels, so the callback must not count on reading
            // them. The steps chain through result, so the first failure skips the rest and ends
            // the loop.
            if (SUCCEEDED(result) && SUCCEEDED(result = surface->GetDesc(&desc)) &&
                SUCCEEDED(result = surface->LockRect(&locked, nullptr, D3DLOCK_DISCARD))) {
                rows.push_back(LockedRows{desc.Format, desc.Width, desc.Height, size_t(locked.Pitch),
                                          static_cast<uint8_t*>(locked.pBits)});
                // Only surfaces that are really locked go on this list. One that failed before
                // that is released in the branch below, without an unlock.
                surfaces.push_back(surface);
            } else if (surface != nullptr) {
                surface->Release();
            }
        }
        // The callback sees either the full run of levels, with rows[i] being level first + i, or
        // is not called at all.
        if (SUCCEEDED(result)) {
            result = fill(rows);
        }
        // Reached after failures too, so levels locked before a later one failed are not left
        // locked.
        for (IDirect3DSurface9* surface : surfaces) {
            surface->UnlockRect();
            surface->Release();
        }
        return result;
    }
    HRESULT read(uint32_t level, RgbaImage& image) override {
        IDirect3DSurface9* surface = nullptr;
        HRESULT result = surfaceOf(level, &surface);
        Released hold{surface};
        // Declared after hold, so it is destroyed first, while the surface is still referenced.
        SurfacePixels pixels;
        if (SUCCEEDED(result)) {
            result = readSurface(surface, pixels);
        }
        return FAILED(result) ? result : decodeView(pixels.view, nullptr, image) ? D3D_OK : D3DXERR_INVALIDDATA;
    }

    bool size(uint32_t level, uint32_t& width, uint32_t& height, uint32_t& depth) override {
        IDirect3DSurface9* surface = nullptr;
        HRESULT result = surfaceOf(level, &surface);
        Released hold{surface};
        D3DSURFACE_DESC desc{};
        // The order matters: surface may be null when the first test is true, and the second is
        // then not evaluated. The outputs stay unchanged on false.
        if (FAILED(result) || FAILED(surface->GetDesc(&desc))) {
            return false;
        }
        // A depth of 1 lets flat levels share the code for volumes.
        width = desc.Width, height = desc.Height, depth = 1;
        return true;
    }

protected:
    // On success the surface comes with a reference that the caller has to release.
    virtual HRESULT surfaceOf(uint32_t level, IDirect3DSurface9** surface) = 0;
};

class TextureLevels final : public SurfaceLevels {
public:
    explicit TextureLevels(IDirect3DTexture9* texture) : texture(texture) {}
    uint32_t levelCount() override { return texture->GetLevelCount(); }

private:
    HRESULT surfaceOf(uint32_t level, IDirect3DSurface9** surface) override {
        return texture->GetSurfaceLevel(level, surface);
    }
    IDirect3DTexture9* texture;
};

class CubeFaceLevels final : public SurfaceLevels {
public:
    CubeFaceLevels(IDirect3DCubeTexture9* texture, uint32_t face) : texture(texture), face(face) {}
    uint32_t levelCount() override { return texture->GetLevelCount(); }

private:
    HRESULT surfaceOf(uint32_t level, IDirect3DSurface9** surface) override {
        // The face index is cast directly, as the enum numbers the faces 0 to 5 from positive X to
        // negative Z.
        return texture->GetCubeMapSurface(D3DCUBEMAP_FACES(face), level, surface);
    }
    IDirect3DCubeTexture9* texture;
    uint32_t face;
};

class VolumeLevels final : public LevelWriter {
public:
    explicit VolumeLevels(IDirect3DVolumeTexture9* texture) : texture(texture) {}
    uint32_t levelCount() override { return texture->GetLevelCount(); }
    bool size(uint32_t level, uint32_t& width, uint32_t& height, uint32_t& depth) override {
        D3DVOLUME_DESC desc{};
        if (FAILED(texture->GetLevelDesc(level, &desc))) {
            return false;
        }
        width = desc.Width, height = desc.Height, depth = desc.Depth;
        return true;
    }
    HRESULT load(uint32_t level, const PixelView& view, DWORD filter, D3DCOLOR colorKey) override {
        IDirect3DVolume9* volume = nullptr;
        HRESULT result = texture->GetVolumeLevel(level, &volume);
        Released hold{volume};
        return FAILED(result) ? result : loadVolume(volume, view, filter, colorKey);
    }
    HRESULT write(uint32_t level, const RgbaImage& image) override {
        IDirect3DVolume9* volume = nullptr;
        HRESULT result = texture->GetVolumeLevel(level, &volume);
        Released hold{volume};
        return FAILED(result) ? result : writeVolume(volume, image);
    }
    HRESULT fillRows(uint32_t, uint32_t, const std::function<HRESULT(const std::vector<LockedRows>&)>&) override {
        // Declines without calling the function. S_FALSE is a success code that FAILED does not
        // catch, so callers compare for it; fillLevels then takes the ordinary load.
        return S_FALSE;
    }
    HRESULT read(uint32_t level, RgbaImage& image) override {
        IDirect3DVolume9* volume = nullptr;
        HRESULT result = texture->GetVolumeLevel(level, &volume);
        Released hold{volume};
        SurfacePixels pixels;
        if (SUCCEEDED(result)) {
            result = readVolume(volume, pixels);
        }
        return FAILED(result) ? result : decodeView(pixels.view, nullptr, image) ? D3D_OK : D3DXERR_INVALIDDATA;
    }

private:
    IDirect3DVolumeTexture9* texture;
};

// The size of the next level down.
RgbaImage nextLevel(RgbaImage image, DWORD filter) {
    // D3DX_DEFAULT has all bits set, so it must be tested before the mask cuts it to 0xff. The low
    // byte holds the filter type, the higher bits are flags.
    const DWORD type = filter == D3DX_DEFAULT ? D3DX_FILTER_BOX : filter & 0xff;
    // Halves round down but stop at 1, so 5x2 becomes 2x1 and then 1x1. The sizes are read here,
    // before the image is moved away.
    const uint32_t width = std::max(1u, image.width / 2), height = std::max(1u, image.height / 2);
    const uint32_t depth = std::max(1u, image.depth / 2);
    // Every type other than point is made with the box filter.
    return resample(std::move(image), width, height, depth,
                    type == D3DX_FILTER_POINT ? D3DX_FILTER_POINT : D3DX_FILTER_BOX);
}

// Whether levels 1.. can be made a row at a time as level 0 decodes, judged
// from their shapes before anything is locked, in the decoder's format.
bool chainFitsRows(LevelWriter& levels, const ImageSource& source, DWORD mipFilter) {
    std::vector<LockedRows> chain;
    uint32_t w = 0, h = 0, d = 0;
    for (uint32_t level = 0; level < levels.levelCount() && levels.size(level, w, h, d); ++level) {
        chain.push_back(LockedRows{source.decodedFormat(), w, h, 0, nullptr});
    }
    return chain.size() == levels.levelCount() && chainGoesByRows(chain, mipFilter);
}

// Level 0 of a 2D texture decoded from the file straight into its lock, when
// it takes the pixels as they are. The levels below, when wanted, are made
// from the locked rows before they go: all of them a row at a time where the
// chain halves evenly (chainMade), else the next one into next. S_FALSE when
// none of this applies.
HRESULT decodeIntoLevels(LevelWriter& levels, const ImageSource& source, bool wantNext, DWORD mipFilter,
                         RgbaImage& next, bool& chainMade) {
    uint32_t w = 0, h = 0, d = 0;
    if (!source.decodesInto() || !levels.size(0, w, h, d) || w != source.info().Width ||
        h != source.info().Height) {
        return S_FALSE;
    }
    // A chain made by rows has every level locked at once, level 0 first, so
    // that each goes to GL once, at its own unlock.
    const bool byRows = wantNext && chainFitsRows(levels, source, mipFilter);
    return levels.fillRows(0, byRows ? levels.levelCount() : 1, [&](const std::vector<LockedRows>& locked) {
        const LockedRows& rows = locked[0];
        if (rows.format != source.decodedFormat()) {
            return S_FALSE;
        }
        if (byRows && chainGoesByRows(locked, mipFilter)) {
            // The smaller levels are made as the decoder finishes rows of level 0.
            ChainByRows maker(locked);
            PagesAhead pages(rows.bits, rows.pitch * rows.height);
            RowsAlongside alongside([&](uint32_t ready) { maker.rowsReady(ready); }, kRowsPerWake,
                                    size_t(rows.width) * rows.height >= kPixelsForAThread,
                                    [&] { return pages.populateStep(); });
            if (!source.decodeInto(rows.bits, rows.pitch, [&](uint32_t ready) { alongside.ready(ready); })) {
                return D3DXERR_INVALIDDATA;
            }
            alongside.finish(rows.height);
            chainMade = true;
            return S_OK;
        }
        if (!source.decodeInto(rows.bits, rows.pitch)) {
            return D3DXERR_INVALIDDATA;
        }
        if (wantNext) {
            next = halveView(
                PixelView{rows.format, rows.width, rows.height, 1, rows.pitch, rows.pitch * rows.height, rows.bits},
                mipFilter);
        }
        return S_OK;
    });
}

}  // namespace

// The caller owns the writer that these three return and has to delete it.
LevelWriter* textureLevels(IDirect3DTexture9* texture) { return new TextureLevels(texture); }
LevelWriter* cubeFaceLevels(IDirect3DCubeTexture9* texture, uint32_t face) { return new CubeFaceLevels(texture, face); }
LevelWriter* volumeLevels(IDirect3DVolumeTexture9* texture) { return new VolumeLevels(texture); }

HRESULT fillLevels(LevelWriter& levels, const ImageSource& source, uint32_t face, uint32_t skip, DWORD filter,
                   DWORD mipFilter, D3DCOLOR colorKey) {
    const uint32_t count = levels.levelCount();
    const DWORD mipType = mipFilter == D3DX_DEFAULT ? D3DX_FILTER_BOX : mipFilter & 0xff;
    RgbaImage above;  // the last level written, where the next one is made from it
    PixelView loadedAsItIs;  // or the source view that went in unchanged, when that was the last level
    RgbaImage madeNext;      // or the next level itself, made while level 0 was locked
    for (uint32_t level = 0; level < count; ++level) {
        // Skip drops the largest levels of the file: with skip 1, texture level 0 takes file level
        // 1.
        const uint32_t fileLevel = skip + level;
        // Decoding straight into the texture has no step that could apply a colour key, so keyed
        // images go the longer way.
        if (level == 0 && colorKey == 0) {
            // The next level is wanted from level 0 only if the file brings no smaller ones
            // itself.
            const bool wantNext = count > 1 && source.levelCount() == 1 && mipType != D3DX_FILTER_NONE;
            bool chainMade = false;
            const HRESULT result = decodeIntoLevels(levels, source, wantNext, mipFilter, madeNext, chainMade);
            // With chainMade set, all levels are already written and no work is left.
            if (FAILED(result) || chainMade) {
                return result;
            }
            // Level 0 is done and madeNext may hold level 1 for the next pass. S_FALSE falls
            // through to the ordinary load.
            if (result == S_OK) {
                continue;
            }
        }
        if (level == 0 || fileLevel < source.levelCount()) {
            // Level 0 is always loaded, so a skip past the end is clamped: skip 5 on a file of 3
            // levels uses its level 2.
            const PixelView view = source.view(face, std::min(fileLevel, source.levelCount() - 1));
            if (view.bits == nullptr) {
                return D3DXERR_INVALIDDATA;
            }
            HRESULT result = levels.load(level, view, filter, colorKey);
            if (FAILED(result)) {
                return result;
            }
            // The next level is made from this one: from the source again, as a
            // texture in the default pool cannot be read back.
            const bool nextFromAbove = level + 1 < count && fileLevel + 1 >= source.levelCount();
            uint32_t w = 0, h = 0, d = 0;
            if (nextFromAbove && mipType != D3DX_FILTER_NONE && levels.size(level, w, h, d)) {
                if (colorKey == 0 && w == view.width && h == view.height && d == view.depth) {
                    loadedAsItIs = view;  // halved straight from the view
                    continue;
                }
                // A keyed or resized level is worked out a second time in memory, so that the one
                // below starts from the same texels and size.
                if (!decodeView(view, nullptr, above)) {
                    return D3DXERR_INVALIDDATA;
                }
                // The key goes before the resampling, since blending would change the exact
                // colours it is compared with.
                if (colorKey != 0) {
                    applyColorKey(above, colorKey);
                }
                above = resample(std::move(above), w, h, d, filter);
            }
            continue;
        }
        // Without mip filtering, or with nothing to halve, the remaining levels are left unwritten
        // and the call still succeeds.
        if (mipType == D3DX_FILTER_NONE ||
            (above.pixels.empty() && loadedAsItIs.bits == nullptr && madeNext.pixels.empty())) {
            break;
        }
        if (!madeNext.pixels.empty()) {
            // This image already has the size of the current level, so it is written without
            // halving. Emptying madeNext sends later passes on to the level above.
            above = std::move(madeNext);
            madeNext = RgbaImage{};
        } else if (loadedAsItIs.bits != nullptr) {
            above = halveView(loadedAsItIs, mipFilter);
            // The view serves once. Were it kept, each later level would be halved from it again
            // and come out the same size.
            loadedAsItIs = PixelView{};
            if (above.pixels.empty()) {
                return D3DXERR_INVALIDDATA;
            }
        } else {
            above = nextLevel(std::move(above), mipFilter);
        }
        // The image stays in above after the write, as the start for the next pass.
        HRESULT result = levels.write(level, above);
        if (FAILED(result)) {
            return result;
        }
    }
    return D3D_OK;
}

HRESULT rebuildLevels(LevelWriter& levels, uint32_t first, DWORD filter) {
    RgbaImage above;
    // The texture is read just once; each further level is made from the image in memory. From an
    // 8x8 level come 4x4, 2x2 and 1x1. If the read fails, the loop does not run and its result is
    // returned.
    HRESULT result = levels.read(first, above);
    for (uint32_t level = first + 1; SUCCEEDED(result) && level < levels.levelCount(); ++level) {
        above = nextLevel(std::move(above), filter);
        result = levels.write(level, above);
    }
    return result;
}

}  // namespace platform::d3dx9
