// The .dds reader over any bytes; each image it accepts is decoded too, so a
// layout that lies about its sizes shows up as a read past the data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "d3dx9/texture/DdsFile.h"
#include "d3dx9/texture/PixelFormat.h"

using namespace platform::d3dx9;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DdsImage image;
    std::string error;
    if (!readDds(data, size, image, error)) {
        return 0;
    }
    for (const DdsLevel& level : image.levels) {
        if (uint64_t(level.width) * level.height > (1u << 16)) {
            continue;  // keep each run quick: the layout is what is under test
        }
        std::vector<Rgba> pixels(size_t(level.width) * level.height);
        decodePixels(image.format, data + level.offset, level.pitch, level.width, level.height, pixels.data());
    }
    return 0;
}
