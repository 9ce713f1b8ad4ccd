// Small image files written for the tests: TGA and BMP byte by byte, PNG,
// JPEG and GIF through their libraries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace d3d9test {

using Bytes = std::vector<uint8_t>;

// The 4 x 2 pattern every lossless writer stores (ARGB, rows top-down).
// Pixel (1, 1) is half transparent where a format has alpha.
std::vector<uint32_t> pattern(bool withAlpha);

Bytes tga24BottomUp();
Bytes tga32TopDownRunLength();
Bytes tgaColourMapped();
Bytes bmp24BottomUp();
Bytes bmp32TopDownWithAlpha();
Bytes bmp8RunLength();
Bytes bmp4Palette();           // the pattern through a 4-bit palette
Bytes bmpCore24();             // the pattern under a 12-byte core header
Bytes bmp1Bit();               // white, black, white, black / black, white, black, white
Bytes bmp16Rgb565();           // the pattern with pixel (1, 1) black, bit fields 5-6-5
Bytes png(bool withAlpha);
Bytes gifWithTransparency();   // pixel (1, 1) transparent
// 16 x 8: left half red, right half blue.
Bytes jpegTwoBlocks();
// Noise, 64 x 64 unless asked, whose compressed pixels fill most of the
// file: a file to cut inside its pixels.
Bytes jpegNoise(bool progressive, uint32_t width = 64, uint32_t height = 64);
Bytes pngNoise();
// A black image of any size, which compresses to a few bytes.
Bytes pngBlack(uint32_t width, uint32_t height);
// jpegTwoBlocks and png(false) with headers that declare another size (the
// data stay those of the small image).
Bytes jpegDeclaring(uint32_t width, uint32_t height);
Bytes pngDeclaring(uint32_t width, uint32_t height);
// The first keep bytes.
Bytes cut(Bytes bytes, size_t keep);

void writeFile(const std::string& path, const Bytes& bytes);
// A folder of its own under the system's temporary folder.
std::string temporaryFolder();

}  // namespace d3d9test
