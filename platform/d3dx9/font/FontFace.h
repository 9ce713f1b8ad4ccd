// One font face at one pixel size, found through fontconfig and rendered by
// FreeType into 8-bit coverage bitmaps (platform-internal). When no face of
// that name is installed, the closest one fontconfig offers is used, and
// DejaVu Sans when fontconfig offers none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::d3dx9 {

struct FontRequest {
    std::string face;      // a family name ("Arial", "DejaVu Sans"); empty for the default face
    int height = 16;       // as GDI takes it: > 0 the cell height, < 0 the character (em) height, 0 a default
    uint32_t width = 0;    // average character width; 0 keeps the face's proportions
    uint32_t weight = 400; // 100 to 900, 400 regular, 700 bold
    bool italic = false;
};

struct GlyphBitmap {
    uint32_t width = 0;
    uint32_t height = 0;
    int left = 0;     // from the pen position to the bitmap's left edge
    int top = 0;      // from the baseline up to the bitmap's top row
    int advance = 0;  // pen movement in whole pixels
    std::vector<uint8_t> coverage;  // width * height, rows top-down
};

class FontFace {
public:
    // Null with a message when not even the fallback face loads.
    static std::unique_ptr<FontFace> open(const FontRequest& request, std::string& error);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // A glyph for the character; the face's missing-glyph box when it has none.
    bool render(char32_t character, GlyphBitmap& glyph);
    // The pen advance alone, without rendering.
    int advance(char32_t character);

    int ascent() const { return ascender; }
    int descent() const { return descender; }  // positive, below the baseline
    int lineHeight() const { return ascender + descender; }
    int averageWidth() const { return average; }
    const std::string& familyName() const { return family; }
    const std::string& fileName() const { return file; }
    bool matchedRequest() const { return matched; }

private:
    FontFace() = default;
    bool load(const std::string& path, int index, const FontRequest& request, std::string& error);

    struct Library;
    std::unique_ptr<Library> library;
    void* face = nullptr;  // FT_Face
    std::string family;
    std::string file;
    bool matched = false;
    bool embolden = false;
    int ascender = 0;
    int descender = 0;
    int average = 0;
};

}  // namespace platform::d3dx9
