// PNG through libpng's simplified reading interface, which keeps its own
// error recovery inside libpng.
#include <png.h>

#include "d3d9/image/ImageDecoder.h"

namespace platform::d3d9 {

bool readPngHeader(const uint8_t* data, size_t size, DecodedImage& header) {
    header = DecodedImage{};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // This call parses the PNG header and fills width, height and format; pixels are decoded
    // later, by png_image_finish_read.
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        return false;
    }
    // Freeing releases libpng's read state but leaves the plain fields of png readable, so the
    // size and format are still used below.
    png_image_free(&png);
    if (!DecodedImage::fits(png.width, png.height)) {
        return false;
    }
    // The format as found: alpha includes a tRNS chunk.
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    const bool colour = (png.format & PNG_FORMAT_FLAG_COLOR) != 0;
    const bool mapped = (png.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    header.width = png.width;
    header.height = png.height;
    header.hasAlpha = alpha;
    header.fileFormat = D3DXIFF_PNG;
    // Alpha is tested first, so a palette image with transparency reports D3DFMT_A8R8G8B8 and not
    // D3DFMT_P8.
    header.sourceFormat = alpha ? D3DFMT_A8R8G8B8 : mapped ? D3DFMT_P8 : colour ? D3DFMT_X8R8G8B8 : D3DFMT_L8;
    return true;
}

bool decodePngInto(const uint8_t* data, size_t size, uint8_t* rows, size_t pitch) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // libpng takes a signed 32-bit row stride, so a larger pitch is refused before the cast below
    // could change its value.
    if (pitch > size_t(INT32_MAX) || !png_image_begin_read_from_memory(&png, data, size)) {
        return false;
    }
    // Setting the format between the two calls makes libpng convert to four 8-bit channels,
    // whatever the file stores.
    png.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&png, nullptr, rows, png_int_32(pitch), nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

bool decodePng(const uint8_t* data, size_t size, DecodedImage& image) {
    if (!readPngHeader(data, size, image) || !image.allocate(image.width, image.height)) {
        return false;
    }
    if (!decodePngInto(data, size, image.bgra.data(), size_t(image.width) * 4)) {
        image = DecodedImage{};
        return false;
    }
    return true;
}

}  // namespace platform::d3d9
