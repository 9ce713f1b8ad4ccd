// Image files decoded to 32-bit BGRA pixels, rows top-down (platform-internal).
// Every reader checks each size against the data before it reads, and refuses
// images beyond kMaxImageSide or kMaxImagePixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "d3d9/resources/PixelBytes.h"
#include "d3dx9.h"

namespace platform::d3d9 {

constexpr uint32_t kMaxImageSide = 16384;
constexpr uint64_t kMaxImagePixels = uint64_t(1) << 26;  // 8192 x 8192

struct DecodedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    PixelBytes bgra;  // width * height * 4 bytes: B, G, R, A; every reader writes each one
    bool hasAlpha = false;
    D3DFORMAT sourceFormat = D3DFMT_UNKNOWN;  // as D3DX reports it; A8R8G8B8 where there is alpha
    D3DXIMAGE_FILEFORMAT fileFormat = D3DXIFF_BMP;

    static bool fits(uint64_t w, uint64_t h) {
        return w != 0 && h != 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
    }
    // Sizes the pixel buffer; false for a size beyond the limits.
    bool allocate(uint64_t w, uint64_t h) {
        if (!fits(w, h)) {
            return false;
        }
        width = uint32_t(w);
        height = uint32_t(h);
        bgra.allocate(size_t(w * h * 4));
        return true;
    }
};

bool readTga(const uint8_t* data, size_t size, DecodedImage& image);
bool readBmp(const uint8_t* data, size_t size, DecodedImage& image);
bool decodePng(const uint8_t* data, size_t size, DecodedImage& image);
bool decodeJpeg(const uint8_t* data, size_t size, DecodedImage& image);
bool decodeGif(const uint8_t* data, size_t size, DecodedImage& image);

// PNG and JPEG files in two steps, so that the pixels can go straight where
// they are wanted (a texture level's lock): the header (size and formats,
// no pixels), then the pixels of that file as BGRA rows pitch bytes apart
// (pitch at least width * 4). readImageHeader is false for other files.
// rowsDone, when given, hears how many rows from the top are finished as
// they come (JPEG rows a few at a time; PNG's all at once at the end).
using RowsDone = std::function<void(uint32_t rows)>;
bool readImageHeader(const uint8_t* data, size_t size, DecodedImage& header);
bool decodeImageInto(const uint8_t* data, size_t size, const DecodedImage& header, uint8_t* rows, size_t pitch,
                     const RowsDone& rowsDone = nullptr);
bool readPngHeader(const uint8_t* data, size_t size, DecodedImage& header);
bool decodePngInto(const uint8_t* data, size_t size, uint8_t* rows, size_t pitch);
bool readJpegHeader(const uint8_t* data, size_t size, DecodedImage& header);
bool decodeJpegInto(const uint8_t* data, size_t size, uint8_t* rows, size_t pitch, const RowsDone& rowsDone = nullptr);

// Picks the reader by the data's signature; TGA, which has none, is tried
// last and only for names ending in ".tga".
bool decodeImage(const uint8_t* data, size_t size, const char* fileName, DecodedImage& image);

}  // namespace platform::d3d9
