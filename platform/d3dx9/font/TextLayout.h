// DrawText's layout without drawing (platform-internal): lines broken at
// newlines and, with DT_WORDBREAK, between words; aligned in the rectangle
// by the DT_ flags; tabs expanded with DT_EXPANDTABS. The drawing side puts a
// glyph at each pen position and clips to the rectangle unless DT_NOCLIP.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "windows.h"

namespace platform::d3dx9 {

// The DT_ values as Win32 defines them.
namespace textformat {
constexpr uint32_t kCenter = 0x1, kRight = 0x2, kVCenter = 0x4, kBottom = 0x8, kWordBreak = 0x10,
                   kSingleLine = 0x20, kExpandTabs = 0x40, kNoClip = 0x100, kCalcRect = 0x400;
}

struct PlacedGlyph {
    char32_t character;
    int x;         // pen position
    int baseline;  // y of the baseline
};

struct TextMetrics {
    std::function<int(char32_t)> advance;
    int ascent = 0;
    int lineHeight = 0;
    int averageWidth = 0;
};

struct TextBlock {
    std::vector<PlacedGlyph> glyphs;
    RECT bounds{0, 0, 0, 0};  // the laid-out lines' box
    int height = 0;           // lines times line height
    int result = 0;           // what DrawText answers
};

// Text as the A forms take it: UTF-8 where the bytes are valid UTF-8, else
// each byte as a Windows-1252 character. count < 0: up to the terminator.
std::u32string decodeAnsi(const char* text, int count);

TextBlock layoutText(const std::u32string& text, const RECT& rect, uint32_t format, const TextMetrics& metrics);

}  // namespace platform::d3dx9
