// Saving surfaces and textures: PNG, BMP and TGA through 8-bit BGRA, DDS in
// the format as it is with every level and face.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "d3dx9/common/Report.h"
#include "d3dx9/texture/DdsFile.h"
#include "d3dx9/texture/ImageSource.h"
#include "d3dx9/texture/ImageWriter.h"
#include "d3dx9/texture/PixelTransfer.h"

using namespace platform::d3dx9;

namespace {

// Succeeds only if the file opens, takes every byte and flushes. The && chain stops at a null
// file, so fwrite never sees one, and unique_ptr does not call fclose on null. Mode "wb" empties
// an existing file as soon as it opens, which is why toFile comes here only after encoding has
// succeeded.
bool writeFile(const char* name, const std::vector<uint8_t>& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(name, "wb"), std::fclose);
    // fwrite may leave bytes in the stdio buffer, so the flush is what brings an error such as a
    // full disk into the result.
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
           std::fflush(file.get()) == 0;
}

// Turns float RGBA into packed 8-bit B, G, R, A, four bytes per pixel in row order. With alpha
// false the fourth byte is still written, as 255, and out.alpha tells the writers which case they
// have.
BgraImage toBgra(const RgbaImage& image, bool alpha) {
    BgraImage out;
    out.width = image.width, out.height = image.height, out.alpha = alpha;
    out.bgra.reserve(image.pixels.size() * 4);
    // Clamps before scaling, so values outside 0 to 1 saturate instead of wrapping in the uint8_t
    // cast. fmax returns its other argument for a NaN, which therefore becomes 0. For example 0.5
    // gives 127.5, which lround takes to 128, and 1.7 gives 255.
    auto byte = [](float v) { return uint8_t(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255.0f)); };
    // Counts width times height rather than pixels.size(), so a volume stops after its first
    // slice: 4x4x2 holds 32 pixels and the first 16 are copied.
    for (size_t i = 0; i < size_t(image.width) * image.height; ++i) {
        const Rgba& p = image.pixels[i];
        out.bgra.insert(out.bgra.end(), {byte(p.b), byte(p.g), byte(p.r), alpha ? byte(p.a) : uint8_t(255)});
    }
    return out;
}

// One image in one of the picture formats.
HRESULT encodePicture(D3DXIMAGE_FILEFORMAT format, const PixelView& view, const RECT* rect,
                      std::vector<uint8_t>& out, std::string& why) {
    RgbaImage image;
    // A null rect stands for the whole view, as encodeTexture passes it. Both causes of failure
    // share the one message because decodeView only answers true or false.
    if (!decodeView(view, rect, image)) {
        why = "the rectangle lies outside the surface or its format does not convert";
        return D3DERR_INVALIDCALL;
    }
    image.depth = 1;  // a volume saves its first slice
    // Whether alpha is kept depends on the source format, not on the pixel values, since the
    // decoded image carries an alpha for every pixel either way.
    const BgraImage bgra = toBgra(image, layoutOf(view.format).hasAlpha);
    // TGA is the fallthrough case, so callers must have checked isPicture first; any other format
    // value would come out as TGA.
    const bool ok = format == D3DXIFF_PNG   ? writePng(bgra, out)
                    : format == D3DXIFF_BMP ? writeBmp(bgra, out)
                                            : writeTga(bgra, out);
    if (!ok) {
        why = "the image could not be encoded";
        return E_FAIL;
    }
    return D3D_OK;
}

bool isPicture(D3DXIMAGE_FILEFORMAT f) { return f == D3DXIFF_PNG || f == D3DXIFF_BMP || f == D3DXIFF_TGA; }

// The levels (and faces) of a .dds file, read one after another.
struct DdsContent {
    DdsImage layout;
    std::vector<SurfacePixels> images;  // face-major
};

// Appends each image's bytes unchanged behind the header, with no conversion or repacking, so they
// must already have the row layout the file needs. A format the header cannot express fails before
// any pixel data is added.
HRESULT encodeDds(const DdsContent& content, std::vector<uint8_t>& out, std::string& why) {
    if (!writeDdsHeader(content.layout, out)) {
        why = "no .dds pixel format for format " + std::to_string(uint32_t(content.layout.format));
        return D3DERR_INVALIDCALL;
    }
    for (const SurfacePixels& image : content.images) {
        out.insert(out.end(), image.bytes.begin(), image.bytes.end());
    }
    return D3D_OK;
}

// Fills content with every level of a texture, for each face of a cube. Once a read fails, the
// loops stop fetching and the error is returned; content is then incomplete and encodeTexture
// drops it.
HRESULT readLevels(IDirect3DBaseTexture9* texture, DdsContent& content) {
    const UINT levels = texture->GetLevelCount();
    content.layout.levelCount = levels;
    HRESULT result = D3D_OK;
    // Takes over the reference that the preceding Get call returned: reads the object if that call
    // succeeded, then releases it whether or not the read worked. It shares result with the loops
    // by reference, which is how a failed read ends them. A failure still pushes an empty entry,
    // harmless because the caller discards content.
    auto keep = [&](auto read, auto* object) {
        SurfacePixels pixels;
        if (SUCCEEDED(result)) {
            result = read(object, pixels);
        }
        if (object != nullptr) {
            object->Release();
        }
        content.images.push_back(std::move(pixels));
    };
    // The reported type decides which derived interface the static_casts below may use; other
    // resource types are refused.
    switch (texture->GetType()) {
        case D3DRTYPE_TEXTURE:
            for (UINT l = 0; l < levels && SUCCEEDED(result); ++l) {
                IDirect3DSurface9* surface = nullptr;
                result = static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(l, &surface);
                keep(readSurface, surface);
            }
            break;
        case D3DRTYPE_CUBETEXTURE:
            content.layout.kind = DdsKind::Cube;
            content.layout.faceCount = 6;
            // The face loop is the outer one to give the face-major order. It has no check of its
            // own: after a failure the inner condition lets the remaining faces pass without a
            // read.
            for (UINT f = 0; f < 6; ++f) {
                for (UINT l = 0; l < levels && SUCCEEDED(result); ++l) {
                    IDirect3DSurface9* surface = nullptr;
                    result = static_cast<IDirect3DCubeTexture9*>(texture)->GetCubeMapSurface(D3DCUBEMAP_FACES(f), l,
                                                                                             &surface);
                    keep(readSurface, surface);
                }
            }
            break;
        case D3DRTYPE_VOLUMETEXTURE:
            content.layout.kind = DdsKind::Volume;
            for (UINT l = 0; l < levels && SUCCEEDED(result); ++l) {
                IDirect3DVolume9* volume = nullptr;
                result = static_cast<IDirect3DVolumeTexture9*>(texture)->GetVolumeLevel(l, &volume);
                keep(readVolume, volume);
            }
            break;
        default:
            return D3DERR_INVALIDCALL;
    }
    // The header's format and size come from the first image, which is level 0 (of face 0 for a
    // cube). The empty check covers a texture that reports no levels.
    if (SUCCEEDED(result) && !content.images.empty()) {
        const PixelView& top = content.images[0].view;
        content.layout.format = top.format;
        content.layout.width = top.width, content.layout.height = top.height, content.layout.depth = top.depth;
    }
    return result;
}

// Reads the surface and encodes it into bytes. A null surface returns without a report, while the
// later failures go through reportFailure with the name of the public call.
HRESULT encodeSurface(const char* call, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface, const RECT* rect,
                      std::vector<uint8_t>& bytes) {
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (!isPicture(format) && format != D3DXIFF_DDS) {
        return reportFailure(call, D3DERR_INVALIDCALL, "files are saved as PNG, BMP, TGA or DDS only");
    }
    SurfacePixels pixels;
    // The whole surface is read even when rect is given; the rectangle is cut out of this copy
    // afterwards.
    HRESULT result = readSurface(surface, pixels);
    if (FAILED(result)) {
        return reportFailure(call, result, "the surface cannot be read");
    }
    std::string why;
    if (isPicture(format)) {
        result = encodePicture(format, pixels.view, rect, bytes, why);
    } else {
        DdsContent content;
        // Pixels are decoded to floats and encoded again in the same format, so a rectangle need
        // not be copied byte by byte out of the source rows. Without a rectangle this is skipped
        // and the bytes go out as read.
        if (rect != nullptr) {  // only the rectangle: through conversion into the same format
            RgbaImage image;
            if (!decodeView(pixels.view, rect, image)) {
                return reportFailure(call, D3DERR_INVALIDCALL, "the rectangle lies outside the surface");
            }
            SurfacePixels cut;
            cut.view = pixels.view;
            cut.view.width = image.width, cut.view.height = image.height;
            // The pitch is recomputed for the narrower image, since the copied view still has the
            // full surface's. If rowBytes gives 40 and rowCount gives 4, the buffer is 160 bytes.
            // It must have its final size before encodePixels writes into it.
            cut.view.pitch = size_t(rowBytes(pixels.view.format, image.width));
            cut.bytes.resize(cut.view.pitch * size_t(rowCount(pixels.view.format, image.height)));
            encodePixels(pixels.view.format, image.pixels.data(), image.width, image.height, cut.bytes.data(),
                         cut.view.pitch);
            // Set after the resize, which could move the storage. Moving the vector into pixels
            // hands over the same buffer, so the pointer stays valid.
            cut.view.bits = cut.bytes.data();
            pixels = std::move(cut);
        }
        // The layout is copied from the view before pixels is moved into the list. Only format,
        // width and height are set; the other fields keep their defaults for this single image.
        content.layout.format = pixels.view.format;
        content.layout.width = pixels.view.width, content.layout.height = pixels.view.height;
        content.images.push_back(std::move(pixels));
        result = encodeDds(content, bytes, why);
    }
    return FAILED(result) ? reportFailure(call, result, why) : D3D_OK;
}

// Reads all levels before it looks at the format, so a picture also fails when a lower level
// cannot be read, although it uses only images[0]: the top level, and for a cube the first face.
HRESULT encodeTexture(const char* call, D3DXIMAGE_FILEFORMAT format, IDirect3DBaseTexture9* texture,
                      std::vector<uint8_t>& bytes) {
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (!isPicture(format) && format != D3DXIFF_DDS) {
        return reportFailure(call, D3DERR_INVALIDCALL, "files are saved as PNG, BMP, TGA or DDS only");
    }
    DdsContent content;
    HRESULT result = readLevels(texture, content);
    if (FAILED(result)) {
        return reportFailure(call, result, "the texture's levels cannot be read");
    }
    std::string why;
    result = isPicture(format) ? encodePicture(format, content.images[0].view, nullptr, bytes, why)
                               : encodeDds(content, bytes, why);
    return FAILED(result) ? reportFailure(call, result, why) : D3D_OK;
}

// The encoded bytes to a file.
HRESULT toFile(const char* call, const char* name, HRESULT encoded, const std::vector<uint8_t>& bytes) {
    if (FAILED(encoded)) {
        return encoded;
    }
    return writeFile(name, bytes) ? D3D_OK : reportFailure(call, D3DERR_INVALIDCALL, std::string(name) + ": cannot write");
}

// The encoded bytes to a new buffer.
HRESULT toBuffer(HRESULT encoded, const std::vector<uint8_t>& bytes, ID3DXBuffer** buffer) {
    if (FAILED(encoded)) {
        return encoded;
    }
    HRESULT result = D3DXCreateBuffer(DWORD(bytes.size()), buffer);
    if (SUCCEEDED(result)) {
        std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>((*buffer)->GetBufferPointer()));
    }
    return result;
}

}  // namespace

// The palette parameter is unnamed and has no effect, here and in the other save functions. A null
// file name is refused before the surface is read.
TARVINE_PLATFORM_API HRESULT D3DXSaveSurfaceToFileA(LPCSTR destFile, D3DXIMAGE_FILEFORMAT destFormat,
                                                   IDirect3DSurface9* srcSurface, const PALETTEENTRY*,
                                                   const RECT* srcRect) {
    if (destFile == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<uint8_t> bytes;
    // toFile receives bytes by reference, and encodeSurface, being an argument, has finished
    // before its body runs, so it sees the filled vector.
    return toFile("D3DXSaveSurfaceToFileA", destFile,
                  encodeSurface("D3DXSaveSurfaceToFileA", destFormat, srcSurface, srcRect, bytes), bytes);
}

TARVINE_PLATFORM_API HRESULT D3DXSaveSurfaceToFileW(LPCWSTR destFile, D3DXIMAGE_FILEFORMAT destFormat,
                                                   IDirect3DSurface9* srcSurface, const PALETTEENTRY*,
                                                   const RECT* srcRect) {
    if (destFile == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<uint8_t> bytes;
    // The temporary from narrowName lives until the end of the full expression, so its c_str()
    // stays valid throughout toFile.
    return toFile("D3DXSaveSurfaceToFileW", narrowName(destFile).c_str(),
                  encodeSurface("D3DXSaveSurfaceToFileW", destFormat, srcSurface, srcRect, bytes), bytes);
}

TARVINE_PLATFORM_API HRESULT D3DXSaveSurfaceToFileInMemory(ID3DXBuffer** destBuffer, D3DXIMAGE_FILEFORMAT destFormat,
                                                          IDirect3DSurface9* srcSurface, const PALETTEENTRY*,
                                                          const RECT* srcRect) {
    if (destBuffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *destBuffer = nullptr;
    std::vector<uint8_t> bytes;
    return toBuffer(encodeSurface("D3DXSaveSurfaceToFileInMemory", destFormat, srcSurface, srcRect, bytes), bytes,
                    destBuffer);
}

TARVINE_PLATFORM_API HRESULT D3DXSaveTextureToFileA(LPCSTR destFile, D3DXIMAGE_FILEFORMAT destFormat,
                                                   IDirect3DBaseTexture9* srcTexture, const PALETTEENTRY*) {
    if (destFile == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<uint8_t> bytes;
    return toFile("D3DXSaveTextureToFileA", destFile,
                  encodeTexture("D3DXSaveTextureToFileA", destFormat, srcTexture, bytes), bytes);
}

TARVINE_PLATFORM_API HRESULT D3DXSaveTextureToFileW(LPCWSTR destFile, D3DXIMAGE_FILEFORMAT destFormat,
                                                   IDirect3DBaseTexture9* srcTexture, const PALETTEENTRY*) {
    if (destFile == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<uint8_t> bytes;
    return toFile("D3DXSaveTextureToFileW", narrowName(destFile).c_str(),
                  encodeTexture("D3DXSaveTextureToFileW", destFormat, srcTexture, bytes), bytes);
}

// The output pointer is cleared before encoding, so a caller finds null there, not a stale buffer,
// when the texture cannot be encoded.
TARVINE_PLATFORM_API HRESULT D3DXSaveTextureToFileInMemory(ID3DXBuffer** destBuffer, D3DXIMAGE_FILEFORMAT destFormat,
                                                          IDirect3DBaseTexture9* srcTexture, const PALETTEENTRY*) {
    if (destBuffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *destBuffer = nullptr;
    std::vector<uint8_t> bytes;
    return toBuffer(encodeTexture("D3DXSaveTextureToFileInMemory", destFormat, srcTexture, bytes), bytes, destBuffer);
}
