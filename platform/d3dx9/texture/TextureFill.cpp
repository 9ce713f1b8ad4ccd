// D3DXFillTexture, D3DXFillVolumeTexture and D3DXFilterTexture over the level writers.
#include <memory>

#include "d3dx9/common/Report.h"
#include "d3dx9/texture/TextureLevels.h"

using namespace platform::d3dx9;

namespace {

// Calls the function for every texel of every level; x, y, z, w of its answer
// are red, green, blue and alpha.
template <typename Call>
HRESULT fill(LevelWriter& levels, Call call) {
    // Levels go in order from the largest down, and each is computed afresh through the callback
    // rather than shrunk from the one above. A failure ends the fill, with the levels already
    // written left as they are.
    for (uint32_t level = 0; level < levels.levelCount(); ++level) {
        uint32_t w = 0, h = 0, d = 0;
        if (!levels.size(level, w, h, d)) {
            return D3DERR_INVALIDCALL;
        }
        RgbaImage image;
        image.width = w, image.height = h, image.depth = d;
        // Texels lie x fastest, then y, then z, which is the order the loops below fill them in.
        // The cast makes the product a size_t before it can wrap at 32 bits.
        image.pixels.resize(size_t(w) * h * d);
        size_t i = 0;
        for (uint32_t z = 0; z < d; ++z) {
            for (uint32_t y = 0; y < h; ++y) {
                for (uint32_t x = 0; x < w; ++x) {
                    // Coordinates name texel centres, hence the added half: a level 4 texels wide
                    // gives 0.125, 0.375, 0.625 and 0.875, with a texel size of 0.25. A level of
                    // depth 1 gets 0.5 for its depth coordinate.
                    const D3DXVECTOR4 c = call((x + 0.5f) / float(w), (y + 0.5f) / float(h), (z + 0.5f) / float(d),
                                               1.0f / float(w), 1.0f / float(h), 1.0f / float(d));
                    image.pixels[i++] = Rgba{c.x, c.y, c.z, c.w};
                }
            }
        }
        HRESULT result = levels.write(level, image);
        if (FAILED(result)) {
            return result;
        }
    }
    return D3D_OK;
}

}  // namespace

TARVINE_PLATFORM_API HRESULT D3DXFillTexture(IDirect3DTexture9* texture, LPD3DXFILL2D function, LPVOID data) {
    if (texture == nullptr || function == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The factory returns a bare new object, so the unique_ptr is what frees the writer on every
    // way out.
    std::unique_ptr<LevelWriter> levels(textureLevels(texture));
    HRESULT result = fill(*levels, [&](float u, float v, float, float du, float dv, float) {
        // Starting from zero defines the texel even where the callback leaves a component unset.
        D3DXVECTOR4 out(0, 0, 0, 0);
        const D3DXVECTOR2 coord(u, v), size(du, dv);
        function(&out, &coord, &size, data);
        return out;
    });
    return FAILED(result) ? reportFailure("D3DXFillTexture", result, "a level could not be written") : result;
}

TARVINE_PLATFORM_API HRESULT D3DXFillVolumeTexture(IDirect3DVolumeTexture9* volumeTexture, LPD3DXFILL3D function,
                                                  LPVOID data) {
    if (volumeTexture == nullptr || function == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    std::unique_ptr<LevelWriter> levels(volumeLevels(volumeTexture));
    // Unlike the 2D case, the depth coordinate and depth step reach the callback too: a level 8
    // slices deep passes 0.0625 for the first slice and a step of 0.125.
    HRESULT result = fill(*levels, [&](float u, float v, float w, float du, float dv, float dw) {
        D3DXVECTOR4 out(0, 0, 0, 0);
        const D3DXVECTOR3 coord(u, v, w), size(du, dv, dw);
        function(&out, &coord, &size, data);
        return out;
    });
    return FAILED(result) ? reportFailure("D3DXFillVolumeTexture", result, "a level could not be written") : result;
}

// The direction through a texel of a cube face: s across the face, t down it, both -1 to 1.
D3DXVECTOR3 cubeDirection(uint32_t face, float s, float t) {
    // The result is not normalised: the face's own axis is always 1 or -1 and the other two carry
    // s and t. The centre of the positive X face gives (1, 0, 0), its corners reach length √3. The
    // fill loop passes faces 0 to 5, so the default case stands for negative Z.
    switch (face) {
        case D3DCUBEMAP_FACE_POSITIVE_X:
            return D3DXVECTOR3(1, -t, -s);
        case D3DCUBEMAP_FACE_NEGATIVE_X:
            return D3DXVECTOR3(-1, -t, s);
        case D3DCUBEMAP_FACE_POSITIVE_Y:
            return D3DXVECTOR3(s, 1, t);
        case D3DCUBEMAP_FACE_NEGATIVE_Y:
            return D3DXVECTOR3(s, -1, -t);
        case D3DCUBEMAP_FACE_POSITIVE_Z:
            return D3DXVECTOR3(s, -t, 1);
        default:
            return D3DXVECTOR3(-s, -t, -1);
    }
}

TARVINE_PLATFORM_API HRESULT D3DXFillCubeTexture(IDirect3DCubeTexture9* cubeTexture, LPD3DXFILL3D function,
                                                LPVOID data) {
    if (cubeTexture == nullptr || function == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    HRESULT result = D3D_OK;
    // The first face that fails stops the loop, and its result is the one reported.
    for (uint32_t face = 0; face < 6 && SUCCEEDED(result); ++face) {
        std::unique_ptr<LevelWriter> levels(cubeFaceLevels(cubeTexture, face));
        result = fill(*levels, [&](float u, float v, float, float du, float dv, float) {
            D3DXVECTOR4 out(0, 0, 0, 0);
            // The 0 to 1 coordinates are stretched to -1 to 1, so 0.125 becomes -0.75. The range
            // is twice as wide, so the texel size doubles with it, 0.25 to 0.5.
            const D3DXVECTOR3 direction = cubeDirection(face, u * 2 - 1, v * 2 - 1), size(du * 2, dv * 2, 0);
            function(&out, &direction, &size, data);
            return out;
        });
    }
    return FAILED(result) ? reportFailure("D3DXFillCubeTexture", result, "a face could not be written") : result;
}

TARVINE_PLATFORM_API HRESULT D3DXFilterTexture(IDirect3DBaseTexture9* baseTexture, const PALETTEENTRY*,
                                              UINT srcLevel, DWORD filter) {
    if (baseTexture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // D3DX_DEFAULT has to be turned into level 0 before the range check, which it would otherwise
    // fail.
    const UINT first = srcLevel == D3DX_DEFAULT ? 0 : srcLevel;
    if (first >= baseTexture->GetLevelCount()) {
        return D3DERR_INVALIDCALL;
    }
    HRESULT result = D3D_OK;
    // The static_casts below are valid only because the type reported here picks them.
    switch (baseTexture->GetType()) {
        case D3DRTYPE_TEXTURE: {
            std::unique_ptr<LevelWriter> levels(textureLevels(static_cast<IDirect3DTexture9*>(baseTexture)));
            result = rebuildLevels(*levels, first, filter);
            break;
        }
        case D3DRTYPE_CUBETEXTURE:
            // Every face has its own chain, filtered alone, so texels are not blended across cube
            // edges.
            for (uint32_t face = 0; face < 6 && SUCCEEDED(result); ++face) {
                std::unique_ptr<LevelWriter> levels(
                    cubeFaceLevels(static_cast<IDirect3DCubeTexture9*>(baseTexture), face));
                result = rebuildLevels(*levels, first, filter);
            }
            break;
        case D3DRTYPE_VOLUMETEXTURE: {
            std::unique_ptr<LevelWriter> levels(volumeLevels(static_cast<IDirect3DVolumeTexture9*>(baseTexture)));
            result = rebuildLevels(*levels, first, filter);
            break;
        }
        default:
            return D3DERR_INVALIDCALL;
    }
    return FAILED(result) ? reportFailure("D3DXFilterTexture", result, "a level could not be read or written")
                          : result;
}
