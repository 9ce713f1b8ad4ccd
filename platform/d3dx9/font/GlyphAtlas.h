// Glyphs of one face packed into square pages of 8-bit coverage as they are
// first asked for; a page marks itself dirty until its owner uploads it
// (platform-internal).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "d3dx9/font/FontFace.h"

namespace platform::d3dx9 {

struct AtlasGlyph {
    uint32_t page = 0;
    uint32_t x = 0, y = 0;            // top-left texel of the bitmap in its page
    uint32_t width = 0, height = 0;   // 0 x 0 for a blank (space)
    int left = 0, top = 0, advance = 0;
};

struct AtlasPage {
    std::vector<uint8_t> coverage;  // size * size
    bool dirty = true;
};

class GlyphAtlas {
public:
    GlyphAtlas(FontFace& face, uint32_t pageSize);

    // The glyph, rendered and packed on first use.
    const AtlasGlyph& glyph(char32_t character);
    uint32_t pageSize() const { return size; }
    std::vector<AtlasPage>& pages() { return pageList; }
    FontFace& face() { return font; }

private:
    bool place(uint32_t width, uint32_t height, AtlasGlyph& glyph);

    FontFace& font;
    uint32_t size;
    std::vector<AtlasPage> pageList;
    std::unordered_map<char32_t, AtlasGlyph> glyphs;
    // The shelf being filled on the last page: its top, height and the next free column.
    uint32_t shelfTop = 0, shelfHeight = 0, shelfX = 0;
};

}  // namespace platform::d3dx9
