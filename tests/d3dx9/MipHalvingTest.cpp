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

// Shared by all the tests here, so the numbers a test gets depend on how many were drawn before
// it; run alone, a test sees different data.
uint32_t seed = 3;
// Unsigned arithmetic wraps at 32 bits, which is well defined, so the sequence is the same
// everywhere. It starts 1018897798.
uint32_t nextRandom() { return seed = seed * 1664525u + 1013904223u; }

// Floats as float formats hold them: negatives, -0, above 1.
RgbaImage randomImage(uint32_t width, uint32_t height) {
    RgbaImage image;
    image.width = width, image.height = height;
    for (uint32_t i = 0; i < width * height; ++i) {
        auto value = [] {
            const uint32_t r = nextRandom();
            // The top 24 bits convert to float exactly and give a fraction from 0 to just under 1,
            // stretched to the range from -1 to just under 2. For r = 0x80000000 the result is
            // 0.5, unless r divides by 17, which gives -0.
            return r % 17 == 0 ? -0.0f : float(r >> 8) / float(1 << 24) * 3.0f - 1.0f;
        };
        image.pixels.push_back(Rgba{value(), value(), value(), value()});
    }
    return image;
}

::testing::AssertionResult sameFloats(const RgbaImage& a, const RgbaImage& b) {
    // Compared first, because memcmp below reads as many bytes from b as a has.
    if (a.width != b.width || a.height != b.height || a.depth != b.depth || a.pixels.size() != b.pixels.size()) {
        return ::testing::AssertionFailure() << "sizes differ";
    }
    // Compares bits, not values: 0 and -0 count as different, where == would take them as equal.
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
            // A side of 1 stays 1 and an odd side rounds down: 5 x 7 becomes 2 x 3, and 1 x 9
            // becomes 1 x 4.
            const uint32_t width = std::max(1u, side[0] / 2), height = std::max(1u, side[1] / 2);
            // Halves the width alone. The second resample then finds its width already right and
            // has just the height to halve.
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
                // Five A8R8G8B8 texels take 20 bytes and get a pitch of 23, so code that steps by
                // row size instead of pitch reads the wrong bytes.
                view.pitch = size_t(rowBytes(f, side[0])) + 3;  // rows with a gap after them
                // rowCount takes the place of the height because DXT1 stores rows of 4 x 4 blocks,
                // fewer than the rows of texels.
                std::vector<uint8_t> bytes(view.pitch * rowCount(f, side[1]));
                for (uint8_t& b : bytes) {
                    // Uses the top byte, since the low bits of such a generator repeat after a
                    // short period.
                    b = uint8_t(nextRandom() >> 24);
                }
                view.slicePitch = bytes.size();
                view.bits = bytes.data();
                RgbaImage decoded;
                ASSERT_TRUE(decodeView(view, nullptr, decoded));
                // The default filter is expected to act as a box, and so are linear and triangle
                // in the resample below; point alone keeps its own result.
                const DWORD type = filter == D3DX_DEFAULT ? D3DX_FILTER_BOX : filter;
                const RgbaImage expected = resample(decoded, std::max(1u, side[0] / 2), std::max(1u, side[1] / 2), 1,
                                                    type == D3DX_FILTER_POINT ? D3DX_FILTER_POINT : D3DX_FILTER_BOX);
                EXPECT_TRUE(sameFloats(halveView(view, filter), expected));
            }
        }
    }
}

// A whole chain made a row at a time from level 0's bytes gives each level
// the bytes of halving the decoded level above and encoding it.
TEST(MipHalving, ChainsByRowsGiveTheLevelsOfWholeHalvings) {
    const D3DFORMAT formats[] = {format::A8R8G8B8, format::X8R8G8B8, format::R5G6B5, format::A16B16G16R16F};
    const uint32_t sides[][2] = {{2, 2}, {16, 8}, {1, 8}, {8, 1}, {32, 32}, {4, 2}, {64, 4}};
    for (D3DFORMAT f : formats) {
        for (const auto& side : sides) {
            SCOPED_TRACE(testing::Message() << f << ": " << side[0] << " x " << side[1]);
            std::vector<LockedRows> levels;
            std::vector<std::vector<uint8_t>> storage;
            // Goes on until both sides are 1, the shorter one waiting there: 64 x 4, 32 x 2, 16 x
            // 1, 8 x 1, 4 x 1, 2 x 1, 1 x 1.
            for (uint32_t w = side[0], h = side[1];; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
                const size_t pitch = size_t(rowBytes(f, w)) + 5;
                storage.emplace_back(pitch * h);
                // The level keeps a raw pointer into storage. It survives growth of the outer
                // vector, because that moves the inner vectors and leaves their heap blocks in
                // place.
                levels.push_back(LockedRows{f, w, h, pitch, storage.back().data()});
                if (w == 1 && h == 1) {
                    break;
                }
            }
            // Random bytes go to level 0 alone; the others stay zero until makeChainByRows fills
            // them.
            for (uint8_t& b : storage[0]) {
                b = uint8_t(nextRandom() >> 24);
            }
            if (f == format::A16B16G16R16F) {
                for (size_t i = 1; i < storage[0].size(); i += 2) {
                    storage[0][i] &= 0x3b;  // finite halves below 1
                }
            }
            ASSERT_TRUE(chainGoesByRows(levels, D3DX_DEFAULT));
            makeChainByRows(levels);
            PixelView above{f, levels[0].width, levels[0].height, 1, levels[0].pitch, 0, levels[0].bits};
            RgbaImage expected = halveView(above, D3DX_DEFAULT);
            for (size_t k = 1; k < levels.size(); ++k) {
                std::vector<uint8_t> encoded(levels[k].pitch * levels[k].height, 0);
                ASSERT_TRUE(encodePixels(f, expected.pixels.data(), expected.width, expected.height, encoded.data(),
                                         levels[k].pitch));
                for (uint32_t y = 0; y < levels[k].height; ++y) {
                    const size_t row = size_t(rowBytes(f, levels[k].width));
                    // Compares the texels of a row and leaves out the 5 bytes of gap after it.
                    EXPECT_EQ(std::memcmp(levels[k].bits + y * levels[k].pitch, &encoded[y * levels[k].pitch], row), 0)
                        << "level " << k << " row " << y;
                }
                // The next level comes from these floats, not from the encoded bytes, so the
                // rounding of a format such as R5G6B5 isn't carried down the chain.
                expected = halve(std::move(expected));
            }
        }
    }
    // The pointers are null, so the answer has to come from format, sizes and filter. 5 x 4 halves
    // to 2 x 2 like 4 x 4 does, which leaves the odd width as the reason for the refusal.
    std::vector<LockedRows> odd{{format::A8R8G8B8, 5, 4, 20, nullptr}, {format::A8R8G8B8, 2, 2, 8, nullptr}};
    EXPECT_FALSE(chainGoesByRows(odd, D3DX_DEFAULT));
    odd[0].width = 4;
    EXPECT_TRUE(chainGoesByRows(odd, D3DX_DEFAULT));
    EXPECT_FALSE(chainGoesByRows(odd, D3DX_FILTER_POINT));
}

}  // namespace
