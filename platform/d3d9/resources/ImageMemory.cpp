#include "d3d9/resources/ImageMemory.h"

#include <new>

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
        storage.reset(new (std::nothrow) BYTE[total]());
        if (storage == nullptr) {
            return nullptr;
        }
    }
    return storage.get() + layout(face, level).offset;
}

}  // namespace platform::d3d9
