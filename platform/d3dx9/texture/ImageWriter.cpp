/*
 * Encodes a BgraImage as a complete PNG, BMP or TGA file in memory. Each writer first checks
 * through valid() that the pixel buffer matches the size, then replaces the contents of out with
 * the file's bytes. Without alpha, the fourth byte of each pixel is dropped and three are written.
 */
#include "d3dx9/texture/ImageWriter.h"

#include <png.h>

namespace platform::d3dx9 {

namespace {

// Appends the low bytes of value, lowest first, as BMP and TGA headers want them: put(out, 40, 4)
// adds 28 00 00 00 in hex.
void put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(uint8_t(value >> (8 * i)));
    }
}

// The writers index bgra by width and height without further checks, so the buffer must hold
// exactly four bytes per pixel.
bool valid(const BgraImage& image) {
    return image.width != 0 && image.height != 0 && image.bgra.size() == size_t(image.width) * image.height * 4;
}

}  // namespace

bool writePng(const BgraImage& image, std::vector<uint8_t>& out) {
    if (!valid(image)) {
        return false;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = image.alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    // The simplified writer reads 4-byte pixels as BGRA only: drop alpha first when it is not written.
    std::vector<uint8_t> rgb;
    const void* pixels = image.bgra.data();
    if (!image.alpha) {
        rgb.reserve(size_t(image.width) * image.height * 3);
        for (size_t i = 0; i < image.bgra.size(); i += 4) {
            rgb.insert(rgb.end(), {image.bgra[i], image.bgra[i + 1], image.bgra[i + 2]});
        }
        pixels = rgb.data();
    }
    // With a null buffer libpng only reports the size needed; the second call writes, and size
    // then holds the bytes really used.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, nullptr)) {
        return false;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels, 0, nullptr)) {
        return false;
    }
    out.resize(size);
    return true;
}

bool writeBmp(const BgraImage& image, std::vector<uint8_t>& out) {
    if (!valid(image)) {
        return false;
    }
    const uint32_t bytesPerPixel = image.alpha ? 4 : 3;
    // BMP rows are padded to a multiple of four bytes: five 3-byte pixels make 15, rounded up to
    // 16.
    const uint32_t rowBytes = (image.width * bytesPerPixel + 3) & ~3u;
    const uint32_t headerBytes = image.alpha ? 14 + 56 : 14 + 40;  // alpha needs the masks of a V3 header
    out.clear();
    out.push_back('B');
    out.push_back('M');
    put(out, headerBytes + rowBytes * image.height, 4);
    put(out, 0, 4);
    put(out, headerBytes, 4);
    // The info header's own size, without the 14-byte file header: 56 with masks, 40 without.
    put(out, headerBytes - 14, 4);
    put(out, image.width, 4);
    put(out, image.height, 4);  // rows bottom-up
    put(out, 1, 2);
    put(out, bytesPerPixel * 8, 2);
    put(out, image.alpha ? 3 : 0, 4);  // BI_BITFIELDS with alpha, else BI_RGB
    put(out, rowBytes * image.height, 4);
    put(out, 2835, 4);  // 72 dpi
    put(out, 2835, 4);
    put(out, 0, 4);
    put(out, 0, 4);
    if (image.alpha) {
        // Masks for red, green, blue and alpha, in that order, matching B, G, R, A bytes read as a
        // little-endian number.
        put(out, 0x00ff0000, 4);
        put(out, 0x0000ff00, 4);
        put(out, 0x000000ff, 4);
        put(out, 0xff000000, 4);
    }
    // The positive height above promises the bottom row first, so y runs down from height - 1 to
    // 0.
    for (uint32_t y = image.height; y-- > 0;) {
        const uint8_t* row = &image.bgra[size_t(y) * image.width * 4];
        for (uint32_t x = 0; x < image.width; ++x) {
            out.insert(out.end(), row + x * 4, row + x * 4 + bytesPerPixel);
        }
        out.resize(out.size() + rowBytes - image.width * bytesPerPixel, 0);
    }
    return true;
}

bool writeTga(const BgraImage& image, std::vector<uint8_t>& out) {
    // TGA stores width and height in 16 bits each, so larger images are refused.
    if (!valid(image) || image.width > 0xffff || image.height > 0xffff) {
        return false;
    }
    const uint32_t bytesPerPixel = image.alpha ? 4 : 3;
    out.clear();
    out.insert(out.end(), {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // uncompressed true colour
    put(out, image.width, 2);
    put(out, image.height, 2);
    out.push_back(uint8_t(bytesPerPixel * 8));
    out.push_back(uint8_t(0x20 | (image.alpha ? 8 : 0)));  // rows top-down, alpha bits
    for (size_t i = 0; i < image.bgra.size(); i += 4) {
        out.insert(out.end(), &image.bgra[i], &image.bgra[i] + bytesPerPixel);
    }
    return true;
}

}  // namespace platform::d3dx9
