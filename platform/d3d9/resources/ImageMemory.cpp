#include "d3d9/resources/ImageMemory.h"

#include <cstdlib>

namespace platform::d3d9 {

ImageMemory::ImageMemory(const FormatInfo& format, UINT width, UINT height, UINT depth, UINT levels, UINT faces)
    : levelCount(levels), faceCount(faces) {
    images.reserve(size_t(levels) * faces);
    for (UINT face = 0; face < faces; ++face) {
        for (UINT level = 0; level < levels; ++level) {
            LevelLayout image =
                describeLevel(format, levelSize(width, level), levelSize(height, level), levelSize(depth, level));
            image.offset = total;
            total += image.bytes();
            images.push_back(image);
        }
    }
}

BYTE* ImageMemory::bytes(UINT face, UINT level) {
    if (storage == nullptr) {
        // calloc: a large block comes from pages the system has zeroed, so
        // nothing is written twice before the caller fills it.
        storage.reset(static_cast<BYTE*>(std::calloc(total > 0 ? total : 1, 1)));
        if (storage == nullptr) {
            return nullptr;
        }
    }
    return storage.get() + layout(face, level).offset;
}

}  // namespace platform::d3d9
