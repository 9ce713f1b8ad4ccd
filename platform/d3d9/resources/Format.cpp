/*
 * Holds one constant table describing each pixel format, and answers questions about it: whether a
 * format suits a usage, how large a level is in memory, and where a box of pixels starts. Callers
 * get a table entry by its Direct3D format and pass it to the layout functions, which use its unit
 * size and whether it is block-compressed. Support checks compare the entry's use bits with those
 * a request needs. For box access, the level is described first, then the box is checked against
 * it, and then its offset is computed. Nothing here changes after start-up, so the functions share
 * no mutable state.
 */
#include "d3d9/resources/Format.h"

#include <algorithm>

namespace platform::d3d9 {

namespace {

// Sampler reads: identity, alpha 1, luminance, alpha only, and the missing
// channels of float and two-channel formats, which Direct3D 9 reads as 1.
#define SWIZZLE_RGBA {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}
// For the X formats stored with alpha bits: the unused bits are uploaded with the pixel, and the
// constant one keeps them from showing up as alpha.
#define SWIZZLE_RGB1 {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}
#define SWIZZLE_RG11 {GL_RED, GL_GREEN, GL_ONE, GL_ONE}
#define SWIZZLE_R111 {GL_RED, GL_ONE, GL_ONE, GL_ONE}
#define SWIZZLE_LLL1 {GL_RED, GL_RED, GL_RED, GL_ONE}
// A8L8 is stored as two channels, with the low byte (luminance) in red and the high byte (alpha)
// in green, so alpha must be read from green.
#define SWIZZLE_LLLA {GL_RED, GL_RED, GL_RED, GL_GREEN}
// A8 keeps its single byte in GL's red channel, so alpha reads red and the colour channels read 0.
#define SWIZZLE_000A {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}

// Colour formats that GL renders to, blends, filters and mips; those it only samples.
constexpr uint16_t kTarget =
    kUseTexture | kUseRenderTarget | kUseFilter | kUseBlend | kUseAutoMipmap | kUseVolume;
// Entries with these uses have 0 as their render-target storage. The missing render-target bit is
// what makes checkFormatSupport refuse them as targets, so the two must change together.
constexpr uint16_t kSampled = kUseTexture | kUseFilter | kUseAutoMipmap | kUseVolume;
// Without the volume bit a DXT volume texture is refused outright, while without the mipmap bit a
// DXT 2D texture asking for AUTOGENMIPMAP still succeeds, with D3DOK_NOAUTOGEN.
constexpr uint16_t kBlocks = kUseTexture | kUseFilter;

constexpr FormatKind kColor = FormatKind::Color;
constexpr FormatKind kBlock = FormatKind::Compressed;
constexpr FormatKind kDepth = FormatKind::Depth;

// The unsized GL_RGBA storage lets GL keep the BGRA bytes as they come, so
// uploads and read-backs of A8R8G8B8 are plain copies (the sized GL_RGBA8
// would swap channels on every transfer here).
const FormatInfo kFormats[] = {
    // clang-format off
    {D3DFMT_A8R8G8B8, "A8R8G8B8", kColor, 4, GL_RGBA, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, SWIZZLE_RGBA, kTarget, false},
    {D3DFMT_X8R8G8B8, "X8R8G8B8", kColor, 4, GL_RGBA, GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, SWIZZLE_RGB1, kTarget, false},
    {D3DFMT_R8G8B8, "R8G8B8", kColor, 3, GL_RGB8, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, SWIZZLE_RGBA, kTarget, false},
    {D3DFMT_R5G6B5, "R5G6B5", kColor, 2, GL_RGB565, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, SWIZZLE_RGBA, kTarget, false},
    {D3DFMT_X1R5G5B5, "X1R5G5B5", kColor, 2, GL_RGB5_A1, GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, SWIZZLE_RGB1, kTarget, false},
    {D3DFMT_A1R5G5B5, "A1R5G5B5", kColor, 2, GL_RGB5_A1, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, SWIZZLE_RGBA, kTarget, false},
    {D3DFMT_A4R4G4B4, "A4R4G4B4", kColor, 2, GL_RGBA4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, SWIZZLE_RGBA, kTarget, false},
    {D3DFMT_X4R4G4B4, "X4R4G4B4", kColor, 2, GL_RGBA4, GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, SWIZZLE_RGB1, kTarget, false},
    {D3DFMT_R3G3B2, "R3G3B2", kColor, 1, GL_R3_G3_B2, 0, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, SWIZZLE_RGBA, kSampled, false},
    {D3DFMT_A8, "A8", kColor, 1, GL_R8, 0, GL_RED, GL_UNSIGNED_BYTE, SWIZZLE_000A, kSampled, false},
    {D3DFMT_L8, "L8", kColor, 1, GL_R8, 0, GL_RED, GL_UNSIGNED_BYTE, SWIZZLE_LLL1, kSampled, false},
    {D3DFMT_A8L8, "A8L8", kColor, 2, GL_RG8, 0, GL_RG, GL_UNSIGNED_BYTE, SWIZZLE_LLLA, kSampled, false},
    {D3DFMT_L16, "L16", kColor, 2, GL_R16, 0, GL_RED, GL_UNSIGNED_SHORT, SWIZZLE_LLL1, kSampled, false},
    {D3DFMT_A8B8G8R8, "A8B8G8R8", kColor, 4, GL_RGBA8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, SWIZZLE_RGBA, kTarget, false},
    {D3DFMT_X8B8G8R8, "X8B8G8R8", kColor, 4, GL_RGBA8, GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE, SWIZZLE_RGB1, kTarget, false},
    {D3DFMT_A2R10G10B10, "A2R10G10B10", kColor, 4, GL_RGB10_A2, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, SWIZZLE_RGBA, kTarget, false},
    {D3DFMT_A2B10G10R10, "A2B10G10R10", kColor, 4, GL_RGB10_A2, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, SWIZZLE_RGBA, kTarget, false},
    {D3DFMT_G16R16, "G16R16", kColor, 4, GL_RG16, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, SWIZZLE_RG11, kTarget, false},
    {D3DFMT_A16B16G16R16, "A16B16G16R16", kColor, 8, GL_RGBA16, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, SWIZZLE_RGBA, kTarget, false},
    {D3DFMT_V8U8, "V8U8", kColor, 2, GL_RG8_SNORM, 0, GL_RG, GL_BYTE, SWIZZLE_RG11, kSampled, false},
    {D3DFMT_Q8W8V8U8, "Q8W8V8U8", kColor, 4, GL_RGBA8_SNORM, 0, GL_RGBA, GL_BYTE, SWIZZLE_RGBA, kSampled, false},
    {D3DFMT_V16U16, "V16U16", kColor, 4, GL_RG16_SNORM, 0, GL_RG, GL_SHORT, SWIZZLE_RG11, kSampled, false},
    {D3DFMT_R16F, "R16F", kColor, 2, GL_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT, SWIZZLE_R111, kTarget, false},
    {D3DFMT_G16R16F, "G16R16F", kColor, 4, GL_RG16F, GL_RG16F, GL_RG, GL_HALF_FLOAT, SWIZZLE_RG11, kTarget, false},
    {D3DFMT_A16B16G16R16F, "A16B16G16R16F", kColor, 8, GL_RGBA16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, SWIZZLE_RGBA, kTarget, false},
    {D3DFMT_R32F, "R32F", kColor, 4, GL_R32F, GL_R32F, GL_RED, GL_FLOAT, SWIZZLE_R111, kTarget, false},
    {D3DFMT_G32R32F, "G32R32F", kColor, 8, GL_RG32F, GL_RG32F, GL_RG, GL_FLOAT, SWIZZLE_RG11, kTarget, false},
    {D3DFMT_A32B32G32R32F, "A32B32G32R32F", kColor, 16, GL_RGBA32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, SWIZZLE_RGBA, kTarget, false},
    // DXT2 and DXT4 hold premultiplied colour in the blocks of DXT3 and DXT5;
    // the sampler returns what is stored, as Direct3D does.
    {D3DFMT_DXT1, "DXT1", kBlock, 8, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0, SWIZZLE_RGBA, kBlocks, false},
    {D3DFMT_DXT2, "DXT2", kBlock, 16, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0, SWIZZLE_RGBA, kBlocks, false},
    {D3DFMT_DXT3, "DXT3", kBlock, 16, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0, SWIZZLE_RGBA, kBlocks, false},
    {D3DFMT_DXT4, "DXT4", kBlock, 16, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0, SWIZZLE_RGBA, kBlocks, false},
    {D3DFMT_DXT5, "DXT5", kBlock, 16, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0, SWIZZLE_RGBA, kBlocks, false},
    // Depth formats live in render buffers; the lockable ones read back in
    // Direct3D's layout.
    {D3DFMT_D16_LOCKABLE, "D16_LOCKABLE", kDepth, 2, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, SWIZZLE_RGBA, kUseDepthStencil | kUseLockable, false},
    {D3DFMT_D16, "D16", kDepth, 2, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, SWIZZLE_RGBA, kUseDepthStencil, false},
    {D3DFMT_D24X8, "D24X8", kDepth, 4, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, SWIZZLE_RGBA, kUseDepthStencil, false},
    {D3DFMT_D24S8, "D24S8", kDepth, 4, GL_DEPTH24_STENCIL8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, SWIZZLE_RGBA, kUseDepthStencil, true},
    {D3DFMT_D32, "D32", kDepth, 4, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, SWIZZLE_RGBA, kUseDepthStencil, false},
    {D3DFMT_D32F_LOCKABLE, "D32F_LOCKABLE", kDepth, 4, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, SWIZZLE_RGBA, kUseDepthStencil | kUseLockable, false},
    {D3DFMT_D24FS8, "D24FS8", kDepth, 4, GL_DEPTH32F_STENCIL8, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, SWIZZLE_RGBA, kUseDepthStencil, true},
    // clang-format on
};

#undef SWIZZLE_RGBA
#undef SWIZZLE_RGB1
#undef SWIZZLE_RG11
#undef SWIZZLE_R111
#undef SWIZZLE_LLL1
#undef SWIZZLE_LLLA
#undef SWIZZLE_000A

}  // namespace

bool FormatInfo::plainSwizzle() const {
    return swizzle[0] == GL_RED && swizzle[1] == GL_GREEN && swizzle[2] == GL_BLUE && swizzle[3] == GL_ALPHA;
}

// A linear search of the table. The pointer refers to static storage, so it stays valid and must
// not be freed; a format without an entry gives null, which callers have to test before use.
const FormatInfo* findFormat(D3DFORMAT format) {
    for (const FormatInfo& info : kFormats) {
        if (info.format == format) {
            return &info;
        }
    }
    return nullptr;
}

// Turns the type and usage into a set of use bits and requires the entry to have them all. For
// example, an A8 texture with D3DUSAGE_RENDERTARGET needs kUseTexture and kUseRenderTarget; A8 has
// only the first, so the answer is D3DERR_NOTAVAILABLE. The mipmap question comes last, so that
// D3DOK_NOAUTOGEN is given only when everything else is possible.
HRESULT checkFormatSupport(D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type) {
    const FormatInfo* info = findFormat(format);
    if (info == nullptr) {
        return D3DERR_NOTAVAILABLE;
    }
    uint16_t needed = 0;
    switch (type) {
        case D3DRTYPE_SURFACE:
            // Depth-stencil takes precedence if both flags are set. With neither, the surface is
            // judged as a plain one through the texture bit, so D16 without D3DUSAGE_DEPTHSTENCIL
            // is refused.
            needed = (usage & D3DUSAGE_DEPTHSTENCIL) ? kUseDepthStencil
                     : (usage & D3DUSAGE_RENDERTARGET) ? kUseRenderTarget
                                                         : kUseTexture;
            break;
        case D3DRTYPE_TEXTURE:
        case D3DRTYPE_CUBETEXTURE:
            // A render-target texture must be both sampled and drawn to. Depth formats lack the
            // texture bit, so they fail here whatever the usage.
            needed = kUseTexture | ((usage & D3DUSAGE_RENDERTARGET) ? kUseRenderTarget : 0);
            break;
        case D3DRTYPE_VOLUMETEXTURE:
            needed = kUseTexture | kUseVolume;
            break;
        default:
            return D3DERR_NOTAVAILABLE;
    }
    // Depth textures and the legacy bump map are not offered, and the sRGB
    // usages are the adapter's to answer per format (CheckDeviceFormat);
    // filtering and blending follow the table. Vertex shaders
    // sample every texture format (vertex samplers are GL texture units).
    const DWORD refused =
        D3DUSAGE_QUERY_SRGBREAD | D3DUSAGE_QUERY_SRGBWRITE | D3DUSAGE_QUERY_LEGACYBUMPMAP | D3DUSAGE_DMAP;
    // The switch ignores the depth-stencil flag on textures and the render-target flag on volumes,
    // so these pairs are refused here; otherwise an A8R8G8B8 volume asked for as a render target
    // would pass on its texture and volume bits alone.
    if ((usage & refused) != 0 || (type != D3DRTYPE_SURFACE && (usage & D3DUSAGE_DEPTHSTENCIL) != 0) ||
        (type == D3DRTYPE_VOLUMETEXTURE && (usage & D3DUSAGE_RENDERTARGET) != 0)) {
        return D3DERR_NOTAVAILABLE;
    }
    needed |= (usage & D3DUSAGE_QUERY_FILTER) ? kUseFilter : 0;
    needed |= (usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING) ? kUseBlend : 0;
    // Every needed bit must be present. FormatInfo::can would not do here, because it is true as
    // soon as one bit of a mask matches.
    if ((info->uses & needed) != needed) {
        return D3DERR_NOTAVAILABLE;
    }
    // D3DOK_NOAUTOGEN is a success code, so a caller using SUCCEEDED goes on without generated
    // mips. A surface has no mip chain and gets this answer for any format that passed the checks
    // above.
    if ((usage & D3DUSAGE_AUTOGENMIPMAP) != 0 && (type == D3DRTYPE_SURFACE || !info->can(kUseAutoMipmap))) {
        return D3DOK_NOAUTOGEN;
    }
    return D3D_OK;
}

UINT fullChainLength(UINT width, UINT height, UINT depth) {
    UINT levels = 1;
    // The largest side decides the length, as shorter sides stay at 1 once they get there. For 256
    // x 64 the size goes from 256 to 1 in eight halvings, giving 9 levels; 5 x 3 goes 5, 2, 1 and
    // gives 3.
    for (UINT size = std::max({width, height, depth}); size > 1; size >>= 1) {
        ++levels;
    }
    return levels;
}

// Leaves offset at 0, because a level's place depends on the images before it; ImageMemory fills
// it in as it adds up the sizes.
LevelLayout describeLevel(const FormatInfo& format, UINT width, UINT height, UINT depth) {
    LevelLayout level;
    level.width = width;
    level.height = height;
    level.depth = depth;
    UINT columns = width;
    level.rows = height;
    if (format.compressed()) {
        // Partial blocks count as whole ones: a 10 x 10 DXT1 level has 13 / 4 = 3 columns and 3
        // rows of 8-byte blocks, so a row pitch of 24 and a slice pitch of 72. A 1 x 1 level still
        // takes a full block.
        columns = std::max((width + 3) / 4, 1u);
        level.rows = std::max((height + 3) / 4, 1u);
    }
    // These are 32-bit products, exact for sizes that layoutFits accepts.
    level.rowPitch = columns * format.unitBytes;
    level.slicePitch = level.rowPitch * level.rows;
    return level;
}

// Repeats describeLevel's arithmetic in 64 bits. A8R8G8B8 at 32768 x 16384 needs 2^31 bytes, one
// more than the limit, and is refused, while 16384 x 16384 needs 2^30 and fits.
bool layoutFits(const FormatInfo& format, UINT width, UINT height, UINT depth) {
    const uint64_t columns = format.compressed() ? std::max((uint64_t(width) + 3) / 4, uint64_t(1)) : width;
    const uint64_t rows = format.compressed() ? std::max((uint64_t(height) + 3) / 4, uint64_t(1)) : height;
    const uint64_t limit = 0x7fffffff;
    const uint64_t slice = columns * format.unitBytes * rows;
    // The row pitch needs no test of its own, since it is never larger than the slice. Testing the
    // slice before multiplying by depth keeps that last product within 64 bits. Zero sizes are
    // rejected explicitly because the block rounding would count them as one block.
    return width > 0 && height > 0 && depth > 0 && slice <= limit && slice * depth <= limit;
}

bool boxFits(const FormatInfo& format, const LevelLayout& level, const Box& box) {
    // Requiring left < right and right <= width also keeps left inside the level, and keeps
    // Box::width() and its siblings from wrapping below zero.
    if (box.left >= box.right || box.top >= box.bottom || box.front >= box.back || box.right > level.width ||
        box.bottom > level.height || box.back > level.depth) {
        return false;
    }
    if (!format.compressed()) {
        return true;
    }
    // The far edges may stop at the level's edge, where the last block can be partly outside. In a
    // level 10 pixels wide, 8 to 10 is accepted but 4 to 6 is not, as it would split a block.
    auto onBlockEdge = [](UINT edge, UINT size) { return edge % 4 == 0 || edge == size; };
    return box.left % 4 == 0 && box.top % 4 == 0 && onBlockEdge(box.right, level.width) &&
           onBlockEdge(box.bottom, level.height);
}

// Expects a box that passed boxFits; for compressed formats the divisions would otherwise drop a
// remainder and point at the start of the enclosing block. In a DXT1 level with a row pitch of 24,
// left 8 and top 4 give row 1 and column 2, so 24 + 16 = 40 bytes. The level's own offset is not
// included.
size_t boxOffset(const FormatInfo& format, const LevelLayout& level, const Box& box) {
    size_t row = format.compressed() ? box.top / 4 : box.top;
    size_t column = format.compressed() ? box.left / 4 : box.left;
    return size_t(box.front) * level.slicePitch + row * level.rowPitch + column * format.unitBytes;
}

}  // namespace platform::d3d9
