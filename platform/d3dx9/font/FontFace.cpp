// The system's list of faces picks the file (FontMatch.h), FreeType sizes and
// renders it. The pixel size follows GDI's reading of a font height: a
// positive height is the cell (ascent plus descent), a negative one the em
// square.
#include "d3dx9/font/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "d3dx9/font/FontMatch.h"

namespace platform::d3dx9 {

// Owns one FreeType instance for one FontFace. Faces opened from it must be closed first, which
// ~FontFace does in its body, before its members are destroyed.
struct FontFace::Library {
    FT_Library handle = nullptr;
    ~Library() {
        if (handle != nullptr) {
            FT_Done_FreeType(handle);
        }
    }
};

// Tries the matched file, then the fallback font, on the same object. Success is told by the
// pointer alone: error may still hold the first attempt's message when the fallback loads.
std::unique_ptr<FontFace> FontFace::open(const FontRequest& request, std::string& error) {
    std::unique_ptr<FontFace> font(new FontFace());
    font->library = std::make_unique<Library>();
    if (FT_Init_FreeType(&font->library->handle) != 0) {
        error = "FreeType does not start";
        return nullptr;
    }
    FontMatch match;
    if (matchFont(request, match) && font->load(match.file, match.index, request, error)) {
        font->family = match.family;
        // An empty request accepts whatever was found; otherwise the family names must be equal
        // apart from case. createFont reports a substitute by this flag.
        font->matched = request.face.empty() || strcasecmp(match.family.c_str(), request.face.c_str()) == 0;
        return font;
    }
    FallbackFont fallback = fallbackFont();
    if (font->load(fallback.file, 0, request, error)) {
        font->family = fallback.family;
        return font;
    }
    return nullptr;
}

FontFace::~FontFace() {
    if (face != nullptr) {
        FT_Done_Face(static_cast<FT_Face>(face));
    }
}

bool FontFace::load(const std::string& path, int index, const FontRequest& request, std::string& error) {
    FT_Face loaded = nullptr;
    if (FT_New_Face(library->handle, path.c_str(), index, &loaded) != 0) {
        error = "cannot load font file " + path;
        return false;
    }
    // A first load that failed after opening its file leaves its face here, so the fallback's load
    // has to close it.
    if (face != nullptr) {
        FT_Done_Face(static_cast<FT_Face>(face));
    }
    face = loaded;
    file = path;
    if (!FT_IS_SCALABLE(loaded)) {
        error = path + " is not a scalable font";
        return false;
    }
    // Ascent and descent in font units give the em size for the cell height asked for.
    const double unitsAscent = loaded->ascender, unitsDescent = -double(loaded->descender);
    const double cell = std::max(1.0, unitsAscent + unitsDescent);
    const int height = request.height == 0 ? 16 : std::abs(request.height);
    // With 2048 units per em and a cell of 2288 units, height 20 gives an em of 17.9, rounded to
    // 18 below; height -20 gives 20 itself, and 0 gives 16.
    double em = request.height > 0 ? height * double(loaded->units_per_EM) / cell : height;
    em = std::clamp(em, 1.0, 1024.0);
    FT_UInt pixelWidth = 0;
    if (request.width != 0) {
        // GDI's width is the average character width, about half the em for Latin faces.
        pixelWidth = FT_UInt(std::clamp<uint32_t>(request.width * 2, 1, 2048));
    }
    // A pixel width of 0 makes FreeType use the height for both directions.
    if (FT_Set_Pixel_Sizes(loaded, pixelWidth, FT_UInt(std::lround(em))) != 0) {
        error = "cannot size font " + path;
        return false;
    }
    const FT_Size_Metrics& metrics = loaded->size->metrics;
    // FreeType counts in 1/64 pixel. Both values are rounded up so that no part of a row is lost:
    // 901 (14.08 pixels) gives 15. The descender is negative there and is stored as a positive
    // depth.
    ascender = int((metrics.ascender + 63) >> 6);
    descender = int((-metrics.descender + 63) >> 6);
    // Bold and italic are imitated where the face itself lacks the style; from weight 600 on,
    // outlines are thickened at each load.
    embolden = request.weight >= 600 && !(loaded->style_flags & FT_STYLE_FLAG_BOLD);
    if (request.italic && !(loaded->style_flags & FT_STYLE_FLAG_ITALIC)) {
        FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
        // The transform stays with the face, so later FT_Load_Char calls deliver slanted outlines
        // without further steps.
        FT_Set_Transform(loaded, &shear, nullptr);
    }
    // Measured last, because advance depends on the pixel size and on embolden. The minimum of 1
    // keeps the average above zero when x cannot be loaded.
    average = std::max(1, advance(U'x'));
    return true;
}

// Loads and thickens just as render does, so that measured and drawn widths agree. The result is
// rounded to the nearest pixel: 466 gives 7, 490 gives 8. A character that fails to load takes no
// room.
int FontFace::advance(char32_t character) {
    FT_Face f = static_cast<FT_Face>(face);
    if (FT_Load_Char(f, character, FT_LOAD_DEFAULT) != 0) {
        return 0;
    }
    if (embolden) {
        FT_GlyphSlot_Embolden(f->glyph);
    }
    return int((f->glyph->advance.x + 32) >> 6);
}

// The glyph slot belongs to the face and is overwritten by the next load, so the pixels are copied
// out here. On failure the caller's glyph is left untouched.
bool FontFace::render(char32_t character, GlyphBitmap& glyph) {
    FT_Face f = static_cast<FT_Face>(face);
    if (FT_Load_Char(f, character, FT_LOAD_DEFAULT) != 0) {
        return false;
    }
    if (embolden) {
        // Has to come before rendering, as it works on the outline.
        FT_GlyphSlot_Embolden(f->glyph);
    }
    if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return false;
    }
    const FT_Bitmap& bitmap = f->glyph->bitmap;
    glyph.width = bitmap.width;
    glyph.height = bitmap.rows;
    glyph.left = f->glyph->bitmap_left;
    glyph.top = f->glyph->bitmap_top;
    glyph.advance = int((f->glyph->advance.x + 32) >> 6);
    glyph.coverage.assign(size_t(glyph.width) * glyph.height, 0);
    for (uint32_t y = 0; y < glyph.height; ++y) {
        // FreeType's rows lie pitch bytes apart, which can be more than the width; the copy is
        // packed to exactly width bytes a row, one coverage byte per pixel.
        const uint8_t* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        std::copy_n(row, glyph.width, &glyph.coverage[size_t(y) * glyph.width]);
    }
    return true;
}

}  // namespace platform::d3dx9
