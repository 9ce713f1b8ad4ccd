// The CPU mip filter four pixels at a time gives the bytes of the portable
// one, level after level down to 1 x 1, for every size class: even, odd,
// one pixel wide or high, rows that do not end on a group of four.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d9/resources/MipChain.h"

namespace {

using platform::d3d9::halveLevel;
using platform::d3d9::halveLevelPortable;
using platform::d3d9::PixelBytes;

TEST(D3d9MipChain, SimdFilterGivesThePortableBytes) {
    uint32_t seed = 9;
    const uint32_t sides[][2] = {{1, 1},  {1, 2},  {2, 1},   {1, 37},  {41, 1},  {2, 2},  {3, 3},  {8, 8},
                                 {9, 7},  {16, 2}, {17, 33}, {30, 30}, {64, 16}, {65, 5}, {6, 90}, {257, 129}};
    for (const auto& side : sides) {
        // Random bytes, then the extremes that test the rounding and the 16-bit sums.
        for (int fill = 0; fill < 3; ++fill) {
            SCOPED_TRACE(testing::Message() << side[0] << " x " << side[1] << " fill " << fill);
            std::vector<uint8_t> pixels(size_t(side[0]) * side[1] * 4);
            for (size_t i = 0; i < pixels.size(); ++i) {
                seed = seed * 1664525u + 1013904223u;
                pixels[i] = fill == 0 ? uint8_t(seed >> 24) : fill == 1 ? uint8_t(0xff) : uint8_t((i / 4 + i) % 2 * 2 + 1);
            }
            uint32_t width = side[0], height = side[1];
            PixelBytes simd, portable;
            std::vector<uint8_t> level(pixels);
            while (width > 1 || height > 1) {
                halveLevel(level.data(), width, height, simd);
                halveLevelPortable(level.data(), width, height, portable);
                width = std::max(width / 2, 1u), height = std::max(height / 2, 1u);
                ASSERT_EQ(simd.size(), size_t(width) * height * 4);
                ASSERT_EQ(portable.size(), simd.size());
                ASSERT_EQ(std::memcmp(simd.data(), portable.data(), simd.size()), 0) << width << " x " << height;
                level.assign(simd.data(), simd.data() + simd.size());
            }
        }
    }
}

// The filter itself: each pixel the rounded mean of its 2 x 2 block, an odd
// last row or column left out, a side of 1 averaging the pixel with itself.
TEST(D3d9MipChain, EachPixelIsTheRoundedMeanOfItsBlock) {
    const uint8_t pixels[] = {
        0, 10, 255, 1,   1, 11, 255, 2,   9, 9, 9, 9,  // row 0 (3 pixels)
        2, 13, 255, 1,   2, 14, 254, 0,   9, 9, 9, 9,  // row 1
        7, 7, 7, 7,      7, 7, 7, 7,      7, 7, 7, 7,  // row 2, left out
    };
    PixelBytes half;
    halveLevel(pixels, 3, 3, half);
    ASSERT_EQ(half.size(), 4u);
    // (0+1+2+2+2)/4 = 1.75 -> 1, (10+11+13+14+2)/4 = 12.5 -> 12, (255*3+254+2)/4 -> 255, (1+2+1+0+2)/4 -> 1
    EXPECT_EQ(std::vector<uint8_t>(half.data(), half.data() + 4), (std::vector<uint8_t>{1, 12, 255, 1}));
    const uint8_t column[] = {10, 20, 30, 40, 13, 22, 31, 255};
    halveLevel(column, 1, 2, half);
    EXPECT_EQ(std::vector<uint8_t>(half.data(), half.data() + 4), (std::vector<uint8_t>{12, 21, 31, 148}));
}

}  // namespace
