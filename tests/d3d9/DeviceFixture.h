// A window with a Direct3D 9 device on it, and what the pixel tests need:
// reading the back buffer or a surface back as ARGB rows, and vertex records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "d3d9.h"
#include "windows.h"

namespace d3d9test {

// A vertex already in screen space: D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A vertex in model space: D3DFVF_XYZ | D3DFVF_DIFFUSE.
struct ModelVertex {
    float x, y, z;
    D3DCOLOR color;
};
constexpr DWORD kModelFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct Image {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> pixels;  // ARGB, rows top-down
    uint32_t at(UINT x, UINT y) const { return pixels[size_t(y) * width + x]; }
};

// A popup window of the window stand-in (client size = given size).
HWND makeWindow(int width, int height);

// Reads a surface through LockRect(D3DLOCK_READONLY).
Image readSurface(IDirect3DSurface9* surface);

// Eight hex digits, for messages.
std::string hexText(uint32_t value);
// A float's bits, as render and stage states take them.
DWORD floatBits(float value);
// Each 8-bit channel of a and b within tolerance.
bool argbNear(uint32_t a, uint32_t b, int tolerance);

class DeviceTest : public ::testing::Test {
public:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;
    // What SetUp creates the device with: kWidth x kHeight A8R8G8B8, D24S8, immediate.
    static D3DPRESENT_PARAMETERS presentParameters();

protected:
    void SetUp() override;
    void TearDown() override;

    Image backBuffer();
    // A render target read through GetRenderTargetData into system memory.
    Image targetImage(IDirect3DSurface9* target);
    // A dynamic A8R8G8B8 texture filled from ARGB rows.
    IDirect3DTexture9* makeTexture(UINT width, UINT height, const std::vector<uint32_t>& argb, UINT levels = 1);
    // Two triangles covering [x0, x1) x [y0, y1) in pixel units, sampled edge to edge.
    void drawQuad(float x0, float y0, float x1, float y1, D3DCOLOR color, float z = 0.5f);

    HWND window = nullptr;
    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

}  // namespace d3d9test
