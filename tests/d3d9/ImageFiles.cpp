#include "ImageFiles.h"

#include <gif_lib.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace d3d9test {

namespace {

// Low byte first, as both TGA and BMP store their numbers; put32 builds on this order.
void put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

void putBigEndian(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = uint8_t(v >> (24 - 8 * i));
    }
}

// PNG's chunk CRC (the zlib polynomial), bit by bit: the files are small.
uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

// Bytes of noise: every 8 x 8 block differs, so compressed pixels fill most of a file.
Bytes noise(size_t count) {
    Bytes b(count);
    uint32_t seed = 12345;
    for (uint8_t& v : b) {
        seed = seed * 1664525u + 1013904223u;
        v = uint8_t(seed >> 24);
    }
    return b;
}

// Drops the alpha: 0xffff0000, opaque red, becomes 00 00 ff.
void putBgr(Bytes& b, uint32_t argb) {
    b.push_back(uint8_t(argb));
    b.push_back(uint8_t(argb >> 8));
    b.push_back(uint8_t(argb >> 16));
}

// Writes the 18-byte TGA header for a 4x2 image. A mapLength above 0 also marks the colour map as
// present, with 24-bit entries that the caller must append before the pixels.
Bytes tgaHeader(uint8_t type, uint8_t depth, uint8_t descriptor, uint16_t mapLength = 0) {
    Bytes b = {0, uint8_t(mapLength ? 1 : 0), type};
    put16(b, 0);          // first map entry
    put16(b, mapLength);
    b.push_back(mapLength ? 24 : 0);
    put16(b, 0), put16(b, 0);
    put16(b, 4), put16(b, 2);
    b.push_back(depth);
    b.push_back(descriptor);
    return b;
}

// Writes the 14-byte file header and the first 40 bytes of the info header. The caller appends the
// rest in order: any longer header, then the palette, then the pixels, in the sizes given here, or
// the stored offset is wrong. With a 40-byte header and 8 colours the pixels start at 14 + 40 + 32
// = 86.
Bytes bmpHeaders(uint32_t headerSize, int32_t height, uint16_t bits, uint32_t compression, uint32_t colours,
                 size_t pixelBytes) {
    Bytes b = {'B', 'M'};
    uint32_t offset = 14 + headerSize + colours * 4;
    put32(b, uint32_t(offset + pixelBytes));
    put32(b, 0);
    put32(b, offset);
    put32(b, headerSize);
    put32(b, 4);
    // A negative height keeps its two's complement bits, which BMP reads as rows stored top down.
    put32(b, uint32_t(height));
    put16(b, 1);
    put16(b, bits);
    put32(b, compression);
    put32(b, uint32_t(pixelBytes));
    put32(b, 2835), put32(b, 2835);
    put32(b, colours), put32(b, 0);
    return b;
}

}  // namespace

// Row by row from the top: red, green, blue, white, then black, grey, yellow, cyan. Only the grey
// pixel changes with withAlpha.
std::vector<uint32_t> pattern(bool withAlpha) {
    return {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff,
            0xff000000, withAlpha ? 0x80808080 : 0xff808080, 0xffffff00, 0xff00ffff};
}

Bytes tga24BottomUp() {
    Bytes b = tgaHeader(2, 24, 0);
    auto p = pattern(false);
    // Descriptor 0 puts the origin at the bottom left, so row 1 is written first.
    for (int y = 1; y >= 0; --y) {
        for (int x = 0; x < 4; ++x) {
            putBgr(b, p[y * 4 + x]);
        }
    }
    return b;
}

Bytes tga32TopDownRunLength() {
    // Type 10 is run-length true colour. In the descriptor 0x20 means top down and 0x08 means
    // eight alpha bits.
    Bytes b = tgaHeader(10, 32, 0x28);
    auto p = pattern(true);
    // Row 0 as one raw packet, row 1 as raw, repeat of one, raw.
    b.push_back(3);
    for (int x = 0; x < 4; ++x) {
        put32(b, p[x]);
    }
    // A packet's low seven bits hold its count less one, so 1 announces two pixels. The top bit
    // marks a repeat.
    b.push_back(1);
    put32(b, p[4]), put32(b, p[5]);
    b.push_back(0x80);  // a run of one
    put32(b, p[6]);
    b.push_back(0);
    put32(b, p[7]);
    return b;
}

Bytes tgaColourMapped() {
    auto p = pattern(false);
    Bytes b = tgaHeader(1, 8, 0x20, 8);
    // Colour i of the map is pixel i of the pattern, so the indices are simply 0 to 7.
    for (uint32_t colour : p) {
        putBgr(b, colour);
    }
    for (uint8_t i = 0; i < 8; ++i) {
        b.push_back(i);
    }
    return b;
}

Bytes bmp24BottomUp() {
    // A row is 4 x 3 = 12 bytes, already a multiple of four, so no padding is written.
    Bytes b = bmpHeaders(40, 2, 24, 0, 0, 24);
    auto p = pattern(false);
    for (int y = 1; y >= 0; --y) {
        for (int x = 0; x < 4; ++x) {
            putBgr(b, p[y * 4 + x]);
        }
    }
    return b;
}

Bytes bmp32TopDownWithAlpha() {
    // A V4 header (108 bytes): bit fields with an alpha mask.
    Bytes b = bmpHeaders(108, -2, 32, 3, 0, 32);
    // The masks follow straight after the 40 common bytes, in the order red, green, blue, alpha.
    // They match put32 of an ARGB value.
    put32(b, 0x00ff0000), put32(b, 0x0000ff00), put32(b, 0x000000ff), put32(b, 0xff000000);
    b.resize(14 + 108, 0);  // colour space and end points
    for (uint32_t colour : pattern(true)) {
        put32(b, colour);
    }
    return b;
}

Bytes bmp8RunLength() {
    auto p = pattern(false);
    // In the first run 0 starts an absolute run, the first 4 is its length, and 4, 5, 6, 7 are the
    // indices. An even length needs no padding byte.
    Bytes pixels = {
        // Bottom row first: black, grey, yellow, cyan as an absolute run.
        0, 4, 4, 5, 6, 7,
        0, 0,                 // end of line
        1, 0, 1, 1, 1, 2, 1, 3,  // runs of one: red, green, blue, white
        0, 1,                 // end of bitmap
    };
    Bytes b = bmpHeaders(40, 2, 8, 1, 8, pixels.size());
    for (uint32_t colour : p) {
        putBgr(b, colour);
        // Palette entries are four bytes, the last one reserved.
        b.push_back(0);
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

Bytes bmp4Palette() {
    auto p = pattern(false);
    Bytes b = bmpHeaders(40, 2, 4, 0, 8, 8);
    for (uint32_t colour : p) {
        putBgr(b, colour);
        b.push_back(0);
    }
    // Bottom row first, two pixels a byte, rows padded to four bytes.
    for (uint8_t byte : {0x45, 0x67, 0, 0, 0x01, 0x23, 0, 0}) {
        b.push_back(byte);
    }
    return b;
}

// The old 12-byte header has 16-bit sizes and no compression field, so bmpHeaders cannot write it.
Bytes bmpCore24() {
    Bytes b = {'B', 'M'};
    put32(b, 14 + 12 + 24);
    put32(b, 0);
    put32(b, 14 + 12);
    put32(b, 12);
    put16(b, 4), put16(b, 2), put16(b, 1), put16(b, 24);
    auto p = pattern(false);
    for (int y = 1; y >= 0; --y) {
        for (int x = 0; x < 4; ++x) {
            putBgr(b, p[y * 4 + x]);
        }
    }
    return b;
}

Bytes bmp1Bit() {
    Bytes b = bmpHeaders(40, 2, 1, 0, 2, 8);
    put32(b, 0x000000), put32(b, 0xffffff);
    // The highest bit is the leftmost pixel, and each row fills four bytes.
    for (uint8_t byte : {0x50, 0, 0, 0, 0xa0, 0, 0, 0}) {  // bottom row 0101, top row 1010
        b.push_back(byte);
    }
    return b;
}

Bytes bmp16Rgb565() {
    // Counting the masks as three colours moves the pixel offset past them, to 14 + 40 + 12 = 66.
    Bytes b = bmpHeaders(40, 2, 16, 3, 3, 16);  // the three masks sit where a palette would
    put32(b, 0xf800), put32(b, 0x07e0), put32(b, 0x001f);
    const uint16_t rows[2][4] = {{0x0000, 0x0000, 0xffe0, 0x07ff}, {0xf800, 0x07e0, 0x001f, 0xffff}};
    for (const auto& row : rows) {
        for (uint16_t pixel : row) {
            put16(b, pixel);
        }
    }
    return b;
}

namespace {

// BGR or BGRA pixels, rows top-down, as a PNG file.
Bytes pngOf(uint32_t width, uint32_t height, bool withAlpha, const Bytes& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = withAlpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

}  // namespace

Bytes png(bool withAlpha) {
    Bytes pixels;
    for (uint32_t colour : pattern(withAlpha)) {
        putBgr(pixels, colour);
        if (withAlpha) {
            pixels.push_back(uint8_t(colour >> 24));
        }
    }
    return pngOf(4, 2, withAlpha, pixels);
}

Bytes pngNoise() { return pngOf(64, 64, false, noise(64 * 64 * 3)); }

Bytes pngBlack(uint32_t width, uint32_t height) { return pngOf(width, height, false, Bytes(size_t(width) * height * 3, 0)); }

Bytes pngDeclaring(uint32_t width, uint32_t height) {
    Bytes b = png(false);
    // IHDR's data start at 16: width and height big-endian, then its CRC over type and data at 29.
    putBigEndian(b, 16, width);
    putBigEndian(b, 20, height);
    putBigEndian(b, 29, crc32(&b[12], 17));
    return b;
}

Bytes gifWithTransparency() {
    std::string path = temporaryFolder() + "/pattern.gif";
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    auto p = pattern(false);
    GifColorType colours[8];
    for (int i = 0; i < 8; ++i) {
        colours[i] = {uint8_t(p[i] >> 16), uint8_t(p[i] >> 8), uint8_t(p[i])};
    }
    ColorMapObject* map = GifMakeMapObject(8, colours);
    // Transparency needs GIF89a, and the version goes out with the screen descriptor, so it is set
    // before that.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 4, 2, 8, 0, map);
    GraphicsControlBlock control{};
    control.TransparentColor = 5;
    GifByteType extension[4];
    size_t length = EGifGCBToExtension(&control, extension);
    // The control block applies to the image that follows it, so it must precede the image
    // descriptor. It makes index 5, the grey pixel, transparent.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension);
    EGifPutImageDesc(gif, 0, 0, 4, 2, false, nullptr);
    GifPixelType rows[2][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}};
    EGifPutLine(gif, rows[0], 4);
    EGifPutLine(gif, rows[1], 4);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    FILE* file = std::fopen(path.c_str(), "rb");
    Bytes out(4096);
    out.resize(std::fread(out.data(), 1, out.size(), file));
    std::fclose(file);
    return out;
}

namespace {

// RGB rows as a JPEG file, without chroma subsampling; progressive in scans
// from the DC coefficients up where asked.
Bytes jpegOf(uint32_t width, uint32_t height, const Bytes& rgb, bool progressive = false) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    for (int i = 0; i < info.num_components; ++i) {
        info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
    }
    if (progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < height) {
        JSAMPROW rows[1] = {const_cast<uint8_t*>(&rgb[size_t(info.next_scanline) * width * 3])};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

}  // namespace

Bytes jpegTwoBlocks() {
    Bytes rgb;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            rgb.insert(rgb.end(), {uint8_t(x < 8 ? 255 : 0), 0, uint8_t(x < 8 ? 0 : 255)});
        }
    }
    return jpegOf(16, 8, rgb);
}

Bytes jpegNoise(bool progressive, uint32_t width, uint32_t height) {
    return jpegOf(width, height, noise(size_t(width) * height * 3), progressive);
}

Bytes jpegDeclaring(uint32_t width, uint32_t height) {
    Bytes b = jpegTwoBlocks();
    // The frame header (FF C0): length, precision, then height and width big-endian.
    for (size_t i = 2; i + 9 <= b.size(); ++i) {
        if (b[i] == 0xff && b[i + 1] == 0xc0) {
            b[i + 5] = uint8_t(height >> 8), b[i + 6] = uint8_t(height);
            b[i + 7] = uint8_t(width >> 8), b[i + 8] = uint8_t(width);
            break;
        }
    }
    return b;
}

Bytes cut(Bytes bytes, size_t keep) {
    bytes.resize(keep);
    return bytes;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

std::string temporaryFolder() {
    // A folder of the tests' own or none: the suite removes it whole when it ends.
    static std::string folder = [] {
        char name[] = "/tmp/tarvine-d3d9-XXXXXX";
        if (mkdtemp(name) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        return std::string(name);
    }();
    return folder;
}

}  // namespace d3d9test
