// .dds files: the header read into a description of every image the file
// holds (faces, mip levels, volume slices) with where its bytes lie, and a
// writer for the same layout (platform-internal). The reader never reads past
// the data and refuses any size the data cannot fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "d3d9.h"

namespace platform::d3dx9 {

enum class DdsKind { Texture, Cube, Volume };

// One mip level of one face: its size and its bytes, rows (or rows of 4 x 4
// blocks) pitch bytes apart, slices of a volume level slicePitch bytes apart.
struct DdsLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    size_t offset = 0;
    size_t size = 0;
    size_t pitch = 0;
    size_t slicePitch = 0;
};

struct DdsImage {
    DdsKind kind = DdsKind::Texture;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t levelCount = 1;
    uint32_t faceCount = 1;  // 6 for a cube map; faces a file leaves out are refused
    std::vector<DdsLevel> levels;  // face-major: face f, level l at f * levelCount + l

    const DdsLevel& level(uint32_t face, uint32_t index) const { return levels[size_t(face) * levelCount + index]; }
};

constexpr uint32_t kDdsMaxSide = 16384;
constexpr uint32_t kDdsMaxDepth = 2048;

// True when the data begin with the .dds signature.
bool isDds(const uint8_t* data, size_t size);

// Reads the header and lays out every level; on failure error says why in a
// few words ("unsupported DX10 format 98", "data end inside level 3", ...).
bool readDds(const uint8_t* data, size_t size, DdsImage& image, std::string& error);

// A .dds file's header for the given image (its levels' sizes follow from
// format and size); the caller appends each level's bytes in the image's
// order, tightly packed. False for a format with no .dds pixel format.
bool writeDdsHeader(const DdsImage& image, std::vector<uint8_t>& out);

}  // namespace platform::d3dx9
