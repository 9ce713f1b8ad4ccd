// Mip steps: halving both axes at once (from an image, or from a file's rows
// two at a time) gives the very floats of halving one axis after the other,
// for even, odd and single-texel sides and for every filter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "d3dx9/texture/PixelTransfer.h"

namespace {

using namespace platform::d3dx9;

uint32_t seed = 3;
uint32_t nextRandom() { return seed = seed * 1664525u + 1013904223u; }

// Floats as float formats hold them: negatives, -0, above 1.
RgbaImage randomImage(uint32_t width, uint32_t height) {
    RgbaImage image;
    image.width = width, image.height = height;
    for (uint32_t i = 0; i < width * height; ++i) {
        auto value = [] {
            const uint32_t r = nextRandom();
            return r % 17 == 0 ? -0.0f : float(r >> 8) / float(1 << 24) * 3.0f - 1.0f;
        };
        image.pixels.push_back(Rgba{value(), value(), value(), value()});
    }
    return image;
}

::testing::AssertionResult sameFloats(const RgbaImage& a, const RgbaImage& b) {
    if (a.width != b.width || a.height != b.height || a.depth != b.depth || a.pixels.size() != b.pixels.size()) {
        return ::testing::AssertionFailure() << "sizes differ";
    }
    if (std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(Rgba)) != 0) {
        return ::testing::AssertionFailure() << "floats differ";
    }
    return ::testing::AssertionSuccess();
}

const uint32_t kSides[][2] = {{1, 1}, {1, 9}, {8, 1}, {2, 2}, {16, 8}, {6, 10}, {5, 7}, {3, 1}, {1, 2}, {34, 34}};
const DWORD kFilters[] = {D3DX_DEFAULT, D3DX_FILTER_BOX, D3DX_FILTER_LINEAR, D3DX_FILTER_TRIANGLE, D3DX_FILTER_POINT};

TEST(MipHalving, BothAxesAtOnceAsOneAfterTheOther) {
    for (const auto& side : kSides) {
        for (DWORD filter : kFilters) {
            SCOPED_TRACE(testing::Message() << side[0] << " x " << side[1] << " filter " << filter);
            const RgbaImage image = randomImage(side[0], side[1]);
            const uint32_t width = std::max(1u, side[0] / 2), height = std::max(1u, side[1] / 2);
            const RgbaImage acrossFirst = resample(image, width, side[1], 1, filter);
            EXPECT_TRUE(sameFloats(resample(image, width, height, 1, filter),
                                   resample(acrossFirst, width, height, 1, filter)));
        }
    }
}

TEST(MipHalving, FileRowsHalveAsTheirDecodedImage) {
    const D3DFORMAT formats[] = {format::A8R8G8B8, format::X8R8G8B8, format::R5G6B5, format::A8L8, format::DXT1};
    for (D3DFORMAT f : formats) {
        for (const auto& side : kSides) {
            for (DWORD filter : kFilters) {
                SCOPED_TRACE(testing::Message() << f << ": " << side[0] << " x " << side[1] << " filter " << filter);
                PixelView view;
                view.format = f;
                view.width = side[0], view.height = side[1];
                view.pitch = size_t(rowBytes(f, side[0])) + 3;  // rows with a gap after them
                std::vector<uint8_t> bytes(view.pitch * rowCount(f, side[1]));
                for (uint8_t& b : bytes) {
                    b = uint8_t(nextRandom() >> 24);
                }
                view.slicePitch = bytes.size();
                view.bits = bytes.data();
                RgbaImage decoded;
                ASSERT_TRUE(decodeView(view, nullptr, decoded));
                const DWORD type = filter == D3DX_DEFAULT ? D3DX_FILTER_BOX : filter;
                const RgbaImage expected = resample(decoded, std::max(1u, side[0] / 2), std::max(1u, side[1] / 2), 1,
                                                    type == D3DX_FILTER_POINT ? D3DX_FILTER_POINT : D3DX_FILTER_BOX);
                EXPECT_TRUE(sameFloats(halveView(view, filter), expected));
            }
        }
    }
}

}  // namespace
