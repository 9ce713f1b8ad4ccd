// The work of the Direct3D 9 bench scenes that more than one bench draws:
// the plain-OpenGL comparisons here and the program built both ways
// (bench/wine), which includes it against mingw-w64's headers too, so it
// uses Win32 and Direct3D 9 names only.
#pragma once

#include <d3d9.h>
#include <windows.h>

namespace bench_scene {

const int kWidth = 640;
const int kHeight = 480;

// A textured vertex already on the screen: D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
const DWORD kScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The four corners of sprite i in frame f, moving a little every frame.
inline void writeSprite(ScreenVertex* out, int i, int frame) {
    const unsigned seed = unsigned(i) * 2654435761u;
    const float x = float((seed >> 8) % (kWidth - 16) + unsigned(frame * 3 + i) % 8),
                y = float((seed >> 20) % (kHeight - 16));
    const D3DCOLOR colour = 0x80000000u | (seed & 0xffffff);
    out[0] = {x, y, 0.5f, 1, colour, 0, 0};
    out[1] = {x + 12, y, 0.5f, 1, colour, 1, 0};
    out[2] = {x, y + 12, 0.5f, 1, colour, 0, 1};
    out[3] = {x + 12, y + 12, 0.5f, 1, colour, 1, 1};
}

// Unlit, unculled, no depth, alpha-blended, texture times diffuse in colour
// and alpha: the states of screen-space sprites.
inline void setBlendedSpriteStates(IDirect3DDevice9* device, IDirect3DTexture9* texture) {
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

struct PositionVertex {
    float x, y, z;
};

// A 12 x 12 pixel quad at the top-left in clip space; the shader constants move it.
const PositionVertex kCornerQuad[4] = {{-1, 1, 0.5f},
                                       {-1 + 24.0f / kWidth, 1, 0.5f},
                                       {-1, 1 - 24.0f / kHeight, 0.5f},
                                       {-1 + 24.0f / kWidth, 1 - 24.0f / kHeight, 0.5f}};

// Where shader draw i goes (offset) and its colour.
inline void drawConstants(int i, float offset[4], float colour[4]) {
    offset[0] = float(i % 40) * (2.0f / 40.0f);
    offset[1] = -float(i / 40 % 25) * (2.0f / 25.0f);
    offset[2] = offset[3] = 0.0f;
    colour[0] = float(i % 7) / 7.0f;
    colour[1] = float(i % 5) / 5.0f;
    colour[2] = float(i % 3) / 3.0f;
    colour[3] = 1.0f;
}

// `draws` corner quads, draw i with pair i % pairs and its own constants
// (offset in c0, colour in c1 of the vertex shader).
inline void drawSwitchingQuads(IDirect3DDevice9* device, IDirect3DVertexShader9* const* vertex,
                               IDirect3DPixelShader9* const* pixel, int pairs, int draws) {
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetFVF(D3DFVF_XYZ);
    for (int i = 0; i < draws; ++i) {
        float offset[4], colour[4];
        drawConstants(i, offset, colour);
        device->SetVertexShader(vertex[i % pairs]);
        device->SetPixelShader(pixel[i % pairs]);
        device->SetVertexShaderConstantF(0, offset, 1);
        device->SetVertexShaderConstantF(1, colour, 1);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kCornerQuad, sizeof(PositionVertex));
    }
}

}  // namespace bench_scene
