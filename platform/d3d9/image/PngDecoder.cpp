// PNG through libpng's simplified reading interface, which keeps its own
// error recovery inside libpng. Before libpng is asked for pixels, a walk
// over the chunks' headers tells whether the file holds enough compressed
// data for the size its header declares.
#include <png.h>

#include <algorithm>
#include <cstring>

#include "d3d9/image/ImageDecoder.h"

namespace platform::d3d9 {

namespace {

// Deflate makes at most 1032 bytes of one compressed byte (runs of 258-byte
// matches, each coded in a little under two bits).
constexpr uint64_t kDeflateMostRatio = 1032;

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The compressed pixel bytes (IDAT) the data hold, from the chunks' headers
// alone, up to IEND or the end of the data.
uint64_t compressedBytes(const uint8_t* data, size_t size) {
    uint64_t compressed = 0;
    for (size_t at = 8; size - at >= 12;) {  // length, type and CRC at the least
        const uint64_t length = bigEndian32(data + at);
        const uint64_t present = std::min<uint64_t>(length, size - at - 12);
        compressed += std::equal(data + at + 4, data + at + 8, "IDAT") ? present : 0;
        if (present < length || std::equal(data + at + 4, data + at + 8, "IEND")) {
            break;
        }
        at += size_t(12 + length);
    }
    return compressed;
}

// Whether libpng stopped because the data ran out: it read past their end,
// or the compressed pixels ended before the image (its messages say which).
ImageFault faultOf(const png_image& png) {
    const bool ranOut = std::strstr(png.message, "beyond end of data") != nullptr ||
                        std::strstr(png.message, "Not enough image data") != nullptr;
    return ranOut ? ImageFault::CutShort : ImageFault::Damaged;
}

// The fewest bytes the image's rows take unfiltered, from the header's bit
// depth and colour type (the filter bytes left out).
uint64_t leastRawBytes(const uint8_t* data, uint32_t width, uint32_t height) {
    const uint32_t depth = data[24];
    const uint32_t channels = data[25] == 2 ? 3 : data[25] == 4 ? 2 : data[25] == 6 ? 4 : 1;
    return uint64_t(width) * height * depth * channels / 8;
}

}  // namespace

bool readPngHeader(const uint8_t* data, size_t size, DecodedImage& header) {
    header = DecodedImage{};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        return header.refuse(faultOf(png));
    }
    png_image_free(&png);
    if (!DecodedImage::fits(png.width, png.height)) {
        return header.refuse(ImageFault::TooLarge);
    }
    // libpng has read the header chunk, so the first 33 bytes are there.
    if (compressedBytes(data, size) * kDeflateMostRatio < leastRawBytes(data, png.width, png.height)) {
        return header.refuse(ImageFault::CutShort);
    }
    // The format as found: alpha includes a tRNS chunk.
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    const bool colour = (png.format & PNG_FORMAT_FLAG_COLOR) != 0;
    const bool mapped = (png.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    header.width = png.width;
    header.height = png.height;
    header.hasAlpha = alpha;
    header.fileFormat = D3DXIFF_PNG;
    header.sourceFormat = alpha ? D3DFMT_A8R8G8B8 : mapped ? D3DFMT_P8 : colour ? D3DFMT_X8R8G8B8 : D3DFMT_L8;
    return true;
}

ImageFault decodePngInto(const uint8_t* data, size_t size, uint8_t* rows, size_t pitch) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (pitch > size_t(INT32_MAX) || !png_image_begin_read_from_memory(&png, data, size)) {
        return ImageFault::Damaged;
    }
    png.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&png, nullptr, rows, png_int_32(pitch), nullptr)) {
        png_image_free(&png);
        return faultOf(png);
    }
    return ImageFault::None;
}

bool decodePng(const uint8_t* data, size_t size, DecodedImage& image) {
    if (!readPngHeader(data, size, image) || !image.allocate(image.width, image.height)) {
        return false;
    }
    const ImageFault fault = decodePngInto(data, size, image.bgra.data(), size_t(image.width) * 4);
    if (fault != ImageFault::None) {
        image = DecodedImage{};
        return image.refuse(fault);
    }
    return true;
}

}  // namespace platform::d3d9
