/*
 * Draws text on a Direct3D 9 device from glyphs kept in an atlas, and creates the font objects
 * that do so. The creation calls bring their arguments to one ANSI description, open a face for it
 * and hand back a Font holding one reference. Text of either width becomes 32-bit characters and
 * is laid out with advances taken from the atlas; changed atlas pages are then copied to textures,
 * from which a sprite draws the glyphs. Layout has to come before that copy, since it is what asks
 * the atlas for the glyphs. The textures can be dropped between draws and are rebuilt from the
 * atlas.
 */
#include "d3dx9/font/Font.h"

#include <algorithm>
#include <cstring>

#include "d3dx9/common/Report.h"
#include "d3dx9/texture/ImageSource.h"

namespace platform::d3dx9 {

namespace {

// Pages hold about eight lines of eight glyphs.
uint32_t pageSizeFor(const FontFace& face) {
    // Doubles from 256 until eight line heights fit, stopping at 1024: a line height of 40 needs
    // 320 and gets 512, while one of 200 would need 1600 and gets 1024.
    uint32_t size = 256;
    while (size < 1024 && size < uint32_t(face.lineHeight()) * 8) {
        size *= 2;
    }
    return size;
}

std::u32string wide(const wchar_t* text, int count) {
    std::u32string out;
    if (text == nullptr) {
        return out;
    }
    // A negative count reads up to the terminator; otherwise exactly count characters are taken,
    // zeros included.
    const size_t n = count < 0 ? std::wcslen(text) : size_t(count);
    for (size_t i = 0; i < n; ++i) {
        out.push_back(char32_t(text[i]));
    }
    return out;
}

}  // namespace

// The atlas is built from *face, so face has to stay declared before atlas in the class: members
// are initialised in declaration order, whatever the order written here.
Font::Font(IDirect3DDevice9* device, std::unique_ptr<FontFace> fontFace, const D3DXFONT_DESCA& description)
    : device(device), face(std::move(fontFace)), atlas(*face, pageSizeFor(*face)), desc(description) {
    // Held until the destructor, so the device outlives the textures and the sprite made from it.
    device->AddRef();
    // Measuring goes through the atlas, so laying out a text also fetches the glyphs it will draw.
    // The lambda keeps this, which ties the metrics to one object: a copied Font would go on
    // measuring with the first one's atlas.
    metrics.advance = [this](char32_t c) { return atlas.glyph(c).advance; };
    metrics.ascent = face->ascent();
    metrics.lineHeight = face->lineHeight();
    metrics.averageWidth = face->averageWidth();
}

// Textures and sprite are let go before the device reference they depend on.
Font::~Font() {
    releaseTextures();
    device->Release();
}

HRESULT Font::QueryInterface(REFIID, void** object) {
    if (object != nullptr) {
        *object = nullptr;
    }
    return E_NOINTERFACE;
}

ULONG Font::Release() {
    // The count is kept in a local because the member is gone once the object has deleted itself.
    const ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

// The caller receives a reference of its own and has to release it.
HRESULT Font::GetDevice(IDirect3DDevice9** out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device->AddRef();
    *out = device;
    return D3D_OK;
}

HRESULT Font::GetDescA(D3DXFONT_DESCA* out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = desc;
    return D3D_OK;
}

HRESULT Font::GetDescW(D3DXFONT_DESCW* out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    out->Height = desc.Height, out->Width = desc.Width, out->Weight = desc.Weight, out->MipLevels = desc.MipLevels;
    out->Italic = desc.Italic, out->CharSet = desc.CharSet, out->OutputPrecision = desc.OutputPrecision;
    out->Quality = desc.Quality, out->PitchAndFamily = desc.PitchAndFamily;
    // The description is stored in its ANSI form, so the name is decoded at each call. The loop
    // stops after LF_FACESIZE - 1 characters, which leaves i on a free place for the terminator.
    const std::u32string name = decodeAnsi(desc.FaceName, -1);
    size_t i = 0;
    for (; i < name.size() && i + 1 < LF_FACESIZE; ++i) {
        out->FaceName[i] = WCHAR(name[i]);
    }
    out->FaceName[i] = 0;
    return D3D_OK;
}

// The record is zeroed first, so a field not set below reads 0. Both instantiations are made in
// this source, which is why the template's body need not be in the header.
template <typename Metrics>
BOOL Font::textMetrics(Metrics* out) {
    if (out == nullptr) {
        return FALSE;
    }
    *out = Metrics{};
    out->tmHeight = face->lineHeight();
    out->tmAscent = face->ascent();
    out->tmDescent = face->descent();
    out->tmAveCharWidth = face->averageWidth();
    // The wider of W and M serves as the maximum width. Asking the face instead of the atlas keeps
    // these two glyphs from being fetched into the pages just for measuring.
    out->tmMaxCharWidth = std::max(face->advance(U'W'), face->advance(U'M'));
    // A weight of 0 is reported as FW_NORMAL, the same reading createFont gives it when it opens
    // the face; GetDescA still returns the 0.
    out->tmWeight = LONG(desc.Weight == 0 ? FW_NORMAL : desc.Weight);
    out->tmDigitizedAspectX = out->tmDigitizedAspectY = 96;
    out->tmFirstChar = 32, out->tmLastChar = 255, out->tmDefaultChar = '?', out->tmBreakChar = ' ';
    out->tmItalic = desc.Italic ? 1 : 0;
    out->tmPitchAndFamily = desc.PitchAndFamily;
    out->tmCharSet = desc.CharSet;
    return TRUE;
}

BOOL Font::GetTextMetricsA(TEXTMETRICA* out) { return textMetrics(out); }

BOOL Font::GetTextMetricsW(TEXTMETRICW* out) { return textMetrics(out); }

HRESULT Font::GetGlyphData(UINT, IDirect3DTexture9** texture, RECT*, POINT*) {
    if (texture != nullptr) {
        *texture = nullptr;
    }
    return notOffered("ID3DXFont::GetGlyphData");
}

HRESULT Font::PreloadGlyphs(UINT, UINT) { return notOffered("ID3DXFont::PreloadGlyphs"); }

// Fetches all the glyphs first, so that one upload covers them. A texture that cannot be made and
// one that cannot be locked give the same error.
HRESULT Font::preload(const std::u32string& text) {
    for (char32_t c : text) {
        atlas.glyph(c);
    }
    return upload() ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
}

// A range with last below first succeeds without any work; 32 to 126 fetches 95 characters.
HRESULT Font::PreloadCharacters(UINT first, UINT last) {
    if (last < first) {
        return D3D_OK;
    }
    std::u32string text;
    for (UINT c = first; c <= std::min<UINT>(last, first + 0xffff); ++c) {  // no more than a plane at once
        text.push_back(char32_t(c));
    }
    return preload(text);
}

HRESULT Font::PreloadTextA(LPCSTR string, INT count) {
    return string == nullptr ? D3DERR_INVALIDCALL : preload(decodeAnsi(string, count));
}

HRESULT Font::PreloadTextW(LPCWSTR string, INT count) {
    return string == nullptr ? D3DERR_INVALIDCALL : preload(wide(string, count));
}

INT Font::DrawTextA(ID3DXSprite* sprite, LPCSTR string, INT count, LPRECT rect, DWORD format, D3DCOLOR color) {
    return string == nullptr ? 0 : draw(sprite, decodeAnsi(string, count), rect, format, color);
}

INT Font::DrawTextW(ID3DXSprite* sprite, LPCWSTR string, INT count, LPRECT rect, DWORD format, D3DCOLOR color) {
    return string == nullptr ? 0 : draw(sprite, wide(string, count), rect, format, color);
}

INT Font::draw(ID3DXSprite* sprite, const std::u32string& text, LPRECT rect, DWORD format, D3DCOLOR color) {
    RECT area = rect != nullptr ? *rect : RECT{0, 0, 0, 0};
    // Set before layout, so layoutText sees the flag as well as the clipping test further down.
    if (rect == nullptr) {
        format |= DT_NOCLIP;  // no rectangle: nothing to clip to
    }
    const TextBlock block = layoutText(text, area, format, metrics);
    // Measuring ends here: the rectangle is rewritten with the bounds of the text and no texture
    // or sprite is touched. Without a rectangle the result alone comes back.
    if (format & DT_CALCRECT) {
        if (rect != nullptr) {
            *rect = block.bounds;
        }
        return block.result;
    }
    if (block.glyphs.empty()) {
        return block.result;
    }
    // Comes after layout, which may have added glyphs to the atlas, and before the first Draw,
    // which needs a texture for each page index a glyph can carry.
    if (!upload()) {
        return 0;
    }
    // A sprite passed in is neither begun nor ended here; that stays with the caller. Without one,
    // the font makes its own on first use, keeps it for later draws and brackets the glyphs with
    // Begin and End.
    ID3DXSprite* drawing = sprite;
    if (drawing == nullptr) {
        if (ownSprite == nullptr && FAILED(D3DXCreateSprite(device, &ownSprite))) {
            return 0;
        }
        drawing = ownSprite;
        drawing->Begin(D3DXSPRITE_ALPHABLEND);
    }
    const bool clip = !(format & DT_NOCLIP);
    for (const PlacedGlyph& placed : block.glyphs) {
        const AtlasGlyph& g = atlas.glyph(placed.character);
        // A glyph without pixels, such as a space, has done its work in the layout.
        if (g.width == 0) {
            continue;
        }
        LONG x0 = placed.x + g.left, y0 = placed.baseline - g.top;
        RECT source{LONG(g.x), LONG(g.y), LONG(g.x + g.width), LONG(g.y + g.height)};
        if (clip) {  // cut the glyph to the rectangle, texels and position alike
            // Each cut is how far the glyph sticks out on that side, or 0. With area.left 10, x0 7
            // and width 8, cutLeft is 3: the source starts three texels later and x0 becomes 10,
            // so the visible part stays where it was. A glyph wholly outside ends with an empty
            // source and is skipped.
            const LONG cutLeft = std::max<LONG>(0, area.left - x0), cutTop = std::max<LONG>(0, area.top - y0);
            const LONG cutRight = std::max<LONG>(0, x0 + LONG(g.width) - area.right);
            const LONG cutBottom = std::max<LONG>(0, y0 + LONG(g.height) - area.bottom);
            source.left += cutLeft, source.top += cutTop, source.right -= cutRight, source.bottom -= cutBottom;
            if (source.left >= source.right || source.top >= source.bottom) {
                continue;
            }
            x0 += cutLeft, y0 += cutTop;
        }
        const D3DXVECTOR3 position(float(x0), float(y0), 0.0f);
        drawing->Draw(pages[g.page], &source, nullptr, &position, color);
    }
    if (drawing == ownSprite) {
        ownSprite->End();
    }
    return block.result;
}

// Texture i mirrors atlas page i, so textures are added in page order. After a failure the
// finished ones stay, and the next call carries on with the rest.
bool Font::upload() {
    std::vector<AtlasPage>& atlasPages = atlas.pages();
    const uint32_t size = atlas.pageSize();
    for (size_t i = 0; i < atlasPages.size(); ++i) {
        if (i >= pages.size()) {
            IDirect3DTexture9* texture = nullptr;
            if (FAILED(device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr))) {
                return false;
            }
            pages.push_back(texture);
            // A new texture has no contents yet, while its page may have been marked as copied for
            // an earlier texture. Without this, text would be missing after OnLostDevice.
            atlasPages[i].dirty = true;
        }
        if (!atlasPages[i].dirty) {
            continue;
        }
        D3DLOCKED_RECT locked{};
        if (FAILED(pages[i]->LockRect(0, &locked, nullptr, 0))) {
            return false;
        }
        for (uint32_t y = 0; y < size; ++y) {
            // Rows are stepped by the locked pitch, which may be larger than size * 4.
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * size_t(locked.Pitch));
            const uint8_t* coverage = &atlasPages[i].coverage[size_t(y) * size];
            for (uint32_t x = 0; x < size; ++x) {
                // White with the coverage as alpha, so the draw colour tints the glyph: coverage
                // 0x80 becomes 0x80ffffff.
                row[x] = uint32_t(coverage[x]) << 24 | 0x00ffffff;
            }
        }
        pages[i]->UnlockRect(0);
        // Cleared after the copy, so a page whose lock failed is tried again next time.
        atlasPages[i].dirty = false;
    }
    return true;
}

// Leaves an empty list and a null sprite, so a second call does nothing and the next draw builds
// both again.
void Font::releaseTextures() {
    for (IDirect3DTexture9* page : pages) {
        page->Release();
    }
    pages.clear();
    if (ownSprite != nullptr) {
        ownSprite->Release();
        ownSprite = nullptr;
    }
}

HRESULT Font::OnLostDevice() {
    releaseTextures();  // made again, and filled from the atlas, at the next draw
    return D3D_OK;
}

}  // namespace platform::d3dx9

using namespace platform::d3dx9;

namespace {

HRESULT createFont(const char* call, IDirect3DDevice9* device, const D3DXFONT_DESCA& desc, ID3DXFont** font) {
    // Cleared before any check, so a failed creation leaves the caller with null.
    if (font != nullptr) {
        *font = nullptr;
    }
    if (device == nullptr || font == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    FontRequest request;
    // The length is bounded because a name may fill the array without a terminator.
    request.face.assign(desc.FaceName, strnlen(desc.FaceName, LF_FACESIZE));
    request.height = desc.Height;
    request.width = desc.Width;
    request.weight = desc.Weight == 0 ? FW_NORMAL : desc.Weight;
    request.italic = desc.Italic != FALSE;
    std::string error;
    std::unique_ptr<FontFace> face = FontFace::open(request, error);
    if (!face) {
        return reportFailure(call, E_FAIL, error);
    }
    // A substitute face is reported but is no failure: the font is still created and D3D_OK
    // returned.
    if (!face->matchedRequest()) {
        reportFailure(call, D3D_OK, "no face \"" + request.face + "\" here: drawing with " + face->familyName());
    }
    *font = new Font(device, std::move(face), desc);
    return D3D_OK;
}

D3DXFONT_DESCA describe(INT height, UINT width, UINT weight, UINT mipLevels, BOOL italic, DWORD charSet,
                        DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily, const std::string& name) {
    D3DXFONT_DESCA desc{height, width, weight, mipLevels, italic, BYTE(charSet), BYTE(outputPrecision),
                        BYTE(quality), BYTE(pitchAndFamily), {}};
    // The array starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so a longer name is
    // cut and still terminated.
    std::strncpy(desc.FaceName, name.c_str(), LF_FACESIZE - 1);
    return desc;
}

}  // namespace

TARVINE_PLATFORM_API HRESULT D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight,
                                            UINT mipLevels, BOOL italic, DWORD charSet, DWORD outputPrecision,
                                            DWORD quality, DWORD pitchAndFamily, LPCSTR faceName, ID3DXFont** font) {
    return createFont("D3DXCreateFontA", device,
                      describe(height, width, weight, mipLevels, italic, charSet, outputPrecision, quality,
                               pitchAndFamily, faceName ? faceName : ""),
                      font);
}

TARVINE_PLATFORM_API HRESULT D3DXCreateFontW(IDirect3DDevice9* device, INT height, UINT width, UINT weight,
                                            UINT mipLevels, BOOL italic, DWORD charSet, DWORD outputPrecision,
                                            DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName, ID3DXFont** font) {
    return createFont("D3DXCreateFontW", device,
                      describe(height, width, weight, mipLevels, italic, charSet, outputPrecision, quality,
                               pitchAndFamily, narrowName(faceName)),
                      font);
}

TARVINE_PLATFORM_API HRESULT D3DXCreateFontIndirectA(IDirect3DDevice9* device, const D3DXFONT_DESCA* desc,
                                                    ID3DXFont** font) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    D3DXFONT_DESCA copy = *desc;
    // The caller's array may be full; GetDescW later decodes the stored name with a count of -1
    // and so relies on a terminator.
    copy.FaceName[LF_FACESIZE - 1] = 0;
    return createFont("D3DXCreateFontIndirectA", device, copy, font);
}

TARVINE_PLATFORM_API HRESULT D3DXCreateFontIndirectW(IDirect3DDevice9* device, const D3DXFONT_DESCW* desc,
                                                    ID3DXFont** font) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // One element longer than the description's name and zeroed, so even a full name is terminated
    // when narrowName reads it.
    WCHAR name[LF_FACESIZE + 1] = {};
    std::copy_n(desc->FaceName, LF_FACESIZE, name);
    return createFont("D3DXCreateFontIndirectW", device,
                      describe(desc->Height, desc->Width, desc->Weight, desc->MipLevels, desc->Italic, desc->CharSet,
                               desc->OutputPrecision, desc->Quality, desc->PitchAndFamily, narrowName(name)),
                      font);
}
