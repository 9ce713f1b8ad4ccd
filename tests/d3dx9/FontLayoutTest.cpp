// Fonts: the system's faces through fontconfig with DejaVu Sans when one is
// missing, glyphs packed in the atlas, and DrawText's layout flags laid out
// with fixed metrics (every character 10 pixels wide, lines 20 apart).
#include <gtest/gtest.h>

#include <algorithm>

#include "d3dx9/font/FontFace.h"
#include "d3dx9/font/GlyphAtlas.h"
#include "d3dx9/font/TextLayout.h"

namespace {

using namespace platform::d3dx9;
using namespace platform::d3dx9::textformat;

TEST(FontFace, HeightsAsGdiTakesThemAndAFallbackForMissingFaces) {
    std::string error;
    FontRequest request;
    request.face = "DejaVu Sans";
    request.height = 24;  // the cell
    auto cell = FontFace::open(request, error);
    ASSERT_NE(cell, nullptr) << error;
    EXPECT_TRUE(cell->matchedRequest());
    EXPECT_NEAR(cell->lineHeight(), 24, 1);
    request.height = -24;  // the em: a taller cell
    auto em = FontFace::open(request, error);
    ASSERT_NE(em, nullptr) << error;
    EXPECT_GT(em->lineHeight(), 25);
    request.face = "No Such Face Anywhere";
    request.height = 16;
    auto fallback = FontFace::open(request, error);
    ASSERT_NE(fallback, nullptr) << error;
    EXPECT_FALSE(fallback->matchedRequest());
    GlyphBitmap glyph;
    ASSERT_TRUE(fallback->render(U'W', glyph));
    EXPECT_GT(glyph.width, 5u);
    EXPECT_GT(*std::max_element(glyph.coverage.begin(), glyph.coverage.end()), 200);
    // Bold is wider than regular even where the face has no bold file of its own.
    request.face = "DejaVu Sans";
    request.weight = 900;
    auto bold = FontFace::open(request, error);
    request.weight = 400;
    auto regular = FontFace::open(request, error);
    EXPECT_GT(bold->advance(U'm'), regular->advance(U'm'));
}

TEST(GlyphAtlas, PacksGlyphsWithoutOverlapAcrossPages) {
    std::string error;
    FontRequest request;
    request.height = 40;
    auto face = FontFace::open(request, error);
    ASSERT_NE(face, nullptr) << error;
    GlyphAtlas atlas(*face, 128);
    std::vector<AtlasGlyph> placed;
    for (char32_t c = U'!'; c <= U'~'; ++c) {
        placed.push_back(atlas.glyph(c));
    }
    EXPECT_GT(atlas.pages().size(), 1u);  // 94 glyphs of 40 pixels do not fit one 128 x 128 page
    EXPECT_EQ(atlas.glyph(U' ').width, 0u);
    for (size_t i = 0; i < placed.size(); ++i) {
        const AtlasGlyph& a = placed[i];
        ASSERT_LE(a.x + a.width, 128u);
        ASSERT_LE(a.y + a.height, 128u);
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const AtlasGlyph& b = placed[j];
            const bool apart = a.page != b.page || a.x + a.width <= b.x || b.x + b.width <= a.x ||
                               a.y + a.height <= b.y || b.y + b.height <= a.y;
            ASSERT_TRUE(apart) << i << " and " << j;
        }
    }
    EXPECT_EQ(&atlas.glyph(U'A'), &atlas.glyph(U'A'));  // rendered once
}

TextMetrics fixedMetrics() {
    TextMetrics m;
    m.advance = [](char32_t) { return 10; };
    m.ascent = 15;
    m.lineHeight = 20;
    m.averageWidth = 10;
    return m;
}

TEST(TextLayout, AlignmentAndLineBreaks) {
    const RECT rect{100, 50, 300, 150};  // 200 x 100
    struct Case {
        const char* text;
        uint32_t format;
        std::vector<std::pair<int, int>> lineStarts;  // (x, baseline) of each line's first glyph
        int result;
        RECT bounds;
    };
    const Case cases[] = {
        {"abc", 0, {{100, 65}}, 20, {100, 50, 130, 70}},
        {"abc", kCenter, {{185, 65}}, 20, {185, 50, 215, 70}},
        {"abc", kRight, {{270, 65}}, 20, {270, 50, 300, 70}},
        {"abc", kVCenter | kSingleLine, {{100, 105}}, 60, {100, 90, 130, 110}},
        {"abc", kBottom | kSingleLine, {{100, 145}}, 100, {100, 130, 130, 150}},
        {"ab\ncd", 0, {{100, 65}, {100, 85}}, 40, {100, 50, 120, 90}},
        {"ab\ncd", kSingleLine, {{100, 65}}, 20, {100, 50, 140, 70}},
        // Twelve-character words in a 200-pixel line: a word to a line, the last one joined by a short word.
        {"aaaaaaaaaaaa bbbbbbbbbbbb cc", kWordBreak, {{100, 65}, {100, 85}}, 40, {100, 50, 250, 90}},
        {"aaaaaaaaaaaa bbbbbbbbbbbb", kWordBreak | kCenter, {{140, 65}, {140, 85}}, 40, {140, 50, 260, 90}},
        {"aaaaaaaaaaaa bbbbbbbbbbbb", 0, {{100, 65}}, 20, {100, 50, 350, 70}},
        {"a\tb", kExpandTabs, {{100, 65}}, 20, {100, 50, 190, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.format));
        const TextBlock block = layoutText(decodeAnsi(c.text, -1), rect, c.format, fixedMetrics());
        std::vector<std::pair<int, int>> starts;
        int lastBaseline = -1;
        for (const PlacedGlyph& g : block.glyphs) {
            if (g.baseline != lastBaseline) {
                starts.emplace_back(g.x, g.baseline);
                lastBaseline = g.baseline;
            }
        }
        EXPECT_EQ(starts, c.lineStarts);
        EXPECT_EQ(block.result, c.result);
        EXPECT_EQ(block.bounds.left, c.bounds.left);
        EXPECT_EQ(block.bounds.top, c.bounds.top);
        EXPECT_EQ(block.bounds.right, c.bounds.right);
        EXPECT_EQ(block.bounds.bottom, c.bounds.bottom);
    }
    // The tab stop: b at 80 (eight average widths) after a at 0.
    const TextBlock tabbed = layoutText(decodeAnsi("a\tb", -1), rect, kExpandTabs, fixedMetrics());
    ASSERT_EQ(tabbed.glyphs.size(), 2u);
    EXPECT_EQ(tabbed.glyphs[1].x, 180);
}

TEST(TextLayout, AnsiTextReadsAsUtf8OrWindows1252) {
    EXPECT_EQ(decodeAnsi("caf\xc3\xa9", -1), U"caf\u00e9");
    EXPECT_EQ(decodeAnsi("caf\xe9", -1), U"caf\u00e9");
    EXPECT_EQ(decodeAnsi("\x80 5", -1), U"\u20ac 5");
    EXPECT_EQ(decodeAnsi("abcdef", 3), U"abc");
    EXPECT_EQ(decodeAnsi(nullptr, 3), U"");
}

}  // namespace
