// Image files decoded to 32-bit BGRA pixels, rows top-down (platform-internal).
// Every reader checks each size against the data before it reads, refuses
// images beyond kMaxImageSide or kMaxImagePixels, and refuses a file whose
// data end before its image does; where it can tell before decoding (the
// data are too few for the size the header declares), it does so before it
// allocates anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "d3d9/resources/PixelBytes.h"
#include "d3dx9.h"

namespace platform::d3d9 {

constexpr uint32_t kMaxImageSide = 16384;
constexpr uint64_t kMaxImagePixels = uint64_t(1) << 26;  // 8192 x 8192

// The memory one decode may take for pixels, and one D3DX texture load as a
// whole (the texture's levels and faces in its format, the decoded image and
// the working copies of a conversion): beyond it a file is refused before
// anything is allocated for it.
constexpr uint64_t kDecodeBudgetBytes = uint64_t(1) << 30;  // 1 GiB

// Why a reader refused a file.
enum class ImageFault : uint8_t {
    None,
    Damaged,   // not of the reader's format, or broken inside
    CutShort,  // its data end before its image does
    TooLarge,  // beyond the side, pixel or memory limits
};

// A few words on a fault, for a failure line ("" for None and Damaged, which
// the caller words).
std::string describeFault(ImageFault fault);

// Whether a decode taking this many bytes stays inside kDecodeBudgetBytes.
inline bool withinDecodeBudget(uint64_t bytes) { return bytes <= kDecodeBudgetBytes; }

struct DecodedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    PixelBytes bgra;  // width * height * 4 bytes: B, G, R, A; every reader writes each one
    bool hasAlpha = false;
    D3DFORMAT sourceFormat = D3DFMT_UNKNOWN;  // as D3DX reports it; A8R8G8B8 where there is alpha
    D3DXIMAGE_FILEFORMAT fileFormat = D3DXIFF_BMP;
    ImageFault fault = ImageFault::None;  // why the reader answered false

    static bool fits(uint64_t w, uint64_t h) {
        return w != 0 && h != 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels &&
               withinDecodeBudget(w * h * 4);
    }
    // False with the fault set, for convenience in a reader's return.
    bool refuse(ImageFault why) {
        fault = why;
        return false;
    }
    // Sizes the pixel buffer; false (and TooLarge) for a size beyond the limits.
    bool allocate(uint64_t w, uint64_t h) {
        if (!fits(w, h)) {
            return refuse(w == 0 || h == 0 ? ImageFault::Damaged : ImageFault::TooLarge);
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
// (pitch at least width * 4), answering ImageFault::None when they all came.
// readImageHeader is false for other files (fault None) and for PNG and
// JPEG files it refuses (fault set). rowsDone, when given, hears how many
// rows from the top are finished as they come (JPEG rows a few at a time;
// PNG's all at once at the end).
using RowsDone = std::function<void(uint32_t rows)>;
bool readImageHeader(const uint8_t* data, size_t size, DecodedImage& header);
ImageFault decodeImageInto(const uint8_t* data, size_t size, const DecodedImage& header, uint8_t* rows, size_t pitch,
                           const RowsDone& rowsDone = nullptr);
bool readPngHeader(const uint8_t* data, size_t size, DecodedImage& header);
ImageFault decodePngInto(const uint8_t* data, size_t size, uint8_t* rows, size_t pitch);
bool readJpegHeader(const uint8_t* data, size_t size, DecodedImage& header);
ImageFault decodeJpegInto(const uint8_t* data, size_t size, uint8_t* rows, size_t pitch,
                          const RowsDone& rowsDone = nullptr);

// Picks the reader by the data's signature; TGA, which has none, is tried
// last and only for names ending in ".tga".
bool decodeImage(const uint8_t* data, size_t size, const char* fileName, DecodedImage& image);

}  // namespace platform::d3d9
