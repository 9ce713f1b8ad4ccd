// The CPU copy of every image of a resource, in one allocation: for each
// face (one, or the six of a cube) its levels one after another, each in
// Direct3D's lock layout with nothing between them, as code written for a
// managed or system-memory texture expects when it writes all levels through
// the pointer of level 0 (platform-internal).
#pragma once

#include <memory>
#include <vector>

#include "d3d9/resources/Format.h"

namespace platform::d3d9 {

class ImageMemory {
public:
    ImageMemory(const FormatInfo& format, UINT width, UINT height, UINT depth, UINT levels, UINT faces);

    UINT levels() const { return levelCount; }
    UINT faces() const { return faceCount; }
    const LevelLayout& layout(UINT face, UINT level) const { return images[index(face, level)]; }
    // The image's first byte; the whole copy is allocated (zeroed) on first
    // use. Null when there is no memory for it.
    BYTE* bytes(UINT face, UINT level);
    size_t size() const { return total; }

private:
    size_t index(UINT face, UINT level) const { return size_t(face) * levelCount + level; }

    UINT levelCount;
    UINT faceCount;
    std::vector<LevelLayout> images;
    size_t total = 0;
    // Gives the copy back to the heap or, for a large one, the system.
    struct Release {
        size_t mappedLength;
        void operator()(BYTE* bytes) const;
    };
    std::unique_ptr<BYTE, Release> storage{nullptr, Release{0}};
};

}  // namespace platform::d3d9
