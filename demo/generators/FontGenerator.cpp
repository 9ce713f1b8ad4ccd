// Writes the demo's bitmap font, demo.font (format: include/BitmapFont.h),
// from the 5 x 7 glyph designs below, drawn at three times their size.
// Lower-case letters share the capitals' pictures.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "GlyphDesigns.h"

namespace {

using tarvine::fx::Design;
using tarvine::fx::designs;


constexpr int scale = 3;
constexpr int cellWidth = 16;      // atlas cell: 15 x 21 glyph pixels and a blank border
constexpr int cellHeight = 24;
constexpr int columns = 16;
constexpr int atlasWidth = cellWidth * columns;
// Room for five full rows of cells (5 x 24 = 120), so at most 16 x 5 = 80 designs fit.
constexpr int atlasHeight = 128;
constexpr int glyphWidth = 5 * scale;
constexpr int glyphHeight = 7 * scale;
// One design column wider than the glyph: 18 pixels against 15, which leaves a gap between
// letters.
constexpr int advance = 6 * scale;
constexpr int lineHeight = 9 * scale;

// Low byte first: the atlas width 256 is written as 00 01.
void put16(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Appends one record of 12 bytes. x and y are the glyph's top left corner in the atlas, in pixels.
void putRecord(std::vector<uint8_t>& out, char character, int x, int y) {
    out.push_back(static_cast<uint8_t>(character));
    out.push_back(advance);
    put16(out, x);
    put16(out, y);
    out.push_back(glyphWidth);
    out.push_back(glyphHeight);
    out.push_back(0);           // x offset
    out.push_back(scale);       // y offset: one design row of space above
    put16(out, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FILE\n", argv[0]);
        return 2;
    }
    const int count = static_cast<int>(sizeof(designs) / sizeof(designs[0]));
    std::vector<uint8_t> atlas(static_cast<size_t>(atlasWidth) * atlasHeight, 0);
    std::vector<uint8_t> records;
    int recordCount = 0;
    for (int i = 0; i < count; ++i) {
        int cellX = (i % columns) * cellWidth;
        int cellY = (i / columns) * cellHeight;
        for (int y = 0; y < glyphHeight; ++y) {
            for (int x = 0; x < glyphWidth; ++x) {
                // A design row keeps its leftmost pixel in bit 4. Dividing by the scale repeats
                // each design pixel three times both ways: x = 7 gives column 2, which is bit 2,
                // the middle one.
                bool on = (designs[i].rows[y / scale] >> (4 - x / scale)) & 1;
                atlas[static_cast<size_t>(cellY + y) * atlasWidth + cellX + x] = on ? 255 : 0;
            }
        }
        putRecord(records, designs[i].character, cellX, cellY);
        ++recordCount;
        // The lower-case letter gets a record of its own that points at the same cell, so there
        // are more records than designs and they are counted separately.
        if (designs[i].character >= 'A' && designs[i].character <= 'Z') {
            putRecord(records, static_cast<char>(designs[i].character - 'A' + 'a'), cellX, cellY);
            ++recordCount;
        }
    }
    // The header is 12 bytes, the records follow and the atlas comes last, so the atlas starts at
    // 12 + 12 x recordCount.
    std::vector<uint8_t> file = {'T', 'V', 'F', '1'};
    put16(file, atlasWidth);
    put16(file, atlasHeight);
    put16(file, lineHeight);
    put16(file, recordCount);
    file.insert(file.end(), records.begin(), records.end());
    file.insert(file.end(), atlas.begin(), atlas.end());

    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose stands first so that the file is closed even after a short write; it can also fail
    // while flushing, which counts as an error too.
    return std::fclose(out) == 0 && ok ? 0 : 1;
}
