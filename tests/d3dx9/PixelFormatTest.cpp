// Pixel formats: every convertible format keeps a colour through an encode and
// decode within its precision; DXT blocks of two colours survive exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "d3dx9/texture/PixelFormat.h"

namespace {

using namespace platform::d3dx9;

struct RoundTrip {
    D3DFORMAT format;
    float tolerance;  // a little over half a step of the narrowest colour channel
    bool red, green, blue, luminance;
    int alphaBits;    // 0: reads opaque; -1: a float alpha, exact
};

TEST(PixelFormat, ColoursSurviveEachFormatWithinItsPrecision) {
    const RoundTrip cases[] = {
        {format::A8R8G8B8, 0.003f, true, true, true, false, 8},
        {format::X8R8G8B8, 0.003f, true, true, true, false, 0},
        {format::R8G8B8, 0.003f, true, true, true, false, 0},
        {format::A8B8G8R8, 0.003f, true, true, true, false, 8},
        {format::R5G6B5, 0.017f, true, true, true, false, 0},
        {format::A1R5G5B5, 0.017f, true, true, true, false, 1},
        {format::A4R4G4B4, 0.034f, true, true, true, false, 4},
        {format::A2R10G10B10, 0.001f, true, true, true, false, 2},
        {format::A2B10G10R10, 0.001f, true, true, true, false, 2},
        {format::G16R16, 0.0001f, true, true, false, false, 0},
        {format::A16B16G16R16, 0.0001f, true, true, true, false, 16},
        {format::A8, 0.003f, false, false, false, false, 8},
        {format::L8, 0.003f, false, false, false, true, 0},
        {format::A8L8, 0.003f, false, false, false, true, 8},
        {format::L16, 0.0001f, false, false, false, true, 0},
        {format::R16F, 0.001f, true, false, false, false, 0},
        {format::G16R16F, 0.001f, true, true, false, false, 0},
        {format::A16B16G16R16F, 0.001f, true, true, true, false, -1},
        {format::R32F, 0.0f, true, false, false, false, 0},
        {format::A32B32G32R32F, 0.0f, true, true, true, false, -1},
    };
    const std::vector<Rgba> colours = {{0.2f, 0.4f, 0.6f, 0.8f}, {1, 0, 1, 0}, {0, 1, 0, 1}, {0.5f, 0.5f, 0.5f, 0.5f}};
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(uint32_t(c.format));
        const FormatLayout layout = layoutOf(c.format);
        ASSERT_TRUE(layout.convertible);
        std::vector<uint8_t> bytes(layout.bytes * colours.size());
        ASSERT_TRUE(encodePixels(c.format, colours.data(), uint32_t(colours.size()), 1, bytes.data(), bytes.size()));
        std::vector<Rgba> back(colours.size());
        ASSERT_TRUE(decodePixels(c.format, bytes.data(), bytes.size(), uint32_t(colours.size()), 1, back.data()));
        for (size_t i = 0; i < colours.size(); ++i) {
            const Rgba& in = colours[i];
            const Rgba& out = back[i];
            const float grey = 0.2125f * in.r + 0.7154f * in.g + 0.0721f * in.b;
            if (c.luminance) {
                EXPECT_NEAR(out.r, grey, c.tolerance);
                EXPECT_EQ(out.r, out.g);
            }
            if (c.red) {
                EXPECT_NEAR(out.r, in.r, c.tolerance);
            }
            if (c.green) {
                EXPECT_NEAR(out.g, in.g, c.tolerance);
            }
            if (c.blue) {
                EXPECT_NEAR(out.b, in.b, c.tolerance);
            }
            // A format without alpha reads opaque; one with a few bits of it rounds to the nearest step.
            const float steps = float((1 << std::max(c.alphaBits, 0)) - 1);
            const float alpha = c.alphaBits < 0 ? in.a : c.alphaBits == 0 ? 1.0f : std::round(in.a * steps) / steps;
            EXPECT_NEAR(out.a, alpha, c.alphaBits < 0 ? c.tolerance : 1e-6f);
            if (c.format == format::A8) {
                EXPECT_EQ(out.r, 0.0f);
            }
            if (c.format == format::R16F) {
                EXPECT_EQ(out.g, 1.0f);
            }
        }
    }
}

TEST(PixelFormat, DxtBlocksKeepTwoColoursAndAlphaExactly) {
    // A 6 x 5 image (blocks cut at the edges) of two colours that 5:6:5 holds exactly.
    const Rgba red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    const uint32_t w = 6, h = 5;
    for (D3DFORMAT format : {format::DXT1, format::DXT3, format::DXT5}) {
        SCOPED_TRACE(uint32_t(format));
        std::vector<Rgba> pixels(w * h);
        for (uint32_t i = 0; i < w * h; ++i) {
            pixels[i] = (i % w) < 3 ? red : blue;
            // DXT1's one bit of alpha, DXT3's four, DXT5's interpolated alpha.
            pixels[i].a = format == format::DXT1   ? ((i / w) == 4 ? 0.0f : 1.0f)
                          : format == format::DXT3 ? float(i % 16) / 15.0f
                                                   : float(i % 8) / 7.0f;
        }
        const size_t pitch = rowBytes(format, w);
        std::vector<uint8_t> blocks(pitch * rowCount(format, h));
        ASSERT_TRUE(encodePixels(format, pixels.data(), w, h, blocks.data(), pitch));
        std::vector<Rgba> back(w * h);
        ASSERT_TRUE(decodePixels(format, blocks.data(), pitch, w, h, back.data()));
        for (uint32_t i = 0; i < w * h; ++i) {
            SCOPED_TRACE(i);
            if (pixels[i].a == 0.0f && format == format::DXT1) {  // DXT1's transparent texels are black
                EXPECT_EQ(back[i].a, 0.0f);
                continue;
            }
            EXPECT_EQ(back[i].r, pixels[i].r);
            EXPECT_EQ(back[i].b, pixels[i].b);
            // DXT5 spreads eight steps over each block's own alpha range.
            EXPECT_NEAR(back[i].a, pixels[i].a, format == format::DXT5 ? 1.0f / 14 + 1.0f / 255 : 1e-6f);
        }
    }
}

TEST(PixelFormat, HalfFloatsConvertExactlyWhereTheyCan) {
    const struct {
        float value;
        uint16_t half;
    } cases[] = {{0.0f, 0x0000}, {-0.0f, 0x8000}, {1.0f, 0x3c00}, {-2.0f, 0xc000}, {65504.0f, 0x7bff},
                 {1e6f, 0x7c00},  {5.96046448e-8f, 0x0001}, {0.5f, 0x3800}, {6.1035156e-5f, 0x0400}};
    for (const auto& c : cases) {
        EXPECT_EQ(floatToHalf(c.value), c.half) << c.value;
        if (c.value < 1e5f) {
            EXPECT_EQ(halfToFloat(c.half), c.value) << c.value;
        }
    }
    EXPECT_TRUE(std::isnan(halfToFloat(floatToHalf(std::nanf("")))));
}

// A8R8G8B8 and X8R8G8B8 rows have a path of their own (a table, an exact
// rounding, four pixels at a time): they must give the bytes and floats the
// general packed path gives A8B8G8R8 and X8B8G8R8, with red and blue swapped.
TEST(PixelFormat, BgraRowsConvertAsTheGeneralPathDoes) {
    std::vector<Rgba> pixels;
    const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, std::nanf(""), INFINITY, -INFINITY, 1e-30f, 0.99999994f};
    for (float v : special) {
        pixels.push_back(Rgba{v, 0.5f, v, v});
    }
    for (int step = 0; step < 255; ++step) {
        // Every rounding tie, and the floats on either side of it.
        const float tie = (float(step) + 0.5f) / 255.0f;
        pixels.push_back(Rgba{tie, std::nextafter(tie, 0.0f), std::nextafter(tie, 1.0f), float(step) / 255.0f});
    }
    uint32_t seed = 1;
    for (int i = 0; i < 4000; ++i) {
        auto next = [&] { return float((seed = seed * 1664525u + 1013904223u) >> 8) / float(1 << 24) * 1.4f - 0.2f; };
        pixels.push_back(Rgba{next(), next(), next(), next()});
    }
    const uint32_t width = 7;  // rows that do not end on a group of four
    const uint32_t height = uint32_t(pixels.size() / width);
    const std::pair<D3DFORMAT, D3DFORMAT> pairs[] = {{format::A8R8G8B8, format::A8B8G8R8},
                                                     {format::X8R8G8B8, format::X8B8G8R8}};
    for (const auto& [bgra, rgba] : pairs) {
        SCOPED_TRACE(uint32_t(bgra));
        std::vector<uint8_t> ours(size_t(width) * height * 4), general(ours.size());
        ASSERT_TRUE(encodePixels(bgra, pixels.data(), width, height, ours.data(), width * 4));
        ASSERT_TRUE(encodePixels(rgba, pixels.data(), width, height, general.data(), width * 4));
        for (size_t i = 0; i < ours.size(); i += 4) {
            std::swap(general[i], general[i + 2]);
        }
        EXPECT_EQ(ours, general);

        std::vector<uint8_t> every(256 * 4);
        for (size_t i = 0; i < every.size(); ++i) {
            every[i] = uint8_t(i / 4 + i % 4 * 61);
        }
        std::vector<Rgba> decoded(256), generalDecoded(256);
        ASSERT_TRUE(decodePixels(bgra, every.data(), 64 * 4, 64, 4, decoded.data()));
        for (size_t i = 0; i < every.size(); i += 4) {
            std::swap(every[i], every[i + 2]);
        }
        ASSERT_TRUE(decodePixels(rgba, every.data(), 64 * 4, 64, 4, generalDecoded.data()));
        EXPECT_EQ(std::memcmp(decoded.data(), generalDecoded.data(), decoded.size() * sizeof(Rgba)), 0);
    }
}

TEST(PixelFormat, SizesOfRowsAndBlockRows) {
    EXPECT_EQ(rowBytes(format::A8R8G8B8, 5), 20u);
    EXPECT_EQ(rowBytes(format::R5G6B5, 3), 6u);
    EXPECT_EQ(rowBytes(format::DXT1, 1), 8u);  // a level smaller than a block still takes one
    EXPECT_EQ(rowBytes(format::DXT5, 9), 48u);
    EXPECT_EQ(rowCount(format::DXT3, 9), 3u);
    EXPECT_EQ(rowCount(format::L8, 9), 9u);
    EXPECT_EQ(rowBytes(D3DFORMAT(12345), 4), 0u);
    EXPECT_FALSE(layoutOf(format::V8U8).convertible);
}

}  // namespace
