// libFuzzer target for the image readers: the library's own TGA and BMP
// readers directly, every format through the signature dispatch (which also
// drives the PNG, JPEG and GIF wrappers), and PNG and JPEG in two steps, the
// header and then the pixels into rows of the caller's, as texture loads read
// them. Any input must either fail or give an image whose buffer matches its
// size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "d3d9/image/ImageDecoder.h"

using platform::d3d9::DecodedImage;

static void check(bool decoded, const DecodedImage& image) {
    if (!decoded) {
        return;
    }
    if (image.width == 0 || image.height == 0 || image.width > platform::d3d9::kMaxImageSide ||
        image.height > platform::d3d9::kMaxImageSide ||
        image.bgra.size() != size_t(image.width) * image.height * 4) {
        std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodedImage image;
    check(platform::d3d9::readTga(data, size, image), image);
    check(platform::d3d9::readBmp(data, size, image), image);
    check(platform::d3d9::decodeImage(data, size, "fuzz.tga", image), image);
    DecodedImage header;
    if (platform::d3d9::readImageHeader(data, size, header)) {
        if (!DecodedImage::fits(header.width, header.height)) {
            std::abort();
        }
        const size_t pitch = size_t(header.width) * 4 + 4;  // rows need not be packed
        if (uint64_t(pitch) * header.height <= (uint64_t(1) << 26)) {  // keep each run quick
            std::vector<uint8_t> rows(pitch * header.height);
            platform::d3d9::decodeImageInto(data, size, header, rows.data(), pitch);
        }
    }
    return 0;
}
