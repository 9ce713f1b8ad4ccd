// PNG through libpng's simplified reading interface, which keeps its own
// error recovery inside libpng.
#include <png.h>

#include "d3d9/image/ImageDecoder.h"

namespace platform::d3d9 {

bool decodePng(const uint8_t* data, size_t size, DecodedImage& image) {
    image = DecodedImage{};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        return false;
    }
    // The format as found: alpha includes a tRNS chunk.
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    const bool colour = (png.format & PNG_FORMAT_FLAG_COLOR) != 0;
    const bool mapped = (png.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    if (!image.allocate(png.width, png.height)) {
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&png, nullptr, image.bgra.data(), 0, nullptr)) {
        png_image_free(&png);
        image = DecodedImage{};
        return false;
    }
    image.hasAlpha = alpha;
    image.fileFormat = D3DXIFF_PNG;
    image.sourceFormat = alpha ? D3DFMT_A8R8G8B8 : mapped ? D3DFMT_P8 : colour ? D3DFMT_X8R8G8B8 : D3DFMT_L8;
    return true;
}

}  // namespace platform::d3d9
