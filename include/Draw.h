// Draw: small drawing helpers over the Direct3D 9 device that the effect
// modules share: colours, the two vertex layouts, screen quads, blend modes
// and the data paths of textures.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "KernelInterface.h"
#include "d3d9.h"

namespace tarvine::fx {

constexpr float degrees = 0.017453292f;

// ---- Colours: 32-bit ARGB as Direct3D 9 takes them ----

constexpr uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

inline uint32_t toChannel(float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// "#RRGGBB" or "#AARRGGBB" (the '#' may be left out) as ARGB; nothing for other text.
inline std::optional<uint32_t> colourOf(const std::string& text) {
    std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    uint32_t value = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
    return digits.size() == 6 ? (0xFF000000u | value) : value;
}

// The colour of the text, or fallback when it is none.
inline uint32_t parseColour(const std::string& text, uint32_t fallback) { return colourOf(text).value_or(fallback); }

// The colour with its alpha multiplied by a factor in 0..1.
inline uint32_t withAlpha(uint32_t colour, float factor) {
    uint32_t a = static_cast<uint32_t>(static_cast<float>(colour >> 24) * std::clamp(factor, 0.0f, 1.0f) + 0.5f);
    return (colour & 0x00FFFFFFu) | (a << 24);
}

inline uint32_t mix(uint32_t from, uint32_t to, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float a = static_cast<float>((from >> shift) & 0xFF);
        float b = static_cast<float>((to >> shift) & 0xFF);
        out |= static_cast<uint32_t>(a + (b - a) * std::clamp(t, 0.0f, 1.0f) + 0.5f) << shift;
    }
    return out;
}

// ---- Vertices ----

// Already transformed: pixel coordinates, depth 0..1, rhw 1.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
constexpr DWORD screenVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// World space, transformed by the device's world, view and projection.
struct WorldVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
constexpr DWORD worldVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// ---- Blend modes ----

enum class Blend { Opaque, Alpha, Add, Multiply, Lighten };

// "alpha" (the default), "add", "multiply", "lighten" (the brighter of the
// two, channel by channel) or "opaque".
inline Blend parseBlend(const std::string& name) {
    if (name == "add") return Blend::Add;
    if (name == "lighten") return Blend::Lighten;
    if (name == "multiply") return Blend::Multiply;
    if (name == "opaque" || name == "none") return Blend::Opaque;
    return Blend::Alpha;
}

inline void setBlend(IDirect3DDevice9* device, Blend blend) {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend == Blend::Opaque ? FALSE : TRUE);
    device->SetRenderState(D3DRS_BLENDOP, blend == Blend::Lighten ? D3DBLENDOP_MAX : D3DBLENDOP_ADD);
    switch (blend) {
    case Blend::Opaque:
        break;
    case Blend::Alpha:
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        break;
    case Blend::Add:
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        break;
    case Blend::Multiply:
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        break;
    case Blend::Lighten:   // the factors do not take part in a maximum
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        break;
    }
}

// The state every 2D layer starts from: no depth, no culling, no lighting,
// texture colour times vertex colour (or the vertex colour alone without a
// texture), bilinear filtering, clamped addressing.
inline void begin2D(IDirect3DDevice9* device, IDirect3DTexture9* texture) {
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTexture(0, texture);
    DWORD op = texture != nullptr ? D3DTOP_MODULATE : D3DTOP_SELECTARG2;
    device->SetTextureStageState(0, D3DTSS_COLOROP, op);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, op);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetFVF(screenVertexFormat);
}

// A quad of pixel corners (x0, y0) to (x1, y1), shifted by half a pixel so
// texels land on pixels as Direct3D 9's pixel centres want; colours per
// corner: top left, top right, bottom left, bottom right.
inline void drawQuad(IDirect3DDevice9* device, float x0, float y0, float x1, float y1, uint32_t topLeft,
                     uint32_t topRight, uint32_t bottomLeft, uint32_t bottomRight, float u0 = 0, float v0 = 0,
                     float u1 = 1, float v1 = 1) {
    const ScreenVertex quad[4] = {
        {x0 - 0.5f, y0 - 0.5f, 0, 1, topLeft, u0, v0},
        {x1 - 0.5f, y0 - 0.5f, 0, 1, topRight, u1, v0},
        {x0 - 0.5f, y1 - 0.5f, 0, 1, bottomLeft, u0, v1},
        {x1 - 0.5f, y1 - 0.5f, 0, 1, bottomRight, u1, v1},
    };
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
}

inline void drawQuad(IDirect3DDevice9* device, float x0, float y0, float x1, float y1, uint32_t colour) {
    drawQuad(device, x0, y0, x1, y1, colour, colour, colour, colour);
}

// A quad centred on (cx, cy) with half sizes (hx, hy), turned by angle radians.
inline void drawTurnedQuad(IDirect3DDevice9* device, float cx, float cy, float hx, float hy, float angle,
                           uint32_t colour) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    auto corner = [&](float dx, float dy, float u, float v) {
        return ScreenVertex{cx + dx * c - dy * s - 0.5f, cy + dx * s + dy * c - 0.5f, 0, 1, colour, u, v};
    };
    const ScreenVertex quad[4] = {corner(-hx, -hy, 0, 0), corner(hx, -hy, 1, 0), corner(-hx, hy, 0, 1),
                                  corner(hx, hy, 1, 1)};
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
}

// ---- Data paths ----

// A bare texture name (emblem.png) is looked up in data/textures/; a name
// with a folder in it is taken from the run folder as it stands.
inline std::string texturePath(const std::string& name) {
    return name.find('/') == std::string::npos ? "data/textures/" + name : name;
}

// The Direct3D texture of a kernel's texture record, or null.
inline IDirect3DTexture9* deviceTexture(const Texture* texture) {
    return texture != nullptr ? texture->texture : nullptr;
}

// The Direct3D texture of a texture name, loaded once by the kernel; null
// when the name is empty or the file does not decode.
inline IDirect3DTexture9* loadTexture(KernelInterface* kernel, const std::string& name) {
    if (name.empty()) return nullptr;
    return deviceTexture(kernel->loadTexture(texturePath(name).c_str()));
}

// A texture an effect makes for itself on the device and gives back when it
// goes (in deinit) or makes another: 32-bit ARGB, dynamic with a full mip
// chain or a render target of one level, as the kernel's createTexture
// makes them. A kernel texture stays in the kernel's store until the run
// ends, so one made in init would pile up each time a reload or a rebuilt
// module makes the effect again.
class OwnTexture {
public:
    OwnTexture() = default;
    OwnTexture(const OwnTexture&) = delete;
    OwnTexture& operator=(const OwnTexture&) = delete;
    ~OwnTexture() { release(); }

    // The new texture (the old one released first), or null when the device refuses it.
    IDirect3DTexture9* make(IDirect3DDevice9* device, int width, int height, bool renderTarget) {
        release();
        if (device == nullptr || width <= 0 || height <= 0) return nullptr;
        if (FAILED(device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), renderTarget ? 1 : 0,
                                         renderTarget ? D3DUSAGE_RENDERTARGET : D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8,
                                         D3DPOOL_DEFAULT, &texture, nullptr))) {
            texture = nullptr;
        }
        return texture;
    }
    void release() {
        if (texture != nullptr) texture->Release();
        texture = nullptr;
    }

private:
    IDirect3DTexture9* texture = nullptr;
};

// Texture size from its top level; 0 x 0 for none.
inline void textureSize(IDirect3DTexture9* texture, float& width, float& height) {
    width = height = 0;
    D3DSURFACE_DESC desc;
    if (texture != nullptr && SUCCEEDED(texture->GetLevelDesc(0, &desc))) {
        width = static_cast<float>(desc.Width);
        height = static_cast<float>(desc.Height);
    }
}

}  // namespace tarvine::fx
