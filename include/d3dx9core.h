// d3dx9core.h: sprites, fonts and rendering into surfaces. ID3DXSprite draws textured rectangles in
// screen space (or in object space through the device's transforms) batched
// into few draws; ID3DXFont draws text with DrawText's layout flags, its
// glyphs rendered by FreeType from the system's faces (found through
// fontconfig, DejaVu Sans when a face is missing) into textures of its own.
// Implemented by the platform library (platform/d3dx9/sprite and font).
#pragma once

#include "d3dx9.h"

// ---- Sprites ----

#define D3DXSPRITE_DONOTSAVESTATE (1 << 0)
#define D3DXSPRITE_DONOTMODIFY_RENDERSTATE (1 << 1)
#define D3DXSPRITE_OBJECTSPACE (1 << 2)
#define D3DXSPRITE_BILLBOARD (1 << 3)
#define D3DXSPRITE_ALPHABLEND (1 << 4)
#define D3DXSPRITE_SORT_TEXTURE (1 << 5)
#define D3DXSPRITE_SORT_DEPTH_FRONTTOBACK (1 << 6)
#define D3DXSPRITE_SORT_DEPTH_BACKTOFRONT (1 << 7)
#define D3DXSPRITE_DO_NOT_ADDREF_TEXTURE (1 << 8)

// Between Begin and End, Draw queues sprites; Flush (and End) draws them,
// consecutive sprites of one texture in one draw. Without DONOTSAVESTATE
// every state the sprite sets is put back at End. A sprite's corners are
// (corner - center + position) * transform; in screen space, in pixels with
// the texture's texels on the pixels they cover.
struct ID3DXSprite : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT GetTransform(D3DXMATRIX* transform) = 0;
    virtual HRESULT SetTransform(const D3DXMATRIX* transform) = 0;
    virtual HRESULT SetWorldViewRH(const D3DXMATRIX* world, const D3DXMATRIX* view) = 0;
    virtual HRESULT SetWorldViewLH(const D3DXMATRIX* world, const D3DXMATRIX* view) = 0;
    virtual HRESULT Begin(DWORD flags) = 0;
    virtual HRESULT Draw(IDirect3DTexture9* texture, const RECT* srcRect, const D3DXVECTOR3* center,
                         const D3DXVECTOR3* position, D3DCOLOR color) = 0;
    virtual HRESULT Flush() = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;

protected:
    ~ID3DXSprite() = default;
};
typedef ID3DXSprite* LPD3DXSPRITE;

TARVINE_PLATFORM_API HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);

// ---- Fonts: GDI's values as D3DXCreateFont takes them ----

#ifndef LF_FACESIZE
#define LF_FACESIZE 32
#endif
#ifndef FW_NORMAL
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900
#define FW_REGULAR FW_NORMAL
#endif
#ifndef DEFAULT_CHARSET
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define OUT_TT_ONLY_PRECIS 7
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE (0 << 4)
#define FF_ROMAN (1 << 4)
#define FF_SWISS (2 << 4)
#define FF_MODERN (3 << 4)
#define FF_SCRIPT (4 << 4)
#define FF_DECORATIVE (5 << 4)
#endif

// DrawText's format flags.
#ifndef DT_TOP
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_RTLREADING 0x00020000
#endif

struct D3DXFONT_DESCA {
    INT Height;  // > 0: the cell height; < 0: the character height; in pixels
    UINT Width;
    UINT Weight;
    UINT MipLevels;
    BOOL Italic;
    BYTE CharSet;
    BYTE OutputPrecision;
    BYTE Quality;
    BYTE PitchAndFamily;
    CHAR FaceName[LF_FACESIZE];
};
struct D3DXFONT_DESCW {
    INT Height;
    UINT Width;
    UINT Weight;
    UINT MipLevels;
    BOOL Italic;
    BYTE CharSet;
    BYTE OutputPrecision;
    BYTE Quality;
    BYTE PitchAndFamily;
    WCHAR FaceName[LF_FACESIZE];
};
#ifdef UNICODE
typedef D3DXFONT_DESCW D3DXFONT_DESC;
#else
typedef D3DXFONT_DESCA D3DXFONT_DESC;
#endif
typedef D3DXFONT_DESCA* LPD3DXFONT_DESCA;
typedef D3DXFONT_DESCW* LPD3DXFONT_DESCW;
typedef D3DXFONT_DESC* LPD3DXFONT_DESC;

// Windows declares the text metrics in wingdi.h.
#ifndef _WIN32
struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
#ifdef UNICODE
typedef TEXTMETRICW TEXTMETRIC;
#else
typedef TEXTMETRICA TEXTMETRIC;
#endif
#endif

// DrawText answers the height of the text drawn (with DT_VCENTER or
// DT_BOTTOM, from the rectangle's top to the text's bottom) and 0 when it
// fails; DT_CALCRECT draws nothing and sets the rectangle to the text's box.
// With a sprite the glyphs go into its batch (Begin/End are the caller's);
// without one the font draws through a sprite of its own. Text of the A
// forms is UTF-8 where it is valid UTF-8, else Windows-1252.
struct ID3DXFont : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT GetDescA(D3DXFONT_DESCA* desc) = 0;
    virtual HRESULT GetDescW(D3DXFONT_DESCW* desc) = 0;
    virtual BOOL GetTextMetricsA(TEXTMETRICA* metrics) = 0;
    virtual BOOL GetTextMetricsW(TEXTMETRICW* metrics) = 0;
    virtual HDC GetDC() = 0;  // null: there is no GDI here
    virtual HRESULT GetGlyphData(UINT glyph, IDirect3DTexture9** texture, RECT* blackBox, POINT* cellInc) = 0;
    virtual HRESULT PreloadCharacters(UINT first, UINT last) = 0;
    virtual HRESULT PreloadGlyphs(UINT first, UINT last) = 0;
    virtual HRESULT PreloadTextA(LPCSTR string, INT count) = 0;
    virtual HRESULT PreloadTextW(LPCWSTR string, INT count) = 0;
    virtual INT DrawTextA(ID3DXSprite* sprite, LPCSTR string, INT count, LPRECT rect, DWORD format,
                          D3DCOLOR color) = 0;
    virtual INT DrawTextW(ID3DXSprite* sprite, LPCWSTR string, INT count, LPRECT rect, DWORD format,
                          D3DCOLOR color) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;

    // The generic names: the W forms when UNICODE is defined, else the A
    // forms. Where the platform's headers map DrawText and GetTextMetrics to
    // their A or W forms by macro (Windows), those calls reach the members
    // already.
#ifdef UNICODE
    HRESULT GetDesc(D3DXFONT_DESCW* desc) { return GetDescW(desc); }
#ifndef GetTextMetrics
    BOOL GetTextMetrics(TEXTMETRICW* metrics) { return GetTextMetricsW(metrics); }
#endif
    HRESULT PreloadText(LPCWSTR string, INT count) { return PreloadTextW(string, count); }
#ifndef DrawText
    INT DrawText(ID3DXSprite* sprite, LPCWSTR string, INT count, LPRECT rect, DWORD format, D3DCOLOR color) {
        return DrawTextW(sprite, string, count, rect, format, color);
    }
#endif
#else
    HRESULT GetDesc(D3DXFONT_DESCA* desc) { return GetDescA(desc); }
#ifndef GetTextMetrics
    BOOL GetTextMetrics(TEXTMETRICA* metrics) { return GetTextMetricsA(metrics); }
#endif
    HRESULT PreloadText(LPCSTR string, INT count) { return PreloadTextA(string, count); }
#ifndef DrawText
    INT DrawText(ID3DXSprite* sprite, LPCSTR string, INT count, LPRECT rect, DWORD format, D3DCOLOR color) {
        return DrawTextA(sprite, string, count, rect, format, color);
    }
#endif
#endif

protected:
    ~ID3DXFont() = default;
};
typedef ID3DXFont* LPD3DXFONT;

TARVINE_PLATFORM_API HRESULT D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight,
                                            UINT mipLevels, BOOL italic, DWORD charSet, DWORD outputPrecision,
                                            DWORD quality, DWORD pitchAndFamily, LPCSTR faceName, ID3DXFont** font);
TARVINE_PLATFORM_API HRESULT D3DXCreateFontW(IDirect3DDevice9* device, INT height, UINT width, UINT weight,
                                            UINT mipLevels, BOOL italic, DWORD charSet, DWORD outputPrecision,
                                            DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName, ID3DXFont** font);
TARVINE_PLATFORM_API HRESULT D3DXCreateFontIndirectA(IDirect3DDevice9* device, const D3DXFONT_DESCA* desc,
                                                    ID3DXFont** font);
TARVINE_PLATFORM_API HRESULT D3DXCreateFontIndirectW(IDirect3DDevice9* device, const D3DXFONT_DESCW* desc,
                                                    ID3DXFont** font);

#define D3DXCreateFont TARVINE_GENERIC(D3DXCreateFont)
#define D3DXCreateFontIndirect TARVINE_GENERIC(D3DXCreateFontIndirect)

// ---- Rendering into a surface ----

struct D3DXRTS_DESC {
    UINT Width;
    UINT Height;
    D3DFORMAT Format;
    BOOL DepthStencil;
    D3DFORMAT DepthStencilFormat;
};
typedef D3DXRTS_DESC* LPD3DXRTS_DESC;

// BeginScene takes a surface of the size and format the object was made
// for (a render target, or any other surface, drawn through a render target
// of the object's own and copied at EndScene), keeps the device's render
// target 0, depth-stencil surface and viewport, sets the surface (with a
// depth-stencil surface of the object's own when it was made with one) and
// the viewport (null: the whole surface), and begins the device's scene.
// EndScene ends it, fills the smaller levels of the surface's texture with
// mipFilter (D3DX_FILTER_NONE: none), and puts back what BeginScene kept.
// OnLostDevice leaves a scene under way (what BeginScene kept goes back;
// the device's scene stays open) and lets go of the object's default-pool
// surfaces; OnResetDevice makes them again when next needed.
struct ID3DXRenderToSurface : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT GetDesc(D3DXRTS_DESC* desc) = 0;
    virtual HRESULT BeginScene(IDirect3DSurface9* surface, const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT EndScene(DWORD mipFilter) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;

protected:
    ~ID3DXRenderToSurface() = default;
};
typedef ID3DXRenderToSurface* LPD3DXRENDERTOSURFACE;

TARVINE_PLATFORM_API HRESULT D3DXCreateRenderToSurface(IDirect3DDevice9* device, UINT width, UINT height,
                                                      D3DFORMAT format, BOOL depthStencil,
                                                      D3DFORMAT depthStencilFormat,
                                                      ID3DXRenderToSurface** renderToSurface);
