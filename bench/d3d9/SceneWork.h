// The work of the Direct3D 9 bench scenes that more than one bench draws:
// the plain-OpenGL comparisons here and the program built both ways
// (bench/wine), which includes it against mingw-w64's headers too, so it
// uses Win32 and Direct3D 9 names only.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <cmath>
#include <cstring>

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

// A static mesh of a million triangles: a grid of 1000 x 500 cells over
// [-1, 1]^2 at z 0.5, two triangles a cell, 32-bit indices.
const int kMeshColumns = 1000;
const int kMeshRows = 500;
const UINT kMeshVertices = (kMeshColumns + 1) * (kMeshRows + 1);
const UINT kMeshTriangles = kMeshColumns * kMeshRows * 2;

// The colour of the grid's vertex at column, row.
inline D3DCOLOR meshColour(int column, int row) {
    return 0xff000000u | (DWORD(column * 255 / kMeshColumns) << 16) | (DWORD(row * 255 / kMeshRows) << 8) | 0x40;
}

inline void writeMeshIndices(unsigned* out) {
    for (unsigned row = 0; row < unsigned(kMeshRows); ++row) {
        for (unsigned column = 0; column < unsigned(kMeshColumns); ++column) {
            const unsigned corner = row * (kMeshColumns + 1) + column;
            const unsigned six[6] = {corner, corner + 1, corner + kMeshColumns + 1, corner + kMeshColumns + 1,
                                     corner + 1, corner + kMeshColumns + 2};
            for (unsigned index : six) {
                *out++ = index;
            }
        }
    }
}

// The lit mesh: its normals lean in waves, so the light varies over it.
struct LitMeshVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR colour;
};
const DWORD kLitMeshFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

inline void writeLitMesh(LitMeshVertex* out) {
    for (int row = 0; row <= kMeshRows; ++row) {
        for (int column = 0; column <= kMeshColumns; ++column) {
            const float nx = 0.5f * std::sin(float(column) * 0.05f), ny = 0.5f * std::cos(float(row) * 0.07f);
            const float length = std::sqrt(nx * nx + ny * ny + 1.0f);
            *out++ = {float(column) * 2.0f / kMeshColumns - 1.0f, float(row) * 2.0f / kMeshRows - 1.0f, 0.5f,
                      nx / length, ny / length, -1.0f / length, meshColour(column, row)};
        }
    }
}

// A slight turn, so that the transform is not the identity.
const D3DMATRIX kMeshWorld = {{{0.96f, 0.28f, 0, 0, -0.28f, 0.96f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
// The light and the ambient term of the lit mesh: one white directional
// light, the vertex colour as the diffuse material, ambient 0.2 x 0x20.
const float kLightDirection[3] = {0.3f, -0.4f, 0.87f};
const float kMeshAmbient = 0.2f * float(0x20) / 255.0f;

// Depth on, unculled, opaque, untextured, the world turned, lit or not.
inline void setMeshStates(IDirect3DDevice9* device, bool lit) {
    device->SetRenderState(D3DRS_LIGHTING, lit ? TRUE : FALSE);
    if (lit) {
        D3DLIGHT9 light;
        std::memset(&light, 0, sizeof light);
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse.r = light.Diffuse.g = light.Diffuse.b = light.Diffuse.a = 1.0f;
        light.Direction.x = kLightDirection[0];
        light.Direction.y = kLightDirection[1];
        light.Direction.z = kLightDirection[2];
        D3DMATERIAL9 material;
        std::memset(&material, 0, sizeof material);
        material.Diffuse.r = material.Diffuse.g = material.Diffuse.b = material.Diffuse.a = 1.0f;
        material.Ambient.r = material.Ambient.g = material.Ambient.b = 0.2f;
        device->SetRenderState(D3DRS_AMBIENT, 0xff202020);
        device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
        device->SetMaterial(&material);
    }
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTexture(0, nullptr);
    device->SetTransform(D3DTS_WORLD, &kMeshWorld);
}

}  // namespace bench_scene
