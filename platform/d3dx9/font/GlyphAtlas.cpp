// Shelf packing: glyphs go left to right along a shelf as tall as its tallest
// glyph, a new shelf starts below when a glyph does not fit, a new page when
// no shelf does. One texel of space around each glyph keeps bilinear
// sampling from bleeding between neighbours.
#include "d3dx9/font/GlyphAtlas.h"

#include <algorithm>

namespace platform::d3dx9 {

namespace {
constexpr uint32_t kGap = 1;
}

GlyphAtlas::GlyphAtlas(FontFace& face, uint32_t pageSize) : font(face), size(pageSize) {}

const AtlasGlyph& GlyphAtlas::glyph(char32_t character) {
    auto found = glyphs.find(character);
    if (found != glyphs.end()) {
        return found->second;
    }
    AtlasGlyph entry;
    GlyphBitmap bitmap;
    if (font.render(character, bitmap)) {
        entry.left = bitmap.left, entry.top = bitmap.top, entry.advance = bitmap.advance;
        // A glyph larger than a page is left blank rather than cut.
        if (bitmap.width != 0 && bitmap.height != 0 && place(bitmap.width, bitmap.height, entry)) {
            AtlasPage& page = pageList[entry.page];
            for (uint32_t y = 0; y < bitmap.height; ++y) {
                std::copy_n(&bitmap.coverage[size_t(y) * bitmap.width], bitmap.width,
                            &page.coverage[size_t(entry.y + y) * size + entry.x]);
            }
            page.dirty = true;
        }
    }
    return glyphs.emplace(character, entry).first->second;
}

bool GlyphAtlas::place(uint32_t width, uint32_t height, AtlasGlyph& glyph) {
    if (width + 2 * kGap > size || height + 2 * kGap > size) {
        return false;
    }
    if (pageList.empty() || shelfX + width + kGap > size) {  // this shelf is full: the next one
        shelfTop += shelfHeight;
        shelfX = kGap;
        shelfHeight = 0;
    }
    if (pageList.empty() || shelfTop + height + 2 * kGap > size) {  // this page is full: a new one
        pageList.push_back(AtlasPage{std::vector<uint8_t>(size_t(size) * size, 0), true});
        shelfTop = 0;
        shelfX = kGap;
        shelfHeight = 0;
    }
    glyph.page = uint32_t(pageList.size() - 1);
    glyph.x = shelfX;
    glyph.y = shelfTop + kGap;
    glyph.width = width;
    glyph.height = height;
    shelfX += width + kGap;
    shelfHeight = std::max(shelfHeight, height + kGap);
    return true;
}

}  // namespace platform::d3dx9
