// The format table: lock layouts as Direct3D lays them out, block-aligned
// lock boxes, and what CheckDeviceFormat answers from the table.
#include <gtest/gtest.h>

#include "d3d9/resources/Format.h"
#include "d3d9/resources/ImageMemory.h"

namespace platform::d3d9 {
namespace {

// Pitches have no padding: three D3DFMT_R8G8B8 pixels take 9 bytes, not 12. For block formats both
// numbers count blocks, rounded up: a 5x5 D3DFMT_DXT5 level is two blocks of 16 bytes wide, so its
// pitch is 32, and it has 2 rows.
TEST(D3d9Format, LockLayoutsArePackedRowsOfPixelsOrBlocks) {
    struct Case {
        D3DFORMAT format;
        UINT width, height;
        UINT rowPitch, rows;
    };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 5, 3, 20, 3},
        {D3DFMT_X8R8G8B8, 1, 1, 4, 1},
        {D3DFMT_R8G8B8, 3, 2, 9, 2},
        {D3DFMT_R5G6B5, 3, 2, 6, 2},
        {D3DFMT_L8, 3, 3, 3, 3},
        {D3DFMT_A8L8, 7, 1, 14, 1},
        {D3DFMT_R16F, 3, 1, 6, 1},
        {D3DFMT_A16B16G16R16F, 2, 2, 16, 2},
        {D3DFMT_A32B32G32R32F, 2, 2, 32, 2},
        {D3DFMT_DXT1, 8, 8, 16, 2},
        {D3DFMT_DXT1, 2, 2, 8, 1},
        {D3DFMT_DXT1, 1, 9, 8, 3},
        {D3DFMT_DXT3, 12, 4, 48, 1},
        {D3DFMT_DXT5, 5, 5, 32, 2},
        {D3DFMT_D16_LOCKABLE, 4, 2, 8, 2},
    };
    for (const Case& c : cases) {
        const FormatInfo* format = findFormat(c.format);
        // Stops the test before the null result of a missing format is dereferenced below.
        ASSERT_NE(format, nullptr) << c.format;
        LevelLayout level = describeLevel(*format, c.width, c.height);
        EXPECT_EQ(level.rowPitch, c.rowPitch) << format->name << " " << c.width << "x" << c.height;
        EXPECT_EQ(level.rows, c.rows) << format->name << " " << c.width << "x" << c.height;
        EXPECT_EQ(level.bytes(), size_t(c.rowPitch) * c.rows) << format->name;
    }
    // Four pixels of 4 bytes make a 16-byte row, two rows a 32-byte slice, and three slices 96
    // bytes.
    LevelLayout volume = describeLevel(*findFormat(D3DFMT_A8R8G8B8), 4, 2, 3);
    EXPECT_EQ(volume.slicePitch, 32u);
    EXPECT_EQ(volume.bytes(), 96u);
}

// Apart from D3DFMT_UNKNOWN these are real Direct3D formats, so a null answer means the table has
// no entry for them, not that the value is malformed.
TEST(D3d9Format, UnknownFormatsAreNotInTheTable) {
    for (D3DFORMAT format : {D3DFMT_UNKNOWN, D3DFMT_P8, D3DFMT_D15S1, D3DFMT_D24X4S4, D3DFMT_INDEX16}) {
        EXPECT_EQ(findFormat(format), nullptr) << format;
    }
}

// The largest dimension sets the length, depth included: 4x4x16 goes 16, 8, 4, 2, 1, which is five
// levels. Sizes halve rounding down and stop at 1.
TEST(D3d9Format, ChainLengthsGoDownToOnePixel) {
    EXPECT_EQ(fullChainLength(1, 1), 1u);
    EXPECT_EQ(fullChainLength(256, 1), 9u);
    EXPECT_EQ(fullChainLength(5, 3), 3u);
    EXPECT_EQ(fullChainLength(4, 4, 16), 5u);
    EXPECT_EQ(levelSize(5, 1), 2u);
    EXPECT_EQ(levelSize(5, 7), 1u);
    // A level of 40 is more than the width of a 32-bit integer, where a plain shift would be
    // undefined, so levelSize has to handle it apart.
    EXPECT_EQ(levelSize(5, 40), 1u);
}

// Boxes are left, top, right, bottom, front, back, with the end edges exclusive. The 8x6 level is
// two blocks by two, the lower blocks being only half covered, so a bottom of 6 is allowed
// although it is not a multiple of 4.
TEST(D3d9Format, CompressedBoxesLieOnBlockEdges) {
    const FormatInfo& dxt5 = *findFormat(D3DFMT_DXT5);
    const LevelLayout level = describeLevel(dxt5, 8, 6);
    struct Case {
        Box box;
        bool fits;
    };
    const Case cases[] = {
        {{0, 0, 8, 6, 0, 1}, true},   // the whole level, its last block row cut by the edge
        {{4, 4, 8, 6, 0, 1}, true},   // the bottom-right block
        {{2, 0, 4, 4, 0, 1}, false},  // starts inside a block
        {{0, 0, 6, 4, 0, 1}, false},  // ends inside a block that is not at the edge
        {{0, 0, 8, 8, 0, 1}, false},  // past the level
        {{4, 4, 4, 6, 0, 1}, false},  // empty
    };
    for (const Case& c : cases) {
        EXPECT_EQ(boxFits(dxt5, level, c.box), c.fits)
            << c.box.left << "," << c.box.top << "-" << c.box.right << "," << c.box.bottom;
    }
    // One block row down (32 bytes) and one block across (16 bytes).
    EXPECT_EQ(boxOffset(dxt5, level, Box{4, 4, 8, 6, 0, 1}), 32u + 16u);
    const FormatInfo& argb = *findFormat(D3DFMT_A8R8G8B8);
    const LevelLayout slices = describeLevel(argb, 4, 4, 2);
    // One slice of 64 bytes, two rows of 16 and one pixel of 4 make 100.
    EXPECT_EQ(boxOffset(argb, slices, Box{1, 2, 3, 4, 1, 2}), 64u + 2 * 16u + 4u);
    EXPECT_TRUE(boxFits(argb, slices, Box{3, 3, 4, 4, 1, 2}));
    // The image has two slices, so a back edge of 3 runs past it.
    EXPECT_FALSE(boxFits(argb, slices, Box{0, 0, 4, 4, 1, 3}));
}

// D3DOK_NOAUTOGEN is a success code: the texture can be made, but its mip levels are not
// generated. Depth formats are accepted here only as surfaces with the depth-stencil usage, and
// compressed ones are refused as render targets and volumes.
TEST(D3d9Format, CheckDeviceFormatAnswersFromTheTable) {
    struct Case {
        D3DFORMAT format;
        DWORD usage;
        D3DRESOURCETYPE type;
        HRESULT answer;
    };
    const HRESULT no = D3DERR_NOTAVAILABLE;
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 0, D3DRTYPE_TEXTURE, D3D_OK},
        {D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_TEXTURE, D3D_OK},
        {D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3D_OK},
        {D3DFMT_A16B16G16R16F, D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE,
         D3D_OK},
        {D3DFMT_R32F, D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_FILTER, D3DRTYPE_CUBETEXTURE, D3D_OK},
        {D3DFMT_L8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, no},
        {D3DFMT_A8, 0, D3DRTYPE_VOLUMETEXTURE, D3D_OK},
        {D3DFMT_DXT1, 0, D3DRTYPE_TEXTURE, D3D_OK},
        {D3DFMT_DXT5, 0, D3DRTYPE_CUBETEXTURE, D3D_OK},
        {D3DFMT_DXT5, D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_TEXTURE, D3DOK_NOAUTOGEN},
        {D3DFMT_DXT3, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, no},
        {D3DFMT_DXT1, 0, D3DRTYPE_VOLUMETEXTURE, no},
        {D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3D_OK},
        {D3DFMT_D16_LOCKABLE, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3D_OK},
        {D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, no},
        {D3DFMT_D24S8, 0, D3DRTYPE_TEXTURE, no},
        {D3DFMT_A8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, no},
        {D3DFMT_A8R8G8B8, D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE, no},
        {D3DFMT_R32F, D3DUSAGE_QUERY_VERTEXTEXTURE, D3DRTYPE_TEXTURE, D3D_OK},
        {D3DFMT_D24S8, D3DUSAGE_QUERY_VERTEXTEXTURE, D3DRTYPE_TEXTURE, no},
        {D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_VOLUMETEXTURE, no},
        {D3DFMT_A8R8G8B8, 0, D3DRTYPE_VERTEXBUFFER, no},
        {D3DFMT_P8, 0, D3DRTYPE_TEXTURE, no},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkFormatSupport(c.format, c.usage, c.type), c.answer)
            << "format " << c.format << " usage " << std::hex << c.usage << " type " << c.type;
    }
}

// The constructor takes width, height, depth, levels and faces. The 8x4 chain holds 128, 32, 8 and
// 4 bytes, so each offset is the sum of the levels before it and the total is 172.
TEST(D3d9Format, LevelsLieOneAfterAnotherInOneCopy) {
    ImageMemory chain(*findFormat(D3DFMT_A8R8G8B8), 8, 4, 1, 4, 1);
    const size_t offsets[] = {0, 128, 160, 168};
    for (UINT level = 0; level < 4; ++level) {
        EXPECT_EQ(chain.layout(0, level).offset, offsets[level]) << level;
    }
    EXPECT_EQ(chain.size(), 172u);
    EXPECT_EQ(chain.bytes(0, 2), chain.bytes(0, 0) + 160);

    // A face holds its whole chain before the next face starts, so face 1 begins at 56. The 2x2
    // and 1x1 levels still take a full block of 8 bytes.
    ImageMemory blocks(*findFormat(D3DFMT_DXT1), 8, 8, 1, 4, 6);  // 32 + 8 + 8 + 8 bytes a face
    EXPECT_EQ(blocks.layout(0, 3).offset, 48u);
    EXPECT_EQ(blocks.layout(1, 0).offset, 56u);
    EXPECT_EQ(blocks.size(), 6u * 56u);

    // Depth halves along with width and height, so level 1 is 2x2x2.
    ImageMemory volume(*findFormat(D3DFMT_L8), 4, 4, 4, 3, 1);  // 64 + 8 + 1 bytes
    EXPECT_EQ(volume.layout(0, 1).depth, 2u);
    EXPECT_EQ(volume.layout(0, 2).offset, 72u);
    EXPECT_EQ(volume.size(), 73u);

    // A copy of many megabytes (pages of its own) is as zeroed and as whole as a small one.
    ImageMemory large(*findFormat(D3DFMT_A8R8G8B8), 1024, 1030, 1, 11, 1);
    BYTE* first = large.bytes(0, 0);
    // The loop below reads through this pointer, so a failed allocation has to end the test here.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(large.bytes(0, 10), first + large.layout(0, 10).offset);
    size_t nonZero = 0;
    for (size_t i = 0; i < large.size(); ++i) {
        nonZero += first[i] != 0;
    }
    EXPECT_EQ(nonZero, 0u);
    // The last byte of the copy must also be the last byte of level 10, the 1x1 end of the chain.
    // Writing through one pointer and reading through the other shows that both reach the same
    // memory.
    first[large.size() - 1] = 0xff;
    EXPECT_EQ(large.bytes(0, 10)[large.layout(0, 10).bytes() - 1], 0xff);
}

}  // namespace
}  // namespace platform::d3d9
