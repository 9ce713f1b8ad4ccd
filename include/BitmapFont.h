// BitmapFont: the reader of Tarvine's bitmap font files (".font", found in
// data/fonts/). A font is one coverage atlas and a table of glyph rectangles.
//
// File layout, little-endian, offsets in bytes:
//   0   4   magic "TVF1"
//   4   2   atlas width W   (1 to 2048)
//   6   2   atlas height H  (1 to 2048)
//   8   2   line height in pixels
//   10  2   glyph count N   (0 to 256)
//   12  12 x N glyph records:
//          0  1  character code (8-bit)
//          1  1  advance in pixels
//          2  2  x of the glyph's rectangle in the atlas
//          4  2  y of the rectangle
//          6  1  width of the rectangle
//          7  1  height of the rectangle
//          8  1  x offset from the pen position (signed)
//          9  1  y offset from the top of the line (signed)
//          10 2  reserved, 0
//   12 + 12 x N   W x H coverage bytes (0 transparent to 255 opaque), rows top-down
//
// Every rectangle lies inside the atlas; a file that is shorter than its
// header says, or whose rectangles leave the atlas, is refused whole.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tarvine::fx {

struct Glyph {
    bool present = false;
    uint8_t advance = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t width = 0;
    uint8_t height = 0;
    int8_t offsetX = 0;
    int8_t offsetY = 0;
};

struct BitmapFont {
    static constexpr uint32_t headerSize = 12;
    static constexpr uint32_t recordSize = 12;
    static constexpr uint32_t maximumAtlasSide = 2048;

    uint32_t atlasWidth = 0;
    uint32_t atlasHeight = 0;
    uint32_t lineHeight = 0;
    std::array<Glyph, 256> glyphs{};
    std::vector<uint8_t> coverage;   // atlasWidth x atlasHeight

    // Fills the font from a whole file in memory; false leaves it empty.
    bool parse(const uint8_t* data, size_t size) {
        *this = BitmapFont();
        if (data == nullptr || size < headerSize || std::memcmp(data, "TVF1", 4) != 0) return false;
        uint32_t width = read16(data + 4);
        uint32_t height = read16(data + 6);
        uint32_t count = read16(data + 10);
        if (width == 0 || height == 0 || width > maximumAtlasSide || height > maximumAtlasSide || count > 256) {
            return false;
        }
        size_t pixelsAt = headerSize + static_cast<size_t>(count) * recordSize;
        size_t pixelCount = static_cast<size_t>(width) * height;
        if (size < pixelsAt + pixelCount) return false;
        std::array<Glyph, 256> table{};
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* record = data + headerSize + static_cast<size_t>(i) * recordSize;
            Glyph glyph;
            glyph.present = true;
            glyph.advance = record[1];
            glyph.x = static_cast<uint16_t>(read16(record + 2));
            glyph.y = static_cast<uint16_t>(read16(record + 4));
            glyph.width = record[6];
            glyph.height = record[7];
            glyph.offsetX = static_cast<int8_t>(record[8]);
            glyph.offsetY = static_cast<int8_t>(record[9]);
            if (glyph.x + glyph.width > width || glyph.y + glyph.height > height) return false;
            table[record[0]] = glyph;
        }
        atlasWidth = width;
        atlasHeight = height;
        lineHeight = read16(data + 8);
        glyphs = table;
        coverage.assign(data + pixelsAt, data + pixelsAt + pixelCount);
        return true;
    }

    bool empty() const { return coverage.empty(); }

    // Width in pixels of one line of text at scale 1 (characters without a
    // glyph advance by nothing).
    uint32_t measure(const char* text) const {
        uint32_t width = 0;
        for (const char* c = text; c != nullptr && *c != '\0' && *c != '\n'; ++c) {
            width += glyphs[static_cast<uint8_t>(*c)].advance;
        }
        return width;
    }

private:
    static uint32_t read16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }
};

}  // namespace tarvine::fx
