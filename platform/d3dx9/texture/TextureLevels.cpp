#include "d3dx9/texture/TextureLevels.h"

#include <algorithm>

namespace platform::d3dx9 {

namespace {


// Releases what the Get* calls handed out.
struct Released {
    IUnknown* object;
    ~Released() {
        if (object != nullptr) {
            object->Release();
        }
    }
};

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
    HRESULT read(uint32_t level, RgbaImage& image) override {
        IDirect3DSurface9* surface = nullptr;
        HRESULT result = surfaceOf(level, &surface);
        Released hold{surface};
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
        if (FAILED(result) || FAILED(surface->GetDesc(&desc))) {
            return false;
        }
        width = desc.Width, height = desc.Height, depth = 1;
        return true;
    }

protected:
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
    const DWORD type = filter == D3DX_DEFAULT ? D3DX_FILTER_BOX : filter & 0xff;
    const uint32_t width = std::max(1u, image.width / 2), height = std::max(1u, image.height / 2);
    const uint32_t depth = std::max(1u, image.depth / 2);
    return resample(std::move(image), width, height, depth,
                    type == D3DX_FILTER_POINT ? D3DX_FILTER_POINT : D3DX_FILTER_BOX);
}

}  // namespace

LevelWriter* textureLevels(IDirect3DTexture9* texture) { return new TextureLevels(texture); }
LevelWriter* cubeFaceLevels(IDirect3DCubeTexture9* texture, uint32_t face) { return new CubeFaceLevels(texture, face); }
LevelWriter* volumeLevels(IDirect3DVolumeTexture9* texture) { return new VolumeLevels(texture); }

HRESULT fillLevels(LevelWriter& levels, const ImageSource& source, uint32_t face, uint32_t skip, DWORD filter,
                   DWORD mipFilter, D3DCOLOR colorKey) {
    const uint32_t count = levels.levelCount();
    const DWORD mipType = mipFilter == D3DX_DEFAULT ? D3DX_FILTER_BOX : mipFilter & 0xff;
    RgbaImage above;  // the last level written, where the next one is made from it
    PixelView loadedAsItIs;  // or the source view that went in unchanged, when that was the last level
    for (uint32_t level = 0; level < count; ++level) {
        const uint32_t fileLevel = skip + level;
        if (level == 0 || fileLevel < source.levelCount()) {
            const PixelView view = source.view(face, std::min(fileLevel, source.levelCount() - 1));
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
                if (!decodeView(view, nullptr, above)) {
                    return D3DXERR_INVALIDDATA;
                }
                if (colorKey != 0) {
                    applyColorKey(above, colorKey);
                }
                above = resample(std::move(above), w, h, d, filter);
            }
            continue;
        }
        if (mipType == D3DX_FILTER_NONE || (above.pixels.empty() && loadedAsItIs.bits == nullptr)) {
            break;
        }
        if (loadedAsItIs.bits != nullptr) {
            above = halveView(loadedAsItIs, mipFilter);
            loadedAsItIs = PixelView{};
            if (above.pixels.empty()) {
                return D3DXERR_INVALIDDATA;
            }
        } else {
            above = nextLevel(std::move(above), mipFilter);
        }
        HRESULT result = levels.write(level, above);
        if (FAILED(result)) {
            return result;
        }
    }
    return D3D_OK;
}

HRESULT rebuildLevels(LevelWriter& levels, uint32_t first, DWORD filter) {
    RgbaImage above;
    HRESULT result = levels.read(first, above);
    for (uint32_t level = first + 1; SUCCEEDED(result) && level < levels.levelCount(); ++level) {
        above = nextLevel(std::move(above), filter);
        result = levels.write(level, above);
    }
    return result;
}

}  // namespace platform::d3dx9
