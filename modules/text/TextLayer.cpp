// fx/text.dll, effect class "text": lines of text in a bitmap font from
// data/fonts/ (format: include/BitmapFont.h). The module teaches the
// kernel to load ".font" files (a ResourceLoader), so any module can load a
// font with loadResource. Text types itself in and fades when the effect is
// switched on, and can ride a sine wave.
#include <memory>
#include <string>
#include <vector>

#include "BitmapFont.h"
#include "Draw.h"
#include "EffectKit.h"

namespace {

using namespace tarvine::fx;

// ---- The ".font" loader ----

class FontResource;
// Fonts this module's loader made: loadResource may hand back another
// module's resource for the same extension, which is never taken for a font.
std::vector<const Resource*> fontsMade;

class FontResource : public Resource {
public:
    // The constructor and destructor keep fontsMade equal to the fonts now alive, which is what
    // lets loadFont recognise one by its pointer.
    FontResource() { fontsMade.push_back(this); }
    ~FontResource() override { std::erase(fontsMade, this); }
    // Reads the whole stream from its start and hands it to the font's parser; 0 means loaded, -1
    // that the parser refused the bytes.
    int32_t load(Stream* stream) override {
        std::vector<uint8_t> bytes(stream->size());
        stream->seek(0, 0);
        stream->read(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return font.parse(bytes.data(), bytes.size()) ? 0 : -1;
    }
    BitmapFont font;
};

class FontLoader : public ResourceLoader {
public:
    const char* getExtension() override { return "font"; }
    // Decides by the first four bytes, not by the file's name. A stream shorter than that is
    // refused before reading, and the position is put back to the start afterwards.
    int32_t canLoad(Stream* stream) override {
        char magic[4] = {};
        if (stream->size() < 4) return 0;
        stream->seek(0, 0);
        stream->read(magic, 4);
        stream->seek(0, 0);
        return std::memcmp(magic, "TVF1", 4) == 0 ? 1 : 0;
    }
    // With nothrow, running out of memory gives a null pointer instead of an exception passing
    // into the kernel.
    Resource* createResource() override { return new (std::nothrow) FontResource; }
};
FontLoader fontLoader;

// ---- The effect ----

TextParameter font("font", "font file in data/fonts/", "demo.font", 255);
TextParameter text("text", "what to write; '|' starts a new line", "", 1023);
FloatParameter x("x", "anchor, 0 left edge to 1 right edge", -10.0f, 10.0f, 0.5f);
FloatParameter y("y", "top of the first line, 0 top edge to 1 bottom edge", -10.0f, 10.0f, 0.5f);
FloatParameter size("size", "line height, screen heights", 0.005f, 2.0f, 0.06f);
TextParameter align("align", "left, centre or right of the anchor", "centre", 16);
TextParameter colour("colour", "colour of the letters", "#FFFFFF", 9);
SwitchParameter shadow("shadow", "draw a dark copy below and to the right", 1);
FloatParameter reveal("reveal", "characters typed a second after switching on, 0 all at once", 0.0f, 1000.0f, 0.0f);
FloatParameter fade("fade", "seconds to fade in after switching on", 0.0f, 60.0f, 0.0f);
FloatParameter wave("wave", "height of a sine wave through the letters, in line heights", 0.0f, 10.0f, 0.0f);
FloatParameter since("since", "demo time the text appeared (the script driver sets it from the timeline); -1: when first drawn",
                     -1.0f, 1e7f, -1.0f);
const ParameterList parameters = {&font, &text, &x, &y, &size, &align, &colour, &shadow, &reveal, &fade, &wave, &since};
// Indices into parameters, in the same order; a new parameter goes into the same place in both.
enum { Font, Text_, X, Y, Size, Align, Colour, Shadow, Reveal, Fade, Wave, Since };

class TextLayer : public KitEffect {
public:
    using KitEffect::KitEffect;

    void init() override { loadFont(); }
    void deinit() override {
        atlasTexture.release();
        atlas = nullptr;
    }

    // The typing and the fade are a function of the demo time since the text
    // appeared, so a frame looks the same reached by playing or by a jump.
    // Without a driver's `since`, the text appears when it is first drawn, and
    // again after a frame in which it was not updated while the clock ran on.
    void update(float step) override {
        float now = kernel->getTime();
        if (values.changes(Font) != fontSettings) loadFont();   // another font between frames
        if (values.number(Since) >= 0.0f) {
            // The timeline's time wins over the first-drawn rule, so a jump into the middle of a
            // text finds it already typed and faded that far.
            appeared = values.number(Since);
        } else if (!running || now - lastTime > 0.25f + std::max(step, 0.0f) * 0.01f) {
            appeared = now;
        }
        running = true;
        lastTime = now;
        // A clock that stands before the appearance gives 0 rather than a negative time, which
        // render could not turn into a character count.
        shownFor = std::max(0.0f, now - appeared);
    }

private:
    void loadFont() {
        // Noted before loading, so that a font that fails is tried and logged once for a change of
        // the setting, not at each update.
        fontSettings = values.changes(Font);
        // Cleared first, so the early returns below leave nothing to draw. A non-null atlas
        // therefore means that resource holds a font, which render relies on.
        atlas = nullptr;
        Resource* loaded = kernel->loadResource(values.text(Font).c_str());
        // The pointer is looked up before the cast below, because static_cast does not check the
        // type and another module's resource has a different layout.
        if (loaded != nullptr && std::find(fontsMade.begin(), fontsMade.end(), loaded) == fontsMade.end()) {
            delete loaded;
            loaded = nullptr;
        }
        // Takes ownership of the new font and destroys the previous one; null is accepted and
        // leaves no font.
        resource.reset(static_cast<FontResource*>(loaded));
        if (resource == nullptr) {
            kernel->log("text: no font %s", values.text(Font).c_str());
            return;
        }
        const BitmapFont& f = resource->font;
        atlas = atlasTexture.make(kernel->getDevice(), static_cast<int>(f.atlasWidth), static_cast<int>(f.atlasHeight), false);
        D3DLOCKED_RECT locked;
        if (atlas == nullptr || FAILED(atlas->LockRect(0, &locked, nullptr, 0))) {
            atlas = nullptr;
            return;
        }
        for (uint32_t row = 0; row < f.atlasHeight; ++row) {
            auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch);
            for (uint32_t column = 0; column < f.atlasWidth; ++column) {
                // Coverage goes into alpha over white, so 128 becomes 0x80FFFFFF and the colour is
                // left to the vertices.
                out[column] = (static_cast<uint32_t>(f.coverage[row * f.atlasWidth + column]) << 24) | 0xFFFFFFu;
            }
        }
        atlas->UnlockRect(0);
    }

public:
    void render() override {
        IDirect3DDevice9* device = kernel->getDevice();
        if (device == nullptr || atlas == nullptr) return;
        const BitmapFont& f = resource->font;
        // Screen pixels for one font pixel: size 0.06 on a screen 1080 high with a line height of
        // 32 gives 64.8 / 32, about 2. The lower bound of 1 avoids dividing by zero.
        float scale = values.number(Size) * kernel->getHeight() / static_cast<float>(std::max(f.lineHeight, 1u));
        float fadeIn = values.number(Fade) > 0.0f ? shownFor / values.number(Fade) : 1.0f;
        uint32_t ink = withAlpha(parseColour(values.text(Colour), 0xFFFFFFFFu), fadeIn);
        // At 20 characters a second, 0.26 s shows 5, the fraction being dropped; npos stands for
        // no limit.
        size_t visible = values.number(Reveal) > 0.0f ? static_cast<size_t>(shownFor * values.number(Reveal))
                                                      : std::string::npos;
        layout(f, scale, visible);
        begin2D(device, atlas);
        setBlend(device, Blend::Alpha);
        // Drawn first so that the letters cover it. Its alpha is 0.7 of the ink's, so it fades in
        // with them, and it is moved by half a font pixel.
        if (values.flag(Shadow)) draw(device, withAlpha(0xFF000000u, (ink >> 24) / 255.0f * 0.7f), scale * 0.5f);
        draw(device, ink, 0.0f);
    }

private:
    struct Placed {
        float x0, y0, x1, y1;
        // Points into the current font, so placed is good just until the font changes; render runs
        // layout again before it draws.
        const Glyph* glyph;
    };

    // Places the glyphs of every line (at most `visible` characters in all).
    void layout(const BitmapFont& f, float scale, size_t visible) {
        placed.clear();
        const std::string& all = values.text(Text_);
        std::string alignment = values.text(Align);
        float penY = values.number(Y) * kernel->getHeight();
        float line = static_cast<float>(f.lineHeight) * scale;
        size_t shown = 0;
        // The bound includes the end of the string, so a trailing '|' still makes an empty last
        // row; start then passes the size and the loop ends.
        for (size_t start = 0; start <= all.size(); ) {
            size_t stop = std::min(all.find('|', start), all.size());
            std::string row = all.substr(start, stop - start);
            // Measures the whole row, with the letters not yet typed, so a centred or
            // right-aligned line stays put while it types itself in.
            float width = static_cast<float>(f.measure(row.c_str())) * scale;
            float penX = values.number(X) * kernel->getWidth();
            if (alignment == "centre" || alignment == "center") penX -= width * 0.5f;
            if (alignment == "right") penX -= width;
            for (char c : row) {
                // The count runs on across rows; spaces count, the '|' does not. Reaching the
                // limit ends the layout of the later rows too.
                if (shown++ >= visible) return;
                // The cast keeps bytes above 127 from becoming negative indices where char is
                // signed.
                const Glyph& g = f.glyphs[static_cast<uint8_t>(c)];
                // The phase follows the pen's position, one wave in about 314 pixels, and the demo
                // clock, one swing in about 1.6 s.
                float bob = values.number(Wave) * line * std::sin(penX * 0.02f + kernel->getTime() * 4.0f);
                float gx = std::floor(penX + g.offsetX * scale);
                float gy = std::floor(penY + g.offsetY * scale + bob);
                // A missing or zero-width glyph gets no quad, but the pen still moves on by its
                // advance.
                if (g.present && g.width > 0) placed.push_back({gx, gy, gx + g.width * scale, gy + g.height * scale, &g});
                penX += g.advance * scale;
            }
            penY += line;
            start = stop + 1;
        }
    }

    void draw(IDirect3DDevice9* device, uint32_t ink, float offset) {
        const BitmapFont& f = resource->font;
        float w = static_cast<float>(f.atlasWidth);
        float h = static_cast<float>(f.atlasHeight);
        vertices.clear();
        for (const Placed& p : placed) {
            float u0 = p.glyph->x / w, v0 = p.glyph->y / h;
            float u1 = (p.glyph->x + p.glyph->width) / w, v1 = (p.glyph->y + p.glyph->height) / h;
            // Direct3D 9 puts pixel centres at whole coordinates, so the half pixel taken off
            // lines texels up with pixels.
            float x0 = p.x0 + offset - 0.5f, y0 = p.y0 + offset - 0.5f, x1 = p.x1 + offset - 0.5f,
                  y1 = p.y1 + offset - 0.5f;
            ScreenVertex a{x0, y0, 0, 1, ink, u0, v0}, b{x1, y0, 0, 1, ink, u1, v0};
            ScreenVertex c{x0, y1, 0, 1, ink, u0, v1}, d{x1, y1, 0, 1, ink, u1, v1};
            vertices.insert(vertices.end(), {a, b, c, b, d, c});
        }
        // Text still untyped, empty or made of blanks leaves no triangles, and the draw call needs
        // at least one.
        if (vertices.empty()) return;
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), vertices.data(),
                                sizeof(ScreenVertex));
    }

    std::unique_ptr<FontResource> resource;
    OwnTexture atlasTexture;
    IDirect3DTexture9* atlas = nullptr;
    std::vector<Placed> placed;
    std::vector<ScreenVertex> vertices;
    uint32_t fontSettings = 0;   // values.changes(Font) when the font was loaded
    bool running = false;
    float lastTime = 0.0f;
    float appeared = 0.0f;
    float shownFor = 0.0f;
};

KitClass<TextLayer> textClass("text", "lines of text in a bitmap font", parameters);

}  // namespace

TARVINE_EXPORT void loadModule(KernelInterface* kernel) {
    // Registered along with the class, so that the kernel knows the format by the time an effect's
    // init asks for its font.
    kernel->registerLoader(&fontLoader);
    kernel->addEffectClass(&textClass);
}
