// ID3DXFont (platform-internal): a FreeType face, its glyphs packed into
// atlas pages held as A8R8G8B8 textures (white, coverage in alpha), text laid
// out by layoutText and drawn glyph by glyph through a sprite.
#pragma once

#include <memory>
#include <vector>

#include "d3dx9.h"
#include "d3dx9/font/FontFace.h"
#include "d3dx9/font/GlyphAtlas.h"
#include "d3dx9/font/TextLayout.h"

namespace platform::d3dx9 {

class Font final : public ID3DXFont {
public:
    Font(IDirect3DDevice9* device, std::unique_ptr<FontFace> face, const D3DXFONT_DESCA& desc);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++references; }
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetDescA(D3DXFONT_DESCA* desc) override;
    HRESULT GetDescW(D3DXFONT_DESCW* desc) override;
    BOOL GetTextMetricsA(TEXTMETRICA* metrics) override;
    BOOL GetTextMetricsW(TEXTMETRICW* metrics) override;
    HDC GetDC() override { return nullptr; }
    HRESULT GetGlyphData(UINT glyph, IDirect3DTexture9** texture, RECT* blackBox, POINT* cellInc) override;
    HRESULT PreloadCharacters(UINT first, UINT last) override;
    HRESULT PreloadGlyphs(UINT first, UINT last) override;
    HRESULT PreloadTextA(LPCSTR string, INT count) override;
    HRESULT PreloadTextW(LPCWSTR string, INT count) override;
    INT DrawTextA(ID3DXSprite* sprite, LPCSTR string, INT count, LPRECT rect, DWORD format,
                  D3DCOLOR color) override;
    INT DrawTextW(ID3DXSprite* sprite, LPCWSTR string, INT count, LPRECT rect, DWORD format,
                  D3DCOLOR color) override;
    HRESULT OnLostDevice() override;
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    // GetTextMetricsA and W: the same figures in either record.
    template <typename Metrics>
    BOOL textMetrics(Metrics* out);
    ~Font();

    INT draw(ID3DXSprite* sprite, const std::u32string& text, LPRECT rect, DWORD format, D3DCOLOR color);
    HRESULT preload(const std::u32string& text);
    // Brings the page textures up to date with the atlas.
    bool upload();
    void releaseTextures();

    ULONG references = 1;
    IDirect3DDevice9* device;
    std::unique_ptr<FontFace> face;
    GlyphAtlas atlas;
    D3DXFONT_DESCA desc;
    TextMetrics metrics;
    std::vector<IDirect3DTexture9*> pages;
    ID3DXSprite* ownSprite = nullptr;
};

}  // namespace platform::d3dx9
