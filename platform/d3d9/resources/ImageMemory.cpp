#include "d3d9/resources/ImageMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace platform::d3d9 {

namespace {

// Copies of this size and more get pages of their own, asked for as huge
// pages: the system hands them out zeroed, and a 2048 x 2048 chain takes a
// dozen page faults to fill instead of thousands.
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kOwnPages = size_t(4) << 20;

// Zeroed bytes; mappedLength is the length of the mapping to give back, or 0
// for the heap.
BYTE* allocateZeroed(size_t size, size_t& mappedLength) {
    mappedLength = 0;
    if (size < kOwnPages) {
        return static_cast<BYTE*>(std::calloc(size > 0 ? size : 1, 1));
    }
    // A huge page more than needed, so that the part kept starts on a huge page.
    const size_t length = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t(kHugePage) - 1);
    if (aligned > start) {
        munmap(mapped, aligned - start);
    }
    const size_t tail = start + length + kHugePage - (aligned + length);
    if (tail > 0) {
        munmap(reinterpret_cast<void*>(aligned + length), tail);
    }
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);  // a hint: small pages do as well
    mappedLength = length;
    return reinterpret_cast<BYTE*>(aligned);
}

}  // namespace

void ImageMemory::Release::operator()(BYTE* bytes) const {
    if (mappedLength > 0) {
        munmap(bytes, mappedLength);
    } else {
        std::free(bytes);
    }
}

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
        size_t mappedLength = 0;
        BYTE* zeroed = allocateZeroed(total, mappedLength);
        if (zeroed == nullptr) {
            return nullptr;
        }
        storage = std::unique_ptr<BYTE, Release>(zeroed, Release{mappedLength});
    }
    return storage.get() + layout(face, level).offset;
}

}  // namespace platform::d3d9
