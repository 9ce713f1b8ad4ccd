// Image files written from 8-bit BGRA rows (platform-internal): PNG through
// libpng, BMP and TGA by hand, each with alpha when the image has it.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::d3dx9 {

struct BgraImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bgra;  // width * height * 4, rows top-down
    bool alpha = false;         // written with an alpha channel
};

bool writePng(const BgraImage& image, std::vector<uint8_t>& out);
bool writeBmp(const BgraImage& image, std::vector<uint8_t>& out);
bool writeTga(const BgraImage& image, std::vector<uint8_t>& out);

}  // namespace platform::d3dx9
