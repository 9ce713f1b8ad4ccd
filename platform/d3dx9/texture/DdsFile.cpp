// The .dds layout: "DDS " then a 124-byte header with a 32-byte pixel format,
// an optional 20-byte DX10 header, then the images: for each face of a cube
// map (or the one image) every mip level from the largest, each volume level
// holding its slices one after another.
#include "d3dx9/texture/DdsFile.h"

#include <algorithm>
#include <cstdio>

#include "d3dx9/texture/PixelFormat.h"

namespace platform::d3dx9 {

namespace {

constexpr uint32_t kMagic = fourCC('D', 'D', 'S', ' ');
constexpr uint32_t kHeaderBytes = 124;
constexpr uint32_t kPixelFormatBytes = 32;

// Header flags.
constexpr uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000,
                   kMipMapCount = 0x20000, kLinearSize = 0x80000, kDepth = 0x800000;
// Pixel format flags.
constexpr uint32_t kAlphaPixels = 0x1, kAlpha = 0x2, kFourCC = 0x4, kRgb = 0x40, kLuminance = 0x20000,
                   kBumpDuDv = 0x80000;
// Caps.
constexpr uint32_t kComplex = 0x8, kTexture = 0x1000, kMipMap = 0x400000;
// kAllFaces is six bits, 0x400 to 0x8000, one for each face.
constexpr uint32_t kCubeMap = 0x200, kAllFaces = 0xfc00, kVolume = 0x200000;

// The fields follow the order in the file, after the record's own size field.
struct PixelFormatRecord {
    uint32_t flags, fourCC, bits, r, g, b, a;
};

// One row serves both directions: formatFromRecord looks it up by flags, bits and masks,
// writeDdsHeader by format. A new row needs a combination of flags, bits and masks not yet in the
// table, or the earlier row wins when reading.
struct MaskFormat {
    uint32_t flags;  // kRgb, kLuminance, kAlpha or kBumpDuDv
    uint32_t bits, r, g, b, a;
    D3DFORMAT format;
};

// The uncompressed formats by their masks (alpha 0 where the format has none).
constexpr MaskFormat kMaskFormats[] = {
    {kRgb, 32, 0xff0000, 0xff00, 0xff, 0xff000000, format::A8R8G8B8},
    {kRgb, 32, 0xff0000, 0xff00, 0xff, 0, format::X8R8G8B8},
    {kRgb, 32, 0xff, 0xff00, 0xff0000, 0xff000000, format::A8B8G8R8},
    {kRgb, 32, 0xff, 0xff00, 0xff0000, 0, format::X8B8G8R8},
    {kRgb, 24, 0xff0000, 0xff00, 0xff, 0, format::R8G8B8},
    {kRgb, 16, 0xf800, 0x7e0, 0x1f, 0, format::R5G6B5},
    {kRgb, 16, 0x7c00, 0x3e0, 0x1f, 0x8000, format::A1R5G5B5},
    {kRgb, 16, 0x7c00, 0x3e0, 0x1f, 0, format::X1R5G5B5},
    {kRgb, 16, 0xf00, 0xf0, 0xf, 0xf000, format::A4R4G4B4},
    {kRgb, 16, 0xf00, 0xf0, 0xf, 0, format::X4R4G4B4},
    {kRgb, 8, 0xe0, 0x1c, 0x3, 0, format::R3G3B2},
    {kRgb, 16, 0xe0, 0x1c, 0x3, 0xff00, format::A8R3G3B2},
    {kRgb, 32, 0x3ff, 0xffc00, 0x3ff00000, 0xc0000000, format::A2B10G10R10},
    {kRgb, 32, 0x3ff00000, 0xffc00, 0x3ff, 0xc0000000, format::A2R10G10B10},
    {kRgb, 32, 0xffff, 0xffff0000, 0, 0, format::G16R16},
    {kAlpha, 8, 0, 0, 0, 0xff, format::A8},
    {kLuminance, 8, 0xff, 0, 0, 0, format::L8},
    {kLuminance, 16, 0xff, 0, 0, 0xff00, format::A8L8},
    {kLuminance, 8, 0xf, 0, 0, 0xf0, format::A4L4},
    {kLuminance, 16, 0xffff, 0, 0, 0, format::L16},
    {kBumpDuDv, 16, 0xff, 0xff00, 0, 0, format::V8U8},
    {kBumpDuDv, 32, 0xff, 0xff00, 0xff0000, 0xff000000, format::Q8W8V8U8},
    {kBumpDuDv, 32, 0xffff, 0xffff0000, 0, 0, format::V16U16},
};

// Formats a DX10 header names by DXGI number.
struct DxgiFormat {
    uint32_t dxgi;
    D3DFORMAT format;
};
// Several numbers may lead to one format, as 71 and 72 both give DXT1, so the image does not keep
// which of them the file named.
constexpr DxgiFormat kDxgiFormats[] = {
    {2, format::A32B32G32R32F}, {10, format::A16B16G16R16F}, {11, format::A16B16G16R16}, {16, format::G32R32F},
    {24, format::A2B10G10R10},  {28, format::A8B8G8R8},      {29, format::A8B8G8R8},     {34, format::G16R16F},
    {35, format::G16R16},       {41, format::R32F},          {54, format::R16F},         {56, format::L16},
    {61, format::L8},           {65, format::A8},            {71, format::DXT1},         {72, format::DXT1},
    {74, format::DXT3},         {75, format::DXT3},          {77, format::DXT5},         {78, format::DXT5},
    {85, format::R5G6B5},       {86, format::A1R5G5B5},      {87, format::A8R8G8B8},     {88, format::X8R8G8B8},
    {91, format::A8R8G8B8},     {93, format::X8R8G8B8},      {115, format::A4R4G4B4},
};

// Formats .dds stores by a numeric FOURCC (the D3DFORMAT value itself).
constexpr D3DFORMAT kNumberedFormats[] = {format::A16B16G16R16, format::Q16W16V16U16, format::R16F,
                                          format::G16R16F,      format::A16B16G16R16F, format::R32F,
                                          format::G32R32F,      format::A32B32G32R32F};
// The values of these formats are their FOURCC codes, so they can be compared with the file's
// field and written to it directly.
constexpr D3DFORMAT kBlockFormats[] = {format::DXT1, format::DXT2, format::DXT3, format::DXT4, format::DXT5};

// Builds the value byte by byte, lowest first, so neither the alignment of p nor the byte order of
// the machine matters: 7c 00 00 00 gives 124. The caller must have checked that four bytes are
// there.
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The counterpart of u32: appends the lowest byte first.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(v >> (8 * i)));
    }
}

// A record marked as FOURCC is judged by its code alone; an unknown code does not fall back to the
// masks. No match gives D3DFMT_UNKNOWN, which readDds turns into an error.
D3DFORMAT formatFromRecord(const PixelFormatRecord& pf) {
    if (pf.flags & kFourCC) {
        for (D3DFORMAT f : kBlockFormats) {
            if (pf.fourCC == uint32_t(f)) {
                return f;
            }
        }
        for (D3DFORMAT f : kNumberedFormats) {
            if (pf.fourCC == uint32_t(f)) {
                return f;
            }
        }
        return D3DFMT_UNKNOWN;
    }
    // The kind must match a row exactly, so a record that claims two kinds at once matches
    // nothing.
    const uint32_t kind = pf.flags & (kRgb | kLuminance | kAlpha | kBumpDuDv);
    // The alpha mask counts only when a flag announces alpha. With 32 bits and the usual colour
    // masks, flags 0x41 and alpha 0xff000000 give A8R8G8B8, while flags 0x40 with the same mask
    // give X8R8G8B8.
    const uint32_t alpha = (pf.flags & (kAlphaPixels | kAlpha)) ? pf.a : 0;
    for (const MaskFormat& m : kMaskFormats) {
        if (m.flags == kind && m.bits == pf.bits && m.r == pf.r && m.g == pf.g && m.b == pf.b && m.a == alpha) {
            return m.format;
        }
    }
    return D3DFMT_UNKNOWN;
}

std::string hexOf(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", v);
    return text;
}

// Counts the levels until the largest side reaches 1, halving and rounding down as readDds does:
// 256 x 64 gives 9 levels, and a side of 5 goes 5, 2, 1 for 3 levels. A file of 256 x 64 that
// claims 12 levels is therefore read with 9.
uint32_t fullChain(uint32_t w, uint32_t h, uint32_t d) {
    uint32_t largest = std::max({w, h, d}), levels = 1;
    while (largest > 1) {
        largest /= 2;
        ++levels;
    }
    return levels;
}

// Reads four of the five fields, but the caller must have checked for all 20 bytes. The kind is
// set for cube maps and volumes only; otherwise it keeps the value readDds reset it to.
bool readDx10(const uint8_t* extra, DdsImage& image, uint32_t& arraySize, std::string& error) {
    const uint32_t dxgi = u32(extra), dimension = u32(extra + 4), misc = u32(extra + 8);
    arraySize = u32(extra + 12);
    image.format = D3DFMT_UNKNOWN;
    for (const DxgiFormat& d : kDxgiFormats) {
        if (d.dxgi == dxgi) {
            image.format = d.format;
        }
    }
    if (image.format == D3DFMT_UNKNOWN) {
        error = "unsupported DX10 format " + std::to_string(dxgi);
        return false;
    }
    // The cube bit is tested before the dimension, because a cube map is stored with the dimension
    // of a flat texture and would pass as one.
    if (misc & 0x4) {
        image.kind = DdsKind::Cube;
    } else if (dimension == 4) {
        image.kind = DdsKind::Volume;
    } else if (dimension != 3 && dimension != 2) {
        error = "unsupported DX10 dimension " + std::to_string(dimension);
        return false;
    }
    // A count of 0 is refused as well. A cube map's six faces are not counted here, so a single
    // cube passes with 1.
    if (arraySize != 1) {
        error = "texture arrays (" + std::to_string(arraySize) + " images) are not supported";
        return false;
    }
    return true;
}

}  // namespace

// The size is tested first, so u32 never reads past a shorter buffer.
bool isDds(const uint8_t* data, size_t size) { return size >= 4 && u32(data) == kMagic; }

// Fills image with the format, sizes and a table of levels, but copies no pixels: the levels are
// offsets into data, which the caller needs to keep for reading them. On failure error says why
// and levels is empty, though fields such as width may already be set.
bool readDds(const uint8_t* data, size_t size, DdsImage& image, std::string& error) {
    image = DdsImage{};
    if (!isDds(data, size)) {
        error = "not a .dds file";
        return false;
    }
    if (size < 4 + kHeaderBytes) {
        error = "header cut short";
        return false;
    }
    // From here on, offsets count from the start of the header, after the magic. The pixel format
    // record begins at 72 with its size, so its flags are at 76.
    const uint8_t* h = data + 4;
    if (u32(h) != kHeaderBytes || u32(h + 72) != kPixelFormatBytes) {
        error = "bad header size";
        return false;
    }
    const uint32_t flags = u32(h + 4);
    image.height = u32(h + 8);
    image.width = u32(h + 12);
    const uint32_t fileDepth = u32(h + 20);
    const uint32_t mipCount = u32(h + 24);
    const PixelFormatRecord pf{u32(h + 76), u32(h + 80), u32(h + 84), u32(h + 88), u32(h + 92), u32(h + 96), u32(h + 100)};
    const uint32_t caps2 = u32(h + 108);

    // The images start at byte 128, or at 148 when a DX10 header follows.
    size_t offset = 4 + kHeaderBytes;
    // Must be tested before formatFromRecord, which knows no such code and would reject the file.
    // In this branch the extra header decides the kind, and caps2 is not consulted.
    if ((pf.flags & kFourCC) && pf.fourCC == fourCC('D', 'X', '1', '0')) {
        if (size < offset + 20) {
            error = "DX10 header cut short";
            return false;
        }
        uint32_t arraySize = 0;
        if (!readDx10(data + offset, image, arraySize, error)) {
            return false;
        }
        offset += 20;
    } else {
        image.format = formatFromRecord(pf);
        if (image.format == D3DFMT_UNKNOWN) {
            error = (pf.flags & kFourCC) ? "unsupported FOURCC " + hexOf(pf.fourCC)
                                         : "unsupported pixel format (" + std::to_string(pf.bits) + " bits, masks " +
                                               hexOf(pf.r) + " " + hexOf(pf.g) + " " + hexOf(pf.b) + " " +
                                               hexOf(pf.a) + ")";
            return false;
        }
        if (caps2 & kCubeMap) {
            image.kind = DdsKind::Cube;
            // The layout below counts six faces for every cube map, so a file with fewer would
            // have its images assigned to the wrong faces.
            if ((caps2 & kAllFaces) != kAllFaces) {
                error = "cube map without all six faces";
                return false;
            }
        } else if ((caps2 & kVolume) && (flags & kDepth)) {
            image.kind = DdsKind::Volume;
        }
    }
    // The depth field counts only for volumes, where 0 is taken as 1; a flat image or cube map has
    // depth 1 whatever the file says.
    image.depth = image.kind == DdsKind::Volume ? std::max<uint32_t>(1, fileDepth) : 1;
    image.faceCount = image.kind == DdsKind::Cube ? 6 : 1;
    // The sides come straight from the file, so they are bounded before sizes are multiplied from
    // them and room for the levels is reserved.
    if (image.width == 0 || image.height == 0 || image.width > kDdsMaxSide || image.height > kDdsMaxSide ||
        image.depth > kDdsMaxDepth) {
        error = "size " + std::to_string(image.width) + " x " + std::to_string(image.height) + " x " +
                std::to_string(image.depth) + " out of range";
        return false;
    }
    if (image.kind == DdsKind::Cube && image.width != image.height) {
        error = "cube map faces not square";
        return false;
    }
    // Files may claim more levels than the size allows; the chain ends at 1 x 1.
    image.levelCount = (flags & kMipMapCount) && mipCount > 1
                           ? std::min(mipCount, fullChain(image.width, image.height, image.depth))
                           : 1;

    // Lay every level out and check the data hold them all before anyone reads.
    image.levels.reserve(size_t(image.faceCount) * image.levelCount);
    // Runs on through all levels and faces, as the images follow each other without gaps.
    uint64_t at = offset;
    // The table is ordered by face and then by level, so level l of a face is at face * levelCount
    // + l. Each face starts again from the full size.
    for (uint32_t face = 0; face < image.faceCount; ++face) {
        uint32_t w = image.width, h2 = image.height, d = image.depth;
        for (uint32_t l = 0; l < image.levelCount; ++l) {
            DdsLevel level;
            level.width = w, level.height = h2, level.depth = d;
            const uint64_t pitch = rowBytes(image.format, w);
            const uint64_t slice = pitch * rowCount(image.format, h2);
            const uint64_t bytes = slice * d;
            // Comparing with what is left avoids adding at and bytes, and the first test keeps the
            // subtraction from wrapping. With 200 bytes of data and at 128, 72 are left, so a
            // level of 80 fails.
            if (at > size || bytes > size - at) {
                error = "data end inside level " + std::to_string(l) +
                        (image.faceCount > 1 ? " of face " + std::to_string(face) : std::string());
                // Earlier levels did fit, but a partial table is not handed out.
                image.levels.clear();
                return false;
            }
            level.offset = size_t(at), level.size = size_t(bytes), level.pitch = size_t(pitch);
            level.slicePitch = size_t(slice);
            image.levels.push_back(level);
            at += bytes;
            // Each side halves on its own and stops at 1, so 8 x 2 goes to 4 x 1, 2 x 1 and 1 x 1.
            w = std::max<uint32_t>(1, w / 2), h2 = std::max<uint32_t>(1, h2 / 2), d = std::max<uint32_t>(1, d / 2);
        }
    }
    return true;
}

// Writes the magic and header, 128 bytes in all; the caller appends the images in the order
// readDds expects them. A format found in none of the tables returns false before out is touched.
// No DX10 header is ever written.
bool writeDdsHeader(const DdsImage& image, std::vector<uint8_t>& out) {
    uint32_t pfFlags = 0, fourCode = 0, bits = 0, r = 0, g = 0, b = 0, a = 0;
    bool found = false;
    for (const MaskFormat& m : kMaskFormats) {
        if (m.format == image.format) {
            // Formats with colour or luminance plus alpha get the extra flag, so A8R8G8B8 is
            // written as 0x41. A8 stays at 0x2, since its own flag already announces the alpha
            // mask.
            pfFlags = m.flags | (m.a != 0 && m.flags != kAlpha ? kAlphaPixels : 0);
            bits = m.bits, r = m.r, g = m.g, b = m.b, a = m.a;
            found = true;
            break;
        }
    }
    if (!found) {
        for (D3DFORMAT f : kBlockFormats) {
            found |= f == image.format;
        }
        for (D3DFORMAT f : kNumberedFormats) {
            found |= f == image.format;
        }
        if (!found) {
            return false;
        }
        // The format's value is the code itself. The bit count and masks stay 0, as readers go by
        // the code.
        pfFlags = kFourCC;
        fourCode = uint32_t(image.format);
    }
    const bool blocks = layoutOf(image.format).blocks;
    uint32_t flags = kCaps | kHeight | kWidth | kPixelFormat | (blocks ? kLinearSize : kPitch);
    uint32_t caps = kTexture, caps2 = 0;
    if (image.levelCount > 1) {
        flags |= kMipMapCount;
        caps |= kComplex | kMipMap;
    }
    // Both caps2 bits are needed for cube maps, and the depth flag as well as the volume bit for
    // volumes, or readDds would refuse the file or take it for a flat image.
    if (image.kind == DdsKind::Cube) {
        caps |= kComplex;
        caps2 |= kCubeMap | kAllFaces;
    } else if (image.kind == DdsKind::Volume) {
        flags |= kDepth;
        caps |= kComplex;
        caps2 |= kVolume;
    }
    // Block formats store the size of the whole largest level (one slice of it for a volume), the
    // others the bytes of one row; the flag chosen above tells which. readDds ignores the field
    // and works the sizes out itself.
    const uint64_t pitch = blocks ? rowBytes(image.format, image.width) * rowCount(image.format, image.height)
                                  : rowBytes(image.format, image.width);
    out.clear();
    put32(out, kMagic);
    // The header must come to exactly 31 values: 7 here, 11 zeros and 13 in the last list, which
    // makes 124 bytes. Adding or moving one shifts every field behind it away from the offsets
    // readDds uses.
    for (uint32_t v : {kHeaderBytes, flags, image.height, image.width, uint32_t(pitch),
                       image.kind == DdsKind::Volume ? image.depth : 0u, image.levelCount}) {
        put32(out, v);
    }
    for (int i = 0; i < 11; ++i) {
        put32(out, 0);
    }
    // The first eight values are the 32-byte pixel format record. caps follows at offset 104 and
    // caps2 at 108, where readDds looks for it.
    for (uint32_t v : {kPixelFormatBytes, pfFlags, fourCode, bits, r, g, b, a, caps, caps2, 0u, 0u, 0u}) {
        put32(out, v);
    }
    return true;
}

}  // namespace platform::d3dx9
